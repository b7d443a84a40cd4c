#include "dialogs/osascript_helper.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <set>
#include <sys/wait.h>

#include "system/process.h"

namespace scanner::dialogs {

namespace {

// The helpers not yet reaped, so that terminateAllHelpers() can reach them. A
// helper leaves the set before it is reaped, so its process ID cannot have
// been reused while it is in it.
class RunningHelpers {
 public:
  void add(pid_t pid) {
    std::lock_guard lock(mutex_);
    pids_.insert(pid);
  }
  int awaitEnd(pid_t pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    {
      std::lock_guard lock(mutex_);
      pids_.erase(pid);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }
  void terminateAll() {
    std::lock_guard lock(mutex_);
    for (pid_t pid : pids_) ::kill(pid, SIGTERM);
  }

 private:
  std::mutex mutex_;
  std::set<pid_t> pids_;
};

RunningHelpers& runningHelpers() {
  static RunningHelpers helpers;  // never destroyed before the process ends
  return helpers;
}

}  // namespace

Expected<Helper> startHelper(const std::vector<std::string>& argv, bool readErrors) {
  auto input = openPipe(/*nonBlocking=*/false);
  if (!input) return input.failure();
  auto output = openPipe(/*nonBlocking=*/false);
  if (!output) return output.failure();
  Pipe errors;
  if (readErrors) {
    // Non-blocking on both ends: what the helper writes there after we have
    // stopped reading is lost rather than left to stall its panel.
    auto opened = openPipe(/*nonBlocking=*/true);
    if (!opened) return opened.failure();
    errors = std::move(opened.value());
  }

  const auto pid = spawnProcess(argv, {.standardInput = input->readEnd.get(),
                                       .standardOutput = output->writeEnd.get(),
                                       .standardError = errors.writeEnd.get()});
  if (!pid) return pid.failure();
  runningHelpers().add(pid.value());
  // The helper holds the only copies of its ends now.
  return Helper{pid.value(), std::move(input->writeEnd), std::move(output->readEnd),
                std::move(errors.readEnd)};
}

int awaitHelperEnd(pid_t pid) { return runningHelpers().awaitEnd(pid); }

void terminateAllHelpers() { runningHelpers().terminateAll(); }

std::string endText(const std::string& name, int status) {
  if (WIFEXITED(status)) return name + " exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return name + " was ended by signal " + std::to_string(WTERMSIG(status));
  return name + " ended with wait status " + std::to_string(status);
}

}  // namespace scanner::dialogs
