#include "diagnosis/windows_firewall.h"

#include <gtest/gtest.h>

#include <optional>

namespace scanner {
namespace {

constexpr long kDomain = kDomainProfile;
constexpr long kPrivate = kPrivateProfile;
constexpr long kPublic = kPublicProfile;

// The installer's rule: this program, UDP 38733, private and domain networks.
const WindowsFirewallRule kInstalled{.enabled = true, .inbound = true, .allows = true,
                                     .profiles = kPrivate | kDomain, .protocol = kUdpProtocol,
                                     .localPorts = "38733", .forAnyProgram = false,
                                     .forThisProgram = true};

template <typename Change>
WindowsFirewallRule installedWith(Change change) {
  WindowsFirewallRule rule = kInstalled;
  change(rule);
  return rule;
}

// The rule the firewall's first-use question leaves when it is answered No
// or cancelled: this program blocked, any protocol, on the profiles asked about.
const WindowsFirewallRule kPromptBlock = installedWith([](auto& r) {
  r.allows = false;
  r.protocol = kAnyProtocol;
  r.localPorts = "";
  r.profiles = kPrivate | kPublic;
});

// A Store app's rule: any program, any protocol, for its app package only.
const WindowsFirewallRule kPackageRule = installedWith([](auto& r) {
  r.forThisProgram = false;
  r.forAnyProgram = true;
  r.protocol = kAnyProtocol;
  r.localPorts = "";
  r.profiles = kDomain | kPrivate | kPublic;
  r.scoped = true;
});

TEST(RuleEffect, TakesEnabledInboundRulesForThisProgramOrTheUdpPortThatNameNoNarrowerScope) {
  struct Case {
    const char* name;
    WindowsFirewallRule rule;
    long profile;
    RuleEffect effect;
  };
  const Case cases[] = {
      {"the installer's rule on a private network", kInstalled, kPrivate, RuleEffect::Allows},
      {"the installer's rule on a public network", kInstalled, kPublic, RuleEffect::None},
      {"disabled", installedWith([](auto& r) { r.enabled = false; }), kPrivate, RuleEffect::None},
      {"outbound", installedWith([](auto& r) { r.inbound = false; }), kPrivate, RuleEffect::None},
      {"a block rule", installedWith([](auto& r) { r.allows = false; }), kPrivate, RuleEffect::Blocks},
      {"TCP only", installedWith([](auto& r) { r.protocol = 6; }), kPrivate, RuleEffect::None},
      {"another port", installedWith([](auto& r) { r.localPorts = "38734"; }), kPrivate, RuleEffect::None},
      {"a range with the port", installedWith([](auto& r) { r.localPorts = "80,38000-39000"; }), kPrivate,
       RuleEffect::Allows},
      {"every port", installedWith([](auto& r) { r.localPorts = "*"; }), kPrivate, RuleEffect::Allows},
      {"no ports given", installedWith([](auto& r) { r.localPorts = ""; }), kPrivate, RuleEffect::Allows},
      {"another program", installedWith([](auto& r) { r.forThisProgram = false; }), kPrivate,
       RuleEffect::None},
      {"no program, the port", installedWith([](auto& r) {
         r.forThisProgram = false;
         r.forAnyProgram = true;
       }), kPrivate, RuleEffect::Allows},
      {"the first-use question's block", kPromptBlock, kPublic, RuleEffect::Blocks},
      // Scoped rules: an app package, a service, interfaces, interface types or
      // local addresses (readRule sets `scoped` for each).
      {"package-scoped, any protocol (a Store app's)", kPackageRule, kPrivate, RuleEffect::None},
      {"service-scoped", installedWith([](auto& r) { r.scoped = true; }), kPrivate, RuleEffect::None},
      {"interface-scoped block", installedWith([](auto& r) {
         r.allows = false;
         r.scoped = true;
       }), kPrivate, RuleEffect::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ruleEffect(c.rule, c.profile), c.effect) << c.name;
  }
}

TEST(WindowsFirewallHint, DecidesAsTheFirewallDoesOnEachCurrentProfile) {
  const WindowsFirewallRule portBlock = installedWith([](auto& r) {
    r.allows = false;
    r.forThisProgram = false;
    r.forAnyProgram = true;
    r.profiles = kDomain | kPrivate | kPublic;
  });
  const WindowsFirewallRule everywhere =
      installedWith([](auto& r) { r.profiles = kDomain | kPrivate | kPublic; });
  const WindowsFirewallRule serviceScoped = installedWith([](auto& r) {
    r.forThisProgram = false;
    r.forAnyProgram = true;
    r.scoped = true;
  });
  struct Case {
    const char* name;
    WindowsFirewallView view;
    std::optional<Cause> hint;
  };
  const Case cases[] = {
      {"off", {kPublic, 0, false, {}}, std::nullopt},
      {"on only for a profile not current", {kPrivate, kPublic, false, {}}, std::nullopt},
      {"on, public network, no rule", {kPublic, kPublic, false, {}}, Cause::WindowsPublicNetwork},
      {"on, private network, no rule", {kPrivate, kPrivate, false, {}}, Cause::WindowsFirewallBlocks},
      {"the installer's rule on a private network", {kPrivate, kPrivate, false, {kInstalled}},
       std::nullopt},
      {"policy overrides the local rules", {kPrivate, kPrivate, true, {kInstalled}},
       Cause::WindowsFirewallBlocks},
      {"a block rule for this program", {kPrivate, kPrivate, false, {kInstalled, kPromptBlock}},
       Cause::WindowsFirewallBlocksScanner},
      {"a block rule for this program on a profile not current",
       {kDomain, kDomain, false, {kInstalled, kPromptBlock}}, std::nullopt},
      {"a block rule for the port", {kPrivate, kPrivate, false, {kInstalled, portBlock}},
       Cause::WindowsFirewallBlocks},
      {"a block rule for the port, public network", {kPublic, kPublic, false, {everywhere, portBlock}},
       Cause::WindowsPublicNetwork},
      {"only a package-scoped rule lets anything in", {kPrivate, kPrivate, false, {kPackageRule}},
       Cause::WindowsFirewallBlocks},
      {"only a service-scoped rule for the port", {kPrivate, kPrivate, false, {serviceScoped}},
       Cause::WindowsFirewallBlocks},
      {"mixed profiles: private lets in, public does not",
       {kPrivate | kPublic, kPrivate | kPublic, false, {kInstalled}}, Cause::WindowsPublicNetwork},
      {"mixed profiles: the firewall off on the public one",
       {kPrivate | kPublic, kPrivate, false, {kInstalled}}, std::nullopt},
      {"mixed profiles: a rule for each", {kPrivate | kPublic, kPrivate | kPublic, false, {everywhere}},
       std::nullopt},
      {"mixed profiles: domain lets in, private does not",
       {kDomain | kPrivate, kDomain | kPrivate, false, {installedWith([](auto& r) { r.profiles = kDomain; })}},
       Cause::WindowsFirewallBlocks},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowsFirewallHint(c.view), c.hint) << c.name;
  }
}

}  // namespace
}  // namespace scanner
