#include "system/system_dll.h"

namespace scanner {

FARPROC systemFunctionAddress(const wchar_t* dll, const char* function) {
  // Each load counts the DLL up once more and is never undone: it is loaded
  // for good the first time, and later loads find it loaded.
  const HMODULE module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return ::GetProcAddress(module, function);
}

}  // namespace scanner
