# The Windows installer (CPack's NSIS generator, Debian's nsis) and a portable
# zip of the program: cpack -G NSIS / -G ZIP in the cross build's folder.
# Included from the top-level CMakeLists.txt before CPack itself.

set(CPACK_GENERATOR "NSIS;ZIP")
# A 64-bit installer for the 64-bit program: it also runs where Windows has no
# 32-bit layer (Wine on Debian is 64-bit only), and it sees the real System32.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Halcyonix Scanner")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Halcyonix Scanner")
set(CPACK_NSIS_PACKAGE_NAME "Halcyonix Scanner")
set(CPACK_NSIS_DISPLAY_NAME "Halcyonix Scanner")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/scanner/windows/halcyonix-scanner.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/scanner/windows/halcyonix-scanner.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME halcyonix-scanner.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The Start-menu entry: the program sits at the top of the installation.
set(CPACK_PACKAGE_EXECUTABLES halcyonix-scanner "Halcyonix Scanner")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
endif()

# The Windows Firewall asks on a program's first listen, and a finder that the
# user did not allow finds nothing. The installer allows inbound UDP to the
# sync port for this program only, on private and domain networks, and the
# uninstaller takes the rule away again.
set(scanner_rule "name=\\\"Halcyonix Scanner\\\" program=\\\"$INSTDIR\\\\halcyonix-scanner.exe\\\"")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  nsExec::ExecToLog '\\\"$SYSDIR\\\\netsh.exe\\\" advfirewall firewall delete rule ${scanner_rule}'
  Pop $0
  nsExec::ExecToLog '\\\"$SYSDIR\\\\netsh.exe\\\" advfirewall firewall add rule ${scanner_rule} dir=in action=allow protocol=UDP localport=38733 profile=private,domain'
  Pop $0")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  nsExec::ExecToLog '\\\"$SYSDIR\\\\netsh.exe\\\" advfirewall firewall delete rule ${scanner_rule}'
  Pop $0")
