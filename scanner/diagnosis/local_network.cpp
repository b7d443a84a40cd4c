#include "diagnosis/local_network.h"

#include <cerrno>

namespace scanner {

ProbeOutcome probeLocalNetwork(const std::vector<NetworkInterface>& interfaces, const ProbeSender& send) {
  ProbeOutcome outcome;
  for (const auto& address : probedBroadcasts(interfaces)) {
    const int error = send(address);
    if (error == EHOSTUNREACH) outcome.refused = true;
    if (error == 0) outcome.reachedBroadcast = true;
  }
  return outcome;
}

}  // namespace scanner
