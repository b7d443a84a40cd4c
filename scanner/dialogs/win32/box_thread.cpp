#include "dialogs/win32/box_thread.h"

#include <windows.h>
#include <objbase.h>

#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "dialogs/win32/common_controls.h"
#include "system/thread_name.h"

namespace scanner::dialogs {

std::optional<Failure> startBoxThread(BoxBody box) {
  try {
    std::thread([box = std::move(box)] {
      nameThisThread("dialog-box");
      const HRESULT apartment = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      if (FAILED(apartment)) {
        box(Failure{"cannot enter a single-threaded apartment: " + hresultText(apartment)});
        return;
      }
      box(std::nullopt);
      ::CoUninitialize();
    }).detach();
  } catch (const std::system_error& error) {
    return Failure{"cannot start a thread for the box: " + std::string(error.what())};
  } catch (const std::bad_alloc&) {
    return Failure{"cannot start a thread for the box: out of memory"};
  }
  return std::nullopt;
}

}  // namespace scanner::dialogs
