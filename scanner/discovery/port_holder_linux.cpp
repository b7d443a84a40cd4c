// The holder of a UDP port on Linux: the socket's inode from /proc/net/udp
// (and udp6), then the process with a descriptor on that socket among
// /proc/<pid>/fd. Only the user's own processes show their descriptors, so
// a holder of another user's (or root's) is not named.

#include "discovery/port_holder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "system/unique_fd.h"

namespace scanner {

namespace {

namespace fs = std::filesystem;

// The whole of a small file of /proc, or empty.
std::string readSmallFile(const std::string& path) {
  std::string text;
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return text;
  while (text.size() < (std::size_t{1} << 22) && readInto(file.get(), text) == ReadOutcome::data) {
  }
  return text;
}

// Whether the two paths name the same file.
bool sameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `process` (its folder in /proc) has a descriptor whose link is one of `links`.
bool holdsOneOf(const fs::path& process, const std::vector<std::string>& links) {
  std::error_code error;
  for (fs::directory_iterator fd(process / "fd", error), end; !error && fd != end;
       fd.increment(error)) {
    char target[64];
    const ssize_t length = ::readlink(fd->path().c_str(), target, sizeof target);
    if (length <= 0) continue;
    if (std::find(links.begin(), links.end(), std::string_view(target, length)) != links.end()) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::uint64_t ownProcessId() { return static_cast<std::uint64_t>(::getpid()); }

std::optional<PortHolder> udpPortHolder(std::uint16_t port) {
  std::vector<std::string> links;  // "socket:[inode]", as the descriptors' links read
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    for (const std::uint64_t inode : udpSocketInodes(readSmallFile(table), port)) {
      links.push_back("socket:[" + std::to_string(inode) + "]");
    }
  }
  if (links.empty()) return std::nullopt;
  std::error_code error;
  for (fs::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::uint64_t pid = 0;
    const auto [at, failed] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (failed != std::errc{} || at != name.data() + name.size()) continue;
    if (!holdsOneOf(entry->path(), links)) continue;
    std::string comm = readSmallFile((entry->path() / "comm").string());
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    return PortHolder{.pid = pid,
                      .name = comm,
                      .sameProgram = sameFile((entry->path() / "exe").string(), "/proc/self/exe")};
  }
  return std::nullopt;
}

}  // namespace scanner
