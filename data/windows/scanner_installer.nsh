; The installer's and the uninstaller's own steps, included at the top of the
; script that CPack makes (see cmake/windows_installer.cmake), which defines
; SCANNER_DISPLAY_NAME.

; A file that cannot be written fails the installation: it is never skipped
; quietly, which would leave the old program in place behind a success.
AllowSkipFiles off

!include FileFunc.nsh

!define SCANNER_APPS_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${SCANNER_DISPLAY_NAME}"
!define SCANNER_PROCESS_QUERY_LIMITED_INFORMATION 0x1000
; Deployment tools read this status as "another installation is in progress,
; try again later" (ERROR_INSTALL_ALREADY_RUNNING); the user's Cancel is
; ERROR_INSTALL_USEREXIT.
!define SCANNER_STATUS_RUNNING 1618
!define SCANNER_STATUS_CANCELLED 1602

!define SCANNER_FIREWALL_RULE 'name="${SCANNER_DISPLAY_NAME}" program="$INSTDIR\halcyonix-scanner.exe"'

; Replaces the path on the stack with 1 if the Restart Manager, which
; Windows' own installers ask, lists a process that uses that file, with 0
; if it lists none or cannot tell. (Wine's lists none.)
!define SCANNER_ERROR_MORE_DATA 234
!macro SCANNER_FILE_IN_USE un
Function ${un}scannerFileInUse
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  System::Call 'rstrtmgr::RmStartSession(*i .r1, i 0, w .r2) i .r3'
  StrCmp $3 0 0 unknown
  StrCpy $2 0  ; the number of processes listed
  System::Call '*(&w${NSIS_MAX_STRLEN} "$0") p .r4'
  System::Call '*(p r4) p .r5'  ; the list of one file name
  System::Call 'rstrtmgr::RmRegisterResources(i r1, i 1, p r5, i 0, p 0, i 0, p 0) i .r3'
  StrCmp $3 0 0 ended
  ; With room for no entry, a list that has some is ERROR_MORE_DATA.
  System::Call 'rstrtmgr::RmGetList(i r1, *i 0 r2, *i 0, p 0, *i 0) i .r3'
  StrCmp $3 ${SCANNER_ERROR_MORE_DATA} ended
  StrCmp $3 0 ended
  StrCpy $2 0  ; no list: nothing known
  ended:
  System::Call 'rstrtmgr::RmEndSession(i r1)'
  System::Free $5
  System::Free $4
  IntCmp $2 0 unknown unknown
  StrCpy $0 1
  Goto done
  unknown:
    StrCpy $0 0
  done:
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro SCANNER_FILE_IN_USE ""
!insertmacro SCANNER_FILE_IN_USE "un."

; Replaces the folder on the stack with 1 if a process runs the program in
; it, with 0 if none does. A running program cannot be replaced or deleted. Processes are known
; by the file they run, which no other user can fake: only an administrator
; can put a file in the program's folder. The Restart Manager's list of the
; processes that use the file comes first; then each process's image
; (K32EnumProcesses, QueryFullProcessImageNameW), as far as this elevated run
; may query it.
!macro SCANNER_PROGRAM_RUNS un
Function ${un}scannerProgramRuns
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  GetFullPathName $0 "$0\halcyonix-scanner.exe"
  Push $0
  Call ${un}scannerFileInUse
  Pop $1
  StrCmp $1 1 0 +3
    StrCpy $0 1
    Goto known
  StrCpy $1 4096  ; bytes for the process IDs, doubled while they fill it
  list:
    System::Alloc $1
    Pop $2
    System::Call 'kernel32::K32EnumProcesses(p r2, i r1, *i .r3) i .r4'
    StrCmp $4 0 failed
    IntCmp $3 $1 0 listed listed
    System::Free $2
    IntOp $1 $1 * 2
    Goto list
  failed:
    StrCpy $3 0  ; no list, no process known to run the program
  listed:
  IntPtrOp $3 $2 + $3  ; the end of the list
  StrCpy $1 $2
  next:
    IntPtrCmpU $1 $3 0 0 none
    System::Call '*$1(i .r4)'
    IntPtrOp $1 $1 + 4
    System::Call 'kernel32::OpenProcess(i ${SCANNER_PROCESS_QUERY_LIMITED_INFORMATION}, i 0, i r4) p .r5'
    IntPtrCmp $5 0 next
    System::Call 'kernel32::QueryFullProcessImageNameW(p r5, i 0, w .r6, *i ${NSIS_MAX_STRLEN}) i .r4'
    System::Call 'kernel32::CloseHandle(p r5)'
    StrCmp $4 0 next
    StrCmp $6 $0 0 next  ; StrCmp ignores case, as Windows' file names do
    StrCpy $0 1
    Goto done
  none:
    StrCpy $0 0
  done:
  System::Free $2
  known:
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro SCANNER_PROGRAM_RUNS ""
!insertmacro SCANNER_PROGRAM_RUNS "un."

; Returns once no scanner runs from the folder on the stack, else asks the
; user to close it (Retry) or to stop (Cancel). Cancel ends the run with
; SCANNER_STATUS_CANCELLED, a silent run with SCANNER_STATUS_RUNNING, at
; once and before anything has changed.
!macro SCANNER_MUST_NOT_RUN_IN un
Function ${un}scannerMustNotRunIn
  Exch $0
  Push $1
  check:
    Push $0
    Call ${un}scannerProgramRuns
    Pop $1
    StrCmp $1 0 free
    DetailPrint "${SCANNER_DISPLAY_NAME} is running."
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${SCANNER_DISPLAY_NAME} is running, so it cannot be replaced or removed.$\n$\nClose it and choose Retry, or choose Cancel to leave everything as it is." \
      /SD IDCANCEL IDRETRY check
    IfSilent 0 +3
      SetErrorLevel ${SCANNER_STATUS_RUNNING}
      Quit
    SetErrorLevel ${SCANNER_STATUS_CANCELLED}
    Quit
  free:
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro SCANNER_MUST_NOT_RUN_IN ""
!insertmacro SCANNER_MUST_NOT_RUN_IN "un."

; The installer: neither the program it would replace nor the installed one,
; which an upgrade removes first, may run.
Function scannerMustNotRun
  Push $0
  Push $INSTDIR
  Call scannerMustNotRunIn
  ReadRegStr $0 HKLM "${SCANNER_APPS_KEY}" "InstallLocation"
  StrCmp $0 "" +3
    Push $0
    Call scannerMustNotRunIn
  Pop $0
FunctionEnd

Function un.scannerMustNotRun
  Push $INSTDIR
  Call un.scannerMustNotRunIn
FunctionEnd

; What Windows' Apps list and deployment tools read beyond CPack's values:
; where the program is, how to remove it without questions, its size, and
; that it has no modify or repair step (as numbers, which is what Windows
; reads; CPack writes them as strings).
Function scannerRegisterInApps
  Push $0
  Push $1
  Push $2
  WriteRegStr HKLM "${SCANNER_APPS_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${SCANNER_APPS_KEY}" "DisplayIcon" "$INSTDIR\halcyonix-scanner.exe,0"
  WriteRegStr HKLM "${SCANNER_APPS_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${SCANNER_APPS_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${SCANNER_APPS_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${SCANNER_APPS_KEY}" "EstimatedSize" $0
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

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
      "Windows Firewall did not accept the rule that lets ${SCANNER_DISPLAY_NAME} receive sync broadcasts on UDP port 38733 (netsh: $0).$\n$\nThe scanner will find no instance until incoming UDP on port 38733 is allowed for it, for example by an administrator." \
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
    DetailPrint "${SCANNER_DISPLAY_NAME} is running: it is removed at the next restart."
    Delete /REBOOTOK "$INSTDIR\halcyonix-scanner.exe"
    RMDir /REBOOTOK "$INSTDIR"
  done:
FunctionEnd
