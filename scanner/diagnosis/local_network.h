// macOS offers a program access to the local network only once it sends
// there: one small datagram to the discard port of each broadcast address
// brings up the system's request, and its refusal shows as "no route to
// host". Never a sync broadcast, never to the sync port.
#pragma once

#include <functional>
#include <vector>

#include "diagnosis/interfaces.h"
#include "diagnosis/local_network_access.h"

namespace scanner {

// The port whose service throws away whatever it is sent.
inline constexpr std::uint16_t kDiscardPort = 9;

// Sends the one-byte probe to `address` on the discard port and returns 0,
// or the error number of a refused send.
using ProbeSender = std::function<int(const Ipv4Address& address)>;

// Sends a probe to the broadcast address of every interface that is up and
// can broadcast, and says whether any send was refused for lack of local
// network access and whether any went out.
ProbeOutcome probeLocalNetwork(const std::vector<NetworkInterface>& interfaces, const ProbeSender& send);

// The system's sender: a socket of its own, opened and closed for the probes.
ProbeSender systemProbeSender();

}  // namespace scanner
