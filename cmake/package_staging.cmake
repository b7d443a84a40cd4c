# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the files it has staged for a
# package, before it packs them:
# - with SOURCE_DATE_EPOCH set, every staged file and folder takes that time,
#   so that no package records when or from where its files were copied;
# - on freedesktop systems (CPACK_SCANNER_STRIP set), the program, stripped
#   by cpack already, loses the .comment and .note sections too, as Debian's
#   dh_strip does it.

set(stage "${CPACK_TEMPORARY_DIRECTORY}")

if(CPACK_SCANNER_STRIP)
  set(program "${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/halcyonix-scanner")
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "no program staged at ${program}")
  endif()
  execute_process(
    COMMAND "${CPACK_SCANNER_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    COMMAND_ERROR_IS_FATAL ANY)
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${stage}/*")
  # In the form GNU and BSD touch both take: -h for the links themselves,
  # -t with the time in UTC (string(TIMESTAMP) reads SOURCE_DATE_EPOCH), and
  # touch told to read it as UTC.
  string(TIMESTAMP stamp "%Y%m%d%H%M.%S" UTC)
  set(ENV{TZ} UTC0)
  execute_process(
    COMMAND touch -h -t "${stamp}" "${stage}" ${staged}
    COMMAND_ERROR_IS_FATAL ANY)
endif()
