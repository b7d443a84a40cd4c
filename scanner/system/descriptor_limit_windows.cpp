#include "system/descriptor_limit.h"

namespace scanner {

std::optional<std::uint64_t> raiseDescriptorLimit(std::uint64_t) { return std::nullopt; }

}  // namespace scanner
