#include "discovery/handover.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace scanner {

Expected<std::unique_ptr<Handover>> Handover::create() {
  auto wake = openPipe(/*nonBlocking=*/true);
  if (!wake) return wake.failure();
  return std::make_unique<Handover>(std::move(wake.value()));
}

void Handover::put(const syncMessage& message) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !slot_.has_value(); });
  slot_ = message;
  const std::uint64_t ticket = ++puts_;
  const char byte = 1;
  // One byte at most ever waits in the pipe, so this cannot block or fill it.
  while (::write(wake_.writeEnd.get(), &byte, 1) < 0 && errno == EINTR) {
  }
  changed_.notify_all();
  changed_.wait(lock, [&] { return takes_ >= ticket; });
}

syncMessage Handover::take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return slot_.has_value(); });
  syncMessage message = std::move(*slot_);
  slot_.reset();
  ++takes_;
  char byte;
  while (::read(wake_.readEnd.get(), &byte, 1) < 0 && errno == EINTR) {
  }
  changed_.notify_all();
  return message;
}

Expected<Woken> waitForEither(const Handover& handover, int otherDescriptor) {
  pollfd sources[2] = {{handover.readyDescriptor(), POLLIN, 0}, {otherDescriptor, POLLIN, 0}};
  for (;;) {
    if (::poll(sources, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return Failure{"poll: " + errorText(errno)};
    }
    if (sources[0].revents != 0) return Woken::Record;
    if (sources[1].revents != 0) return Woken::Other;
  }
}

}  // namespace scanner
