// The dialog facility on macOS: every box is one `osascript` helper process
// running a fixed script (AppleScript, or JavaScript for Automation with its
// Cocoa bridge for the progress box). Texts reach a script only as its
// arguments, never as part of its source.

#include <cerrno>
#include <csignal>
#include <mutex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dialogs/dialogs.h"
#include "system/process.h"
#include "system/unique_fd.h"

namespace scanner::dialogs {

namespace {

constexpr const char* kHelper = "osascript";

// item 1: the headline.
constexpr const char* kErrorScript = R"(on run argv
	display alert (item 1 of argv) as critical
end run)";

// items: the headline, the message, the OK label, the cancel label. Prints the
// label of the button pressed; the cancel button ends it with error -128.
constexpr const char* kQuestionScript = R"(on run argv
	set answer to display alert (item 1 of argv) message (item 2 of argv) buttons {item 4 of argv, item 3 of argv} default button 2 cancel button 1
	return button returned of answer
end run)";

// argv[0]: the description. A small panel with an animated indeterminate bar
// and a Cancel button; Cancel, Escape and the close button end the process.
constexpr const char* kProgressScript = R"(ObjC.import('Cocoa');
function run(argv) {
  var app = $.NSApplication.sharedApplication;
  app.setActivationPolicy($.NSApplicationActivationPolicyAccessory);
  var panel = $.NSPanel.alloc.initWithContentRectStyleMaskBackingDefer(
      $.NSMakeRect(0, 0, 380, 118), $.NSWindowStyleMaskTitled | $.NSWindowStyleMaskClosable,
      $.NSBackingStoreBuffered, false);
  panel.title = argv[0];
  var label = $.NSTextField.labelWithString(argv[0]);
  label.frame = $.NSMakeRect(20, 80, 340, 20);
  var bar = $.NSProgressIndicator.alloc.initWithFrame($.NSMakeRect(20, 52, 340, 20));
  bar.style = $.NSProgressIndicatorStyleBar;
  bar.indeterminate = true;
  bar.startAnimation($());
  var cancel = $.NSButton.buttonWithTitleTargetAction('Cancel', app, 'terminate:');
  cancel.frame = $.NSMakeRect(266, 12, 96, 32);
  cancel.keyEquivalent = '\u001b';
  panel.contentView.addSubview(label);
  panel.contentView.addSubview(bar);
  panel.contentView.addSubview(cancel);
  ObjC.registerSubclass({
    name: 'ScannerProgressDelegate',
    protocols: ['NSWindowDelegate'],
    methods: {'windowWillClose:': function (notification) {
      $.NSApplication.sharedApplication.terminate($());
    }}
  });
  panel.delegate = $.ScannerProgressDelegate.alloc.init;
  panel.center;
  panel.makeKeyAndOrderFront($());
  app.activateIgnoringOtherApps(true);
  app.run;
})";

// The helpers now running, so that endAll() can end them. A helper leaves
// the set before it is reaped, so its process ID cannot have been reused.
class RunningHelpers {
 public:
  void add(pid_t pid) {
    std::lock_guard lock(mutex_);
    pids_.insert(pid);
  }
  // Waits until `pid` has ended, takes it out of the set, then reaps it.
  // Returns its wait status.
  int awaitEnd(pid_t pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    {
      std::lock_guard lock(mutex_);
      pids_.erase(pid);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }
  void terminateAll() {
    std::lock_guard lock(mutex_);
    for (pid_t pid : pids_) ::kill(pid, SIGTERM);
  }

 private:
  std::mutex mutex_;
  std::set<pid_t> pids_;
};

RunningHelpers& runningHelpers() {
  static RunningHelpers helpers;  // never destroyed before the process ends
  return helpers;
}

// A helper whose standard output is the write end of `output`.
Expected<pid_t> startHelper(std::vector<std::string> argv, Pipe& output) {
  const auto pid = spawnProcess(argv, {.standardOutput = output.writeEnd.get()});
  output.writeEnd.reset();  // the helper holds the only write end now
  if (pid) runningHelpers().add(pid.value());
  return pid;
}

struct HelperEnd {
  bool succeeded;      // exited by itself with status 0
  std::string output;  // what it printed
};

// Runs a helper to its end.
Expected<HelperEnd> runHelper(std::vector<std::string> argv) {
  auto output = openPipe(/*nonBlocking=*/false);
  if (!output) return output.failure();
  const auto pid = startHelper(std::move(argv), output.value());
  if (!pid) return pid.failure();
  std::string printed;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(output->readEnd.get(), buffer, sizeof buffer);
    if (n > 0) {
      printed.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  const int status = runningHelpers().awaitEnd(pid.value());
  return HelperEnd{WIFEXITED(status) && WEXITSTATUS(status) == 0, printed};
}

}  // namespace

void prepare() {}

void endAll() { runningHelpers().terminateAll(); }

void showError(const std::string& text) {
  // A box that cannot be shown is passed over, as is how it ended.
  [[maybe_unused]] const auto ended = runHelper({kHelper, "-e", kErrorScript, text});
}

bool ask(const Question& question) {
  const auto ended = runHelper({kHelper, "-e", kQuestionScript, question.title, question.text,
                                question.okLabel, question.cancelLabel});
  if (!ended || !ended->succeeded) return false;
  std::string answer = ended->output;
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return answer == question.okLabel;
}

// The end event is the read end of the helper's standard output: it turns
// readable, at its end, once the helper has ended.
struct ProgressBox::State {
  pid_t pid = -1;
  UniqueFd ended;
  bool closed = false;
};

Waitable ProgressBox::endEvent() const { return {state_->ended.get()}; }

void ProgressBox::close() {
  if (state_->closed) return;
  state_->closed = true;
  ::kill(state_->pid, SIGTERM);
  runningHelpers().awaitEnd(state_->pid);
}

Expected<ProgressBox> showProgress(const std::string& title) {
  auto output = openPipe(/*nonBlocking=*/false);
  if (!output) return output.failure();
  const auto pid =
      startHelper({kHelper, "-l", "JavaScript", "-e", kProgressScript, title}, output.value());
  if (!pid) return pid.failure();
  auto state = std::make_shared<ProgressBox::State>();
  state->pid = pid.value();
  state->ended = std::move(output->readEnd);
  return ProgressBox(std::move(state));
}

}  // namespace scanner::dialogs
