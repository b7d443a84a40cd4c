// How many descriptors the system lets the process have open at once.
#pragma once

#include <cstdint>
#include <optional>

namespace scanner {

// Raises the process's soft limit on open descriptors (RLIMIT_NOFILE, as
// `ulimit -n` sets it) to `wanted`, or to the hard limit when that is lower;
// never lowers it. Returns the limit in force then; nothing when there is
// none (Windows sets no such limit on a process).
std::optional<std::uint64_t> raiseDescriptorLimit(std::uint64_t wanted);

}  // namespace scanner
