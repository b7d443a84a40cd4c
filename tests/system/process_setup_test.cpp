#include "system/process_setup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/in_child.h"
#include "system/process.h"

namespace scanner {
namespace {

// Whether `fd` is open on the null device.
bool onNullDevice(int fd) {
  struct stat stream;
  struct stat null;
  return ::fstat(fd, &stream) == 0 && ::stat("/dev/null", &null) == 0 &&
         S_ISCHR(stream.st_mode) && stream.st_rdev == null.st_rdev;
}

TEST(PrepareProcess, PutsTheNullDeviceOnClosedStandardStreams) {
  EXPECT_EQ(inChild([] {
              ::close(0);
              ::close(1);
              ::close(2);
              if (prepareProcess()) return 3;
              // The next descriptor opened is no standard stream.
              const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
              return onNullDevice(0) && onNullDevice(1) && onNullDevice(2) && next > 2 ? 0 : 1;
            }),
            0);
}

TEST(PrepareProcess, LeavesOpenStreamsAlone) {
  EXPECT_EQ(inChild([] {
              int pipeEnds[2];
              if (::pipe(pipeEnds) != 0 || ::dup2(pipeEnds[1], 1) != 1) return 2;
              ::close(2);
              if (prepareProcess()) return 3;
              // Standard output is still the pipe, and the gap in between is filled.
              return !onNullDevice(1) && ::write(1, "x", 1) == 1 && onNullDevice(2) ? 0 : 1;
            }),
            0);
}

TEST(PrepareProcess, AWriteToAClosedPipeFailsInsteadOfEndingTheProcess) {
  const int status = waitStatusOfChild([] {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return 2;
    ::close(pipeEnds[0]);
    if (::dup2(pipeEnds[1], 2) != 2) return 2;  // standard error, a closed pipe
    prepareProcess();
    return ::write(2, "fatal\n", 6) == -1 && errno == EPIPE ? 0 : 1;
  });
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PrepareProcess, ProgramsStartedAfterwardsGetTheDefaultSigpipeBack) {
  // A shell cannot undo a signal ignored when it started: it ends by the
  // signal it sends itself only if it got the default.
  EXPECT_EQ(inChild([] {
              prepareProcess();
              const auto shell = spawnProcess({"/bin/sh", "-c", "kill -PIPE $$; exit 7"}, {});
              if (!shell) return 2;
              int status = 0;
              ::waitpid(shell.value(), &status, 0);
              return WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE ? 0 : 1;
            }),
            0);
}

}  // namespace
}  // namespace scanner
