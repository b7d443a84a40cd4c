#include "dialogs/osascript/osascript_helper.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <set>
#include <sys/wait.h>
#include <thread>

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
    awaitEndUnreaped(pid);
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

std::mutex programMutex;
std::string& program() {
  static std::string path = SCANNER_OSASCRIPT;
  return path;
}

RunningHelpers& runningHelpers() {
  static RunningHelpers helpers;  // never destroyed before the process ends
  return helpers;
}

}  // namespace

std::string helperProgram() {
  std::lock_guard lock(programMutex);
  return program();
}

void useHelperProgram(const std::string& path) {
  std::lock_guard lock(programMutex);
  program() = path;
}

int probeEnd(pid_t pid, siginfo_t* info) {
  return ::waitid(P_PID, static_cast<id_t>(pid), info, WEXITED | WNOWAIT);
}

void awaitEndUnreaped(pid_t pid, int (*probe)(pid_t, siginfo_t*)) {
  for (;;) {
    siginfo_t info{};
    if (probe(pid, &info) != 0) {
      if (errno == EINTR) continue;
      return;  // no such child: nothing to wait for
    }
    if (info.si_code == CLD_EXITED || info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) {
      return;
    }
    // WNOWAIT leaves a stop report in place, and it may be given again at
    // once: look again a little later rather than spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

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
