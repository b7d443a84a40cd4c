// The choice of hint from what a look found, the same on every platform: the
// checks in their order, most specific first; a source that could not be
// read, or was not read on this platform, is passed over.
#pragma once

#include <optional>
#include <vector>

#include "diagnosis/firewalld.h"
#include "diagnosis/hints.h"
#include "diagnosis/interfaces.h"
#include "diagnosis/local_network_access.h"
#include "diagnosis/windows_firewall.h"
#include "system/failure.h"

namespace scanner {

// What one look read; each source starts as not read.
struct Findings {
  Expected<std::vector<NetworkInterface>> interfaces = Failure{"not read"};
  Expected<LocalNetworkAccess> localNetwork = Failure{"not read"};     // macOS
  Expected<std::optional<FirewalldState>> firewalld = Failure{"not read"};  // nullopt: none runs
  Expected<bool> ufwEnabled = Failure{"not read"};
  Expected<bool> ufwProfileInstalled = Failure{"not read"};
  Expected<WindowsFirewallView> windowsFirewall = Failure{"not read"};
  Expected<int> macosMajor = Failure{"not read"};                      // macOS: 15 for 15.x
};

// The likeliest reason for the silence: not connected, local network
// access still being asked for or refused (named as the privacy setting on
// macOS 15 and later, or when the version is unknown), a firewalld zone of a connected interface that blocks,
// ufw on, Windows Firewall's verdict, else the general hint.
Hint decide(const Findings& findings);

}  // namespace scanner
