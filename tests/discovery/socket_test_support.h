// What the socket tests need of the system, one implementation per platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "discovery/sync_socket.h"

namespace scanner {

// Sends `payload` as one datagram from `from` to `port` on 127.0.0.1, or says why not.
std::optional<Failure> sendDatagram(const SyncSocket& from, std::uint16_t port,
                                    const std::string& payload);

// The source address of a datagram sent by a socket bound to the loopback
// address `bound`: that address, but under Wine, whose loopback datagrams all
// leave from 127.0.0.1 (senders on the Linux side keep theirs).
Ipv4Address loopbackSource(Ipv4Address bound);

// The system's text for a bind to a port that another socket holds.
std::string addressInUseText();

// Whether programs the test starts would inherit `socket`.
bool isInheritable(const SyncSocket& socket);

}  // namespace scanner
