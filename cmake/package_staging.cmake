# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the files it has staged for a
# Debian or RPM package, before it packs them: the program, stripped by cpack
# already, loses the .comment and .note sections too, as Debian's dh_strip
# does it.

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(program "${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/halcyonix-scanner")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "no program staged at ${program}")
endif()
execute_process(
  COMMAND "${CPACK_SCANNER_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
  COMMAND_ERROR_IS_FATAL ANY)

