#include "diagnosis/macos_version.h"

#include <charconv>
#include <string>

namespace scanner {

Expected<int> macosMajorFromDarwin(std::string_view release) {
  int darwin = 0;
  const auto [end, error] = std::from_chars(release.data(), release.data() + release.size(), darwin);
  if (error != std::errc{} || end == release.data() || darwin < 20) {
    return Failure{"not a Darwin release of macOS 11 or later: " + std::string(release)};
  }
  // Darwin 25 is macOS 26, not 16: the versions took the year's number.
  return darwin >= 25 ? darwin + 1 : darwin - 9;
}

}  // namespace scanner
