# The Windows installer (CPack's NSIS generator, Debian's nsis) and a portable
# zip of the program: cpack -G NSIS / -G ZIP in the cross build's folder.
# Included from the top-level CMakeLists.txt before CPack itself.

set(CPACK_GENERATOR "NSIS;ZIP")
# A 64-bit installer for the 64-bit program: it also runs where Windows has no
# 32-bit layer (Wine on Debian is 64-bit only), and it sees the real System32.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${SCANNER_DISPLAY_NAME}")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "${SCANNER_DISPLAY_NAME}")
set(CPACK_NSIS_PACKAGE_NAME "${SCANNER_DISPLAY_NAME}")
set(CPACK_NSIS_DISPLAY_NAME "${SCANNER_DISPLAY_NAME}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/scanner/windows/halcyonix-scanner.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/scanner/windows/halcyonix-scanner.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME halcyonix-scanner.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The Start-menu entry, the program's only one: the program sits at the top
# of the installation, and Windows keeps uninstallers in Apps.
set(CPACK_NSIS_CREATE_ICONS_EXTRA "
  CreateShortCut \\\"$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\${SCANNER_DISPLAY_NAME}.lnk\\\" \\\"$INSTDIR\\\\halcyonix-scanner.exe\\\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "
  Delete \\\"$SMPROGRAMS\\\\$MUI_TEMP\\\\${SCANNER_DISPLAY_NAME}.lnk\\\"")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Beside the program, in the installation and in the zip: its licence, and
# the notices of the runtime libraries linked into it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/data/windows/THIRD-PARTY-NOTICES.txt DESTINATION .)

# The installer's version resource (Properties › Details), with the
# program's values (data/windows/halcyonix-scanner.rc.in).
set(version_quad "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(APPEND CPACK_NSIS_DEFINES "
VIProductVersion ${version_quad}
VIFileVersion ${version_quad}")
foreach(key_value
    "ProductName|${SCANNER_DISPLAY_NAME}"
    "ProductVersion|${PROJECT_VERSION}"
    "FileVersion|${PROJECT_VERSION}"
    "CompanyName|${CPACK_PACKAGE_VENDOR}"
    "LegalCopyright|Copyright © 2026 The Halcyonix Scanner developers"
    "FileDescription|${SCANNER_DISPLAY_NAME} Setup")
  string(REPLACE "|" ";" key_value "${key_value}")
  list(GET key_value 0 key)
  list(GET key_value 1 value)
  string(APPEND CPACK_NSIS_DEFINES "
VIAddVersionKey /LANG=1033 ${key} \\\"${value}\\\"")
endforeach()

# An upgrade installs into the folder of the installed version.
string(APPEND CPACK_NSIS_DEFINES "
InstallDirRegKey HKLM \\\"Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\\\" InstallLocation")

# When the release is signed (scripts/sign_windows.sh does nothing
# otherwise): the program, once staged (cmake/windows_signing.cmake, before
# the staging's time stamps), and the uninstaller and the installer, each as
# NSIS writes it.
set(sign "${PROJECT_SOURCE_DIR}/scripts/sign_windows.sh")
set(CPACK_SCANNER_SIGN "${sign}")
list(PREPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/windows_signing.cmake)
string(APPEND CPACK_NSIS_DEFINES "
!uninstfinalize '\\\"${sign}\\\" \\\"%1\\\"'
!finalize '\\\"${sign}\\\" \\\"%1\\\"'")

# The installer's own steps (data/windows/scanner_installer.nsh): no
# installation, upgrade or removal while the program runs, the Apps entry's
# values, and the firewall rule for the sync port, added on install and taken
# away on uninstall.
set(CPACK_NSIS_DEFINES "${CPACK_NSIS_DEFINES}
!define SCANNER_DISPLAY_NAME \\\"${SCANNER_DISPLAY_NAME}\\\"
!include \\\"${PROJECT_SOURCE_DIR}/data/windows/scanner_installer.nsh\\\"")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  Call scannerRegisterInApps
  Call scannerAllowThroughFirewall")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  Call un.scannerRemoveFirewallRule
  Call un.scannerDeleteProgram")
# Crisp text on screens scaled above 100 %.
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)

# CPack's script, with the running check first thing in both .onInit
# functions, without its "Uninstall" shortcut, and with its
# uninstall-before-install step made fit for silent runs: when the old
# uninstaller refuses, its "Uninstall failed." box must not wait for an answer
# nobody gives, and the installer ends with status 2; an Apps entry whose
# uninstaller is gone is no reason to refuse. The
# script is CMake's own, patched here; a CMake whose script no longer has
# these lines stops the configuration instead of building an unchecked one.
set(nsis_template_in ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${nsis_template_in} nsis_template)
foreach(patch
    "Function .onInit\n|Function .onInit\n  Call scannerMustNotRun\n"
    "Function un.onInit\n|Function un.onInit\n  Call un.scannerMustNotRun\n"
    "  CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Uninstall.lnk\" \"$INSTDIR\\@CPACK_NSIS_UNINSTALL_NAME@.exe\"\n|"
    "MessageBox MB_OK|MB_ICONSTOP \"Uninstall failed.\"\n|MessageBox MB_OK|MB_ICONSTOP \"Uninstall failed.\" /SD IDOK\n  SetErrorLevel 2\n"
    "  ExecWait '\"$0\" /S _?=$3' ;Do not copy the uninstaller to a temp file\n|  IfFileExists \"$0\" 0 inst\n  ExecWait '\"$0\" /S _?=$3'\n")
  string(FIND "${patch}" "\n|" split)
  string(SUBSTRING "${patch}" 0 ${split} from)
  math(EXPR split "${split} + 2")
  string(SUBSTRING "${patch}" ${split} -1 to)
  string(APPEND from "\n")
  string(FIND "${nsis_template}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${nsis_template_in} has no line '${from}' to patch")
  endif()
  string(REPLACE "${from}" "${to}" nsis_template "${nsis_template}")
endforeach()
set(CPACK_MODULE_PATH ${CMAKE_BINARY_DIR}/nsis)
file(WRITE ${CPACK_MODULE_PATH}/NSIS.template.in "${nsis_template}")
