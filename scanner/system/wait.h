// Blocking on two sources at once: one wait, no time limit, no polling.
#pragma once

#include <cstdint>

#include "system/failure.h"

namespace scanner {

// Something a thread can block on until it is signalled: a descriptor that
// turns readable (POSIX) or an event handle that is set (Windows).
struct Waitable {
  std::intptr_t native = -1;
};

// Which of waitForEither()'s two sources it woke for.
enum class Ready { First, Second };

// Blocks, without time limit, until `first` or `second` is signalled, and
// says which; when both are, either may be named.
Expected<Ready> waitForEither(Waitable first, Waitable second);

}  // namespace scanner
