#include "discovery/broadcast.h"

namespace scanner {

std::string parseBroadcast(std::string_view payload) {
  constexpr std::string_view kKey = "LN";
  std::size_t start = 0;
  while (start <= payload.size()) {
    std::size_t end = payload.find('\n', start);
    if (end == std::string_view::npos) end = payload.size();
    const std::string_view line = payload.substr(start, end - start);
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos && line.substr(0, equals) == kKey) {
      return std::string(line.substr(equals + 1));
    }
    start = end + 1;
  }
  return std::string(kUnknownName);
}

}  // namespace scanner
