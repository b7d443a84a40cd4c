#include "system/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <utility>

#include "system/unique_fd.h"

extern char** environ;

namespace scanner {

namespace {

// posix_spawn's attributes and file actions, released with their owner.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The name part of a "NAME=value" entry, with its "=".
std::string_view nameOf(std::string_view entry) {
  const std::size_t equals = entry.find('=');
  return entry.substr(0, equals == std::string_view::npos ? entry.size() : equals + 1);
}

// The program's environment with `changes` in place of the entries they name.
// The pointers stay valid as long as `changes` and the environment do.
std::vector<char*> changedEnvironment(const std::vector<std::string>& changes) {
  std::vector<char*> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view name = nameOf(*entry);
    const bool replaced = std::any_of(changes.begin(), changes.end(), [name](const std::string& c) {
      return nameOf(c) == name;
    });
    if (!replaced) entries.push_back(*entry);
  }
  for (const std::string& change : changes) entries.push_back(const_cast<char*>(change.c_str()));
  entries.push_back(nullptr);
  return entries;
}

}  // namespace

Expected<pid_t> spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty()) return Failure{"no command to start"};
  SpawnSetup setup;
  const struct {
    int ours;
    int mode;
  } streams[3] = {{options.standardInput, O_RDONLY},
                  {options.standardOutput, O_WRONLY},
                  {options.standardError, O_WRONLY}};
  // The null device is opened here rather than in the child, so that its
  // absence is reported as such and not as the command's.
  UniqueFd nullDevice[3];
  for (int stream = 0; stream < 3; ++stream) {
    int given = streams[stream].ours;
    if (given < 0) {
      nullDevice[stream] = UniqueFd(::open("/dev/null", streams[stream].mode | O_CLOEXEC));
      if (!nullDevice[stream].valid()) {
        return Failure{"the null device cannot be opened for the command's standard streams: "
                       "/dev/null: " + errorText(errno)};
      }
      given = nullDevice[stream].get();
    }
    posix_spawn_file_actions_adddup2(&setup.actions, given, stream);
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Our descriptors are all close-on-exec; this also covers any a library
  // opened without that flag.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
#endif

  // The child starts with default signal handling and nothing blocked,
  // whatever the calling thread had.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  if (options.newSession) flags |= POSIX_SPAWN_SETSID;
#endif
#ifdef POSIX_SPAWN_CLOEXEC_DEFAULT
  // Where pipes cannot be opened close-on-exec in one step (macOS), a pipe
  // that another thread has just opened could otherwise reach this child.
  flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
  posix_spawnattr_setflags(&setup.attributes, flags);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // The program's own environment as it is, unless there are changes.
  std::vector<char*> changed;
  if (!options.environmentChanges.empty()) changed = changedEnvironment(options.environmentChanges);
  char* const* environment = changed.empty() ? environ : changed.data();

  pid_t child;
  const int error =
      posix_spawnp(&child, args[0], &setup.actions, &setup.attributes, args.data(), environment);
  if (error != 0) return Failure{"exec: \"" + argv[0] + "\": " + errorText(error)};
  return child;
}

Expected<ProcessEnd> runForAtMost(const std::vector<std::string>& argv,
                                  std::chrono::milliseconds bound,
                                  std::vector<std::string> environmentChanges) {
  const auto started = spawnProcess(
      argv, {.newSession = true, .environmentChanges = std::move(environmentChanges)});
  if (!started) return started.failure();
  // waitpid has no time-out that every POSIX system offers; a look every
  // 10 ms costs nothing next to a browser's start.
  constexpr auto kStep = std::chrono::milliseconds(10);
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(started.value(), &status, WNOHANG);
    if (ended == started.value()) {
      if (WIFSIGNALED(status)) return ProcessEnd{.signalled = true, .number = WTERMSIG(status)};
      return ProcessEnd{.number = WEXITSTATUS(status)};
    }
    if (ended < 0 && errno != EINTR) {
      // Not ours to wait for any more (someone else reaped it): as good as running.
      return ProcessEnd{.running = true};
    }
    if (std::chrono::steady_clock::now() >= deadline) return ProcessEnd{.running = true};
    std::this_thread::sleep_for(kStep);
  }
}

}  // namespace scanner
