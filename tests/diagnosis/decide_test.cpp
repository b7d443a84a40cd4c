#include "diagnosis/decide.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

NetworkInterface interfaceOf(const char* name, Ipv4Address address, bool loopback) {
  NetworkInterface found;
  found.name = name;
  found.address = address;
  found.up = true;
  found.loopback = loopback;
  if (!loopback) found.broadcast = Ipv4Address{{192, 168, 1, 255}};
  return found;
}

const Failure kUnreadable{"could not be read"};

TEST(Decide, TakesTheMostSpecificCauseAndPassesOverWhatCouldNotBeRead) {
  const auto lo = interfaceOf("lo", {{127, 0, 0, 1}}, true);
  const auto eth0 = interfaceOf("eth0", {{192, 168, 1, 20}}, false);
  const std::vector<NetworkInterface> loopbackOnly{lo};
  const std::vector<NetworkInterface> connected{lo, eth0};
  const FirewalldZone closedPublic{"public", "default", {"ssh"}, {}};
  const FirewalldZone openPublic{"public", "default", {"halcyonix-scanner"}, {}};
  const FirewalldState blocks{"public", {{"eth0", ""}}, {closedPublic}, true};
  const FirewalldState blocksWithoutService{"public", {{"eth0", ""}}, {closedPublic}, false};
  const FirewalldState lets{"public", {{"eth0", ""}}, {openPublic}, true};
  const FirewalldState answeredNothing{};
  const WindowsFirewallView windowsPublic{kPublicProfile, kPublicProfile, false, {}};
  const WindowsFirewallView windowsOff{kPublicProfile, 0, false, {}};
  const Hint notConnected{Cause::NotConnected};
  const Hint general{Cause::General};
  const Hint ufw{Cause::UfwOn};
  Hint vpnOrFilter{Cause::LocalNetworkDenied};
  vpnOrFilter.privacySetting = false;
  struct Case {
    const char* name;
    Findings findings;
    Hint hint;
  };
  const Case cases[] = {
      {"nothing read", {}, general},
      {"only loopback", {.interfaces = loopbackOnly}, notConnected},
      {"only loopback, before everything else",
       {loopbackOnly, LocalNetworkAccess::Refused, std::optional{blocks}, true, true, windowsPublic},
       notConnected},
      {"connected, nothing else read", {.interfaces = connected}, general},
      {"interfaces unreadable: passed over", {.interfaces = kUnreadable, .ufwEnabled = true}, ufw},
      {"local network refused", {.interfaces = connected, .localNetwork = LocalNetworkAccess::Refused},
       {Cause::LocalNetworkDenied}},
      {"local network refused, before firewalld",
       {connected, LocalNetworkAccess::Refused, std::optional{blocks}}, {Cause::LocalNetworkDenied}},
      {"local network still asked for",
       {.interfaces = connected, .localNetwork = LocalNetworkAccess::Undetermined},
       {Cause::LocalNetworkAsking}},
      {"local network refused on macOS 15",
       {.interfaces = connected, .localNetwork = LocalNetworkAccess::Refused, .macosMajor = 15},
       {Cause::LocalNetworkDenied}},
      {"local network refused on macOS 14: a VPN or filter",
       {.interfaces = connected, .localNetwork = LocalNetworkAccess::Refused, .macosMajor = 14},
       vpnOrFilter},
      {"local network reached", {.interfaces = connected, .localNetwork = LocalNetworkAccess::Reached},
       general},
      {"local network not probed yet",
       {.interfaces = connected, .localNetwork = LocalNetworkAccess::Unknown}, general},
      {"firewalld blocks", {.interfaces = connected, .firewalld = std::optional{blocks}},
       {Cause::FirewalldBlocks, {"public"}, true}},
      {"firewalld blocks and lacks the service",
       {.interfaces = connected, .firewalld = std::optional{blocksWithoutService}},
       {Cause::FirewalldBlocks, {"public"}, false}},
      {"firewalld blocks, before ufw",
       {.interfaces = connected, .firewalld = std::optional{blocks}, .ufwEnabled = true},
       {Cause::FirewalldBlocks, {"public"}, true}},
      {"firewalld lets the port in", {.interfaces = connected, .firewalld = std::optional{lets}}, general},
      {"firewalld unreachable: passed over", {.interfaces = connected, .firewalld = kUnreadable}, general},
      {"firewalld unreachable, ufw on", {.interfaces = connected, .firewalld = kUnreadable, .ufwEnabled = true},
       ufw},
      {"firewalld answered nothing in time",
       {.interfaces = connected, .firewalld = std::optional{answeredNothing}}, general},
      {"no firewalld runs", {.interfaces = connected, .firewalld = std::optional<FirewalldState>{}}, general},
      {"firewalld without the interfaces: passed over",
       {.interfaces = kUnreadable, .firewalld = std::optional{blocks}}, general},
      {"ufw on, its profile installed",
       {.interfaces = connected, .ufwEnabled = true, .ufwProfileInstalled = true}, ufw},
      {"ufw on, no profile",
       {.interfaces = connected, .ufwEnabled = true, .ufwProfileInstalled = false},
       {Cause::UfwOn, {}, false}},
      {"ufw off", {.interfaces = connected, .ufwEnabled = false, .ufwProfileInstalled = false}, general},
      {"Windows Firewall on a public network", {.interfaces = connected, .windowsFirewall = windowsPublic},
       {Cause::WindowsPublicNetwork}},
      {"Windows Firewall off", {.interfaces = connected, .windowsFirewall = windowsOff}, general},
      {"Windows Firewall unreadable", {.interfaces = connected, .windowsFirewall = kUnreadable}, general},
  };
  for (const auto& c : cases) {
    const Hint hint = decide(c.findings);
    EXPECT_EQ(hint.cause, c.hint.cause) << c.name;
    EXPECT_EQ(hint.zones, c.hint.zones) << c.name;
    EXPECT_EQ(hint.packaged, c.hint.packaged) << c.name;
  }
}

}  // namespace
}  // namespace scanner
