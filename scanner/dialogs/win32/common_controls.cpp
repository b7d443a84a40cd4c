#include "dialogs/win32/common_controls.h"

#include <commctrl.h>

#include <cstdio>

#include "system/system_dll.h"

namespace scanner::dialogs {

std::optional<Failure> initCommonControls() {
  static const bool registered = [] {
    // Loaded now rather than imported: the manifest's dependency sends the
    // name to version 6 in the side-by-side store either way, but a DLL
    // loaded before the program runs has its own dependencies (uxtheme.dll)
    // looked for in the program's folder first; loaded from here, in
    // System32 only (system/system_dll.h).
    const auto init =
        systemFunction<decltype(::InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx");
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    return init != nullptr && init(&controls) != FALSE;
  }();
  if (!registered) return Failure{"cannot register the Common Controls' progress bar"};
  return std::nullopt;
}

std::string hresultText(HRESULT result) {
  char number[16];
  std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(result));
  // A Windows error wrapped as an HRESULT reads as the error itself.
  const DWORD code = HRESULT_FACILITY(result) == FACILITY_WIN32
                         ? static_cast<DWORD>(HRESULT_CODE(result))
                         : static_cast<DWORD>(result);
  const std::string message = errorText(static_cast<int>(code));
  // errorText's own fallback, when the system has no message for it.
  if (message == "error " + std::to_string(static_cast<unsigned long>(code))) return number;
  return message + " (" + number + ")";
}

}  // namespace scanner::dialogs
