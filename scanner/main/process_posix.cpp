#include "main/process.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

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

std::optional<Failure> startDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return Failure{"no command to start"};
  SpawnSetup setup;
  for (int stream = 0; stream <= 2; ++stream) {
    posix_spawn_file_actions_addopen(&setup.actions, stream, "/dev/null",
                                     stream == 0 ? O_RDONLY : O_WRONLY, 0);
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
  flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_setflags(&setup.attributes, flags);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t child;
  const int error =
      posix_spawnp(&child, args[0], &setup.actions, &setup.attributes, args.data(), environ);
  if (error != 0) return Failure{"exec: \"" + argv[0] + "\": " + errorText(error)};
  return std::nullopt;
}

}  // namespace scanner
