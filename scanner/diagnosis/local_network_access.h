// What the scanner knows of its access to the local network on macOS, from
// its probes (local_network.h), as pure logic. On macOS 15 and later the
// system asks the user the first time a program sends there, and may refuse
// that send before the user has answered: a first refusal there means
// "still asking", and turns into "refused" only after a minute of refusals.
// Before macOS 15 there is no such question, and a refusal is a VPN or a
// network filter that drops local traffic.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "diagnosis/interfaces.h"

namespace scanner {

enum class LocalNetworkAccess {
  Unknown,       // no probe has told yet
  Reached,       // the last probe went out
  Undetermined,  // refused while macOS may still be asking the user
  Refused,       // refused for good, as far as anyone can tell
};

// How long refusals count as macOS still asking.
inline constexpr std::chrono::seconds kLocalNetworkAskingFor{60};

// What one round of probes found.
struct ProbeOutcome {
  bool refused = false;           // a send failed for lack of local network access
  bool reachedBroadcast = false;  // a send to a broadcast-capable interface went out
};

// What the watch remembers between probes.
struct LocalNetworkWatch {
  using Clock = std::chrono::steady_clock;
  LocalNetworkAccess access = LocalNetworkAccess::Unknown;
  std::optional<Clock::time_point> refusedSince;  // the first refusal of the current run of them
  std::vector<Ipv4Address> probedBroadcasts;      // the broadcast addresses at the last probe
  bool reachedOnce = false;                       // a probe has reached a broadcast-capable interface
};

// The broadcast addresses of the interfaces a probe is sent to, in order.
std::vector<Ipv4Address> probedBroadcasts(const std::vector<NetworkInterface>& interfaces);

// Whether to probe now: while refused or undetermined (a refused probe never
// leaves the machine, and it tells when access is granted), and, until a
// probe has reached a broadcast-capable interface, whenever the broadcast
// addresses change (a network joined after the start).
bool probeNow(const LocalNetworkWatch& watch, const std::vector<Ipv4Address>& broadcasts);

// The watch after a probe at `now` on macOS `macosMajor`.
LocalNetworkWatch afterProbe(LocalNetworkWatch watch, std::vector<Ipv4Address> broadcasts,
                             ProbeOutcome outcome, int macosMajor, LocalNetworkWatch::Clock::time_point now);

}  // namespace scanner
