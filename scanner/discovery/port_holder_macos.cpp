// macOS documents no way for an unprivileged program to learn which process
// holds a port (lsof reads the kernel through private interfaces): the
// failure says what the system said, without a holder.

#include "discovery/port_holder.h"

#include <unistd.h>

namespace scanner {

std::uint64_t ownProcessId() { return static_cast<std::uint64_t>(::getpid()); }

std::optional<PortHolder> udpPortHolder(std::uint16_t) { return std::nullopt; }

}  // namespace scanner
