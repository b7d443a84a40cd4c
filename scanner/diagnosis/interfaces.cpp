#include "diagnosis/interfaces.h"

#include <algorithm>

namespace scanner {

bool connectedToANetwork(const std::vector<NetworkInterface>& interfaces) {
  return std::ranges::any_of(interfaces, [](const NetworkInterface& interface) {
    return interface.up && !interface.loopback && interface.address.bytes[0] != 127;
  });
}

}  // namespace scanner
