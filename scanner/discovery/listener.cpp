#include "discovery/listener.h"

#include <array>
#include <chrono>
#include <string_view>
#include <thread>

#include "discovery/broadcast.h"
#include "discovery/sender.h"

namespace scanner {

namespace {

// How long to wait before reading again after a read that failed, so that a
// socket that fails every read cannot keep a core busy.
constexpr auto kPauseAfterFailedRead = std::chrono::milliseconds(20);

}  // namespace

void listen(const ReadDatagram& read, Handover& handover, const ErrorBox& showError,
            const HeardSomething& heard) {
  std::array<std::byte, kReadBufferSize> buffer;
  for (;;) {
    const Received received = read(buffer);
    if (received.closed) return;  // the run is over
    if (received.count >= 0) heard();
    if (received.count <= 0) {
      if (received.count < 0 && !received.interrupted) {
        std::this_thread::sleep_for(kPauseAfterFailedRead);
      }
      continue;
    }
    // A read reports a failure only without data, so a read error that
    // comes with bytes cannot arise here.
    const auto& sender = received.sender;
    if (!sender) {
      showError("Failed to get remote IP of sync message from " + sender.failure().text);
      continue;
    }
    if (!canSendBroadcasts(sender.value())) continue;  // no host sends from there
    const std::string_view payload(reinterpret_cast<const char*>(buffer.data()),
                                   static_cast<std::size_t>(received.count));
    handover.put(syncMessage{sender.value(), parseBroadcast(payload)});
    return;
  }
}

void listen(const SyncSocket& socket, Handover& handover, const ErrorBox& showError,
            const HeardSomething& heard) {
  listen([&socket](std::span<std::byte> buffer) { return socket.receive(buffer); }, handover,
         showError, heard);
}

}  // namespace scanner
