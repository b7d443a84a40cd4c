// On Windows the standard streams need nothing: handles are not numbered
// from zero, so a missing standard stream cannot be taken over by one the
// program opens, and the system's texts arrive as UTF-16 whatever the locale.
// What needs to be in place is where DLLs come from.

#include "system/process_setup.h"

#include <windows.h>

namespace scanner {

std::optional<Failure> prepareProcess() {
  // DLLs that something loads later (comctl32's own dependencies, for one)
  // come from System32 only, never from the program's folder or the current
  // one: a program started from Downloads would otherwise load whatever DLL
  // lies next to it under a system name.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return std::nullopt;
}

}  // namespace scanner
