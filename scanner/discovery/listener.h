// The discovery listener: turns the first usable sync broadcast into a
// syncMessage for the scan flow.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "discovery/handover.h"
#include "discovery/sync_socket.h"

namespace scanner {

// The largest payload read from one datagram; the rest of a longer one is lost.
inline constexpr std::size_t kReadBufferSize = 1024;

// Shows an error box with `text` and returns once the user has dismissed it.
using ErrorBox = std::function<void(const std::string& text)>;

// Told each time a datagram reaches the socket, an empty one included.
using HeardSomething = std::function<void()>;

// One read of one datagram into the buffer, as SyncSocket::receive reads.
using ReadDatagram = std::function<Received(std::span<std::byte> buffer)>;

// Reads datagrams with `read` until one of at least one byte comes from an
// IPv4 sender that can send broadcasts (canSendBroadcasts), puts its
// syncMessage into `handover` (blocking until it is taken) and returns.
// Empty datagrams, datagrams from addresses no host sends from and failed
// reads are passed over silently, with a pause after a failed read that a
// signal did not interrupt; a sender that is no IPv4 address is reported
// through `showError`.
// Also returns, with nothing handed over, once a read says the socket has
// been closed. Every datagram that arrives, usable or not, is first told to
// `heard`.
void listen(const ReadDatagram& read, Handover& handover, const ErrorBox& showError,
            const HeardSomething& heard = [] {});

// The same, reading from `socket`.
void listen(const SyncSocket& socket, Handover& handover, const ErrorBox& showError,
            const HeardSomething& heard = [] {});

}  // namespace scanner
