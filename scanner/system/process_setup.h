// What the process needs in place before it opens any descriptor or starts
// any thread; called first thing in main.
#pragma once

namespace scanner {

// Puts the null device on each standard stream that the program was started
// without, so that no descriptor it opens later becomes one and receives
// what a library writes there; ignores SIGPIPE, so that writing to a closed
// pipe is a failure to handle and never an end by signal; and takes the user's locale from the
// environment, once, for the system's texts.
void prepareProcess();

}  // namespace scanner
