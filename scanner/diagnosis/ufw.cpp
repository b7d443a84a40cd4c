#include "diagnosis/ufw.h"

#include <filesystem>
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

// Each line of `text` without the spaces around it.
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    visit(trimmed(text.substr(0, end)));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
}

std::string contentsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

bool ufwEnabled(std::string_view configuration) {
  bool enabled = false;  // the last assignment counts, as in the shell that reads it
  forEachLine(configuration, [&enabled](std::string_view line) {
    if (!line.starts_with("ENABLED=")) return;
    std::string_view value = line.substr(8);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    enabled = value == "yes";
  });
  return enabled;
}

bool ufwEnabledAt(const std::string& path) { return ufwEnabled(contentsOf(path)); }

bool ufwProfileDefined(std::string_view profiles) {
  bool defined = false;
  forEachLine(profiles, [&defined](std::string_view line) {
    if (line == "[halcyonix-scanner]") defined = true;
  });
  return defined;
}

bool ufwProfileInstalledIn(const std::string& directory) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_regular_file(error) && ufwProfileDefined(contentsOf(entry->path().string()))) {
      return true;
    }
  }
  return false;
}

}  // namespace scanner
