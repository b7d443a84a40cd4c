// The dialog facility on Windows: Task Dialogs from the Common Controls,
// version 6. Every box runs on a thread of its own (box_thread.h), so that
// boxes shown from any thread end in any order; a box's handle reaches it by
// messages posted to its window, which its own loop carries out.

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "dialogs/dialogs.h"
#include "dialogs/taskdialog/box_run.h"
#include "dialogs/taskdialog/box_thread.h"
#include "dialogs/taskdialog/common_controls.h"
#include "dialogs/taskdialog/foreground.h"
#include "dialogs/taskdialog/question_fit.h"
#include "dialogs/taskdialog/question_guard.h"
#include "system/ready_signal.h"
#include "system/wide_text.h"

namespace scanner::dialogs {

namespace {

// The title bar of every box: the program's name, as the Start menu shows it.
constexpr const wchar_t* kWindowTitle = L"Halcyonix Scanner";
// The question's buttons, in the order shown: "No" is the cancel button and
// "Yes" the OK button, so that the dialog keys (Escape, Return) and the close
// button reach them by the IDs every dialog uses.
constexpr int kNoButton = IDCANCEL;
constexpr int kYesButton = IDOK;
// How long the progress box may take to appear before it counts as not
// shown: far more than a box takes even on a slow machine (well under a
// second; a few seconds under Wine on a busy one), short enough that a
// stalled desktop ends the run with a report instead of a silent wait.
constexpr std::chrono::seconds kProgressShowLimit{10};

// What every box shares: no owner (so a box over another leaves that one
// usable), hyperlinks off so that no text can become one.
TASKDIALOGCONFIG baseConfig(const Presentation& presentation) {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hInstance = ::GetModuleHandleW(nullptr);
  config.pszWindowTitle = kWindowTitle;
  if (!presentation.takeForeground) config.dwFlags |= TDF_NO_SET_FOREGROUND;
  return config;
}

// Why a Task Dialog did not appear; it may also end "successfully" without a
// window, as Wine's does when it has no display.
std::string notShownText(HRESULT result) {
  if (SUCCEEDED(result)) return "TaskDialogIndirect ended without showing the box";
  return "TaskDialogIndirect: " + hresultText(result);
}

// The error box: an alert that every way of dismissing it ends.
class ErrorRun : public BoxRun {
 public:
  explicit ErrorRun(Presentation presentation) : presentation_(presentation) {}

 protected:
  void shown(HWND box) override { presentBox(box, presentation_); }
  // Escape (and Alt+F4, the close button) reach a dialog as IDCANCEL, which
  // some Task Dialogs ignore when there is no Cancel button: it is OK here.
  bool command(HWND box, WPARAM wParam) override {
    if (LOWORD(wParam) != IDCANCEL) return false;
    ::PostMessageW(box, TDM_CLICK_BUTTON, IDOK, 0);
    return true;
  }

 private:
  Presentation presentation_;
};

}  // namespace

// The boxes are the system's own dialogs, which need no floor of their own.
std::uint64_t leastAddressSpace() { return 0; }

void prepare() {
  // The Common Controls are loaded now rather than with the first box.
  (void)taskDialogIndirect();
  startForegroundKeeper();
}

// The boxes are windows of this process and go with it.
void endAll() {}

void showError(const std::string& text) {
  auto dismissed = std::make_shared<std::promise<void>>();
  auto done = dismissed->get_future();
  const auto failure = startBoxThread([dismissed, headline = widen(text)](const auto& setUp) {
    if (setUp) {
      dismissed->set_value();  // passed over
      return;
    }
    const Presentation presentation = choosePresentation();
    ErrorRun run(presentation);
    TASKDIALOGCONFIG config = baseConfig(presentation);
    config.dwFlags |= TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = headline.c_str();
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    run.run(config, nullptr);
    dismissed->set_value();
  });
  if (!failure) done.wait();
}

// Shared by the handle and the box's thread.
struct ProgressBox::State {
  explicit State(ReadySignal signal) : ended(std::move(signal)) {}
  ReadySignal ended;                                // raised when the box ends by itself
  std::promise<std::optional<Failure>> shownPromise;  // kept by the box's thread
  std::promise<void> gonePromise;                   // kept once the box is gone
  std::shared_future<void> gone = gonePromise.get_future().share();

  std::mutex lock;
  HWND window = nullptr;  // under `lock`: the box, from shown until destroyed
  bool closing = false;   // under `lock`: close() asked for the end
  std::wstring hint;      // under `lock`: the hint line the box is to show
};

namespace {

class ProgressRun : public BoxRun {
 public:
  ProgressRun(std::shared_ptr<ProgressBox::State> state, Presentation presentation)
      : state_(std::move(state)), presentation_(presentation) {}

