#include "diagnosis/windows_firewall.h"

#include "diagnosis/port_list.h"
#include "discovery/sync_socket.h"

namespace scanner {

bool ruleLetsSyncIn(const WindowsFirewallRule& rule, long currentProfiles) {
  if (!rule.enabled || !rule.inbound || !rule.allows || (rule.profiles & currentProfiles) == 0) {
    return false;
  }
  if (!rule.forAnyProgram && !rule.forThisProgram) return false;
  if (rule.protocol == kAnyProtocol) return true;  // ports do not apply
  return rule.protocol == kUdpProtocol && (rule.localPorts.empty() || portListCovers(rule.localPorts, kSyncPort));
}

std::optional<Cause> windowsFirewallHint(const WindowsFirewallView& view) {
  if (!view.enabled) return std::nullopt;
  if (view.localRulesOverridden) return Cause::WindowsFirewallBlocks;
  if (view.ruleAllows) return std::nullopt;
  return view.publicNetwork ? Cause::WindowsPublicNetwork : Cause::WindowsFirewallBlocks;
}

}  // namespace scanner
