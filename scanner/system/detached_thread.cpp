#include "system/detached_thread.h"

#include <system_error>
#include <thread>

#include "system/thread_name.h"

namespace scanner {

std::optional<Failure> startDetachedThread(const char* name, std::function<void()> body) {
  try {
    std::thread([name, body = std::move(body)] {
      nameThisThread(name);
      body();
    }).detach();
  } catch (const std::system_error& error) {  // the system has no thread to give
    return Failure{error.what()};
  }
  return std::nullopt;
}

}  // namespace scanner
