#include "discovery/handover.h"

namespace scanner {

Expected<std::unique_ptr<Handover>> Handover::create() {
  auto ready = ReadySignal::create();
  if (!ready) return ready.failure();
  return std::make_unique<Handover>(std::move(ready.value()));
}

void Handover::put(const syncMessage& message) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !slot_.has_value(); });
  slot_ = message;
  const std::uint64_t ticket = ++puts_;
  ready_.raise();
  changed_.notify_all();
  changed_.wait(lock, [&] { return takes_ >= ticket; });
}

syncMessage Handover::take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return slot_.has_value(); });
  syncMessage message = std::move(*slot_);
  slot_.reset();
  ++takes_;
  ready_.lower();
  changed_.notify_all();
  return message;
}

Expected<Woken> waitForEither(const Handover& handover, Waitable other) {
  const auto ready = waitForEither(handover.ready(), other);
  if (!ready) return ready.failure();
  return ready.value() == Ready::First ? Woken::Record : Woken::Other;
}

}  // namespace scanner
