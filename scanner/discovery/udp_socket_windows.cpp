// The sync socket's system calls on Windows: Winsock 2. The socket is
// non-blocking, and Winsock sets an event of its own while a datagram may
// be waiting (WSAEventSelect); a reader waits on that event.

#include "discovery/udp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <optional>
#include <string>
#include <utility>

#include "system/unique_handle.h"

namespace scanner {

namespace {

std::string socketErrorText() { return errorText(::WSAGetLastError()); }

// Winsock is started once per process and never stopped: the socket lives
// until the process ends.
std::optional<Failure> startWinsock() {
  static const int result = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (result != 0) return Failure{"WSAStartup: " + errorText(result)};
  return std::nullopt;
}

// Owns a socket: closed with its owner.
class OwnedSocket {
 public:
  explicit OwnedSocket(SOCKET socket) : socket_(socket) {}
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;
  ~OwnedSocket() {
    if (valid()) ::closesocket(socket_);
  }
  SOCKET get() const { return socket_; }
  bool valid() const { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_;
};

// A UDP socket that programs we start do not inherit, from its first moment
// where the system knows the flag (Windows 7 SP1 on).
SOCKET openUdpSocket() {
  const SOCKET socket =
      ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket != INVALID_SOCKET || ::WSAGetLastError() != WSAEINVAL) return socket;
  const SOCKET plain = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
  if (plain != INVALID_SOCKET) {
    ::SetHandleInformation(reinterpret_cast<HANDLE>(plain), HANDLE_FLAG_INHERIT, 0);
  }
  return plain;
}

}  // namespace

struct UdpSocketNative {
  explicit UdpSocketNative(SOCKET udp) : socket(udp) {}

  // Declared first, closed last: Winsock may set the event until the socket is closed.
  UniqueHandle arrived;  // set by Winsock while a datagram may be waiting
  OwnedSocket socket;
};

void CloseUdpSocket::operator()(UdpSocketNative* socket) const {
  std::default_delete<UdpSocketNative>()(socket);
}

Expected<UdpSocket> openBoundUdpSocket(std::uint16_t port, Ipv4Address local) {
  if (auto failure = startWinsock()) return *failure;
  auto udp = std::make_unique<UdpSocketNative>(openUdpSocket());
  const SOCKET socket = udp->socket.get();
  if (!udp->socket.valid()) return Failure{"socket: " + socketErrorText()};

  // No other program may bind the port too, not even one that asks to share it.
  const BOOL exclusive = TRUE;
  if (::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive), sizeof exclusive) != 0) {
    return Failure{"setsockopt: " + socketErrorText()};
  }
  if (auto failure = bindUdpSocket(static_cast<std::intptr_t>(socket), port, local)) {
    return *failure;
  }

  // Manual reset; not inheritable: no security attributes.
  udp->arrived = UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!udp->arrived.valid()) {
    return Failure{"cannot create an event: " + errorText(static_cast<int>(::GetLastError()))};
  }
  // Also makes the socket non-blocking: reads wait in SyncSocket::receive() instead.
  if (::WSAEventSelect(socket, udp->arrived.get(), FD_READ) != 0) {
    return Failure{"WSAEventSelect: " + socketErrorText()};
  }
  return UdpSocket(udp.release());
}

Waitable arrivalOf(const UdpSocketNative& socket) {
  return {reinterpret_cast<std::intptr_t>(socket.arrived.get())};
}

DatagramRead readDatagram(const UdpSocketNative& socket, std::span<std::byte> buffer) {
  // Clears the arrival event before the read: the read itself asks Winsock
  // to set it again as soon as a datagram waits, the next one or one still there.
  WSANETWORKEVENTS events;
  ::WSAEnumNetworkEvents(socket.socket.get(), socket.arrived.get(), &events);

  DatagramRead read;
  read.senderLength = sizeof read.sender;
  const int count = ::recvfrom(socket.socket.get(), reinterpret_cast<char*>(buffer.data()),
                               static_cast<int>(buffer.size()), 0,
                               reinterpret_cast<sockaddr*>(&read.sender), &read.senderLength);
  const int error = count == SOCKET_ERROR ? ::WSAGetLastError() : 0;
  if (error == 0) {
    read.count = count;
  } else if (error == WSAEMSGSIZE) {
    // A datagram longer than the buffer: Winsock fills the buffer with its
    // first bytes and drops the rest, as other systems do silently.
    read.count = static_cast<long>(buffer.size());
  } else {
    read.nothingWaiting = error == WSAEWOULDBLOCK;
  }
  return read;
}

std::intptr_t nativeOf(const UdpSocketNative& socket) {
  return static_cast<std::intptr_t>(socket.socket.get());
}

}  // namespace scanner
