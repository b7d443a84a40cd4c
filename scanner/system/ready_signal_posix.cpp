// The flag as a non-blocking pipe that holds one byte while it is raised.

#include "system/ready_signal.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

#include "system/unique_fd.h"

namespace scanner {

struct ReadySignal::Native {
  Pipe pipe;
  bool raised = false;
};

Expected<ReadySignal> ReadySignal::create() {
  auto pipe = openPipe(/*nonBlocking=*/true);
  if (!pipe) return pipe.failure();
  auto native = std::make_unique<Native>();
  native->pipe = std::move(pipe.value());
  return ReadySignal(std::move(native));
}

ReadySignal::ReadySignal(std::unique_ptr<Native> native) : native_(std::move(native)) {}
ReadySignal::ReadySignal(ReadySignal&&) noexcept = default;
ReadySignal& ReadySignal::operator=(ReadySignal&&) noexcept = default;
ReadySignal::~ReadySignal() = default;

void ReadySignal::raise() {
  if (std::exchange(native_->raised, true)) return;
  const char byte = 1;
  while (::write(native_->pipe.writeEnd.get(), &byte, 1) < 0 && errno == EINTR) {
  }
}

void ReadySignal::lower() {
  if (!std::exchange(native_->raised, false)) return;
  char byte;
  while (::read(native_->pipe.readEnd.get(), &byte, 1) < 0 && errno == EINTR) {
  }
}

Waitable ReadySignal::waitable() const { return {native_->pipe.readEnd.get()}; }

}  // namespace scanner
