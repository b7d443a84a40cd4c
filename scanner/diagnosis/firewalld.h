// firewalld, the firewall of Fedora and its family: whether it lets the
// sync broadcasts in, as its read-only D-Bus queries tell it to any user.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "system/failure.h"

namespace scanner {

// One zone of the running firewall, as far as the sync port goes.
struct FirewalldZone {
  std::string name;
  std::string target;                 // "default", "ACCEPT", "DROP", ...
  std::vector<std::string> services;  // e.g. "halcyonix-scanner"
  std::vector<std::string> ports;     // "38733/udp", "38000-39000/udp"
};

// The zones that decide what reaches the machine: those bound to an
// interface or source, or the default zone when none is.
struct FirewalldView {
  std::vector<FirewalldZone> zones;
};

// Whether one of the zones lets UDP port 38733 in: the scanner's service,
// the port itself or a range holding it, or a zone that accepts everything.
bool firewalldLetsSyncIn(const FirewalldView& view);

// The running firewalld's view, read from the system bus; nullopt when no
// firewalld runs; a failure when it runs but could not be asked.
Expected<std::optional<FirewalldView>> readFirewalld();

}  // namespace scanner
