// Port lists as firewalls write them.
#pragma once

#include <cstdint>
#include <string_view>

namespace scanner {

// Whether `list` covers `port`: single ports and ranges ("38733",
// "38000-39000") separated by commas, or "*" / "Any" for every port.
// Spaces around entries are allowed; anything malformed covers nothing.
bool portListCovers(std::string_view list, std::uint16_t port);

}  // namespace scanner
