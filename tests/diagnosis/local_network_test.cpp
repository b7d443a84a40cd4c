#include "diagnosis/local_network.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

namespace scanner {
namespace {

NetworkInterface interfaceOf(Ipv4Address address, bool up, bool loopback,
                             std::optional<Ipv4Address> broadcast) {
  NetworkInterface found;
  found.name = "if";
  found.address = address;
  found.up = up;
  found.loopback = loopback;
  found.broadcast = broadcast;
  return found;
}

TEST(LocalNetworkRefused, SendsToEachBroadcastAddressAndTakesNoRouteAsRefusal) {
  const Ipv4Address wiredBroadcast{{192, 168, 1, 255}};
  const Ipv4Address wifiBroadcast{{10, 0, 255, 255}};
  const std::vector<NetworkInterface> interfaces = {
      interfaceOf({{127, 0, 0, 1}}, true, true, Ipv4Address{{127, 255, 255, 255}}),
      interfaceOf({{192, 168, 1, 20}}, true, false, wiredBroadcast),
      interfaceOf({{172, 16, 0, 2}}, false, false, Ipv4Address{{172, 16, 255, 255}}),  // down
      interfaceOf({{10, 8, 0, 2}}, true, false, std::nullopt),                         // a tunnel
      interfaceOf({{10, 0, 0, 5}}, true, false, wifiBroadcast),
  };
  struct Case {
    const char* name;
    std::map<std::uint8_t, int> errors;  // by the first byte of the address sent to
    bool refused;
    bool reached;
  };
  const Case cases[] = {
      {"every send goes out", {}, false, true},
      {"no route to host on one interface", {{10, EHOSTUNREACH}}, true, true},
      {"no route to host on every interface", {{192, EHOSTUNREACH}, {10, EHOSTUNREACH}}, true, false},
      {"other errors", {{192, ENETUNREACH}, {10, EACCES}}, false, false},
  };
  for (const auto& c : cases) {
    std::vector<Ipv4Address> sentTo;
    const ProbeOutcome outcome = probeLocalNetwork(interfaces, [&](const Ipv4Address& address) {
      sentTo.push_back(address);
      const auto error = c.errors.find(address.bytes[0]);
      return error == c.errors.end() ? 0 : error->second;
    });
    EXPECT_EQ(outcome.refused, c.refused) << c.name;
    EXPECT_EQ(outcome.reachedBroadcast, c.reached) << c.name;
    // Only the broadcast addresses of interfaces that are up, not loopback;
    // the sender is given addresses only: the port is always the discard port.
    EXPECT_EQ(sentTo, (std::vector<Ipv4Address>{wiredBroadcast, wifiBroadcast})) << c.name;
  }
  EXPECT_EQ(kDiscardPort, 9);
}

}  // namespace
}  // namespace scanner