  // Whether the box was ever shown.
  bool wasShown() const { return shown_; }

 protected:
  HRESULT notified(HWND box, UINT notification, WPARAM wParam, LPARAM) override {
    switch (notification) {
      case TDN_CREATED:
      case TDN_NAVIGATED: {  // a new page has a new bar
        ::SendMessageW(box, TDM_SET_PROGRESS_BAR_MARQUEE, TRUE, 0);
        const std::lock_guard hold(state_->lock);
        state_->window = box;
        break;
      }
      case TDN_BUTTON_CLICKED:
        // Cancel, Escape and the close button: the box ends by itself unless
        // close() pressed Cancel.
        if (wParam == IDCANCEL) {
          if (closing()) {
            handOverForeground(box);
          } else {
            state_->ended.raise();
          }
        }
        break;
      case TDN_DESTROYED: {
        const std::lock_guard hold(state_->lock);
        state_->window = nullptr;
        break;
      }
      default:
        break;
    }
    return S_OK;
  }

  void shown(HWND box) override {
    presentBox(box, presentation_);
    shown_ = true;
    state_->shownPromise.set_value(std::nullopt);
    requested(box);  // a hint set before the box was on screen
  }

  // The hint line is the page's content, under the description. A Task
  // Dialog shows only the text elements it was made with, so the first hint
  // comes as a new page, the same but for the content; later ones replace
  // its text.
  void requested(HWND box) override {
    std::wstring hint;
    {
      const std::lock_guard hold(state_->lock);
      hint = state_->hint;
    }
    if (hint.empty() || hint == hint_) return;
    hint_ = std::move(hint);
    if (hintPage_.cbSize == 0) {
      hintContent_ = hint_;
      hintPage_ = page();
      hintPage_.pszContent = hintContent_.c_str();
      navigate(box, hintPage_);
    } else {
      ::SendMessageW(box, TDM_SET_ELEMENT_TEXT, TDE_CONTENT, reinterpret_cast<LPARAM>(hint_.c_str()));
    }
  }

  // The box has no default button: Return and space, which a user starting
  // the scanner may still be typing, do not cancel the scan; Escape, a click
  // on "Cancel" and the close button do. A Task Dialog always makes one of
  // its buttons the default (nDefaultButton falls back to the first) and
  // focuses it, so both keys are kept away here (Alt+Space, the window's
  // menu, still reaches the box).
  bool keyKeptAway(HWND, WPARAM virtualKey, LPARAM flags) override {
    return keyKind(virtualKey, flags) == YesGuardRule::Key::answer;
  }

 private:
  bool closing() {
    const std::lock_guard hold(state_->lock);
    return state_->closing;
  }

  std::shared_ptr<ProgressBox::State> state_;
  Presentation presentation_;
  bool shown_ = false;
  std::wstring hint_;            // the hint on screen
  // The page with the hint line, and the text it was made with: both kept
  // for the box's life (Wine's Task Dialog keeps pointing at them).
  TASKDIALOGCONFIG hintPage_{};
  std::wstring hintContent_;
};

}  // namespace

Waitable ProgressBox::endEvent() const { return state_->ended.waitable(); }

void ProgressBox::setHint(const std::string& text) {
  const std::lock_guard hold(state_->lock);
  state_->hint = widen(text);
  if (state_->window != nullptr && !state_->closing) BoxRun::postRequest(state_->window);
}

void ProgressBox::close() {
  {
    const std::lock_guard hold(state_->lock);
    state_->closing = true;
    if (state_->window != nullptr) {
      ::PostMessageW(state_->window, TDM_CLICK_BUTTON, IDCANCEL, 0);
    }
  }
  state_->gone.wait();
}

Expected<ProgressBox> showProgress(const std::string& title) {
  auto ended = ReadySignal::create();
  if (!ended) return ended.failure();
  auto state = std::make_shared<ProgressBox::State>(std::move(ended.value()));
  auto shown = state->shownPromise.get_future();

  const auto failure = startBoxThread([state, text = widen(title)](const auto& setUp) {
    auto found = taskDialogIndirect();
    if (setUp || !found) {
      state->shownPromise.set_value(setUp ? *setUp : found.failure());
      state->gonePromise.set_value();
      return;
    }
    const Presentation presentation = choosePresentation();
    ProgressRun run(state, presentation);
    TASKDIALOGCONFIG config = baseConfig(presentation);
    config.dwFlags |= TDF_SHOW_MARQUEE_PROGRESS_BAR;
    config.pszMainInstruction = text.c_str();
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    const HRESULT outcome = run.run(config, nullptr);
    if (!run.wasShown()) {
      state->shownPromise.set_value(Failure{notShownText(outcome)});
    } else {
      // Gone by itself, or broken down, unless close() ended it.
      const std::lock_guard hold(state->lock);
      if (!state->closing) state->ended.raise();
    }
    state->gonePromise.set_value();
  });
  if (failure) return *failure;
  if (shown.wait_for(kProgressShowLimit) != std::future_status::ready) {
    return Failure{"the progress box did not appear within " +
                   std::to_string(kProgressShowLimit.count()) + " seconds"};
  }
  if (auto notShown = shown.get()) return *notShown;
  return ProgressBox(std::move(state));
}

namespace {

// The question. "Yes" is held as QuestionGuard says: disabled, and a press
// that reaches it anyway keeps the box open.
class QuestionRun : public BoxRun {
 public:
  QuestionRun(const Question& question, Presentation presentation, MessageRoom room)
      : question_(question), presentation_(presentation), room_(room),
        message_(fittedQuestionMessage(question, room)) {}

