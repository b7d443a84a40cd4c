#include "discovery/sync_message.h"

namespace scanner {

std::string dottedDecimal(const Ipv4Address& address) {
  std::string text;
  for (std::size_t i = 0; i < address.bytes.size(); ++i) {
    if (i != 0) text += '.';
    text += std::to_string(address.bytes[i]);
  }
  return text;
}

}  // namespace scanner
