// What the process needs in place before it opens any descriptor or starts
// any thread; called first thing in main.
#pragma once

#include <optional>

#include "system/failure.h"

namespace scanner {

// Puts the null device on each standard stream that the program was started
// without, so that no descriptor it opens later becomes one and receives
// what a library writes there; ignores SIGPIPE, so that writing to a closed
// pipe is a failure to handle and never an end by signal; and takes the
// user's locale from the environment, once, for the system's texts. On
// Windows: lets DLLs load from System32 only.
// Returns why a closed stream could not be filled (no null device): the
// program cannot run safely then.
std::optional<Failure> prepareProcess();

}  // namespace scanner
