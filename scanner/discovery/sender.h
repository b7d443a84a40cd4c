// Which source addresses a sync broadcast can come from.
#pragma once

#include "discovery/sync_message.h"

namespace scanner {

// True when `sender` is an ordinary unicast address that an instance can
// send from, loopback included; false for "this network" (0.0.0.0/8),
// multicast (224.0.0.0/4), the reserved block (240.0.0.0/4) and the
// limited broadcast (255.255.255.255), which no host sends from.
bool canSendBroadcasts(const Ipv4Address& sender);

}  // namespace scanner
