// The URL opener as a command found through PATH: xdg-open on freedesktop
// systems, open on macOS. Both end with a failure status when nothing takes
// the URL.

#include "main/url_opener.h"

#include <cstring>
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

OpenerEnd openUrl(const std::string& url) {
  // With the desktop's token, the browser may come to the front; the rest of
  // the environment is the program's own.
  std::vector<std::string> changes;
  if (const auto token = dialogs::activationToken()) {
    changes.push_back(token->variable + "=" + token->value);
  }
  const auto ran = runForAtMost({kUrlOpener, url}, kOpenerBound, std::move(changes));
  if (!ran) return {.kind = OpenerEnd::Kind::NotStarted, .opener = kUrlOpener,
                    .reason = ran.failure().text};
  if (ran->running) return {.kind = OpenerEnd::Kind::Running, .opener = kUrlOpener};
  if (ran->signalled) {
    return {.kind = OpenerEnd::Kind::Signalled, .opener = kUrlOpener, .number = ran->number,
            .reason = ::strsignal(ran->number)};
  }
  return {.kind = OpenerEnd::Kind::Exited, .opener = kUrlOpener, .number = ran->number};
}

}  // namespace scanner
