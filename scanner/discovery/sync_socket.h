// The sync socket: an IPv4 UDP socket that only receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/socket.h>

#include "discovery/failure.h"
#include "discovery/sync_message.h"
#include "discovery/unique_fd.h"

namespace scanner {

// The port instances send their sync broadcasts to.
inline constexpr std::uint16_t kSyncPort = 38733;

// What one read from the socket returned.
struct Received {
  long count = 0;        // bytes read; 0 for an empty datagram, < 0 on failure
  int error = 0;         // the error number when count < 0
  sockaddr_storage sender{};
  socklen_t senderLength = 0;
};

// An IPv4 UDP socket bound to one local address and port; closed with its
// owner. No address-reuse option and no multicast: one holder per port.
class SyncSocket {
 public:
  // Binds to `local` (the wildcard address by default) on `port`; port 0
  // takes any free port. Close-on-exec.
  static Expected<SyncSocket> open(std::uint16_t port, Ipv4Address local = {});

  // Reads one datagram into `buffer`, cutting whatever does not fit.
  Received receive(std::span<std::byte> buffer) const;

  // The local port the socket is bound to.
  std::uint16_t port() const;
  int descriptor() const { return fd_.get(); }
  // Closes the socket now; later reads fail.
  void close() { fd_.reset(); }

 private:
  explicit SyncSocket(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// The sender of a datagram as an IPv4 address, or a failure whose text is
// the sender's address in text form ("<nil>" when there is none).
Expected<Ipv4Address> senderAddress(const sockaddr_storage& sender, socklen_t length);

}  // namespace scanner
