#include "diagnosis/diagnose.h"

#include <atomic>

#include "diagnosis/interfaces.h"
#include "diagnosis/local_network.h"

namespace scanner {

namespace {

// Whether macOS refused the last probe. Only a refused probe is made again:
// it never leaves the machine, and it tells when the user has granted access.
std::atomic<bool> refusedSoFar{false};

bool probe(const std::vector<NetworkInterface>& interfaces) {
  refusedSoFar = localNetworkRefused(interfaces, systemProbeSender());
  return refusedSoFar;
}

}  // namespace

std::optional<Hint> prepareDiagnosis() {
  const auto interfaces = ipv4Interfaces();
  if (interfaces && probe(interfaces.value())) return Hint::LocalNetworkDenied;
  return std::nullopt;
}

Hint diagnose() {
  const auto interfaces = ipv4Interfaces();
  if (!interfaces) return Hint::General;
  if (!connectedToANetwork(interfaces.value())) return Hint::NotConnected;
  if (refusedSoFar && probe(interfaces.value())) return Hint::LocalNetworkDenied;
  return Hint::General;
}

}  // namespace scanner
