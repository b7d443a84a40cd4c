# Seals the finished bundle with a code signature and checks the seal; run by
# `cmake -P` as the bundle's last build step on a Mac.
#
#   SCANNER_CODESIGN   the codesign program
#   SCANNER_IDENTITY   "-" for an ad-hoc signature, or a signing identity
#                      (e.g. "Developer ID Application: …"), which also turns
#                      on the hardened runtime and a secure timestamp, as
#                      notarisation requires
#   SCANNER_BUNDLE     the .app folder
#
# An ad-hoc signature seals Info.plist and Resources with the executable: a
# downloaded bundle without one is refused as damaged on Apple silicon, with
# no way for the user to open it anyway.

foreach(required SCANNER_CODESIGN SCANNER_IDENTITY SCANNER_BUNDLE)
  if("${${required}}" STREQUAL "")
    message(FATAL_ERROR "macos_sign.cmake needs ${required}")
  endif()
endforeach()

set(sign_options --force --sign "${SCANNER_IDENTITY}")
if(NOT SCANNER_IDENTITY STREQUAL "-")
  list(APPEND sign_options --options runtime --timestamp)
endif()

execute_process(COMMAND "${SCANNER_CODESIGN}" ${sign_options} "${SCANNER_BUNDLE}"
                RESULT_VARIABLE signed)
if(NOT signed EQUAL 0)
  message(FATAL_ERROR "codesign could not sign ${SCANNER_BUNDLE} (${signed})")
endif()
execute_process(COMMAND "${SCANNER_CODESIGN}" --verify --strict --verbose=2 "${SCANNER_BUNDLE}"
                RESULT_VARIABLE verified)
if(NOT verified EQUAL 0)
  message(FATAL_ERROR "the signature of ${SCANNER_BUNDLE} does not verify (${verified})")
endif()
