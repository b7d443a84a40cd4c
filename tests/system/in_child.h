// Runs a piece of a test in a child process of its own, so that what it does
// to the process (signal masks, limits, streams) stays there. POSIX only.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace scanner {

// Runs `body` in a child process and returns its raw wait status; the child
// ends with `body`'s result as its status.
template <class Body>
int waitStatusOfChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// Runs `body` in a child process and returns its exit status (-1: it ended by signal).
template <class Body>
int inChild(Body body) {
  const int status = waitStatusOfChild(body);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace scanner