  const std::wstring& message() const { return message_; }

 protected:
  HRESULT notified(HWND box, UINT notification, WPARAM wParam, LPARAM) override {
    if (notification == TDN_CREATED) {
      refit(box);
      askAgain(box, guard_.created(box));
    }
    if (notification == TDN_BUTTON_CLICKED && wParam == kYesButton && !guard_.yesAnswers(box)) {
      return S_FALSE;
    }
    return S_OK;
  }
  void shown(HWND box) override {
    presentBox(box, presentation_);
    askAgain(box, guard_.shown(box));
  }
  void activated(HWND box) override { askAgain(box, guard_.activated(box)); }
  void deactivated(HWND box) override { askAgain(box, guard_.deactivated(box)); }
  bool keyKeptAway(HWND box, WPARAM virtualKey, LPARAM flags) override {
    const auto verdict = guard_.key(box, virtualKey, flags);
    askAgain(box, verdict.askAgainIn);
    return verdict.keptAway;
  }
  void timer(HWND box, UINT_PTR) override { askAgain(box, guard_.timedOut(box)); }

 private:
  static void askAgain(HWND box, std::optional<std::chrono::milliseconds> in) {
    if (in) setTimer(box, 1, static_cast<UINT>(in->count()));
  }

  // Where the box shows its message in a static text control of its own
  // (Wine's Task Dialogs), the message is measured again in that control's
  // font and width: a word wider than the box would be cut off at its edge.
  void refit(HWND box) {
    HWND label = nullptr;
    ::EnumChildWindows(
        box,
        [](HWND child, LPARAM self) {
          auto& run = *reinterpret_cast<QuestionRun*>(self);
          wchar_t name[16];
          if (::GetClassNameW(child, name, 16) == 0 || std::wstring_view(name) != L"Static") return TRUE;
          const int length = ::GetWindowTextLengthW(child);
          if (length != static_cast<int>(run.message_.size())) return TRUE;
          run.label_ = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(this));
    label = std::exchange(label_, nullptr);
    if (label == nullptr) return;
    refitted_ = refittedQuestionMessage(question_, label, room_.height);
    if (refitted_.empty()) return;
    ::SendMessageW(box, TDM_SET_ELEMENT_TEXT, TDE_CONTENT,
                   reinterpret_cast<LPARAM>(refitted_.c_str()));
  }

  const Question& question_;
  Presentation presentation_;
  MessageRoom room_;
  std::wstring message_;   // as the box is made with
  std::wstring refitted_;  // as shown instead, if not empty
  HWND label_ = nullptr;  // found by refit()
  QuestionGuard guard_{kYesButton};
};

}  // namespace

bool ask(const Question& question) {
  auto answered = std::make_shared<std::promise<bool>>();
  auto answer = answered->get_future();
  const auto failure = startBoxThread([answered, question](const auto& setUp) {
    if (setUp) {
      answered->set_value(false);
      return;
    }
    const Presentation presentation = choosePresentation();
    const std::wstring title = widen(question.title);
    const std::wstring ok = widen(question.okLabel);
    const std::wstring cancel = widen(question.cancelLabel);
    QuestionRun run(question, presentation,
                    messageRoom(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)));
    const TASKDIALOG_BUTTON buttons[] = {{kNoButton, cancel.c_str()}, {kYesButton, ok.c_str()}};
    TASKDIALOGCONFIG config = baseConfig(presentation);
    // Escape and the close button answer as the cancel button does.
    config.dwFlags |= TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszMainInstruction = title.c_str();
    config.pszContent = run.message().c_str();
    config.pButtons = buttons;
    config.cButtons = static_cast<UINT>(std::size(buttons));
    config.nDefaultButton = kYesButton;
    int pressed = 0;
    const HRESULT outcome = run.run(config, &pressed);
    answered->set_value(SUCCEEDED(outcome) && pressed == kYesButton);
  });
  return !failure && answer.get();
}

}  // namespace scanner::dialogs
