// The sync socket: an IPv4 UDP socket that only receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "discovery/sync_message.h"
#include "system/failure.h"

struct sockaddr_storage;

namespace scanner {

// The port instances send their sync broadcasts to.
inline constexpr std::uint16_t kSyncPort = 38733;

// What one read from the socket returned.
struct Received {
  long count = 0;            // bytes read; 0 for an empty datagram, < 0 on failure
  bool interrupted = false;  // the read failed only because a signal came in
  bool closed = false;       // the socket is closed or closing: no read will ever succeed
  // The sender as an IPv4 address, or the text form of whatever else it was.
  Expected<Ipv4Address> sender = Failure{"<nil>"};
};

// An IPv4 UDP socket bound to one local address and port; closed with its
// owner. No address-reuse option and no multicast: one holder per port.
// Not inherited by programs the scanner starts.
class SyncSocket {
 public:
  // Binds to `local` (the wildcard address by default) on `port`; port 0
  // takes any free port.
  static Expected<SyncSocket> open(std::uint16_t port, Ipv4Address local = {});

  SyncSocket(SyncSocket&& other) noexcept;
  SyncSocket& operator=(SyncSocket&& other) noexcept;
  SyncSocket(const SyncSocket&) = delete;
  SyncSocket& operator=(const SyncSocket&) = delete;
  ~SyncSocket();

  // Blocks until one datagram arrives and reads it into `buffer`, cutting
  // whatever does not fit; or returns `closed` once close() has begun.
  Received receive(std::span<std::byte> buffer) const;

  // The local port the socket is bound to.
  std::uint16_t port() const;
  // The system's descriptor (POSIX) or SOCKET (Windows), for tests.
  std::intptr_t native() const;
  // Closes the socket now; later reads return `closed`. It may be called
  // while another thread is in receive(): that read then returns `closed`,
  // and the socket is closed only once no read is inside it. Calling it
  // again changes nothing.
  void close();

 private:
  struct State;  // the socket and the gate its reads pass (sync_socket.cpp)
  explicit SyncSocket(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

// The sender of a datagram, `length` bytes of `sender`, as an IPv4 address,
// or a failure whose text is the sender's address in text form ("<nil>"
// when there is none).
Expected<Ipv4Address> senderAddress(const sockaddr_storage& sender, std::size_t length);

}  // namespace scanner
