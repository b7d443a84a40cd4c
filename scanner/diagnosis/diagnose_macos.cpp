#include "diagnosis/diagnose.h"

#include <atomic>

#include "diagnosis/interfaces.h"
#include "diagnosis/local_network.h"

namespace scanner {

namespace {

// Set once by prepareDiagnosis(), read by every later diagnosis.
std::atomic<bool> refused{false};

}  // namespace

std::optional<Hint> prepareDiagnosis() {
  const auto interfaces = ipv4Interfaces();
  if (!interfaces) return std::nullopt;
  if (!localNetworkRefused(interfaces.value(), systemProbeSender())) return std::nullopt;
  refused = true;
  return Hint::LocalNetworkDenied;
}

Hint diagnose() {
  if (const auto interfaces = ipv4Interfaces(); interfaces && !connectedToANetwork(interfaces.value())) {
    return Hint::NotConnected;
  }
  if (refused) return Hint::LocalNetworkDenied;
  return Hint::General;
}

}  // namespace scanner
