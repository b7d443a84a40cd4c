#include "diagnosis/decide.h"

namespace scanner {

Hint decide(const Findings& findings) {
  if (findings.interfaces && !connectedToANetwork(findings.interfaces.value())) {
    return {Cause::NotConnected};
  }
  if (findings.localNetwork && findings.localNetwork.value() == LocalNetworkAccess::Undetermined) {
    return {Cause::LocalNetworkAsking};
  }
  if (findings.localNetwork && findings.localNetwork.value() == LocalNetworkAccess::Refused) {
    Hint hint{Cause::LocalNetworkDenied};
    hint.privacySetting = !findings.macosMajor || findings.macosMajor.value() >= 15;
    return hint;
  }
  // Which zones count depends on the interfaces: without them firewalld is passed over too.
  if (findings.interfaces && findings.firewalld && findings.firewalld.value()) {
    const FirewalldState& state = *findings.firewalld.value();
    if (auto zones = blockingZones(findings.interfaces.value(), state); !zones.empty()) {
      return {Cause::FirewalldBlocks, std::move(zones), state.serviceKnown.value_or(true)};
    }
  }
  if (findings.ufwEnabled && findings.ufwEnabled.value()) {
    return {Cause::UfwOn, {}, !findings.ufwProfileInstalled || findings.ufwProfileInstalled.value()};
  }
  if (findings.windowsFirewall) {
    if (const auto cause = windowsFirewallHint(findings.windowsFirewall.value())) return {*cause};
  }
  return {Cause::General};
}

}  // namespace scanner
