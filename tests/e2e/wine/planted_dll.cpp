// A DLL planted next to a copy of the program under a system DLL's name
// (uxtheme.dll, iphlpapi.dll): when any process loads it, it leaves a file
// named after itself with ".loaded" added, and refuses to load.

#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size())));
  const HANDLE marker = ::CreateFileW((path + L".loaded").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) ::CloseHandle(marker);
  return FALSE;
}
