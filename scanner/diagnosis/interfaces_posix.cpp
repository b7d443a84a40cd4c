#include "diagnosis/interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace scanner {

namespace {

Ipv4Address fromSockaddr(const sockaddr* address) {
  Ipv4Address result;
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
  std::memcpy(result.bytes.data(), &ipv4->sin_addr.s_addr, 4);  // network order: first byte first
  return result;
}

}  // namespace

Expected<std::vector<NetworkInterface>> ipv4Interfaces() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return Failure{errorText(errno)};
  const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owned(list, &::freeifaddrs);
  std::vector<NetworkInterface> interfaces;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    NetworkInterface interface;
    interface.name = entry->ifa_name;
    interface.address = fromSockaddr(entry->ifa_addr);
    interface.up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
    interface.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    if ((entry->ifa_flags & IFF_BROADCAST) != 0 && entry->ifa_broadaddr != nullptr &&
        entry->ifa_broadaddr->sa_family == AF_INET) {
      interface.broadcast = fromSockaddr(entry->ifa_broadaddr);
    }
    interfaces.push_back(std::move(interface));
  }
  return interfaces;
}

}  // namespace scanner
