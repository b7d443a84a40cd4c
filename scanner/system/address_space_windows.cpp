// A Windows process has no limit of its own on its address space; a job's
// limit on committed memory is another matter, and its failures are
// reported as such where they happen.

#include "system/address_space.h"

namespace scanner {

std::optional<std::uint64_t> addressSpaceLimit() { return std::nullopt; }

}  // namespace scanner
