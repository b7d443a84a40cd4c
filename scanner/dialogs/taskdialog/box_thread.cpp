#include "dialogs/taskdialog/box_thread.h"

#include <windows.h>
#include <objbase.h>

#include <future>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "dialogs/taskdialog/common_controls.h"
#include "system/thread_name.h"

namespace scanner::dialogs {

std::optional<Failure> startBoxThread(std::function<void()> box) {
  // The apartment is known before the caller goes on, so that a box that
  // cannot have one is a failure to show it, not a box that never comes.
  std::promise<std::optional<Failure>> started;
  auto result = started.get_future();
  try {
    std::thread([box = std::move(box), started = std::move(started)]() mutable {
      nameThisThread("dialog-box");
      const HRESULT apartment = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      if (FAILED(apartment)) {
        started.set_value(Failure{"cannot enter a single-threaded apartment: " +
                                  hresultText(apartment)});
        return;
      }
      started.set_value(std::nullopt);
      box();
      ::CoUninitialize();
    }).detach();
  } catch (const std::system_error& error) {
    return Failure{"cannot start a thread for the box: " + std::string(error.what())};
  } catch (const std::bad_alloc&) {
    return Failure{"cannot start a thread for the box: out of memory"};
  }
  return result.get();
}

}  // namespace scanner::dialogs
