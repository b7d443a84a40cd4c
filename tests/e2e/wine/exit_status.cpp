// Runs a program and reports its full exit status in decimal: a Linux parent
// of Wine sees only the status's low byte, and none at all when Wine's server
// ends the finished process's Unix side with SIGKILL (it does so when that
// side lingers, as on a busy machine).
// Usage: exit_status.exe [--into FILE] PROGRAM [ARGUMENTS...]. The program's
// path goes in quoted, the arguments as given (an installer's /D=FOLDER must
// not be quoted). Without --into the status is printed; with it, the program
// shares this one's standard handles and the status is written to FILE.
// Ends with 0 once the program has ended, with 1 if it could not be started.

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  const wchar_t* into = nullptr;
  if (argc > 2 && std::wstring(argv[1]) == L"--into") {
    into = argv[2];
    first = 3;
  }
  if (argc <= first) return 1;
  std::wstring line = L"\"" + std::wstring(argv[first]) + L"\"";
  for (int i = first + 1; i < argc; ++i) line += L" " + std::wstring(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (into != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, into != nullptr, 0, nullptr,
                        nullptr, &startup, &process)) {
    return 1;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (into == nullptr) {
    std::printf("%lu\n", static_cast<unsigned long>(status));
    return 0;
  }
  FILE* file = _wfopen(into, L"w");
  if (file == nullptr) return 1;
  std::fprintf(file, "%lu\n", static_cast<unsigned long>(status));
  return std::fclose(file) == 0 ? 0 : 1;
}
