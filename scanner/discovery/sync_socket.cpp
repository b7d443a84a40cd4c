// The sync socket on every system. A read first tries the socket without
// waiting; when nothing is there it waits, with waitForEither, until a
// datagram may have arrived or the socket is closing. A close wakes every
// waiting read and closes the socket only once no read holds it, so that
// the system can never hand the socket's number to another object under a
// read. This needs no help from shutdown(), which does not wake a UDP read
// on every system. The system calls are the platform's (udp_socket.h).

#include "discovery/sync_socket.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "discovery/port_holder.h"
#include "discovery/udp_socket.h"
#include "socket_api.h"  // the platform's: discovery/posix or discovery/windows
#include "system/ready_signal.h"
#include "system/wait.h"

namespace scanner {

struct SyncSocket::State {
  State(UdpSocket udp, ReadySignal signal) : socket(std::move(udp)), closing(std::move(signal)) {}

  UdpSocket socket;
  ReadySignal closing;  // raised once close() has begun
  std::mutex gate;      // guards the three below
  std::condition_variable readersLeft;
  int readers = 0;  // reads now inside receive(), holding the socket
  bool closed = false;

  // Lets a read in unless the socket is closing; true when it may go on.
  bool enter() {
    std::lock_guard lock(gate);
    if (closed) return false;
    ++readers;
    return true;
  }
  void leave() {
    std::lock_guard lock(gate);
    if (--readers == 0) readersLeft.notify_all();
  }
};

Expected<SyncSocket> SyncSocket::open(std::uint16_t port, Ipv4Address local) {
  auto socket = openBoundUdpSocket(port, local);
  if (!socket) return socket.failure();
  auto closing = ReadySignal::create();
  if (!closing) return closing.failure();
  return SyncSocket(std::make_unique<State>(std::move(socket.value()), std::move(closing.value())));
}

SyncSocket::SyncSocket(std::unique_ptr<State> state) : state_(std::move(state)) {}

SyncSocket::SyncSocket(SyncSocket&& other) noexcept = default;

SyncSocket& SyncSocket::operator=(SyncSocket&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

SyncSocket::~SyncSocket() { close(); }

std::intptr_t SyncSocket::native() const {
  return state_ && state_->socket ? nativeOf(*state_->socket) : -1;
}

void SyncSocket::close() {
  if (!state_) return;
  std::unique_lock lock(state_->gate);
  if (state_->closed) return;
  state_->closed = true;
  state_->closing.raise();  // wakes every read that waits
  state_->readersLeft.wait(lock, [&] { return state_->readers == 0; });
  state_->socket.reset();
}

Received SyncSocket::receive(std::span<std::byte> buffer) const {
  Received received;
  received.count = -1;
  if (!state_ || !state_->enter()) {
    received.closed = true;
    return received;
  }
  const UdpSocketNative& socket = *state_->socket;
  for (;;) {
    const DatagramRead read = readDatagram(socket, buffer);
    if (!read.nothingWaiting) {
      received.count = read.count;
      received.interrupted = read.interrupted;
      if (read.count >= 0) {
        received.sender = senderAddress(read.sender, static_cast<std::size_t>(read.senderLength));
      }
      break;
    }
    // The closing signal first: once both are signalled, the close wins.
    const auto woken = waitForEither(state_->closing.waitable(), arrivalOf(socket));
    if (!woken) break;  // the wait failed: a read that failed without data
    if (woken.value() == Ready::First) {
      received.closed = true;
      break;
    }
  }
  state_->leave();
  return received;
}

std::uint16_t SyncSocket::port() const {
  sockaddr_in address{};
  SocketLength length = sizeof address;
  if (!state_ || !state_->socket ||
      ::getsockname(static_cast<SocketHandle>(nativeOf(*state_->socket)),
                    reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

std::optional<Failure> bindUdpSocket(std::intptr_t socket, std::uint16_t port, Ipv4Address local) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  std::memcpy(&address.sin_addr, local.bytes.data(), local.bytes.size());
  if (::bind(static_cast<SocketHandle>(socket), reinterpret_cast<const sockaddr*>(&address),
             sizeof address) != 0) {
    const int error = lastSocketError();
    std::string text =
        "bind udp4 " + dottedDecimal(local) + ":" + std::to_string(port) + ": " + errorText(error);
    // The likeliest holder is a scanner started before: say so, where the
    // system shows it.
    if (error == kAddressInUse) {
      const auto holder = udpPortHolder(port);
      if (holder && holder->pid != ownProcessId()) text += holderClause(*holder);
    }
    return Failure{text};
  }
  return std::nullopt;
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
