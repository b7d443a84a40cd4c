#include "diagnosis/firewalld.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

FirewalldZone zone(const char* name, const char* target, std::vector<std::string> services,
                   std::vector<std::string> ports) {
  return {name, target, std::move(services), std::move(ports)};
}

NetworkInterface interfaceOf(const char* name, bool up, bool loopback, bool broadcast) {
  NetworkInterface found;
  found.name = name;
  found.address = {{10, 0, 0, 2}};
  found.up = up;
  found.loopback = loopback;
  if (broadcast) found.broadcast = Ipv4Address{{10, 0, 0, 255}};
  return found;
}

TEST(ZoneLetsSyncIn, TakesTheServiceThePortARangeOrAnAcceptingTarget) {
  struct Case {
    const char* name;
    FirewalldZone zone;
    bool lets;
  };
  const Case cases[] = {
      {"the default zone, as installed", zone("public", "default", {"ssh", "dhcpv6-client"}, {}), false},
      {"the scanner's service", zone("home", "default", {"halcyonix-scanner"}, {}), true},
      {"the port", zone("home", "default", {}, {"38733/udp"}), true},
      {"a range holding the port", zone("home", "default", {}, {"38000-39000/udp"}), true},
      {"the port for TCP only", zone("home", "default", {}, {"38733/tcp"}), false},
      {"another port", zone("home", "default", {}, {"38734/udp", "5353/udp"}), false},
      {"a zone that accepts everything", zone("trusted", "ACCEPT", {}, {}), true},
      {"a zone that drops everything", zone("drop", "DROP", {}, {}), false},
      {"a zone that rejects everything", zone("block", "%%REJECT%%", {}, {}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zoneLetsSyncIn(c.zone), c.lets) << c.name;
  }
}

TEST(ZonesToJudge, TakesTheZoneOfEachConnectedInterfaceElseTheDefault) {
  const auto eth0 = interfaceOf("eth0", true, false, true);
  const auto wlan0 = interfaceOf("wlan0", true, false, true);
  const auto lo = interfaceOf("lo", true, true, false);
  const auto down = interfaceOf("eth1", false, false, true);
  const auto tunnel = interfaceOf("tun0", true, false, false);
  struct Case {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    std::map<std::string, std::string> zoneOfInterface;
    std::vector<std::string> zones;
  };
  const Case cases[] = {
      {"bound to a zone: that zone, not the default", {eth0}, {{"eth0", "home"}}, {"home"}},
      {"bound to none: the default zone", {eth0}, {{"eth0", ""}}, {"public"}},
      {"each connected interface, each zone once", {eth0, wlan0, eth0},
       {{"eth0", "home"}, {"wlan0", ""}}, {"home", "public"}},
      {"loopback, a down interface, one without broadcast: none of theirs",
       {lo, down, tunnel}, {{"lo", "trusted"}, {"eth1", "work"}, {"tun0", "internal"}}, {}},
      {"a zone bound to another interface only plays no part", {eth0},
       {{"eth0", "public"}, {"docker0", "docker"}}, {"public"}},
      {"an interface whose zone is not known is passed over", {eth0, wlan0}, {{"wlan0", "home"}}, {"home"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zonesToJudge(c.interfaces, c.zoneOfInterface, "public"), c.zones) << c.name;
  }
}

TEST(BlockingZones, NamesTheJudgedZonesReadThatKeepThePortOut) {
  const auto eth0 = interfaceOf("eth0", true, false, true);
  const auto docker0 = interfaceOf("docker0", true, false, true);
  const auto closedPublic = zone("public", "default", {"ssh"}, {});
  const auto openPublic = zone("public", "default", {"halcyonix-scanner"}, {});
  const auto closedHome = zone("home", "default", {"mdns"}, {});
  const auto docker = zone("docker", "ACCEPT", {}, {});
  struct Case {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    FirewalldState state;
    std::vector<std::string> blocking;
  };
  const Case cases[] = {
      {"an accepting docker zone beside a closed public one", {eth0, docker0},
       {"public", {{"eth0", "public"}, {"docker0", "docker"}}, {closedPublic, docker}, true}, {"public"}},
      {"the interface's closed zone, the default open", {eth0},
       {"public", {{"eth0", "home"}}, {openPublic, closedHome}, true}, {"home"}},
      {"the interface's zone open", {eth0}, {"public", {{"eth0", ""}}, {openPublic}, true}, {}},
      {"a zone whose settings were not read", {eth0}, {"public", {{"eth0", "home"}}, {openPublic}, true}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(blockingZones(c.interfaces, c.state), c.blocking) << c.name;
  }
}

}  // namespace
}  // namespace scanner
