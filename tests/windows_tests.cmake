# The Windows program's own tests, run under Wine: the dialog boxes end
# to end, and the installer. Included from tests/CMakeLists.txt on Windows.

# The end-to-end tests' Win32 helper that reads and presses the boxes.
add_executable(e2e_boxes e2e/wine/boxes.cpp)
set_target_properties(e2e_boxes PROPERTIES OUTPUT_NAME boxes)
target_compile_options(e2e_boxes PRIVATE -municode)
target_link_options(e2e_boxes PRIVATE -municode)
target_compile_definitions(e2e_boxes PRIVATE UNICODE _UNICODE NOMINMAX)

# Takes netsh's place while the installer is tested.
add_executable(e2e_netsh_standin e2e/wine/netsh_standin.cpp)
set_target_properties(e2e_netsh_standin PROPERTIES OUTPUT_NAME netsh_standin)
target_compile_options(e2e_netsh_standin PRIVATE -municode)
target_link_options(e2e_netsh_standin PRIVATE -municode)
target_compile_definitions(e2e_netsh_standin PRIVATE UNICODE _UNICODE NOMINMAX)

# Shows the installer test a program's whole exit status.
add_executable(e2e_exit_status e2e/wine/exit_status.cpp)
set_target_properties(e2e_exit_status PROPERTIES OUTPUT_NAME exit_status)
target_compile_options(e2e_exit_status PRIVATE -municode)
target_link_options(e2e_exit_status PRIVATE -municode)
target_compile_definitions(e2e_exit_status PRIVATE UNICODE _UNICODE NOMINMAX)

# The DLLs a test plants next to a copy of the program under the names of
# system DLLs that are no KnownDLLs; in a folder of their own, where no test
# program would load them.
foreach(name uxtheme iphlpapi)
  add_library(e2e_planted_${name} SHARED e2e/wine/planted_dll.cpp)
  set_target_properties(e2e_planted_${name} PROPERTIES OUTPUT_NAME ${name} PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/planted)
  target_compile_definitions(e2e_planted_${name} PRIVATE UNICODE _UNICODE NOMINMAX)
  # No runtime DLL of MinGW's: it loads on its own.
  target_link_options(e2e_planted_${name} PRIVATE -static)
endforeach()

# Where the boxes go on a desktop of several monitors.
add_executable(box_placement_tests dialogs/win32/box_placement_test.cpp)
target_link_libraries(box_placement_tests PRIVATE scanner_dialogs GTest::gtest_main)
add_unit_tests(box_placement_tests)

# The checks of the shipped program, against the program and one that
# imports a DLL they do not allow.
add_executable(imports_version windows/imports_version.cpp)
target_link_libraries(imports_version PRIVATE version)
add_test(NAME check_windows_program
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_windows_program_test.sh
          ${PROJECT_SOURCE_DIR}/scripts/check_windows_program.sh
          $<TARGET_FILE:halcyonix-scanner> $<TARGET_FILE:imports_version>)
set_tests_properties(check_windows_program PROPERTIES LABELS unit TIMEOUT 60)

# The installer test needs the installer: cpack first, in the build folder.
# (CPACK_PACKAGE_FILE_NAME names the source package once CPack is included.)
set(SCANNER_INSTALLER
    ${CMAKE_BINARY_DIR}/${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}.exe)

# They all use the build's one Wine prefix and start its wineserver in their
# own network namespace, so they run one at a time, and not together with the
# unit tests.
function(add_wine_e2e_test module)
  add_test(NAME e2e.windows.${module}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine/run.sh ${module})
  set_tests_properties(e2e.windows.${module} PROPERTIES
    LABELS e2e
    ENVIRONMENT "SCANNER_EXE=$<TARGET_FILE:halcyonix-scanner>;BOXES_EXE=$<TARGET_FILE:e2e_boxes>;SCANNER_WINE=${SCANNER_WINE_SH};SCANNER_INSTALLER=${SCANNER_INSTALLER};NETSH_STANDIN=$<TARGET_FILE:e2e_netsh_standin>;EXIT_STATUS=$<TARGET_FILE:e2e_exit_status>;PLANTED_DLLS=$<TARGET_FILE:e2e_planted_uxtheme>,$<TARGET_FILE:e2e_planted_iphlpapi>;SCANNER_SILENCE_HINT_SECONDS=${SCANNER_SILENCE_HINT_SECONDS}"
    RESOURCE_LOCK sync_port
    SKIP_RETURN_CODE 77
    TIMEOUT 600)
endfunction()

foreach(module test_windows_scan_flow test_windows_failures test_windows_installer
               test_windows_question_fit)
  add_wine_e2e_test(${module})
endforeach()

# The dialog boxes linked in and driven from several threads; run under
# a desktop by the end-to-end module test_windows_boxes. The program carries
# the scanner's manifest, for the Common Controls version 6 and the DPI awareness.
add_executable(win32_dialog_tests dialogs/win32/win32_dialogs_test.cpp
               ${CMAKE_CURRENT_BINARY_DIR}/win32_dialog_tests.rc)
set(SCANNER_VERSION_QUAD 1.0.0.0)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/halcyonix-scanner.manifest
               ${CMAKE_CURRENT_BINARY_DIR}/win32_dialog_tests.manifest @ONLY)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/win32_dialog_tests.rc
     "#include <winuser.h>\nCREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"win32_dialog_tests.manifest\"\n")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/win32_dialog_tests.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/win32_dialog_tests.manifest)
target_link_libraries(win32_dialog_tests PRIVATE scanner_dialogs GTest::gtest_main)
add_wine_e2e_test(test_windows_boxes)
set_property(TEST e2e.windows.test_windows_boxes APPEND PROPERTY
  ENVIRONMENT "WIN32_DIALOG_TESTS_EXE=$<TARGET_FILE:win32_dialog_tests>")
