#include "diagnosis/local_network_access.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

using namespace std::chrono_literals;
using Access = LocalNetworkAccess;

const Ipv4Address kWifi{{192, 168, 1, 255}};
const Ipv4Address kWired{{10, 0, 255, 255}};

// One probe of a run: when, what the broadcast addresses were, what it found.
struct Step {
  std::chrono::seconds at;
  std::vector<Ipv4Address> broadcasts;
  ProbeOutcome outcome;
  Access access;  // what the watch says after it
};

TEST(LocalNetworkWatch, AskingIsNotRefusingAndASuccessClearsIt) {
  const ProbeOutcome refused{true, false};
  const ProbeOutcome reached{false, true};
  struct Case {
    const char* name;
    int macos;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"15: refused while asking, then allowed", 15,
       {{0s, {kWifi}, refused, Access::Undetermined},
        {2s, {kWifi}, reached, Access::Reached}}},
      {"15: refused for a minute turns into refused", 15,
       {{0s, {kWifi}, refused, Access::Undetermined},
        {58s, {kWifi}, refused, Access::Undetermined},
        {60s, {kWifi}, refused, Access::Refused},
        {62s, {kWifi}, reached, Access::Reached}}},
      {"15: a refusal after a success asks again", 15,
       {{0s, {kWifi}, reached, Access::Reached},
        {10s, {kWifi}, refused, Access::Undetermined}}},
      {"14: no question, a refusal is a VPN or filter at once", 14,
       {{0s, {kWifi}, refused, Access::Refused}}},
      {"11: the same", 11, {{0s, {kWifi}, refused, Access::Refused}}},
      {"no interface to probe tells nothing", 15, {{0s, {}, {}, Access::Unknown}}},
  };
  for (const auto& c : cases) {
    LocalNetworkWatch watch;
    const auto start = LocalNetworkWatch::Clock::time_point{} + 1h;
    for (const auto& step : c.steps) {
      watch = afterProbe(watch, step.broadcasts, step.outcome, c.macos, start + step.at);
      EXPECT_EQ(watch.access, step.access) << c.name << " at " << step.at.count() << " s";
    }
  }
}

TEST(LocalNetworkWatch, ProbesAgainWhileRefusedAndWhenTheNetworkChangesUntilOneGotThrough) {
  const auto now = LocalNetworkWatch::Clock::time_point{} + 1h;
  struct Case {
    const char* name;
    LocalNetworkWatch watch;
    std::vector<Ipv4Address> broadcasts;
    bool probe;
  };
  const Case cases[] = {
      {"the first probe", {}, {kWifi}, true},
      {"nothing to probe yet", {}, {}, false},
      {"no change, nothing reached", {Access::Unknown, {}, {kWifi}, false}, {kWifi}, false},
      {"an interface appeared", {Access::Unknown, {}, {}, false}, {kWifi}, true},
      {"an interface changed", {Access::Unknown, {}, {kWifi}, false}, {kWired}, true},
      {"undetermined", {Access::Undetermined, now, {kWifi}, false}, {kWifi}, true},
      {"refused", {Access::Refused, now, {kWifi}, false}, {kWifi}, true},
      {"reached once, the network changed", {Access::Reached, {}, {kWifi}, true}, {kWired}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(probeNow(c.watch, c.broadcasts), c.probe) << c.name;
}

TEST(LocalNetworkWatch, ProbesOnlyBroadcastCapableInterfacesThatAreUp) {
  NetworkInterface loopback{"lo0", {{127, 0, 0, 1}}, true, true, Ipv4Address{{127, 255, 255, 255}}};
  NetworkInterface tunnel{"utun0", {{10, 8, 0, 2}}, true, false, std::nullopt};
  NetworkInterface down{"en1", {{172, 16, 0, 2}}, false, false, Ipv4Address{{172, 16, 255, 255}}};
  NetworkInterface wifi{"en0", {{192, 168, 1, 20}}, true, false, kWifi};
  EXPECT_EQ(probedBroadcasts({loopback, tunnel, down, wifi}), std::vector<Ipv4Address>{kWifi});
}

}  // namespace
}  // namespace scanner
