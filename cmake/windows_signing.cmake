# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the files it has staged for the
# installer or the zip, before the staging's last touches: signs the staged
# program when the release is signed (scripts/sign_windows.sh, which reads
# the signing settings from the environment). The program is signed here, not
# in the build folder, because staging strips it.

set(program "${CPACK_TEMPORARY_DIRECTORY}/halcyonix-scanner.exe")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "no program staged at ${program}")
endif()
execute_process(COMMAND "${CPACK_SCANNER_SIGN}" "${program}" COMMAND_ERROR_IS_FATAL ANY)
