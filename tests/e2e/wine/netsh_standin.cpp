// Stands in for netsh.exe while the installer is tested: Wine's netsh has no
// firewall. Appends its command line, as UTF-8, to the file that
// NETSH_RECORD names, and ends with the status that NETSH_STATUS gives (a
// firewall that refuses the rule), or 0.

#include <windows.h>

#include <cwchar>
#include <string>

int wmain() {
  wchar_t path[MAX_PATH];
  if (::GetEnvironmentVariableW(L"NETSH_RECORD", path, MAX_PATH) == 0) return 1;
  const wchar_t* line = ::GetCommandLineW();
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), length, nullptr, nullptr);
  text.back() = '\n';  // in place of the terminating NUL
  const HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
  wchar_t status[16];
  if (::GetEnvironmentVariableW(L"NETSH_STATUS", status, 16) == 0) return 0;
  return static_cast<int>(std::wcstol(status, nullptr, 10));
}
