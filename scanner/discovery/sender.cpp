#include "discovery/sender.h"

namespace scanner {

bool canSendBroadcasts(const Ipv4Address& sender) {
  const auto first = sender.bytes[0];
  // 0.0.0.0/8 is "this host on this network", a source only while a host
  // does not know its own address; everything from 224 up is multicast,
  // reserved or the limited broadcast.
  return first != 0 && first < 224;
}

}  // namespace scanner
