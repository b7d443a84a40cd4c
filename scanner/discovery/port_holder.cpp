#include "discovery/port_holder.h"

#include <charconv>

#include "text/display_text.h"

namespace scanner {

std::string holderClause(const PortHolder& holder) {
  const std::string process = "process " + std::to_string(holder.pid);
  if (holder.sameProgram) {
    return " (another " SCANNER_DISPLAY_NAME ", " + process + ", is already scanning)";
  }
  // The name is the holder's own choice: outside input.
  if (holder.name.empty()) return " (held by " + process + ")";
  return " (held by " + text::isolatedForDisplay(holder.name) + ", " + process + ")";
}

namespace {

// The next field of `line` that is not blank, taken off its front.
std::string_view nextField(std::string_view& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

template <class Number>
bool parsed(std::string_view text, Number& number, int base) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::vector<std::uint64_t> udpSocketInodes(std::string_view table, std::uint16_t port) {
  // "  sl  local_address rem_address st tx_queue:rx_queue tr:tm->when
  // retrnsmt uid timeout inode ...", the local address as hex "ADDRESS:PORT".
  std::vector<std::uint64_t> inodes;
  while (!table.empty()) {
    const std::size_t lineEnd = std::min(table.find('\n'), table.size());
    std::string_view line = table.substr(0, lineEnd);
    table.remove_prefix(std::min(lineEnd + 1, table.size()));
    std::string_view fields[10];
    for (std::string_view& field : fields) field = nextField(line);
    const std::string_view local = fields[1];
    const std::size_t colon = local.rfind(':');
    std::uint16_t localPort = 0;
    std::uint64_t inode = 0;
    if (colon == std::string_view::npos || !parsed(local.substr(colon + 1), localPort, 16) ||
        !parsed(fields[9], inode, 10)) {
      continue;  // the heading, or a line of another shape
    }
    if (localPort == port && inode != 0) inodes.push_back(inode);
  }
  return inodes;
}

}  // namespace scanner
