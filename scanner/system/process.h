// Starting other programs.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "system/failure.h"

namespace scanner {

// How spawnProcess() starts a program.
// Each stream is a descriptor of ours that the program gets as that stream,
// or -1 for the null device.
struct SpawnOptions {
  int standardInput = -1;
  int standardOutput = -1;
  int standardError = -1;
  bool newSession = false;  // in a session of its own, so that it outlives the program
  // Variables set for the program, each "NAME=value", in place of any of the
  // same name in the program's environment; the rest of it is passed unchanged.
  std::vector<std::string> environmentChanges{};
};

// Starts `argv[0]`, found through PATH, with exactly `argv` as its arguments,
// the program's environment with `options`' changes, default signal handling,
// the standard streams that `options` name and no other descriptor of ours.
// Does not wait for it. Returns its process ID, or why it could not be started.
Expected<pid_t> spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options);

// How a started program stood when the wait for it ended.
struct ProcessEnd {
  bool running = false;    // it still ran at the bound, and is no longer waited for
  bool signalled = false;  // it was ended by signal `number`; else it exited with status `number`
  int number = 0;
};

// Starts `argv` as spawnProcess() does, with `environmentChanges`, in a
// session of its own with all its standard streams on the null device, and
// waits at most `bound` for it to end. Returns how it stood then, or why it
// could not be started. One still running is left to run (and is reaped by
// the system once the program has ended).
Expected<ProcessEnd> runForAtMost(const std::vector<std::string>& argv,
                                  std::chrono::milliseconds bound,
                                  std::vector<std::string> environmentChanges = {});

}  // namespace scanner
