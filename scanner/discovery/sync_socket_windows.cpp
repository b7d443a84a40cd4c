// The sync socket on Windows: Winsock 2. A read waits on two events at once,
// the socket's "datagram arrived" and the socket's own "closing", so that
// close() can end a read on another thread; the socket itself is closed only
// once no read is inside it, so its handle can never be reused under a read.

#include "discovery/sync_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "system/unique_handle.h"

namespace scanner {

struct SyncSocket::State {
  SOCKET socket = INVALID_SOCKET;
  UniqueHandle arrived;  // set by Winsock while a datagram waits
  UniqueHandle closing;  // set by close(); never reset
  std::mutex mutex;
  std::condition_variable left;
  int readers = 0;  // reads now inside receive()
  bool closed = false;
};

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

// Owns a socket until it is handed on.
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
  SOCKET release() { return std::exchange(socket_, INVALID_SOCKET); }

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

UniqueHandle newEvent() { return UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

}  // namespace

Expected<SyncSocket> SyncSocket::open(std::uint16_t port, Ipv4Address local) {
  if (auto failure = startWinsock()) return *failure;
  OwnedSocket socket(openUdpSocket());
  if (!socket.valid()) return Failure{"socket: " + socketErrorText()};

  // No other program may bind the port too, not even one that asks to share it.
  const BOOL exclusive = TRUE;
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive), sizeof exclusive) != 0) {
    return Failure{"setsockopt: " + socketErrorText()};
  }

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = ::htons(port);
  std::memcpy(&address.sin_addr, local.bytes.data(), local.bytes.size());
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Failure{"bind udp4 " + dottedDecimal(local) + ":" + std::to_string(port) + ": " +
                   socketErrorText()};
  }

  auto state = std::make_unique<State>();
  state->arrived = newEvent();
  state->closing = newEvent();
  if (!state->arrived.valid() || !state->closing.valid()) {
    return Failure{"cannot create an event: " + errorText(static_cast<int>(::GetLastError()))};
  }
  // Also makes the socket non-blocking: reads wait in receive() instead.
  if (::WSAEventSelect(socket.get(), state->arrived.get(), FD_READ) != 0) {
    return Failure{"WSAEventSelect: " + socketErrorText()};
  }
  state->socket = socket.release();
  return SyncSocket(std::move(state));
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
  return state_ ? static_cast<std::intptr_t>(state_->socket) : -1;
}

void SyncSocket::close() {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  if (state_->closed) return;
  state_->closed = true;
  ::SetEvent(state_->closing.get());
  state_->left.wait(lock, [&] { return state_->readers == 0; });
  ::closesocket(std::exchange(state_->socket, INVALID_SOCKET));
}

Received SyncSocket::receive(std::span<std::byte> buffer) const {
  Received received;
  received.count = -1;
  State* const gate = state_.get();
  if (gate == nullptr) {
    received.closed = true;
    return received;
  }
  {
    std::lock_guard lock(gate->mutex);
    if (gate->closed) {
      received.closed = true;
      return received;
    }
    ++gate->readers;
  }
  struct Leave {
    State& gate;
    ~Leave() {
      std::lock_guard lock(gate.mutex);
      --gate.readers;
      gate.left.notify_all();
    }
  } leave{*gate};

  const HANDLE sources[2] = {gate->closing.get(), gate->arrived.get()};
  for (;;) {
    sockaddr_storage sender{};
    int senderLength = sizeof sender;
    const int count = ::recvfrom(gate->socket, reinterpret_cast<char*>(buffer.data()),
                                 static_cast<int>(buffer.size()), 0,
                                 reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (count != SOCKET_ERROR) {
      received.count = count;
      received.sender = senderAddress(sender, static_cast<std::size_t>(senderLength));
      return received;
    }
    const int error = ::WSAGetLastError();
    if (error == WSAEMSGSIZE) {
      // A datagram longer than the buffer: Winsock fills the buffer with its
      // first bytes and drops the rest, as other systems do silently.
      received.count = static_cast<long>(buffer.size());
      received.sender = senderAddress(sender, static_cast<std::size_t>(senderLength));
      return received;
    }
    if (error != WSAEWOULDBLOCK) return received;

    const DWORD woke = ::WaitForMultipleObjects(2, sources, FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0) {
      received.closed = true;
      return received;
    }
    if (woke != WAIT_OBJECT_0 + 1) return received;
    // Clears the arrival event; the next recvfrom takes the datagram.
    WSANETWORKEVENTS events;
    ::WSAEnumNetworkEvents(gate->socket, gate->arrived.get(), &events);
  }
}

std::uint16_t SyncSocket::port() const {
  sockaddr_in address{};
  int length = sizeof address;
  if (!state_ || ::getsockname(state_->socket, reinterpret_cast<sockaddr*>(&address),
                               &length) != 0) {
    return 0;
  }
  return ::ntohs(address.sin_port);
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
