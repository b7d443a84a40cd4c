// The dialog facility on macOS: every box is one `osascript` helper process
// running a fixed script (osascript_scripts.h); texts reach a script only as
// its arguments.

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dialogs/activation_token.h"
#include "dialogs/osascript/bundle_icon.h"
#include "dialogs/dialogs.h"
#include "dialogs/osascript/osascript_helper.h"
#include "dialogs/osascript/osascript_scripts.h"
#include "dialogs/yes_guard.h"
#include "system/unique_fd.h"
#include "text/utf8.h"

namespace scanner::dialogs {

namespace {

using namespace std::chrono_literals;

// The helper's name in failure texts.
constexpr const char* kHelper = "osascript";

// At most this much of a helper's error stream becomes a failure's text.
constexpr std::size_t kMostErrorText = 4096;

// How long the progress helper may take to put its panel on screen, the same
// bound as the other backends' for their display. A cold start of osascript
// with AppKit takes a second or two on a slow Mac; a helper still silent
// after this is stuck (no window server answering, a panel that never
// appears), which is the progress box not being shown.
constexpr auto kProgressShowLimit = 15s;

// How long a progress helper that was asked to end may take before it is
// killed.
constexpr auto kCloseGrace = 1s;

std::vector<std::string> helperCommand(const char* script, std::vector<std::string> texts) {
  std::vector<std::string> argv = {helperProgram(), "-l", "JavaScript", "-e", script};
  for (std::string& text : texts) argv.push_back(std::move(text));
  return argv;
}

struct HelperEnd {
  bool succeeded;      // exited by itself with status 0
  std::string output;  // what it printed
};

// Runs a helper to its end.
Expected<HelperEnd> runHelper(const std::vector<std::string>& argv) {
  auto helper = startHelper(argv, /*readErrors=*/false);
  if (!helper) return helper.failure();
  std::string printed;
  while (readInto(helper->output.get(), printed) == ReadOutcome::data) {
  }
  const int status = awaitHelperEnd(helper->pid);
  return HelperEnd{WIFEXITED(status) && WEXITSTATUS(status) == 0, printed};
}

// Appends what can be read from the non-blocking `fd` now, up to the limit;
// false once it has ended or failed.
bool readErrorsNow(int fd, std::string& text) {
  ReadOutcome outcome;
  while ((outcome = readInto(fd, text, kMostErrorText)) == ReadOutcome::data) {
  }
  return outcome == ReadOutcome::nothingNow;
}

// Whether `printed` holds the progress helper's shown line as a whole line.
bool holdsShownLine(const std::string& printed) {
  std::size_t start = 0;
  for (std::size_t end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = printed.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == scripts::kShownLine) return true;
  }
  return false;
}

// Polls `sources` until one is ready or `deadline` has passed, going on
// after an interruption: the number ready, 0 at the deadline, or -1 with errno.
int pollUntil(pollfd* sources, nfds_t count, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return 0;
    const int ready = ::poll(sources, count, static_cast<int>(left.count()));
    if (ready > 0 || (ready < 0 && errno != EINTR)) return ready;
  }
}

// Blocks until the progress helper has printed its shown line, reading its
// error stream meanwhile. A helper that ends before that line has failed to
// show the box: it is reaped, and the failure's text is what it wrote to its
// error stream or, if nothing, how it ended. One that has not printed it
// within kProgressShowLimit has failed too: it is killed and reaped.
std::optional<Failure> awaitShown(Helper& helper) {
  std::string printed;
  std::string errors;
  pollfd sources[2] = {{helper.output.get(), POLLIN, 0}, {helper.errors.get(), POLLIN, 0}};
  const auto deadline = std::chrono::steady_clock::now() + kProgressShowLimit;
  while (!holdsShownLine(printed)) {
    const int ready = pollUntil(sources, 2, deadline);
    if (ready <= 0) {
      const Failure failure =
          ready == 0 ? Failure{std::string(kHelper) + " did not show the progress box within " +
                               std::to_string(kProgressShowLimit.count()) + " seconds"}
                     : Failure{"poll: " + errorText(errno)};
      ::kill(helper.pid, SIGKILL);
      awaitHelperEnd(helper.pid);
      return failure;
    }
    if (sources[1].revents != 0 && !readErrorsNow(sources[1].fd, errors)) {
      sources[1].fd = -1;  // its end: poll passes over it from now on
    }
    if (sources[0].revents == 0) continue;
    if (readInto(sources[0].fd, printed) == ReadOutcome::ended) {
      const int status = awaitHelperEnd(helper.pid);
      readErrorsNow(helper.errors.get(), errors);
      while (!errors.empty() && std::isspace(static_cast<unsigned char>(errors.back()))) {
        errors.pop_back();
      }
      return Failure{errors.empty() ? endText(kHelper, status) : errors};
    }
  }
  return std::nullopt;
}

