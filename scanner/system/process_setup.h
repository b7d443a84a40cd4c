// What the process needs in place before it opens any descriptor or starts
// any thread; called first thing in main.
#pragma once

namespace scanner {

// Puts the null device on each standard stream that the program was started
// without, so that no descriptor it opens later becomes one and receives
// what a library writes there; and takes the user's locale from the
// environment, once, for the system's texts. On Windows: lets DLLs load from
// System32 only, and holds, until the process ends, the named object by
// which the installer knows that the program runs.
void prepareProcess();

}  // namespace scanner
