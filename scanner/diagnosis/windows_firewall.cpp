#include "diagnosis/windows_firewall.h"

namespace scanner {

std::optional<Hint> windowsFirewallHint(const WindowsFirewallView& view) {
  if (!view.enabled) return std::nullopt;
  if (view.localRulesOverridden) return Hint::WindowsFirewallBlocks;
  if (view.ruleAllows) return std::nullopt;
  return view.publicNetwork ? Hint::WindowsPublicNetwork : Hint::WindowsFirewallBlocks;
}

}  // namespace scanner
