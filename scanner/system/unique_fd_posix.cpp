#include "system/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace scanner {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

Expected<Pipe> openPipe(bool nonBlocking) {
  int fds[2];
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
  if (::pipe2(fds, O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)) != 0) {
    return Failure{"cannot create a pipe: " + errorText(errno)};
  }
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
#else
  // No pipe2 here: until the flag is set, another thread's spawnProcess()
  // could pass these on, which it prevents by closing all but the streams.
  if (::pipe(fds) != 0) return Failure{"cannot create a pipe: " + errorText(errno)};
  Pipe pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
  for (int fd : fds) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (nonBlocking) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  return pipe;
#endif
}

ReadOutcome readInto(int fd, std::string& text, std::size_t most) {
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      const std::size_t room = most - std::min(most, text.size());
      text.append(buffer, std::min(static_cast<std::size_t>(n), room));
      return ReadOutcome::data;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadOutcome::nothingNow;
    return ReadOutcome::ended;
  }
}

UniqueFd openUdpSocket() {
#ifdef SOCK_CLOEXEC
  return UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
#else
  UniqueFd fd(::socket(AF_INET, SOCK_DGRAM, 0));
  if (fd.valid()) ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
  return fd;
#endif
}

}  // namespace scanner
