// The macOS boxes' helper processes: each box is one `osascript` running a
// fixed script. A helper is tied to the scanner by its standard input (see
// osascript_scripts.h) and is reaped by exactly one of the scanner's threads.
#pragma once

#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

#include "system/failure.h"
#include "system/unique_fd.h"

namespace scanner::dialogs {

// A started helper and our ends of its pipes. Once it has been started, it
// must be ended through awaitHelperEnd() by whoever holds this.
struct Helper {
  pid_t pid = -1;
  UniqueFd lifeline;  // the write end of its standard input, written only with the
                      // progress box's hints; the helper ends when the last copy
                      // closes, with the scanner
  UniqueFd output;    // the read end of its standard output
  UniqueFd errors;    // the read end of its standard error, or none
};

// The osascript program that every box runs: the system's own, by its full
// path, so that no other program of that name on PATH runs in its stead.
std::string helperProgram();

// Makes every box started from now on run `program` instead (for tests).
void useHelperProgram(const std::string& program);

// Starts `argv` (argv[0] a path) as a helper; with `readErrors`, its
// standard error goes to a pipe whose write end never blocks the helper,
// otherwise to the null device. Returns the helper or why it could not start.
Expected<Helper> startHelper(const std::vector<std::string>& argv, bool readErrors);

// Waits until the helper has ended, reaps it and returns its wait status.
int awaitHelperEnd(pid_t pid);

// One look at whether `pid` has ended, leaving it unreaped:
// waitid(P_PID, pid, info, WEXITED | WNOWAIT), returning its result.
int probeEnd(pid_t pid, siginfo_t* info);

// Blocks until `pid` has really ended (exited, was killed, dumped core) or
// is no child of ours, leaving it to be reaped. Reports of a stopped or
// continued child, which some systems give even when only ends are asked
// for, and interruptions are waited past. `probe` is replaceable for tests.
void awaitEndUnreaped(pid_t pid, int (*probe)(pid_t, siginfo_t*) = probeEnd);

// Asks every helper not yet reaped to end (SIGTERM); does not wait.
void terminateAllHelpers();

// The text for a helper's wait status that tells nothing of its own, e.g.
// "osascript exited with status 1".
std::string endText(const std::string& name, int status);

}  // namespace scanner::dialogs
