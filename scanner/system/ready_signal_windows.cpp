// The flag as a manual-reset event: set while raised.

#include "system/ready_signal.h"

#include <utility>

#include "system/unique_handle.h"

namespace scanner {

struct ReadySignal::Native {
  UniqueHandle event;
};

Expected<ReadySignal> ReadySignal::create() {
  // Not inheritable: no security attributes.
  UniqueHandle event(::CreateEventW(nullptr, /*bManualReset=*/TRUE, /*bInitialState=*/FALSE,
                                    nullptr));
  if (!event.valid()) {
    return Failure{"cannot create an event: " + errorText(static_cast<int>(::GetLastError()))};
  }
  auto native = std::make_unique<Native>();
  native->event = std::move(event);
  return ReadySignal(std::move(native));
}

ReadySignal::ReadySignal(std::unique_ptr<Native> native) : native_(std::move(native)) {}
ReadySignal::ReadySignal(ReadySignal&&) noexcept = default;
ReadySignal& ReadySignal::operator=(ReadySignal&&) noexcept = default;
ReadySignal::~ReadySignal() = default;

void ReadySignal::raise() { ::SetEvent(native_->event.get()); }

void ReadySignal::lower() { ::ResetEvent(native_->event.get()); }

Waitable ReadySignal::waitable() const {
  return {reinterpret_cast<std::intptr_t>(native_->event.get())};
}

}  // namespace scanner
