// On Windows the standard streams need nothing: handles are not numbered
// from zero, so a missing standard stream cannot be taken over by one the
// program opens, and the system's texts arrive as UTF-16 whatever the locale.
// What needs to be in place is where DLLs come from, and the sign, for the
// installer, that the program runs.

#include "system/process_setup.h"

#include <windows.h>

#include "system/unique_handle.h"

namespace scanner {

std::optional<Failure> prepareProcess() {
  // DLLs that something loads later (comctl32's own dependencies, for one)
  // come from System32 only, never from the program's folder or the current
  // one: a program started from Downloads would otherwise load whatever DLL
  // lies next to it under a system name.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

  // Held until the process ends; the installer and the uninstaller look for
  // it by name (data/windows/scanner_installer.nsh) and refuse to replace or
  // remove the program while it exists. In the Global namespace, so that a
  // scanner in another user's session counts too. If it cannot be created,
  // the program runs all the same.
  static const UniqueHandle running{
      ::CreateMutexW(nullptr, FALSE, L"Global\\Halcyonix.Scanner.Running")};
  return std::nullopt;
}

}  // namespace scanner
