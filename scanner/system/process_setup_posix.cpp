#include "system/process_setup.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace scanner {

namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

constexpr const char* kStreamNames[] = {"standard input", "standard output", "standard error"};

}  // namespace

std::optional<Failure> prepareProcess() {
  // Standard input first: open() takes the lowest free descriptor, which is
  // the stream in question once those below it are open.
  int unfilled = -1;
  int openError = 0;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO && unfilled < 0; ++fd) {
    if (isOpen(fd)) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) {
      unfilled = fd;
      openError = errno;
    } else if (opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  // A write to a pipe whose reader is gone (standard error, a helper's
  // input) fails with EPIPE instead of ending the process by signal; the
  // programs we start get the default back (spawnProcess).
  ::signal(SIGPIPE, SIG_IGN);
  std::setlocale(LC_ALL, "");
  if (unfilled >= 0) {
    return Failure{std::string(kStreamNames[unfilled]) +
                   " is closed and the null device cannot take its place: /dev/null: " +
                   errorText(openError)};
  }
  return std::nullopt;
}

}  // namespace scanner
