#include "dialogs/gtk/gtk_socket_files.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace scanner::dialogs {

namespace {

struct FolderCloser {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

// The inode numbers of the sockets among this process's descriptors.
std::set<unsigned long> ownSocketInodes() {
  std::set<unsigned long> inodes;
  const std::unique_ptr<DIR, FolderCloser> folder(::opendir("/proc/self/fd"));
  if (folder == nullptr) return inodes;
  while (const dirent* entry = ::readdir(folder.get())) {
    char link[64];
    const std::string path = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
    if (length <= 0) continue;
    link[length] = '\0';
    unsigned long inode = 0;
    if (std::sscanf(link, "socket:[%lu]", &inode) == 1) inodes.insert(inode);
  }
  return inodes;
}

constexpr unsigned long kListening = 0x10000;  // __SO_ACCEPTCON in /proc/net/unix's Flags

}  // namespace

void removeOwnSocketFiles() {
  const std::set<unsigned long> inodes = ownSocketInodes();
  if (inodes.empty()) return;
  // Each line: Num RefCount Protocol Flags Type St Inode Path; a path that
  // starts with "@" is in the abstract namespace and no file.
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, state, path;
    unsigned long inode = 0;
    if (!(fields >> slot >> references >> protocol >> flags >> type >> state >> inode)) continue;
    std::getline(fields >> std::ws, path);
    if (path.empty() || path[0] != '/' || inodes.count(inode) == 0) continue;
    if ((std::strtoul(flags.c_str(), nullptr, 16) & kListening) == 0) continue;
    ::unlink(path.c_str());
    // The bridge's private folder, at-spi2-XXXXXX, when it made one.
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string name = folder.substr(folder.rfind('/') + 1);
    if (name.rfind("at-spi2-", 0) == 0) ::rmdir(folder.c_str());
  }
}

}  // namespace scanner::dialogs
