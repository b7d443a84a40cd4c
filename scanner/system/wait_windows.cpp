#include "system/wait.h"

#include <windows.h>

namespace scanner {

Expected<Ready> waitForEither(Waitable first, Waitable second) {
  const HANDLE sources[2] = {reinterpret_cast<HANDLE>(first.native),
                             reinterpret_cast<HANDLE>(second.native)};
  switch (::WaitForMultipleObjects(2, sources, FALSE, INFINITE)) {
    case WAIT_OBJECT_0:
      return Ready::First;
    case WAIT_OBJECT_0 + 1:
      return Ready::Second;
    default:
      return Failure{"WaitForMultipleObjects: " + errorText(static_cast<int>(::GetLastError()))};
  }
}

}  // namespace scanner
