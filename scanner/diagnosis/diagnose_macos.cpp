#include "diagnosis/diagnose.h"

#include "diagnosis/interfaces.h"
#include "diagnosis/local_network.h"

namespace scanner {

namespace {

// Probes the local network again: a user who has since granted access is
// told nothing wrong. macOS asks the user only at the first probe of a
// program's life.
bool refused(const std::vector<NetworkInterface>& interfaces) {
  return localNetworkRefused(interfaces, systemProbeSender());
}

}  // namespace

std::optional<Hint> prepareDiagnosis() {
  const auto interfaces = ipv4Interfaces();
  if (interfaces && refused(interfaces.value())) return Hint::LocalNetworkDenied;
  return std::nullopt;
}

Hint diagnose() {
  const auto interfaces = ipv4Interfaces();
  if (!interfaces) return Hint::General;
  if (!connectedToANetwork(interfaces.value())) return Hint::NotConnected;
  if (refused(interfaces.value())) return Hint::LocalNetworkDenied;
  return Hint::General;
}

}  // namespace scanner
