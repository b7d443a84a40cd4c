// firewalld, the firewall of Fedora and its family: whether it lets the
// sync broadcasts in, as its read-only D-Bus queries tell it to any user.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnosis/interfaces.h"
#include "system/failure.h"

namespace scanner {

// One zone of the running firewall, as far as the sync port goes.
struct FirewalldZone {
  std::string name;
  std::string target;                 // "default", "ACCEPT", "DROP", ...
  std::vector<std::string> services;  // e.g. "halcyonix-scanner"
  std::vector<std::string> ports;     // "38733/udp", "38000-39000/udp"
};

// What the running firewalld answered; whatever it did not answer before
// the look's deadline is left empty.
struct FirewalldState {
  std::string defaultZone;                              // "" when not known
  std::map<std::string, std::string> zoneOfInterface;   // "" when bound to none; absent when not known
  std::vector<FirewalldZone> zones;                     // the settings read
  std::optional<bool> serviceKnown;                     // whether it defines halcyonix-scanner
};

// Whether `zone` lets UDP port 38733 in: the scanner's service, the port
// itself or a range holding it, or a target that accepts everything.
bool zoneLetsSyncIn(const FirewalldZone& zone);

// The zones that decide what reaches the sync port: for each interface that
// is up, not loopback and can broadcast, the zone it is bound to, else the
// default zone; each once, in the order of the interfaces. An interface
// whose zone is not known is passed over; zones bound only to sources play
// no part.
std::vector<std::string> zonesToJudge(const std::vector<NetworkInterface>& interfaces,
                                      const std::map<std::string, std::string>& zoneOfInterface,
                                      const std::string& defaultZone);

// Of the zones to judge, those whose settings were read and that do not
// let the sync port in.
std::vector<std::string> blockingZones(const std::vector<NetworkInterface>& interfaces,
                                       const FirewalldState& state);

// The running firewalld's answers about the interfaces named, read from the
// system bus by `deadline` (connection and handshake included): nullopt when
// no firewalld runs; a failure when the bus could not be asked at all.
Expected<std::optional<FirewalldState>> readFirewalld(const std::vector<std::string>& interfaceNames,
                                                      std::chrono::steady_clock::time_point deadline);

}  // namespace scanner
