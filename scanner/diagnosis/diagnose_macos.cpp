#include "diagnosis/diagnose.h"

#include <sys/utsname.h>

#include <mutex>

#include "diagnosis/decide.h"
#include "diagnosis/interfaces.h"
#include "diagnosis/local_network.h"
#include "diagnosis/local_network_access.h"
#include "diagnosis/macos_version.h"

namespace scanner {

namespace {

// What the probes have told so far; the schedule's looks come from one
// thread, the first from main's.
std::mutex watchLock;
LocalNetworkWatch watch;

Expected<int> macosMajor() {
  utsname system{};
  if (::uname(&system) != 0) return Failure{"uname failed"};
  return macosMajorFromDarwin(system.release);
}

// Probes when the watch says it is due (refused or still asked for, or the
// network changed before any probe got through), and tells the access as
// it stands now. A refused probe never leaves the machine.
LocalNetworkAccess localNetworkNow(const std::vector<NetworkInterface>& interfaces,
                                   const Expected<int>& macos) {
  const std::lock_guard<std::mutex> hold(watchLock);
  auto broadcasts = probedBroadcasts(interfaces);
  if (probeNow(watch, broadcasts)) {
    // Unknown, the version counts as one with the privacy question.
    watch = afterProbe(watch, std::move(broadcasts), probeLocalNetwork(interfaces, systemProbeSender()),
                       macos ? macos.value() : 15, LocalNetworkWatch::Clock::now());
  }
  return watch.access;
}

Findings look() {
  Findings findings;
  findings.interfaces = ipv4Interfaces();
  findings.macosMajor = macosMajor();
  if (findings.interfaces) {
    findings.localNetwork = localNetworkNow(findings.interfaces.value(), findings.macosMajor);
  }
  return findings;
}

}  // namespace

void prepareDiagnosis() { (void)look(); }

Hint diagnoseCertain() { return decide(look()); }

Hint diagnose(std::chrono::steady_clock::time_point /*deadline*/) { return decide(look()); }

}  // namespace scanner
