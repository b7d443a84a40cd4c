// The sync socket's system calls, one file per platform (udp_socket_posix.cpp,
// udp_socket_windows.cpp). What is the same everywhere (the wait, the close
// that wakes every read, the sender's address, the bind) is in
// sync_socket.cpp, which alone uses this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "discovery/sync_message.h"
#include "socket_api.h"  // the platform's: discovery/posix or discovery/windows
#include "system/failure.h"
#include "system/wait.h"

namespace scanner {

// The platform's IPv4 UDP socket and what it needs beside it.
struct UdpSocketNative;
struct CloseUdpSocket {
  void operator()(UdpSocketNative* socket) const;
};
// Owns one socket: closed with its owner.
using UdpSocket = std::unique_ptr<UdpSocketNative, CloseUdpSocket>;

// A socket bound (with bindUdpSocket) to `local` on `port`, that no other
// socket may share the port with, that programs the scanner starts do not
// inherit, and whose reads never wait.
Expected<UdpSocket> openBoundUdpSocket(std::uint16_t port, Ipv4Address local);

// Signalled while a datagram may be waiting; the read may still find none.
Waitable arrivalOf(const UdpSocketNative& socket);

// What one read that does not wait found.
struct DatagramRead {
  bool nothingWaiting = false;  // no datagram was there: wait for the next arrival
  long count = -1;              // bytes read (at most the buffer's size), < 0 on failure
  bool interrupted = false;     // the read failed only because a signal came in
  sockaddr_storage sender{};    // the sender's address, `senderLength` bytes of it
  SocketLength senderLength = 0;
};

// Reads one datagram into `buffer` if one waits, cutting whatever does not fit.
DatagramRead readDatagram(const UdpSocketNative& socket, std::span<std::byte> buffer);

// The system's descriptor (POSIX) or SOCKET (Windows).
std::intptr_t nativeOf(const UdpSocketNative& socket);

// Binds the system's socket `socket` to `local` on `port`; written once, for
// every platform's openBoundUdpSocket().
std::optional<Failure> bindUdpSocket(std::intptr_t socket, std::uint16_t port, Ipv4Address local);

}  // namespace scanner
