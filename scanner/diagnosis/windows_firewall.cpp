#include "diagnosis/windows_firewall.h"

#include <algorithm>

#include "diagnosis/port_list.h"
#include "discovery/sync_socket.h"

namespace scanner {

namespace {

// Whether the rule's traffic takes in UDP 38733 for this program.
bool coversSyncTraffic(const WindowsFirewallRule& rule) {
  if (!rule.forAnyProgram && !rule.forThisProgram) return false;
  if (rule.protocol == kAnyProtocol) return true;  // ports do not apply
  return rule.protocol == kUdpProtocol &&
         (rule.localPorts.empty() || portListCovers(rule.localPorts, kSyncPort));
}

bool anyRule(const WindowsFirewallView& view, long profile, RuleEffect effect, bool thisProgramOnly) {
  return std::ranges::any_of(view.rules, [&](const WindowsFirewallRule& rule) {
    return ruleEffect(rule, profile) == effect && (!thisProgramOnly || rule.forThisProgram);
  });
}

}  // namespace

RuleEffect ruleEffect(const WindowsFirewallRule& rule, long profile) {
  if (!rule.enabled || !rule.inbound || rule.scoped || (rule.profiles & profile) == 0 ||
      !coversSyncTraffic(rule)) {
    return RuleEffect::None;
  }
  return rule.allows ? RuleEffect::Allows : RuleEffect::Blocks;
}

std::optional<Cause> windowsFirewallHint(const WindowsFirewallView& view) {
  const long guarded = view.currentProfiles & view.enabledProfiles;
  if (guarded == 0) return std::nullopt;
  if (view.localRulesOverridden) return Cause::WindowsFirewallBlocks;
  const long profiles[] = {kDomainProfile, kPrivateProfile, kPublicProfile};
  // A block rule wins over every allow rule; one for this program is the
  // firewall's own, made when its first question was not answered Allow.
  for (const long profile : profiles) {
    if ((guarded & profile) != 0 && anyRule(view, profile, RuleEffect::Blocks, true)) {
      return Cause::WindowsFirewallBlocksScanner;
    }
  }
  long shut = 0;  // the guarded profiles that keep the broadcasts out
  for (const long profile : profiles) {
    if ((guarded & profile) == 0) continue;
    if (anyRule(view, profile, RuleEffect::Blocks, false) ||
        !anyRule(view, profile, RuleEffect::Allows, false)) {
      shut |= profile;
    }
  }
  if (shut == 0) return std::nullopt;
  return (shut & kPublicProfile) != 0 ? Cause::WindowsPublicNetwork : Cause::WindowsFirewallBlocks;
}

}  // namespace scanner
