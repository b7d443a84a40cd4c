#include "diagnosis/interfaces.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace scanner {
namespace {

NetworkInterface interfaceOf(const char* name, Ipv4Address address, bool up, bool loopback) {
  NetworkInterface found;
  found.name = name;
  found.address = address;
  found.up = up;
  found.loopback = loopback;
  return found;
}

TEST(ConnectedToANetwork, NeedsAnInterfaceThatIsUpAndNotLoopback) {
  const auto loopback = interfaceOf("lo", {{127, 0, 0, 1}}, true, true);
  const auto ethernetUp = interfaceOf("eth0", {{192, 168, 1, 20}}, true, false);
  const auto ethernetDown = interfaceOf("eth0", {{192, 168, 1, 20}}, false, false);
  const auto loopbackAddressElsewhere = interfaceOf("dummy0", {{127, 0, 0, 2}}, true, false);
  struct Case {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    bool connected;
  };
  const Case cases[] = {
      {"none", {}, false},
      {"loopback only", {loopback}, false},
      {"an interface that is down", {loopback, ethernetDown}, false},
      {"127.x on an interface that is not loopback", {loopback, loopbackAddressElsewhere}, false},
      {"one ethernet up", {loopback, ethernetUp}, true},
      {"one ethernet up among others", {ethernetDown, loopbackAddressElsewhere, ethernetUp}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(connectedToANetwork(c.interfaces), c.connected) << c.name;
  }
}

// The system's own list (getifaddrs, or GetAdaptersAddresses on Windows)
// holds the loopback interface, up.
TEST(Ipv4Interfaces, ListsTheLoopbackInterface) {
  const auto interfaces = ipv4Interfaces();
  ASSERT_TRUE(interfaces) << interfaces.failure().text;
  EXPECT_TRUE(std::ranges::any_of(interfaces.value(), [](const NetworkInterface& found) {
    return found.loopback && found.up && found.address == Ipv4Address{{127, 0, 0, 1}} &&
           !found.broadcast;
  }));
}

}  // namespace
}  // namespace scanner
