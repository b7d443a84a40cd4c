// Windows Firewall: whether it lets the sync broadcasts in for the network
// the machine is on now, as its documented read-only interface tells any user.
#pragma once

#include <optional>
#include <string>

#include "diagnosis/hints.h"
#include "system/failure.h"

namespace scanner {

// The firewall as it stands for the current network profiles.
struct WindowsFirewallView {
  bool enabled = false;             // on for a current profile
  bool publicNetwork = false;       // a current profile is the public one
  bool localRulesOverridden = false;// policy makes local rules of no account
  bool ruleAllows = false;          // an enabled inbound rule lets the program or UDP 38733 in
};

// The protocol numbers rules use: IANA's, and 256 for any protocol.
inline constexpr long kUdpProtocol = 17;
inline constexpr long kAnyProtocol = 256;

// One firewall rule, as far as the sync port goes.
struct WindowsFirewallRule {
  bool enabled = false;
  bool inbound = false;
  bool allows = false;             // its action is "allow"
  long profiles = 0;               // NET_FW_PROFILE2_* bits it applies to
  long protocol = kAnyProtocol;
  std::string localPorts;          // as the firewall writes them: "38733", "*", "" for all
  bool forAnyProgram = true;       // it names no program
  bool forThisProgram = false;     // it names this program
};

// Whether `rule` lets UDP port 38733 in to this program on one of the
// `currentProfiles` (NET_FW_PROFILE2_* bits): enabled, inbound, allowing,
// for no program or this one, for UDP or any protocol, on ports that cover it.
bool ruleLetsSyncIn(const WindowsFirewallRule& rule, long currentProfiles);

// The cause the firewall calls for, if any: none when it is off or lets the
// broadcasts in.
std::optional<Cause> windowsFirewallHint(const WindowsFirewallView& view);

// The firewall's view, read through its COM interface; a failure when it
// could not be read.
Expected<WindowsFirewallView> readWindowsFirewall();

}  // namespace scanner
