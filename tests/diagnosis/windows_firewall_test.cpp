#include "diagnosis/windows_firewall.h"

#include <gtest/gtest.h>

#include <optional>

namespace scanner {
namespace {

// The profile bits of the firewall's interface (NET_FW_PROFILE2_*).
constexpr long kDomain = 1;
constexpr long kPrivate = 2;
constexpr long kPublic = 4;

TEST(WindowsFirewallHint, NamesTheLikelyCauseOnlyWhenTheFirewallKeepsTheBroadcastsOut) {
  struct Case {
    const char* name;
    WindowsFirewallView view;
    std::optional<Cause> hint;
  };
  // {enabled, publicNetwork, localRulesOverridden, ruleAllows}
  const Case cases[] = {
      {"off", {false, true, true, false}, std::nullopt},
      {"on, public network, no rule", {true, true, false, false}, Cause::WindowsPublicNetwork},
      {"on, private network, no rule", {true, false, false, false}, Cause::WindowsFirewallBlocks},
      {"on, a rule lets them in", {true, true, false, true}, std::nullopt},
      {"on, policy overrides the local rules", {true, false, true, true}, Cause::WindowsFirewallBlocks},
      {"on, policy overrides, public network", {true, true, true, false}, Cause::WindowsFirewallBlocks},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowsFirewallHint(c.view), c.hint) << c.name;
  }
}

TEST(RuleLetsSyncIn, TakesEnabledInboundAllowRulesForThisProgramOrTheUdpPort) {
  // The installer's rule: this program, UDP 38733, private and domain networks.
  const WindowsFirewallRule installed{true, true, true, kPrivate | kDomain, kUdpProtocol, "38733",
                                      false, true};
  struct Case {
    const char* name;
    WindowsFirewallRule rule;
    long current;
    bool lets;
  };
  auto with = [&installed](auto change) {
    WindowsFirewallRule rule = installed;
    change(rule);
    return rule;
  };
  const Case cases[] = {
      {"the installer's rule on a private network", installed, kPrivate, true},
      {"the installer's rule on a public network", installed, kPublic, false},
      {"on one of two current profiles", installed, kPublic | kDomain, true},
      {"disabled", with([](auto& r) { r.enabled = false; }), kPrivate, false},
      {"outbound", with([](auto& r) { r.inbound = false; }), kPrivate, false},
      {"blocking", with([](auto& r) { r.allows = false; }), kPrivate, false},
      {"TCP only", with([](auto& r) { r.protocol = 6; }), kPrivate, false},
      {"another port", with([](auto& r) { r.localPorts = "38734"; }), kPrivate, false},
      {"a range with the port", with([](auto& r) { r.localPorts = "80,38000-39000"; }), kPrivate, true},
      {"every port", with([](auto& r) { r.localPorts = "*"; }), kPrivate, true},
      {"no ports given", with([](auto& r) { r.localPorts = ""; }), kPrivate, true},
      {"any protocol, ports not read", with([](auto& r) {
         r.protocol = kAnyProtocol;
         r.localPorts = "";
       }), kPrivate, true},
      {"another program", with([](auto& r) { r.forThisProgram = false; }), kPrivate, false},
      {"no program, the port", with([](auto& r) {
         r.forThisProgram = false;
         r.forAnyProgram = true;
       }), kPrivate, true},
      {"this program, any protocol and port (the first-use prompt's)", with([](auto& r) {
         r.protocol = kAnyProtocol;
         r.localPorts = "";
       }), kPublic | kPrivate, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ruleLetsSyncIn(c.rule, c.current), c.lets) << c.name;
  }
}

}  // namespace
}  // namespace scanner
