// The scanner: waits for the first sync broadcast behind a progress box,
// asks whether to visit the instance it names, and opens its page on "Yes".
// One run, one discovery.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "diagnosis/diagnose.h"
#include "dialogs/dialogs.h"
#include "discovery/handover.h"
#include "discovery/listener.h"
#include "discovery/sync_socket.h"
#include "system/address_space.h"
#include "system/descriptor_limit.h"
#include "system/detached_thread.h"
#include "system/end_requests.h"
#include "system/process_setup.h"
#include "system/standard_error.h"
#include "system/thread_stack.h"
#include "main/browser.h"
#include "main/question.h"
#include "main/silence_hint.h"

namespace scanner {
namespace {

// Why the process cannot run in the address space it was given, if so.
std::optional<std::string> addressSpaceShortfall() {
  const auto limit = addressSpaceLimit();
  const std::uint64_t least = dialogs::leastAddressSpace();
  if (!limit || *limit >= least) return std::nullopt;
  constexpr std::uint64_t kMiB = 1024 * 1024;
  return "the address space is limited to " + std::to_string(*limit / kMiB) +
         " MiB (ulimit -v); the boxes need at least " + std::to_string(least / kMiB) + " MiB";
}

// The soft descriptor limit the program raises itself to, where the hard
// limit allows: the common default of 1024, far more than a run needs.
constexpr std::uint64_t kWantedDescriptors = 1024;
// The stack every thread gets at least: the usual default (ulimit -s 8192).
constexpr std::size_t kLeastThreadStack = std::size_t{8} * 1024 * 1024;

// Raises the descriptor limit and says why the process cannot run with the
// descriptors it may then have open, if so.
std::optional<std::string> descriptorShortfall() {
  const auto limit = raiseDescriptorLimit(kWantedDescriptors);
  const std::uint64_t least = dialogs::leastDescriptors();
  if (!limit || *limit >= least) return std::nullopt;
  return "too few file descriptors: at most " + std::to_string(*limit) +
         " may be open (ulimit -Hn); the boxes need at least " + std::to_string(least);
}

// How a run ends: quietly, or with the fatal stop and its report.
struct RunEnd {
  std::optional<std::string> fatal;
};

// Starts the listener on a thread of its own, which raises `heard` at the
// first datagram. Nobody waits for it: it ends with the process, wherever it
// stands.
std::optional<Failure> startListener(const SyncSocket& socket, Handover& handover,
                                     std::atomic<bool>& heard) {
  return startDetachedThread("listener", [&socket, &handover, &heard] {
    listen(socket, handover, dialogs::showError, [&heard] { heard = true; });
  });
}

// The run between opening the socket and closing it.
RunEnd scan(SyncSocket& socket, Handover& handover) {
  // Lives until the process ends, as the threads that use it do.
  static std::atomic<bool> heard{false};
  if (auto failure = startListener(socket, handover, heard)) {
    return {"cannot start the listener: " + failure->text};
  }

  auto progress = dialogs::showProgress("Scanning for Halcyonix...");
  if (!progress) return {progress.failure().text};
  // After the box, so that a request the system shows comes last, on top.
  prepareDiagnosis();
  // Without its thread the scan goes on as before, only without a hint.
  (void)watchSilence(progress.value(), heard);

  const auto woken = waitForEither(handover, progress->endEvent());
  if (!woken || woken.value() == Woken::Other) return {};  // cancelled: end quietly

  const syncMessage found = handover.take();
  progress->close();

  const auto answer = dialogs::ask(visitQuestion(found));
  if (!answer) return {"the question box: " + answer.failure().text};
  if (answer.value()) {
    // The port is free for the next run while the opener is waited for.
    socket.close();
    openBrowser(found.address);
  }
  return {};
}

// Ends the process at once: the listener and the dialog facility's thread
// are not waited for, and nothing of theirs is torn down under them. Boxes
// that live outside the process end with it.
[[noreturn]] void endProcess(int status) {
  dialogs::endAll();
  std::_Exit(status);
}

// A request from outside to end is taken as a Cancel, at whatever stage.
[[noreturn]] void endOnRequest() { endProcess(0); }

[[noreturn]] void fatalStop(const std::string& why) {
  const std::string report = "halcyonix-scanner: fatal: " + why + "\n";
  writeToStandardError(report);
  endProcess(2);
}

}  // namespace
}  // namespace scanner

int main() {
  using namespace scanner;
  // First: a request to end from here on ends the run with 0, whenever it came.
  if (const auto failure = catchEndRequests()) fatalStop(failure->text);
  // Before any descriptor is opened or thread started.
  if (const auto failure = prepareProcess()) fatalStop(failure->text);
  // Before the toolkit starts: it cannot report its own want of descriptors.
  if (const auto shortfall = descriptorShortfall()) fatalStop(*shortfall);
  // Before any thread starts: each takes the default stack as it starts.
  if (const auto failure = ensureThreadStack(kLeastThreadStack)) {
    fatalStop("no sound stack for threads: " + failure->text);
  }
  if (const auto failure = watchEndRequests(endOnRequest)) fatalStop(failure->text);
  // Before the toolkit starts: it cannot report its own want of memory.
  if (const auto shortfall = addressSpaceShortfall()) fatalStop(*shortfall);
  dialogs::prepare();

  auto handover = Handover::create();
  if (!handover) {
    fatalStop("cannot prepare the hand-over of what is found: " + handover.failure().text);
  }

  auto socket = SyncSocket::open(kSyncPort);
  if (!socket) {
    dialogs::showError("Failed to create sync UDP listener: " + socket.failure().text);
    endProcess(0);
  }

  // The socket and the hand-over live in this frame until the process ends,
  // which the listener relies on.
  const RunEnd end = scan(socket.value(), *handover.value());
  socket->close();
  if (end.fatal) fatalStop(*end.fatal);
  endProcess(0);
}
