#include "dialogs/taskdialog/common_controls.h"

#include <cstdio>
#include <variant>

namespace scanner::dialogs {

namespace {

std::variant<TaskDialogIndirectFunction, Failure> lookUp() {
  // Version 6, which the program's manifest asks for.
  const HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
  if (controls == nullptr) {
    return Failure{"cannot load the Common Controls: " +
                   errorText(static_cast<int>(::GetLastError()))};
  }
  const auto function = reinterpret_cast<TaskDialogIndirectFunction>(
      reinterpret_cast<void*>(::GetProcAddress(controls, "TaskDialogIndirect")));
  if (function == nullptr) {
    return Failure{"the Common Controls have no Task Dialogs (version 6 is needed): " +
                   errorText(static_cast<int>(::GetLastError()))};
  }
  return function;
}

}  // namespace

Expected<TaskDialogIndirectFunction> taskDialogIndirect() {
  static const std::variant<TaskDialogIndirectFunction, Failure> found = lookUp();
  if (const auto* failure = std::get_if<Failure>(&found)) return *failure;
  return std::get<TaskDialogIndirectFunction>(found);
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
