// The hand-over: a rendezvous without buffer that passes one syncMessage
// from the listener's thread to the scan flow's.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "discovery/sync_message.h"
#include "system/failure.h"
#include "system/ready_signal.h"
#include "system/wait.h"

namespace scanner {

class Handover {
 public:
  // A new, empty hand-over; fails only when the system has no signal to give.
  static Expected<std::unique_ptr<Handover>> create();

  // Passes a copy of `message` and blocks until take() has received it.
  void put(const syncMessage& message);

  // Signalled while a record waits to be taken, so that a taker can wait on
  // it together with other sources; take() then returns at once.
  Waitable ready() const { return ready_.waitable(); }

  // Blocks until a record is put, then returns it and releases its putter.
  syncMessage take();

  // Use create(); `ready` is signalled while a record waits.
  explicit Handover(ReadySignal ready) : ready_(std::move(ready)) {}

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<syncMessage> slot_;
  std::uint64_t puts_ = 0;
  std::uint64_t takes_ = 0;
  ReadySignal ready_;
};

// Which source a waitForEither() woke for.
enum class Woken { Record, Other };

// Blocks, without time limit, until either a record waits in `handover` or
// `other` is signalled, and says which; when both are ready either may be
// named.
Expected<Woken> waitForEither(const Handover& handover, Waitable other);

}  // namespace scanner
