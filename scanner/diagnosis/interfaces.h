// The machine's IPv4 network interfaces, as far as the diagnosis needs them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "discovery/sync_message.h"
#include "system/failure.h"

namespace scanner {

// One IPv4 address of one interface.
struct NetworkInterface {
  std::string name;
  Ipv4Address address;
  bool up = false;
  bool loopback = false;
  std::optional<Ipv4Address> broadcast;  // for interfaces that can broadcast
};

// Every IPv4 address of every interface, or why the system would not list them.
Expected<std::vector<NetworkInterface>> ipv4Interfaces();

// Whether any interface but loopback is up with an IPv4 address.
bool connectedToANetwork(const std::vector<NetworkInterface>& interfaces);

}  // namespace scanner
