#include "diagnosis/local_network.h"

#include <cerrno>

namespace scanner {

bool localNetworkRefused(const std::vector<NetworkInterface>& interfaces, const ProbeSender& send) {
  bool refused = false;
  for (const auto& interface : interfaces) {
    if (!interface.up || interface.loopback || !interface.broadcast) continue;
    if (send(*interface.broadcast) == EHOSTUNREACH) refused = true;
  }
  return refused;
}

}  // namespace scanner
