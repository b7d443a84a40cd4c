#include "diagnosis/ufw.h"

#include <fstream>
#include <iterator>

namespace scanner {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

bool ufwEnabled(std::string_view configuration) {
  bool enabled = false;  // the last assignment counts, as in the shell that reads it
  while (!configuration.empty()) {
    const auto end = configuration.find('\n');
    const std::string_view line = trimmed(configuration.substr(0, end));
    configuration = end == std::string_view::npos ? std::string_view{} : configuration.substr(end + 1);
    if (!line.starts_with("ENABLED=")) continue;
    std::string_view value = line.substr(8);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    enabled = value == "yes";
  }
  return enabled;
}

bool ufwEnabledAt(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return ufwEnabled(text);
}

}  // namespace scanner
