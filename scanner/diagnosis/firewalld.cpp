#include "diagnosis/firewalld.h"

#include <algorithm>
#include <string_view>

#include "diagnosis/port_list.h"
#include "discovery/sync_socket.h"

namespace scanner {

namespace {

constexpr std::string_view kServiceName = "halcyonix-scanner";

// Whether a firewalld port entry ("38733/udp", "38000-39000/udp") covers the sync port.
bool coversSyncPort(std::string_view entry) {
  const auto slash = entry.find('/');
  return slash != std::string_view::npos && entry.substr(slash + 1) == "udp" &&
         portListCovers(entry.substr(0, slash), kSyncPort);
}

bool letsSyncIn(const FirewalldZone& zone) {
  return zone.target == "ACCEPT" || std::ranges::find(zone.services, kServiceName) != zone.services.end() ||
         std::ranges::any_of(zone.ports, coversSyncPort);
}

}  // namespace

bool firewalldLetsSyncIn(const FirewalldView& view) {
  return std::ranges::any_of(view.zones, letsSyncIn);
}

}  // namespace scanner
