// The record of one discovery, passed from the listener to the scan flow.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace scanner {

// An IPv4 address as its four bytes, most significant first.
struct Ipv4Address {
  std::array<std::uint8_t, 4> bytes{};
  bool operator==(const Ipv4Address&) const = default;
};

// The address as four decimal numbers joined by ".", e.g. "192.168.1.20".
std::string dottedDecimal(const Ipv4Address& address);

// One discovered instance: who sent the broadcast, and the name it gave.
struct syncMessage {
  Ipv4Address address;      // the datagram's source address
  std::string licenseName;  // parseBroadcast's result, exact bytes
};

}  // namespace scanner