// `value` as a JSON string, quoted: every character as it is but the quote,
// the backslash and the control characters, which are escaped, and bytes
// that are not UTF-8, which become U+FFFD. So the string holds no line
// break, and the script decodes it back to exactly the value.
std::string jsonString(const std::string& value) {
  constexpr const char* kHex = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t at = 0; at < value.size();) {
    const char32_t c = text::decodeOne(value, at);
    if (c == U'"' || c == U'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      text::appendUtf8(out, c);
    }
  }
  return out + "\"";
}

// The guard delay as the question script takes it: whole milliseconds in
// plain digits, the same in every locale.
std::string guardMilliseconds() {
  return std::to_string(std::chrono::milliseconds(kYesGuardDelay).count());
}

}  // namespace

// The boxes are helper processes of their own: the program needs no more.
std::uint64_t leastAddressSpace() { return 0; }

// The program's own few (its streams, the sync socket, the pipes that wake
// its threads) and one helper's three pipes at a time: fewer than 16,
// counted rather than measured on a Mac; twice that, for what the system's
// libraries open.
std::uint64_t leastDescriptors() { return 32; }

void prepare() {}

void endAll() { terminateAllHelpers(); }

// "open" hands the page to Launch Services, which brings the browser forward
// itself: there is no token to pass.
std::optional<ActivationToken> activationToken() { return std::nullopt; }

void showError(const std::string& text) {
  // A box that cannot be shown is passed over, as is how it ended.
  [[maybe_unused]] const auto ended =
      runHelper(helperCommand(scripts::kErrorScript, {text, bundleIconPath()}));
}

Expected<bool> ask(const Question& question) {
  const auto ended = runHelper(helperCommand(
      scripts::kQuestionScript,
      {question.title, question.textBeforeName, question.name, question.textAfterName,
       question.okLabel, question.cancelLabel, bundleIconPath(), guardMilliseconds(),
       kYesHeldDescription, kYesAfterTypingPromptWithoutAccessKeys}));
  if (!ended) return ended.failure();
  if (!ended->succeeded) return false;
  std::string answer = ended->output;
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return answer == question.okLabel;
}

// The end event is the read end of the helper's standard output: after the
// shown line it turns readable, at its end, once the helper has ended.
struct ProgressBox::State {
  pid_t pid = -1;
  UniqueFd ended;
  UniqueFd errors;  // kept open, so that the helper's late error output is not refused
  std::mutex lock;  // for the two below: setHint() may come from any thread
  UniqueFd lifeline;  // non-blocking: takes the hint lines
  bool closed = false;
};

Waitable ProgressBox::endEvent() const { return {state_->ended.get()}; }

// The hint goes to the helper as one line of its input, a JSON object of
// the text and the command, each whole: {"text":"...","command":"..."}. A
// line shorter than PIPE_BUF (512 bytes at the least) goes in whole or not
// at all; one that finds the pipe full, from a helper that does not read,
// is dropped rather than kept waiting for.
void ProgressBox::setHint(const std::string& text, const std::string& command) {
  const std::string line =
      "{\"text\":" + jsonString(text) + ",\"command\":" + jsonString(command) + "}\n";
  const std::lock_guard hold(state_->lock);
  if (state_->closed) return;
  [[maybe_unused]] const ssize_t written = ::write(state_->lifeline.get(), line.data(), line.size());
}

// Ends the helper three ways, each surer than the one before: its input
// ends (its own watch then ends it), SIGTERM, and SIGKILL if it is still
// there after kCloseGrace. Returns once it has been reaped.
void ProgressBox::close() {
  {
    const std::lock_guard hold(state_->lock);
    if (state_->closed) return;
    state_->closed = true;
    state_->lifeline.reset();
  }
  ::kill(state_->pid, SIGTERM);
  // The end of its standard output tells that it has ended.
  const auto deadline = std::chrono::steady_clock::now() + kCloseGrace;
  pollfd output{state_->ended.get(), POLLIN, 0};
  for (;;) {
    if (pollUntil(&output, 1, deadline) <= 0) {
      ::kill(state_->pid, SIGKILL);
      break;
    }
    std::string dropped;
    if (readInto(output.fd, dropped, 0) == ReadOutcome::ended) break;
  }
  awaitHelperEnd(state_->pid);
}

Expected<ProgressBox> showProgress(const std::string& title) {
  auto helper = startHelper(helperCommand(scripts::kProgressScript, {title}), /*readErrors=*/true);
  if (!helper) return helper.failure();
  if (auto failure = awaitShown(helper.value())) return *failure;
  auto state = std::make_shared<ProgressBox::State>();
  state->pid = helper->pid;
  state->ended = std::move(helper->output);
  state->lifeline = std::move(helper->lifeline);
  // Only this end: the helper's stays as it was.
  ::fcntl(state->lifeline.get(), F_SETFL, ::fcntl(state->lifeline.get(), F_GETFL) | O_NONBLOCK);
  state->errors = std::move(helper->errors);
  return ProgressBox(std::move(state));
}

}  // namespace scanner::dialogs
