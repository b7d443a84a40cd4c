// How much address space the system lets the process take.
#pragma once

#include <cstdint>
#include <optional>

namespace scanner {

// The process's limit on its whole address space (POSIX's soft RLIMIT_AS,
// as `ulimit -v` sets it), in bytes; nothing when it is not limited. Windows
// sets no such limit on a process: always nothing there.
std::optional<std::uint64_t> addressSpaceLimit();

}  // namespace scanner
