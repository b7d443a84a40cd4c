// The sync socket's system calls on POSIX systems: a descriptor that a
// reader waits on itself, and reads that do not wait (MSG_DONTWAIT).

#include "discovery/udp_socket.h"

#include <cerrno>
#include <sys/socket.h>
#include <memory>

#include "system/unique_fd.h"

namespace scanner {

struct UdpSocketNative {
  UniqueFd fd;
};

void CloseUdpSocket::operator()(UdpSocketNative* socket) const {
  std::default_delete<UdpSocketNative>()(socket);
}

Expected<UdpSocket> openBoundUdpSocket(std::uint16_t port, Ipv4Address local) {
  auto socket = std::make_unique<UdpSocketNative>(openUdpSocket());
  if (!socket->fd.valid()) return Failure{"socket: " + errorText(errno)};
  if (auto failure = bindUdpSocket(socket->fd.get(), port, local)) return *failure;
  return UdpSocket(socket.release());
}

Waitable arrivalOf(const UdpSocketNative& socket) { return {socket.fd.get()}; }

DatagramRead readDatagram(const UdpSocketNative& socket, std::span<std::byte> buffer) {
  DatagramRead read;
  read.senderLength = sizeof read.sender;
  read.count = ::recvfrom(socket.fd.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                          reinterpret_cast<sockaddr*>(&read.sender), &read.senderLength);
  if (read.count < 0) {
    read.nothingWaiting = errno == EAGAIN || errno == EWOULDBLOCK;
    read.interrupted = errno == EINTR;
  }
  return read;
}

std::intptr_t nativeOf(const UdpSocketNative& socket) { return socket.fd.get(); }

}  // namespace scanner
