// Owned POSIX file descriptors: closed when their owner goes away.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "system/failure.h"

namespace scanner {

// Owns one descriptor (or none, -1) and closes it on destruction or reset().
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the descriptor now, if there is one.
  void reset();
  // Gives up ownership and returns the descriptor.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// Both ends of a close-on-exec pipe.
struct Pipe {
  UniqueFd readEnd;
  UniqueFd writeEnd;
};

// Opens a pipe whose ends are close-on-exec; `nonBlocking` applies to both.
Expected<Pipe> openPipe(bool nonBlocking);

// What one readInto() found.
enum class ReadOutcome {
  data,        // bytes came
  nothingNow,  // a non-blocking descriptor has none yet
  ended,       // the end of the stream, or a read that failed
};

// Reads once from `fd`, past interruptions, and appends what came to `text`,
// of which it keeps at most `most` bytes (the rest is read and dropped).
ReadOutcome readInto(int fd, std::string& text, std::size_t most = std::string::npos);

// Opens an IPv4 UDP socket, close-on-exec from its first moment where the
// system allows; none (with errno set) when the system refuses one.
UniqueFd openUdpSocket();

}  // namespace scanner
