// The sync socket on POSIX systems. A read first waits, with poll, until the
// socket is readable or the socket is closing, then reads without blocking;
// a close wakes every waiting read and closes the descriptor only once no
// read holds it. This needs no help from shutdown(), which does not wake a
// UDP read on every system.

#include "discovery/sync_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include "system/ready_signal.h"
#include "system/unique_fd.h"
#include "system/wait.h"

namespace scanner {

struct SyncSocket::State {
  State(UniqueFd socket, ReadySignal signal) : fd(std::move(socket)), closing(std::move(signal)) {}

  UniqueFd fd;
  ReadySignal closing;  // raised once close() has begun
  std::mutex gate;      // guards the three below
  std::condition_variable readersLeft;
  int readers = 0;  // reads now inside receive(), holding the descriptor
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
  UniqueFd fd = openUdpSocket();
  if (!fd.valid()) return Failure{"socket: " + errorText(errno)};

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  std::memcpy(&address.sin_addr, local.bytes.data(), local.bytes.size());
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Failure{"bind udp4 " + dottedDecimal(local) + ":" + std::to_string(port) + ": " +
                   errorText(errno)};
  }
  auto closing = ReadySignal::create();
  if (!closing) return closing.failure();
  return SyncSocket(std::make_unique<State>(std::move(fd), std::move(closing.value())));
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

std::intptr_t SyncSocket::native() const { return state_ ? state_->fd.get() : -1; }

void SyncSocket::close() {
  if (!state_) return;
  std::unique_lock lock(state_->gate);
  if (state_->closed) return;
  state_->closed = true;
  state_->closing.raise();  // wakes every read that waits
  state_->readersLeft.wait(lock, [&] { return state_->readers == 0; });
  state_->fd.reset();
}

Received SyncSocket::receive(std::span<std::byte> buffer) const {
  Received received;
  received.count = -1;
  if (!state_ || !state_->enter()) {
    received.closed = true;
    return received;
  }
  const int fd = state_->fd.get();
  for (;;) {
    const auto woken = waitForEither(Waitable{fd}, state_->closing.waitable());
    if (!woken) break;  // the wait failed: a read that failed without data
    if (woken.value() == Ready::Second) {
      received.closed = true;
      break;
    }
    sockaddr_storage sender{};
    socklen_t senderLength = sizeof sender;
    received.count = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received.count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;  // taken meanwhile
    if (received.count < 0) {
      received.interrupted = errno == EINTR;
    } else {
      received.sender = senderAddress(sender, senderLength);
    }
    break;
  }
  state_->leave();
  return received;
}

std::uint16_t SyncSocket::port() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (!state_ || ::getsockname(state_->fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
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
