// Threads that run to the end of the process on their own.
#pragma once

#include <functional>
#include <optional>

#include "system/failure.h"

namespace scanner {

// Runs `body` on a new thread named `name` (see thread_name.h) that nobody
// joins: it ends when `body` returns or with the process. Returns why no
// thread could be had, if none could.
std::optional<Failure> startDetachedThread(const char* name, std::function<void()> body);

}  // namespace scanner
