// Who holds a local UDP port, as far as the system shows it to an
// unprivileged user: for a bind that failed because the port is taken.
// One implementation file per system (port_holder_linux.cpp,
// port_holder_windows.cpp, port_holder_macos.cpp); the wording and the
// parsing are shared (port_holder.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scanner {

// A process that holds the port.
struct PortHolder {
  std::uint64_t pid = 0;
  std::string name{};        // the program's name as the system gives it; empty if unknown
  bool sameProgram = false;  // its executable is the same file as ours
};

// The process that holds IPv4 UDP `port` (or the IPv6 one that covers it;
// this one included), or nothing when the system does not show it to this user.
std::optional<PortHolder> udpPortHolder(std::uint16_t port);

// This process's ID, as udpPortHolder gives it.
std::uint64_t ownProcessId();

// The words, with a leading space, that name `holder` after "Address already
// in use": " (another Halcyonix Scanner, process 1234, is already scanning)",
// or " (held by <name>, process 1234)" with the name in its display form.
std::string holderClause(const PortHolder& holder);

// The socket inodes bound locally to `port` in the text of /proc/net/udp or
// /proc/net/udp6, in the order listed; lines it cannot read are passed over.
std::vector<std::uint64_t> udpSocketInodes(std::string_view table, std::uint16_t port);

}  // namespace scanner
