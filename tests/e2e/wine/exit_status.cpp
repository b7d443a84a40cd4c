// Runs a program and prints its full exit status in decimal: a Linux parent
// of Wine sees only the status's low byte. Usage: exit_status.exe PROGRAM
// [ARGUMENTS...]; the program's path goes in quoted, the arguments as given
// (an installer's /D=FOLDER must not be quoted). Ends with 0 once the program
// has ended, with 1 if it could not be started.

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 1;
  std::wstring line = L"\"" + std::wstring(argv[1]) + L"\"";
  for (int i = 2; i < argc; ++i) line += L" " + std::wstring(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return 1;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  std::printf("%lu\n", static_cast<unsigned long>(status));
  return 0;
}
