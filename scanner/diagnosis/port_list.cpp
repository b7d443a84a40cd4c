#include "diagnosis/port_list.h"

#include <charconv>

namespace scanner {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool parsePort(std::string_view text, unsigned& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size() && value <= 65535;
}

bool entryCovers(std::string_view entry, std::uint16_t port) {
  entry = trimmed(entry);
  if (entry == "*" || entry == "Any") return true;
  const auto dash = entry.find('-');
  unsigned low = 0;
  unsigned high = 0;
  if (!parsePort(trimmed(entry.substr(0, dash)), low)) return false;
  if (dash == std::string_view::npos) {
    high = low;
  } else if (!parsePort(trimmed(entry.substr(dash + 1)), high)) {
    return false;
  }
  return low <= port && port <= high;
}

}  // namespace

bool portListCovers(std::string_view list, std::uint16_t port) {
  for (;;) {
    const auto comma = list.find(',');
    if (entryCovers(list.substr(0, comma), port)) return true;
    if (comma == std::string_view::npos) return false;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace scanner
