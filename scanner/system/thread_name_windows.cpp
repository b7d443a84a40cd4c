#include "system/thread_name.h"

#include <windows.h>

#include <string>

#include "system/wide_text.h"

namespace scanner {

namespace {

using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// SetThreadDescription exists from Windows 10 1607 on; older systems, and
// Wine, may not have it, so it is looked up rather than imported.
SetThreadDescriptionFn setThreadDescription() {
  static const auto function = [] {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return SetThreadDescriptionFn{};
    return reinterpret_cast<SetThreadDescriptionFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetThreadDescription")));
  }();
  return function;
}

}  // namespace

void nameThisThread(const char* name) {
  const auto describe = setThreadDescription();
  if (describe == nullptr) return;
  std::string cut(name);
  if (cut.size() > 15) cut.resize(15);
  describe(::GetCurrentThread(), widen(cut).c_str());
}

}  // namespace scanner
