// The URL opener as a command found through PATH: xdg-open on freedesktop
// systems, open on macOS.

#include "main/url_opener.h"

#include <utility>
#include <vector>

#include "dialogs/activation_token.h"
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
  // With the desktop's token, the browser may come to the front; the rest of
  // the environment is the program's own.
  std::vector<std::string> changes;
  if (const auto token = dialogs::activationToken()) {
    changes.push_back(token->variable + "=" + token->value);
  }
  return startDetached({kUrlOpener, url}, std::move(changes));
}

}  // namespace scanner
