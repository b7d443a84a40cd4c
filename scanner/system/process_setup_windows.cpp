// On Windows nothing needs to be in place first: handles are not numbered
// from zero, so a missing standard stream cannot be taken over by one the
// program opens, and the system's texts arrive as UTF-16 whatever the locale.

#include "system/process_setup.h"

namespace scanner {

std::optional<Failure> prepareProcess() { return std::nullopt; }

}  // namespace scanner
