#include "discovery/sync_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

namespace scanner {

namespace {

// A socket that is close-on-exec from its first moment where the system allows.
int openUdpSocket() {
#ifdef SOCK_CLOEXEC
  return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
#else
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
#endif
}

}  // namespace

Expected<SyncSocket> SyncSocket::open(std::uint16_t port, Ipv4Address local) {
  UniqueFd fd(openUdpSocket());
  if (!fd.valid()) return Failure{"socket: " + errorText(errno)};

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  std::memcpy(&address.sin_addr, local.bytes.data(), local.bytes.size());
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Failure{"bind udp4 " + dottedDecimal(local) + ":" + std::to_string(port) + ": " +
                   errorText(errno)};
  }
  return SyncSocket(std::move(fd));
}

Received SyncSocket::receive(std::span<std::byte> buffer) const {
  Received received;
  received.senderLength = sizeof received.sender;
  received.count = ::recvfrom(fd_.get(), buffer.data(), buffer.size(), 0,
                              reinterpret_cast<sockaddr*>(&received.sender),
                              &received.senderLength);
  if (received.count < 0) {
    received.error = errno;
    received.senderLength = 0;
  }
  return received;
}

std::uint16_t SyncSocket::port() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

Expected<Ipv4Address> senderAddress(const sockaddr_storage& sender, socklen_t length) {
  if (length == 0) return Failure{"<nil>"};
  if (sender.ss_family != AF_INET || length < static_cast<socklen_t>(sizeof(sockaddr_in))) {
    return Failure{"address of family " + std::to_string(sender.ss_family)};
  }
  sockaddr_in address;
  std::memcpy(&address, &sender, sizeof address);
  Ipv4Address result;
  std::memcpy(result.bytes.data(), &address.sin_addr, result.bytes.size());
  return result;
}

}  // namespace scanner
