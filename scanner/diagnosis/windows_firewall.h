// Windows Firewall: whether it lets the sync broadcasts in on the networks
// the machine is on now, decided as the firewall decides (a matching block
// rule wins over every allow rule), from what its documented read-only
// interface tells any user.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diagnosis/hints.h"
#include "system/failure.h"

namespace scanner {

// The protocol numbers rules use: IANA's, and 256 for any protocol.
inline constexpr long kUdpProtocol = 17;
inline constexpr long kAnyProtocol = 256;

// The profile bits of the firewall's interface (NET_FW_PROFILE2_*).
inline constexpr long kDomainProfile = 1;
inline constexpr long kPrivateProfile = 2;
inline constexpr long kPublicProfile = 4;

// One firewall rule, as far as the sync port goes.
struct WindowsFirewallRule {
  bool enabled = false;
  bool inbound = false;
  bool allows = false;             // its action is "allow"; else "block"
  long profiles = 0;               // NET_FW_PROFILE2_* bits it applies to
  long protocol = kAnyProtocol;
  std::string localPorts;          // as the firewall writes them: "38733", "*", "" for all
  bool forAnyProgram = true;       // it names no program
  bool forThisProgram = false;     // it names this program
  // It names interfaces, interface types other than "All", local addresses,
  // a service or an app package: whether it reaches this program's
  // broadcasts cannot be told, so it counts neither way.
  bool scoped = false;
};

// The firewall as it stands for the current network profiles.
struct WindowsFirewallView {
  long currentProfiles = 0;          // NET_FW_PROFILE2_* bits: several networks, several profiles
  long enabledProfiles = 0;          // the profiles the firewall is on for
  bool localRulesOverridden = false; // policy makes local rules of no account
  std::vector<WindowsFirewallRule> rules;  // the inbound rules
};

// What `rule` does to UDP port 38733 for this program on `profile` (one
// NET_FW_PROFILE2_* bit).
enum class RuleEffect { None, Allows, Blocks };
RuleEffect ruleEffect(const WindowsFirewallRule& rule, long profile);

// The cause the firewall calls for, if any: none when it is off on every
// current profile or lets the broadcasts in on each one it is on for.
std::optional<Cause> windowsFirewallHint(const WindowsFirewallView& view);

// The firewall's view, read through its COM interface; a failure when it
// could not be read.
Expected<WindowsFirewallView> readWindowsFirewall();

}  // namespace scanner
