#include "system/end_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>

#include "system/detached_thread.h"
#include "system/unique_fd.h"

namespace scanner {

namespace {

constexpr int kRequests[] = {SIGTERM, SIGINT, SIGHUP};

// Set by the handler: a request came. Lock-free, so that the handler may
// touch it.
std::atomic<bool> requested{false};
// The pipe's write end, once the watching thread reads the other: the
// handler wakes it with a byte. -1 until then.
std::atomic<int> wakeUp{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Only async-signal-safe calls: write(2) and lock-free atomics.
void noteRequest(int) {
  const int saved = errno;
  requested.store(true);
  if (const int fd = wakeUp.load(); fd >= 0) {
    const char byte = 1;
    (void)!::write(fd, &byte, 1);  // a full pipe already holds a wake-up
  }
  errno = saved;
}

}  // namespace

std::optional<Failure> catchEndRequests() {
  struct sigaction action {};
  action.sa_handler = noteRequest;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on: the handler only notes the request.
  action.sa_flags = SA_RESTART;
  for (const int request : kRequests) {
    if (::sigaction(request, &action, nullptr) != 0) {
      return Failure{"requests to end cannot be caught: sigaction: " + errorText(errno)};
    }
  }
  return std::nullopt;
}

std::optional<Failure> watchEndRequests(EndRequestHandler onRequest) {
  auto pipe = openPipe(false);
  if (!pipe) return Failure{"no pipe for requests to end: " + pipe.failure().text};
  // The handler must never wait on a full pipe.
  const int writeEnd = pipe->writeEnd.get();
  const int flags = ::fcntl(writeEnd, F_GETFL);
  if (flags < 0 || ::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK) != 0) {
    return Failure{"no pipe for requests to end: fcntl: " + errorText(errno)};
  }
  // The thread owns the read end; the write end lives as long as the
  // process, since a handler may use it at any moment.
  auto failure = startDetachedThread(
      "end-requests", [readEnd = std::make_shared<UniqueFd>(std::move(pipe->readEnd)), onRequest] {
        std::string byte;
        while (!requested.load()) {
          if (readInto(readEnd->get(), byte, 1) == ReadOutcome::ended) return;  // cannot be
        }
        onRequest();
      });
  if (failure) {
    failure->text = "no thread to wait for requests to end: " + failure->text;
    return failure;
  }
  wakeUp.store(pipe->writeEnd.release());
  // A request caught before the pipe was there wakes the thread now.
  if (requested.load()) noteRequest(0);
  return std::nullopt;
}

}  // namespace scanner
