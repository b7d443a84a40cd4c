#include "discovery/socket_test_support.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace scanner {

std::optional<Failure> sendDatagram(const SyncSocket& from, std::uint16_t port,
                                    const std::string& payload) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::sendto(static_cast<int>(from.native()), payload.data(), payload.size(), 0,
               reinterpret_cast<const sockaddr*>(&to),
               sizeof to) != static_cast<ssize_t>(payload.size())) {
    return Failure{"sendto: " + errorText(errno)};
  }
  return std::nullopt;
}

Ipv4Address loopbackSource(Ipv4Address bound) { return bound; }

std::string addressInUseText() { return errorText(EADDRINUSE); }

bool isInheritable(const SyncSocket& socket) {
  return (::fcntl(static_cast<int>(socket.native()), F_GETFD) & FD_CLOEXEC) == 0;
}

}  // namespace scanner
