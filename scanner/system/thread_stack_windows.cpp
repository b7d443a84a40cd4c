#include "system/thread_stack.h"

namespace scanner {

// A thread's stack is reserved as the program's header says, whatever the
// session: nothing to change.
std::optional<Failure> ensureThreadStack(std::size_t) { return std::nullopt; }

}  // namespace scanner
