#include "discovery/sync_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include "system/unique_fd.h"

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
  return SyncSocket(fd.release());
}

SyncSocket::SyncSocket(SyncSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

SyncSocket& SyncSocket::operator=(SyncSocket&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

void SyncSocket::close() {
  if (handle_ >= 0) ::close(static_cast<int>(std::exchange(handle_, -1)));
}

Received SyncSocket::receive(std::span<std::byte> buffer) const {
  Received received;
  sockaddr_storage sender{};
  socklen_t senderLength = sizeof sender;
  received.count = ::recvfrom(static_cast<int>(handle_), buffer.data(), buffer.size(), 0,
                              reinterpret_cast<sockaddr*>(&sender), &senderLength);
  if (received.count < 0) {
    received.interrupted = errno == EINTR;
    return received;
  }
  received.sender = senderAddress(sender, senderLength);
  return received;
}

std::uint16_t SyncSocket::port() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&address), &length) !=
      0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

Expected<Ipv4Address> senderAddress(const sockaddr_storage& sender, std::size_t length) {
  if (length == 0) return Failure{"<nil>"};
  if (sender.ss_family != AF_INET || length < sizeof(sockaddr_in)) {
    return Failure{"address of family " + std::to_string(sender.ss_family)};
  }
  sockaddr_in address;
  std::memcpy(&address, &sender, sizeof address);
  Ipv4Address result;
  std::memcpy(result.bytes.data(), &address.sin_addr, result.bytes.size());
  return result;
}

}  // namespace scanner
