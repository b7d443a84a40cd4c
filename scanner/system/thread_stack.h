// The stack every thread of the process gets, the toolkit's included.
#pragma once

#include <cstddef>
#include <optional>

#include "system/failure.h"

namespace scanner {

// Raises the soft stack limit (`ulimit -s`) to `least` bytes where the hard
// limit allows, for the main thread and the programs started later, and
// makes threads started from now on without a stack size of their own get
// at least `least` bytes of stack. Where the C library takes the default
// from the main thread's limit (glibc: `ulimit -s`), a small limit would
// otherwise give every thread a stack too small for the toolkit; elsewhere
// the default is fixed and sound, and nothing changes. Called before any
// thread is started. Returns why the default could not be set.
std::optional<Failure> ensureThreadStack(std::size_t least);

}  // namespace scanner
