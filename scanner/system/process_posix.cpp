#include "system/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>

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

  pid_t child;
  const int error =
      posix_spawnp(&child, args[0], &setup.actions, &setup.attributes, args.data(), environ);
  if (error != 0) return Failure{"exec: \"" + argv[0] + "\": " + errorText(error)};
  return child;
}

std::optional<Failure> startDetached(const std::vector<std::string>& argv) {
  const auto started = spawnProcess(argv, {.newSession = true});
  if (!started) return started.failure();
  return std::nullopt;
}

}  // namespace scanner
