// Windows Firewall: whether it lets the sync broadcasts in for the network
// the machine is on now, as its documented read-only interface tells any user.
#pragma once

#include <optional>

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

// The hint the firewall calls for, if any: none when it is off or lets the
// broadcasts in.
std::optional<Hint> windowsFirewallHint(const WindowsFirewallView& view);

// The firewall's view, read through its COM interface; a failure when it
// could not be read.
Expected<WindowsFirewallView> readWindowsFirewall();

}  // namespace scanner
