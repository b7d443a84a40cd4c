#include "diagnosis/local_network_access.h"

#include <utility>

namespace scanner {

std::vector<Ipv4Address> probedBroadcasts(const std::vector<NetworkInterface>& interfaces) {
  std::vector<Ipv4Address> found;
  for (const auto& interface : interfaces) {
    if (interface.up && !interface.loopback && interface.broadcast) found.push_back(*interface.broadcast);
  }
  return found;
}

bool probeNow(const LocalNetworkWatch& watch, const std::vector<Ipv4Address>& broadcasts) {
  if (watch.access == LocalNetworkAccess::Undetermined || watch.access == LocalNetworkAccess::Refused) {
    return true;
  }
  return !watch.reachedOnce && broadcasts != watch.probedBroadcasts;
}

LocalNetworkWatch afterProbe(LocalNetworkWatch watch, std::vector<Ipv4Address> broadcasts,
                             ProbeOutcome outcome, int macosMajor, LocalNetworkWatch::Clock::time_point now) {
  watch.probedBroadcasts = std::move(broadcasts);
  if (!outcome.refused) {
    watch.refusedSince.reset();
    watch.reachedOnce = watch.reachedOnce || outcome.reachedBroadcast;
    watch.access = outcome.reachedBroadcast ? LocalNetworkAccess::Reached : LocalNetworkAccess::Unknown;
    return watch;
  }
  if (!watch.refusedSince) watch.refusedSince = now;
  const bool asking = macosMajor >= 15 && now - *watch.refusedSince < kLocalNetworkAskingFor;
  watch.access = asking ? LocalNetworkAccess::Undetermined : LocalNetworkAccess::Refused;
  return watch;
}

}  // namespace scanner
