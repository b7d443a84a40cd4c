; The installer's and the uninstaller's own steps, included at the top of the
; script that CPack makes (see cmake/windows_installer.cmake).

; A file that cannot be written fails the installation: it is never skipped
; quietly, which would leave the old program in place behind a success.
AllowSkipFiles off

; The program holds this mutex while it runs (scanner/system/
; process_setup_windows.cpp). A running program cannot be replaced or
; deleted, so neither the installer nor the uninstaller goes on while it exists.
!define SCANNER_RUNNING_MUTEX "Global\Halcyonix.Scanner.Running"
!define SCANNER_SYNCHRONIZE 0x00100000
!define SCANNER_ERROR_ACCESS_DENIED 5

!define SCANNER_FIREWALL_RULE 'name="Halcyonix Scanner" program="$INSTDIR\halcyonix-scanner.exe"'

; Returns once no scanner runs. While one does, asks the user to close it
; (Retry) or to stop (Cancel); Cancel, and every silent run, ends the
; installer at once with status 2, before it has changed anything.
!macro SCANNER_MUST_NOT_RUN un
Function ${un}scannerMustNotRun
  Push $0
  Push $1
  check:
    System::Call 'kernel32::OpenMutexW(i ${SCANNER_SYNCHRONIZE}, i 0, w "${SCANNER_RUNNING_MUTEX}") p .r0 ?e'
    Pop $1
    StrCmp $0 0 absent
    System::Call 'kernel32::CloseHandle(p r0)'
    Goto running
  absent:
    ; A mutex of another user's that this account may not open exists all the same.
    StrCmp $1 ${SCANNER_ERROR_ACCESS_DENIED} running free
  running:
    DetailPrint "Halcyonix Scanner is running."
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Halcyonix Scanner is running, so it cannot be replaced or removed.$\n$\nClose it and choose Retry, or choose Cancel to leave everything as it is." \
      /SD IDCANCEL IDRETRY check
    SetErrorLevel 2
    Quit
  free:
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro SCANNER_MUST_NOT_RUN ""
!insertmacro SCANNER_MUST_NOT_RUN "un."

; The Windows Firewall asks on a program's first listen, and a scanner that
; the user did not allow finds nothing. The rule allows inbound UDP to the
; sync port for this program only, from the local subnet (broadcasts do not
; cross routers), on private and domain networks. When netsh refuses it (a
; Group Policy that ignores local rules, for one), the failure goes into the
; details and a warning, which a silent run passes over; the installation
; itself still succeeds.
Function scannerAllowThroughFirewall
  Push $0
  ; Replaces any rule of an earlier installation; having none is no failure.
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule ${SCANNER_FIREWALL_RULE}'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall add rule ${SCANNER_FIREWALL_RULE} dir=in action=allow protocol=UDP localport=38733 remoteip=localsubnet profile=private,domain'
  Pop $0
  StrCmp $0 0 done
    DetailPrint "Windows Firewall: the rule for UDP port 38733 was not added (netsh: $0)."
    MessageBox MB_OK|MB_ICONEXCLAMATION \
      "Windows Firewall did not accept the rule that lets Halcyonix Scanner receive sync broadcasts on UDP port 38733 (netsh: $0).$\n$\nThe scanner will find no instance until incoming UDP on port 38733 is allowed for it, for example by an administrator." \
      /SD IDOK
  done:
  Pop $0
FunctionEnd

Function un.scannerRemoveFirewallRule
  Push $0
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule ${SCANNER_FIREWALL_RULE}'
  Pop $0
  StrCmp $0 0 +2
    DetailPrint "Windows Firewall: the rule for UDP port 38733 was not removed (netsh: $0)."
  Pop $0
FunctionEnd

; Deletes the program. Should a scanner have started since the check, its
; image cannot be deleted: the program and the folder go at the next restart.
Function un.scannerDeleteProgram
  ClearErrors
  Delete "$INSTDIR\halcyonix-scanner.exe"
  IfErrors 0 done
    DetailPrint "Halcyonix Scanner is running: it is removed at the next restart."
    Delete /REBOOTOK "$INSTDIR\halcyonix-scanner.exe"
    RMDir /REBOOTOK "$INSTDIR"
  done:
FunctionEnd
