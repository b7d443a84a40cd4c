#include "diagnosis/diagnose.h"

#include "diagnosis/interfaces.h"
#include "diagnosis/windows_firewall.h"

namespace scanner {

std::optional<Hint> prepareDiagnosis() { return std::nullopt; }

Hint diagnose() {
  if (const auto interfaces = ipv4Interfaces(); interfaces && !connectedToANetwork(interfaces.value())) {
    return Hint::NotConnected;
  }
  if (const auto firewall = readWindowsFirewall()) {
    if (const auto hint = windowsFirewallHint(firewall.value())) return *hint;
  }
  return Hint::General;
}

}  // namespace scanner
