// The URL opener as a command found through PATH: xdg-open on freedesktop
// systems, open on macOS.

#include "main/url_opener.h"

#include "system/process.h"

namespace scanner {

namespace {

#ifdef __APPLE__
constexpr const char* kUrlOpener = "open";
#else
constexpr const char* kUrlOpener = "xdg-open";
#endif

}  // namespace

std::optional<Failure> startUrlOpener(const std::string& url) {
  return startDetached({kUrlOpener, url});
}

}  // namespace scanner
