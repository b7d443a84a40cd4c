#include "diagnosis/diagnose.h"

#include <atomic>

#include "diagnosis/decide.h"
#include "diagnosis/interfaces.h"
#include "diagnosis/local_network.h"

namespace scanner {

namespace {

// Whether macOS refused the last probe. Only a refused probe is made again:
// it never leaves the machine, and it tells when the user has granted access.
std::atomic<bool> refusedSoFar{false};

// The interfaces and, where a probe was refused, whether it still is.
Findings look() {
  Findings findings;
  findings.interfaces = ipv4Interfaces();
  if (findings.interfaces && refusedSoFar) {
    refusedSoFar = localNetworkRefused(findings.interfaces.value(), systemProbeSender());
  }
  findings.localNetworkRefused = refusedSoFar.load();
  return findings;
}

}  // namespace

void prepareDiagnosis() {
  if (const auto interfaces = ipv4Interfaces()) {
    refusedSoFar = localNetworkRefused(interfaces.value(), systemProbeSender());
  }
}

Hint diagnoseCertain() { return decide(look()); }

Hint diagnose(std::chrono::steady_clock::time_point /*deadline*/) { return decide(look()); }

}  // namespace scanner
