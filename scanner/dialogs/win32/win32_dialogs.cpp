// The dialog facility on Windows: each box a dialog of the dialog manager,
// made from a template in memory with the standard controls (static texts,
// push buttons, a marquee progress bar) and laid out by the box itself in
// the system's fonts at its monitor's DPI. Every box runs on a thread of its
// own (box_thread.h), so that boxes shown from any thread end in any order;
// a box's handle reaches it by messages posted to its window, which its own
// loop carries out.

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "dialogs/dialogs.h"
#include "dialogs/win32/box_accessible.h"
#include "dialogs/win32/box_controls.h"
#include "dialogs/win32/box_fonts.h"
#include "dialogs/win32/box_layout.h"
#include "dialogs/win32/box_thread.h"
#include "dialogs/win32/box_window.h"
#include "dialogs/win32/common_controls.h"
#include "dialogs/win32/dialog_template.h"
#include "dialogs/win32/foreground.h"
#include "dialogs/win32/question_fit.h"
#include "dialogs/win32/question_guard.h"
#include "dialogs/yes_guard.h"
#include "system/ready_signal.h"
#include "system/wide_text.h"

namespace scanner::dialogs {

namespace {

// How long the progress box may take to appear before it counts as not
// shown: far more than a box takes even on a slow machine (well under a
// second; a few seconds under Wine on a busy one), short enough that a
// stalled desktop ends the run with a report instead of a silent wait.
constexpr std::chrono::seconds kProgressShowLimit{10};

// The system classes of the template's controls, by their ordinals.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

// Every box: a dialog with a title bar and its close button, in the shell's
// dialog font (replaced by the system's message font as the box lays
// itself out), made hidden. No owner, so that a box over another leaves that
// one usable.
constexpr DWORD kBoxStyle = DS_SHELLFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kTextStyle = SS_LEFT | SS_NOPREFIX | WS_VISIBLE;
constexpr DWORD kButtonStyle = WS_VISIBLE | WS_TABSTOP;

// A button label with its access key: the label's first letter, marked
// with "&" (a "&" of its own doubled, shown as one).
std::wstring withAccessKey(const std::wstring& label) {
  std::wstring marked = L"&";
  for (const wchar_t c : label) {
    marked += c;
    if (c == L'&') marked += L'&';
  }
  return marked;
}

// The access key's virtual-key code of a label that withAccessKey marked:
// its first letter or digit, upper case; 0 when it has none.
WPARAM accessKey(const std::wstring& label) {
  if (label.empty()) return 0;
  const SHORT key = ::VkKeyScanW(label.front());
  return key == -1 ? 0 : LOBYTE(key);
}

struct IconDeleter {
  void operator()(HICON icon) const { ::DestroyIcon(icon); }
};
// An icon of ours, or none for the system's shared one, which is never destroyed.
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// Shows the system's icon `id` (IDI_ERROR, IDI_INFORMATION) at `size` in
// `box`'s static control `control`; returns it, owned when it is ours to
// destroy once the control shows another or is gone, or nothing when no icon
// could be had. LoadIconWithScaleDown (Common
// Controls 6, looked up: the toolchain's import library lacks it) gives the
// icon at the size asked for; LoadIconW the shared one at the system's.
std::optional<OwnedIcon> showSystemIcon(HWND box, int control, PCWSTR id, int size) {
  using LoadScaled = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  HICON icon = nullptr;
  const HMODULE controls = ::GetModuleHandleW(L"comctl32.dll");
  const auto loadScaled = controls == nullptr ? nullptr : reinterpret_cast<LoadScaled>(
      reinterpret_cast<void*>(::GetProcAddress(controls, "LoadIconWithScaleDown")));
  const bool scaled = loadScaled != nullptr && SUCCEEDED(loadScaled(nullptr, id, size, size, &icon));
  if (!scaled) icon = ::LoadIconW(nullptr, id);
  if (icon == nullptr) return std::nullopt;
  ::SendDlgItemMessageW(box, control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  return OwnedIcon(scaled ? icon : nullptr);
}

// What every box shares: its headline as its name for assistive
// technologies, its layout at its monitor's DPI (again when the DPI
// changes), the headline's colour, and its presentation.
class Box : public BoxWindow {
 public:
  Box(Presentation presentation, std::wstring headline)
      : presentation_(presentation), headline_(std::move(headline)) {}

 protected:
  void created(HWND box) override {
    // The box lays itself out when the DPI changes; the dialog manager's own
    // rescaling (Windows 10, version 1703 on) stays out of it. Looked up:
    // Wine has no such function.
    using SetBehaviour = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
    if (const auto setBehaviour = reinterpret_cast<SetBehaviour>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetDialogDpiChangeBehavior")))) {
      setBehaviour(box, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
    }
    ::SetDlgItemTextW(box, kHeadlineId, headline_.c_str());
    annotateBoxName(box, headline_);
    layOut(box);
  }

  void present(HWND box) override {
    presentBox(box, presentation_);
    shown(box);
  }

  // Once the box is visible.
  virtual void shown(HWND) {}

  // Before each layout, at the box's DPI: the content that depends on it.
  virtual void fit(HWND, const BoxFonts&, TextRoom, UINT) {}
  // After each layout, once the controls have their fonts.
  virtual void laidOut(HWND) {}

  void layOut(HWND box) {
    const UINT dpi = ::GetDpiForWindow(box);
    auto fonts = std::make_unique<BoxFonts>(box, dpi);
    const TextRoom room = textRoom(box, dpi);
    fit(box, *fonts, room, dpi);
    layOutBox(box, *fonts, dpi, room);
    laidOut(box);
    fonts_ = std::move(fonts);  // the controls use the new fonts now
  }

  void dpiChanged(HWND box, const RECT& suggested) override {
    ::SetWindowPos(box, nullptr, suggested.left, suggested.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    layOut(box);
  }

  HBRUSH staticColours(HWND, HDC dc, HWND control) override {
    if (::GetDlgCtrlID(control) != kHeadlineId || !fonts_ || !fonts_->headlineColour()) return nullptr;
    ::SetTextColor(dc, *fonts_->headlineColour());
    // Opaque in the dialog's colour: a read-only edit control (the error
    // text) redraws its selection over what it drew before.
    ::SetBkColor(dc, ::GetSysColor(COLOR_3DFACE));
    return ::GetSysColorBrush(COLOR_3DFACE);
  }

  void destroyed(HWND box) override { forgetBoxName(box); }

  // The focus on `id`'s control as the box becomes active.
  static bool focus(HWND box, int id) {
    if (const HWND control = ::GetDlgItem(box, id)) {
      ::SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    }
    return true;
  }

 private:
  Presentation presentation_;
  std::wstring headline_;
  std::unique_ptr<BoxFonts> fonts_;
};

// The error box: the system's error icon, the text as its headline, "OK".
// OK, Escape, the close button and Alt+F4 (IDCANCEL) all dismiss it. The
// text is a read-only edit control without a border, drawn as a static
// one's (it asks for WM_CTLCOLORSTATIC): it can be selected with the mouse,
// or reached with Tab (which selects all of it), and copied with Ctrl+C.
class ErrorBox : public Box {
 public:
  using Box::Box;

  static DialogTemplate dialog() {
    DialogTemplate dialog(kBoxStyle, kWindowTitle);
    dialog.addControl(kStaticClass, SS_ICON | WS_VISIBLE, kIconId, L"");
    dialog.addControl(kEditClass, ES_MULTILINE | ES_READONLY | WS_TABSTOP | WS_VISIBLE,
                      kHeadlineId, L"");
    dialog.addControl(kButtonClass, kButtonStyle | BS_DEFPUSHBUTTON | WS_GROUP, IDOK, L"OK");
    return dialog;
  }

 protected:
  void fit(HWND box, const BoxFonts&, TextRoom, UINT dpi) override {
    if (auto icon = showSystemIcon(box, kIconId, IDI_ERROR, ::GetSystemMetricsForDpi(SM_CXICON, dpi))) {
      icon_ = std::move(*icon);
    }
  }
  void laidOut(HWND box) override {
    // The edit control's margins off (its font, just set, brings its own),
    // so that its text wraps where the layout measured it.
    ::SendDlgItemMessageW(box, kHeadlineId, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  }
  bool activated(HWND box) override {
    focus(box, IDOK);
    // The dialog manager selected all of the text as it first focused it;
    // the box comes up with nothing selected.
    if (!std::exchange(activatedBefore_, true)) {
      ::SendDlgItemMessageW(box, kHeadlineId, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    }
    return true;
  }
  void command(HWND box, int id) override {
    if (id == IDOK || id == IDCANCEL) end(box, id);
  }

 private:
  OwnedIcon icon_;
  bool activatedBefore_ = false;
};

}  // namespace

// The boxes are the system's own dialogs, which need no floor of their own.
std::uint64_t leastAddressSpace() { return 0; }

// Windows sets a process no descriptor limit.
std::uint64_t leastDescriptors() { return 0; }

void prepare() {
  // The Common Controls are set up now rather than with the first box.
  (void)initCommonControls();
  startForegroundKeeper();
}

// The boxes are windows of this process and go with it.
void endAll() {}

void showError(const std::string& text) {
  auto dismissed = std::make_shared<std::promise<void>>();
  auto done = dismissed->get_future();
  const auto failure = startBoxThread([dismissed, headline = widen(text)](const auto& setUp) {
    if (!setUp) {
      ErrorBox box(choosePresentation(), headline);
      (void)box.run(ErrorBox::dialog());  // a box that cannot be shown is passed over
    }
    dismissed->set_value();
  });
  if (!failure) done.wait();
}

// Shared by the handle and the box's thread.
struct ProgressBox::State {
  explicit State(ReadySignal signal) : ended(std::move(signal)) {}
  ReadySignal ended;                                  // raised when the box ends by itself
  std::promise<std::optional<Failure>> shownPromise;  // kept by the box's thread
  std::promise<void> gonePromise;                     // kept once the box is gone
  std::shared_future<void> gone = gonePromise.get_future().share();

  std::mutex lock;
  HWND window = nullptr;  // under `lock`: the box, from its creation until destroyed
  bool closing = false;   // under `lock`: close() asked for the end
  std::wstring hint;      // under `lock`: the hint the box is to show
  std::wstring command;   // under `lock`: its command, the parts joined by " && "
};

namespace {

// The command's parts, one a line, as the command box shows them.
std::wstring commandLines(std::wstring command) {
  constexpr std::wstring_view kJoin = L" && ";
  for (std::size_t at = command.find(kJoin); at != std::wstring::npos; at = command.find(kJoin, at)) {
    command.replace(at, kJoin.size(), L"\r\n");
  }
  return command;
}

// Puts `text` on the clipboard as CF_UNICODETEXT, owned by `owner`; the
// system keeps it after the program ends. False when the clipboard is
// another's just now or memory is short.
bool copyToClipboard(HWND owner, const std::wstring& text) {
  if (!::OpenClipboard(owner)) return false;
  bool copied = false;
  if (::EmptyClipboard()) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* data = ::GlobalLock(memory)) {
        std::memcpy(data, text.c_str(), bytes);
        ::GlobalUnlock(memory);
        copied = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;  // the system's now
      }
      if (!copied) ::GlobalFree(memory);
    }
  }
  ::CloseClipboard();
  return copied;
}

// The progress box: the title as its headline, the marquee bar, the hint
// room under it (the information icon, the hint's text, its command and
// "Copy", shown once a hint is set) and "Cancel". It has no default button:
// Return and space, which a user starting the scanner may still be typing,
// do not cancel the scan; Escape, "Cancel" and the close button do. Copy
// takes Return and space once the user has moved the focus to it.
class ProgressWindow : public Box {
 public:
  ProgressWindow(std::shared_ptr<ProgressBox::State> state, Presentation presentation,
                 std::wstring title)
      : Box(presentation, std::move(title)), state_(std::move(state)) {}

  static DialogTemplate dialog() {
    DialogTemplate dialog(kBoxStyle, kWindowTitle);
    dialog.addControl(kStaticClass, kTextStyle, kHeadlineId, L"");
    dialog.addControl(PROGRESS_CLASSW, PBS_MARQUEE | WS_VISIBLE, kBarId, L"");
    dialog.addControl(kStaticClass, SS_ICON, kHintIconId, L"");
    dialog.addControl(kStaticClass, kTextStyle & ~WS_VISIBLE, kHintId, L"");
    // Selectable, not in the tab order: Tab goes to Copy.
    dialog.addControl(L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_HSCROLL, kCommandId, L"");
    dialog.addControl(kButtonClass, (kButtonStyle & ~WS_VISIBLE) | BS_PUSHBUTTON | WS_GROUP, kCopyId, L"C&opy");
    dialog.addControl(kButtonClass, kButtonStyle | BS_PUSHBUTTON | WS_GROUP, IDCANCEL, withAccessKey(L"Cancel"));
    return dialog;
  }

 protected:
  void created(HWND box) override {
    Box::created(box);
    ::SendDlgItemMessageW(box, kBarId, PBM_SETMARQUEE, TRUE, 0);
    makeLiveRegion(::GetDlgItem(box, kHintId));
    const std::lock_guard hold(state_->lock);
    state_->window = box;
  }

  void fit(HWND box, const BoxFonts&, TextRoom, UINT dpi) override {
    if (auto icon = showSystemIcon(box, kHintIconId, IDI_INFORMATION, hintIconSize(dpi))) {
      icon_ = std::move(*icon);
    }
  }

  void shown(HWND box) override {
    state_->shownPromise.set_value(std::nullopt);
    requested(box);  // a hint set before the box was on screen
  }

  // The hint in place of any earlier one, or none; the box's size and its
  // buttons' places stay as they are.
  void requested(HWND box) override {
    std::wstring hint;
    std::wstring command;
    {
      const std::lock_guard hold(state_->lock);
      hint = state_->hint;
      command = state_->command;
    }
    if (hint == hint_ && command == command_) return;
    hint_ = std::move(hint);
    command_ = std::move(command);
    const bool withHint = !hint_.empty();
    const bool withCommand = withHint && !command_.empty();
    const HWND copy = ::GetDlgItem(box, kCopyId);
    if (!withCommand && (::GetFocus() == copy || ::GetFocus() == ::GetDlgItem(box, kCommandId))) {
      focus(box, IDCANCEL);  // the focus leaves what goes
    }
    ::SetDlgItemTextW(box, kHintId, hint_.c_str());
    ::SetDlgItemTextW(box, kCommandId, withCommand ? commandLines(command_).c_str() : L"");
    ::ShowWindow(::GetDlgItem(box, kHintIconId), withHint ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(::GetDlgItem(box, kHintId), withHint ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(::GetDlgItem(box, kCommandId), withCommand ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(copy, withCommand ? SW_SHOWNA : SW_HIDE);
    // Screen readers hear the whole hint, the command included.
    if (withHint) announceLiveChange(::GetDlgItem(box, kHintId), withCommand ? hint_ + L" " + command_ : L"");
  }

  bool activated(HWND box) override { return focus(box, IDCANCEL); }

  // Return and space reach Copy alone; Return presses it here, as the box
  // has no default button for the dialog manager to press.
  bool keyKeptAway(HWND box, const MSG& message) override {
    const YesGuardRule::Key kind = keyKind(message.wParam, message.lParam);
    // A letter typed without Alt or Control is typing, not an access key: the
    // dialog manager would press the button it underlines ("c", Cancel), as
    // it does where the focused control takes no characters.
    if (kind == YesGuardRule::Key::other) {
      return (message.message == WM_KEYDOWN || message.message == WM_KEYUP) &&
             ::GetKeyState(VK_CONTROL) >= 0;
    }
    if (kind != YesGuardRule::Key::answer) return false;
    if (::GetFocus() != ::GetDlgItem(box, kCopyId)) return true;
    if (message.wParam == VK_RETURN && message.message == WM_KEYDOWN) command(box, kCopyId);
    return message.wParam == VK_RETURN;
  }

  // kCopyId: the command to the clipboard, exactly as given. IDCANCEL:
  // "Cancel", Escape and the close button; the box ends by itself unless
  // close() asked for it. IDOK (Return, which the dialog manager sends for a
  // box without a default button) does nothing.
  void command(HWND box, int id) override {
    if (id == kCopyId && !command_.empty()) (void)copyToClipboard(box, command_);
    if (id != IDCANCEL) return;
    bool closing = false;
    {
      const std::lock_guard hold(state_->lock);
      closing = state_->closing;
    }
    if (closing) {
      handOverForeground(box);
    } else {
      state_->ended.raise();
    }
    end(box, IDCANCEL);
  }

  void destroyed(HWND box) override {
    forgetLiveRegion(::GetDlgItem(box, kHintId));
    Box::destroyed(box);
    const std::lock_guard hold(state_->lock);
    state_->window = nullptr;
  }

 private:
  std::shared_ptr<ProgressBox::State> state_;
  std::wstring hint_;     // the hint on screen
  std::wstring command_;  // its command
  OwnedIcon icon_;        // the information icon, when ours
};

}  // namespace

Waitable ProgressBox::endEvent() const { return state_->ended.waitable(); }

void ProgressBox::setHint(const std::string& text, const std::string& command) {
  const std::lock_guard hold(state_->lock);
  state_->hint = widen(text);
  state_->command = widen(command);
  if (state_->window != nullptr && !state_->closing) BoxWindow::postRequest(state_->window);
}

void ProgressBox::close() {
  {
    const std::lock_guard hold(state_->lock);
    state_->closing = true;
    if (state_->window != nullptr) {
      ::PostMessageW(state_->window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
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
    std::optional<Failure> cannot = setUp;
    if (!cannot) cannot = initCommonControls();
    if (cannot) {
      state->shownPromise.set_value(cannot);
      state->gonePromise.set_value();
      return;
    }
    ProgressWindow box(state, choosePresentation(), text);
    const auto outcome = box.run(ProgressWindow::dialog());
    if (!outcome) {
      state->shownPromise.set_value(outcome.failure());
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

// The question: the title as its headline, the message under it with the
// name shortened to fit, the prompt (hidden, its room kept), "No" (IDCANCEL)
// then "Yes" (IDOK). "Yes" is shown as QuestionGuard says, and a command
// that reaches it while the guard does not let it answer does nothing. The
// keys that act while no control has the focus (Escape, the access keys,
// Tab) are carried out here, as the dialog manager leaves them to the
// focused control.
class QuestionBox : public Box {
 public:
  QuestionBox(const Question& question, Presentation presentation)
      : Box(presentation, widen(question.title)), question_(question),
        yesKey_(accessKey(widen(question.okLabel))), noKey_(accessKey(widen(question.cancelLabel))) {}

  DialogTemplate dialog() const {
    DialogTemplate dialog(kBoxStyle, kWindowTitle);
    dialog.addControl(kStaticClass, kTextStyle, kHeadlineId, L"");
    dialog.addControl(kStaticClass, kTextStyle, kMessageId, L"");
    dialog.addControl(kStaticClass, kTextStyle & ~WS_VISIBLE, kPromptId,
                      widen(kYesAfterTypingPrompt));
    dialog.addControl(kButtonClass, kButtonStyle | BS_PUSHBUTTON | WS_GROUP, IDCANCEL,
                      withAccessKey(widen(question_.cancelLabel)));
    dialog.addControl(kButtonClass, kButtonStyle | BS_PUSHBUTTON | WS_DISABLED, IDOK,
                      withAccessKey(widen(question_.okLabel)));
    return dialog;
  }

 protected:
  void created(HWND box) override {
    Box::created(box);
    askAgain(box, guard_.created(box));
  }
  void fit(HWND box, const BoxFonts& fonts, TextRoom room, UINT) override {
    const std::wstring message = fittedQuestionMessage(question_, fonts.message(), room);
    ::SetDlgItemTextW(box, kMessageId, message.c_str());
  }
  void shown(HWND box) override { askAgain(box, guard_.shown(box)); }
  bool activated(HWND box) override {
    askAgain(box, guard_.activated(box));
    return true;  // the guard put the focus
  }
  void deactivated(HWND box) override { askAgain(box, guard_.deactivated(box)); }
  bool keyKeptAway(HWND box, const MSG& message) override {
    const YesGuardRule::Key kind = kindOf(message);
    const auto verdict = guard_.key(box, message, kind);
    askAgain(box, verdict.askAgainIn);
    if (verdict.keptAway) return true;
    if (keyStroke(message.lParam) != YesGuardRule::Stroke::press) return false;
    if (kind == YesGuardRule::Key::accessYes) {
      end(box, IDOK);  // the guard let it through: "Yes" answers
      return true;
    }
    if (kind == YesGuardRule::Key::dismiss && !altDown(message.lParam)) {
      end(box, IDCANCEL);  // Escape
      return true;
    }
    if (kind == YesGuardRule::Key::dismiss && message.wParam == noKey_) {
      end(box, IDCANCEL);  // "No"'s access key
      return true;
    }
    if (kind == YesGuardRule::Key::tab && QuestionGuard::focusOf(box) == YesGuardRule::Focus::none) {
      // Onto the first button in the tab order, or with Shift onto the last.
      const HWND button = ::GetDlgItem(box, ::GetKeyState(VK_SHIFT) < 0 ? IDOK : IDCANCEL);
      ::SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
      return true;
    }
    return false;
  }
  bool pointerKeptAway(HWND box, const MSG& message) override {
    const auto verdict = guard_.pointer(box, message);
    askAgain(box, verdict.askAgainIn);
    return verdict.keptAway;
  }
  bool keepsFocus(HWND) override { return !guard_.showsDefault(); }
  bool hasDefault(HWND) override { return guard_.showsDefault(); }
  void timer(HWND box, UINT_PTR) override { askAgain(box, guard_.timedOut(box)); }
  void command(HWND box, int id) override {
    if (id == IDCANCEL) end(box, IDCANCEL);
    if (id == IDOK && guard_.yesAnswers(box)) end(box, IDOK);
  }
  void destroyed(HWND box) override {
    guard_.destroyed(box);
    Box::destroyed(box);
  }

 private:
  // Alt with a button's access key presses it: "Yes"'s answers, "No"'s
  // dismisses; a letter alone is typing. Alt is read from the keystroke's
  // context code: with no control focused every key comes as WM_SYSKEYDOWN.
  YesGuardRule::Key kindOf(const MSG& message) const {
    const bool alt = altDown(message.lParam);
    if (alt && message.wParam != 0 && message.wParam == yesKey_) return YesGuardRule::Key::accessYes;
    if (alt && message.wParam != 0 && message.wParam == noKey_) return YesGuardRule::Key::dismiss;
    return keyKind(message.wParam, message.lParam);
  }

  static void askAgain(HWND box, std::optional<std::chrono::milliseconds> in) {
    if (in) setTimer(box, 1, static_cast<UINT>(in->count()));
  }

  const Question& question_;
  WPARAM yesKey_;
  WPARAM noKey_;
  QuestionGuard guard_;
};

}  // namespace

Expected<bool> ask(const Question& question) {
  auto answered = std::make_shared<std::promise<Expected<bool>>>();
  auto answer = answered->get_future();
  const auto failure = startBoxThread([answered, question](const auto& setUp) {
    if (setUp) {
      answered->set_value(Failure{setUp->text});
      return;
    }
    QuestionBox box(question, choosePresentation());
    const auto outcome = box.run(box.dialog());
    if (!outcome) {
      answered->set_value(outcome.failure());
    } else {
      answered->set_value(outcome.value() == IDOK);
    }
  });
  if (failure) return *failure;
  return answer.get();
}

}  // namespace scanner::dialogs
