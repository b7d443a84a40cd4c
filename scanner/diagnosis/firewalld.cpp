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

}  // namespace

bool zoneLetsSyncIn(const FirewalldZone& zone) {
  return zone.target == "ACCEPT" || std::ranges::find(zone.services, kServiceName) != zone.services.end() ||
         std::ranges::any_of(zone.ports, coversSyncPort);
}

std::vector<std::string> zonesToJudge(const std::vector<NetworkInterface>& interfaces,
                                      const std::map<std::string, std::string>& zoneOfInterface,
                                      const std::string& defaultZone) {
  std::vector<std::string> zones;
  for (const auto& interface : interfaces) {
    if (!interface.up || interface.loopback || !interface.broadcast) continue;
    const auto bound = zoneOfInterface.find(interface.name);
    if (bound == zoneOfInterface.end()) continue;  // not known: passed over
    const std::string& zone = bound->second.empty() ? defaultZone : bound->second;
    if (!zone.empty() && std::ranges::find(zones, zone) == zones.end()) zones.push_back(zone);
  }
  return zones;
}

std::vector<std::string> blockingZones(const std::vector<NetworkInterface>& interfaces,
                                       const FirewalldState& state) {
  std::vector<std::string> blocking;
  for (const auto& name : zonesToJudge(interfaces, state.zoneOfInterface, state.defaultZone)) {
    const auto zone = std::ranges::find(state.zones, name, &FirewalldZone::name);
    if (zone != state.zones.end() && !zoneLetsSyncIn(*zone)) blocking.push_back(name);
  }
  return blocking;
}

}  // namespace scanner
