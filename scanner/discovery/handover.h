// The hand-over: a rendezvous without buffer that passes one syncMessage
// from the listener's thread to the scan flow's.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "discovery/failure.h"
#include "discovery/sync_message.h"
#include "discovery/unique_fd.h"

namespace scanner {

class Handover {
 public:
  // A new, empty hand-over; fails only when no pipe can be had.
  static Expected<std::unique_ptr<Handover>> create();

  // Passes a copy of `message` and blocks until take() has received it.
  void put(const syncMessage& message);

  // Readable while a record waits to be taken, so that a taker can poll()
  // on it together with other descriptors; take() then returns at once.
  int readyDescriptor() const { return wake_.readEnd.get(); }

  // Blocks until a record is put, then returns it and releases its putter.
  syncMessage take();

  // Use create(); `wake` is the pipe that signals a waiting record.
  explicit Handover(Pipe wake) : wake_(std::move(wake)) {}

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<syncMessage> slot_;
  std::uint64_t puts_ = 0;
  std::uint64_t takes_ = 0;
  Pipe wake_;  // one byte in it for each record in the slot
};

// Which source a waitForEither() woke for.
enum class Woken { Record, Other };

// Blocks, without time limit, until either a record waits in `handover` or
// `otherDescriptor` turns readable, and says which; when both are ready
// either may be named.
Expected<Woken> waitForEither(const Handover& handover, int otherDescriptor);

}  // namespace scanner
