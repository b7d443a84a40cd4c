#include "system/process.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>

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
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  if (options.standardOutput >= 0) {
    posix_spawn_file_actions_adddup2(&setup.actions, options.standardOutput, 1);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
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
  const auto started = spawnProcess(argv, {.standardOutput = -1, .newSession = true});
  if (!started) return started.failure();
  return std::nullopt;
}

}  // namespace scanner
