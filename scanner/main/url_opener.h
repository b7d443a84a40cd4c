// The desktop's URL opener: the system's way to show a URL in the user's
// default browser. One implementation file per platform.
#pragma once

#include <chrono>
#include <string>

namespace scanner {

// How long an opener may take to say that it failed. One still running then
// is taken to have opened the page: a browser started directly runs for hours.
inline constexpr std::chrono::milliseconds kOpenerBound{3000};

// How the opener stood at the end of the wait for it.
struct OpenerEnd {
  enum class Kind { NotStarted, Running, Exited, Signalled };
  Kind kind = Kind::Running;
  std::string opener{};  // the opener's name, as the user knows it
  int number = 0;      // the exit status or the signal's number
  std::string reason{};  // why it did not start, or the signal's name
};

// Hands `url` to the desktop's URL opener and waits at most kOpenerBound for
// it to end; nothing of the program's is inherited by what it starts.
// Returns how the opener stood then.
OpenerEnd openUrl(const std::string& url);

}  // namespace scanner
