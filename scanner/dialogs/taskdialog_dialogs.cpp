// The dialog facility on Windows: Task Dialogs from the Common Controls,
// version 6. One UI thread of the facility's own shows every box; a request
// from any other thread is posted to a hidden window of that thread, so that
// whatever message loop runs there, its own or a box's, carries it out. A box
// asked for while another is on screen (a listener's error box over the
// progress box) runs inside the first box's loop; each is a window of its own.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "dialogs/dialogs.h"
#include "system/ready_signal.h"
#include "system/thread_name.h"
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
// The hidden window's message that carries a task.
constexpr UINT kRunTask = WM_APP + 1;

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

std::string lastErrorText() { return errorText(static_cast<int>(::GetLastError())); }

// The UI thread: started once, on first use; runs for the rest of the process
// and is never joined.
class UiThread {
 public:
  // The running UI thread, or why it could not be set up.
  static Expected<UiThread*> get() {
    UiThread& ui = instance();
    const std::string& failure = ui.ready_.get();
    if (!failure.empty()) return Failure{failure};
    return &ui;
  }
  static void start() { instance(); }

  // Runs `task` on the UI thread, soon; returns at once. False when it
  // cannot be handed over, and then it never runs.
  bool post(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    if (!::PostMessageW(window_, kRunTask, 0, reinterpret_cast<LPARAM>(owned.get()))) {
      return false;
    }
    owned.release();  // the hidden window's procedure owns it now
    return true;
  }

  // Shows a Task Dialog on the UI thread (the caller is on it).
  HRESULT showTaskDialog(const TASKDIALOGCONFIG& config, int* button) const {
    return taskDialog_(&config, button, nullptr, nullptr);
  }

 private:
  static UiThread& instance() {
    static UiThread ui;  // never destroyed before the process ends: see main
    return ui;
  }

  UiThread() {
    std::promise<std::string> initialised;
    ready_ = initialised.get_future().share();
    std::thread([this, promise = std::move(initialised)]() mutable {
      nameThisThread("dialogs-ui");
      promise.set_value(setUp());
      if (window_ == nullptr) return;
      MSG message;
      while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }).detach();
  }

  // Finds TaskDialogIndirect and makes the hidden window; returns why not, or "".
  std::string setUp() {
    // Version 6, which the program's manifest asks for. Looked up rather than
    // imported, so that without it the program still starts and says why.
    const HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
    if (controls == nullptr) return "cannot load the Common Controls: " + lastErrorText();
    taskDialog_ = reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void*>(::GetProcAddress(controls, "TaskDialogIndirect")));
    if (taskDialog_ == nullptr) {
      return "the Common Controls have no Task Dialogs (version 6 is needed): " + lastErrorText();
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &UiThread::taskWindowProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"HalcyonixScannerTasks";
    if (::RegisterClassExW(&windowClass) == 0) {
      return "cannot register the dialog thread's window: " + lastErrorText();
    }
    window_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, windowClass.hInstance, nullptr);
    if (window_ == nullptr) return "cannot create the dialog thread's window: " + lastErrorText();
    return "";
  }

  static LRESULT CALLBACK taskWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message != kRunTask) return ::DefWindowProcW(window, message, wParam, lParam);
    const std::unique_ptr<std::function<void()>> task(
        reinterpret_cast<std::function<void()>*>(lParam));
    (*task)();
    return 0;
  }

  std::shared_future<std::string> ready_;
  TaskDialogIndirectFunction taskDialog_ = nullptr;
  HWND window_ = nullptr;
};

// A new box: centred in the work area of its monitor and in front, so that
// it is seen and answers the keyboard even though the box before it is gone.
void presentBox(HWND box) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT frame{};
  if (::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor) &&
      ::GetWindowRect(box, &frame)) {
    const RECT& area = monitor.rcWork;
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    ::SetWindowPos(box, nullptr, area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::SetForegroundWindow(box);
}

HRESULT CALLBACK plainBoxEvents(HWND box, UINT notification, WPARAM, LPARAM, LONG_PTR) {
  if (notification == TDN_CREATED) presentBox(box);
  return S_OK;
}

// What every box shares: no owner (so a box over another leaves that one
// usable), hyperlinks off so that no text can become one.
TASKDIALOGCONFIG baseConfig() {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hInstance = ::GetModuleHandleW(nullptr);
  config.pszWindowTitle = kWindowTitle;
  config.pfCallback = &plainBoxEvents;
  return config;
}

// Why a Task Dialog did not appear; it may also end "successfully" without a
// window, as Wine's does when it has no display.
std::string notShownText(HRESULT result) {
  if (SUCCEEDED(result)) return "TaskDialogIndirect ended without showing the box";
  return "TaskDialogIndirect: " + errorText(static_cast<int>(result));
}

}  // namespace

void prepare() { UiThread::start(); }

// The boxes are windows of this process and go with it.
void endAll() {}

void showError(const std::string& text) {
  auto ui = UiThread::get();
  if (!ui) return;
  std::promise<void> dismissed;
  const bool posted = ui.value()->post([ui = ui.value(), &dismissed, headline = widen(text)] {
    TASKDIALOGCONFIG config = baseConfig();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = headline.c_str();
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    ui->showTaskDialog(config, nullptr);
    dismissed.set_value();
  });
  if (posted) dismissed.get_future().wait();
}

// Touched only on the UI thread, but for the end event and `gone`.
struct ProgressBox::State {
  explicit State(ReadySignal signal) : ended(std::move(signal)) {}
  ReadySignal ended;            // raised when the box ends by itself
  HWND window = nullptr;        // null until shown and once gone
  bool closing = false;         // close() asked for the end
  bool goneMarked = false;
  std::promise<void> gone;      // kept once the window is destroyed
};

namespace {

void markGone(ProgressBox::State& state) {
  state.window = nullptr;
  if (!state.closing) state.ended.raise();
  if (!std::exchange(state.goneMarked, true)) state.gone.set_value();
}

// The progress box's side of the UI thread, alive while its Task Dialog runs.
struct ProgressRun {
  std::shared_ptr<ProgressBox::State> state;
  std::promise<std::optional<Failure>>* shown;  // untouched once it has a value
};

HRESULT CALLBACK progressEvents(HWND window, UINT notification, WPARAM wParam, LPARAM,
                                LONG_PTR data) {
  ProgressRun& run = *reinterpret_cast<ProgressRun*>(data);
  switch (notification) {
    case TDN_CREATED:
      presentBox(window);
      run.state->window = window;
      ::SendMessageW(window, TDM_SET_PROGRESS_BAR_MARQUEE, TRUE, 0);
      std::exchange(run.shown, nullptr)->set_value(std::nullopt);
      break;
    case TDN_BUTTON_CLICKED:
      // Cancel, Escape and the close button: the box ends by itself unless
      // close() pressed Cancel.
      if (wParam == IDCANCEL && !run.state->closing) run.state->ended.raise();
      break;
    case TDN_DESTROYED:
      markGone(*run.state);
      break;
    default:
      break;
  }
  return S_OK;
}

}  // namespace

Waitable ProgressBox::endEvent() const { return state_->ended.waitable(); }

void ProgressBox::close() {
  auto ui = UiThread::get();
  if (!ui) return;
  const bool posted = ui.value()->post([state = state_] {
    state->closing = true;
    if (state->window != nullptr) ::SendMessageW(state->window, TDM_CLICK_BUTTON, IDCANCEL, 0);
  });
  if (posted) state_->gone.get_future().wait();
}

Expected<ProgressBox> showProgress(const std::string& title) {
  auto ui = UiThread::get();
  if (!ui) return ui.failure();
  auto ended = ReadySignal::create();
  if (!ended) return ended.failure();
  auto state = std::make_shared<ProgressBox::State>(std::move(ended.value()));

  std::promise<std::optional<Failure>> shown;
  auto result = shown.get_future();
  const bool posted = ui.value()->post([ui = ui.value(), state, &shown, text = widen(title)] {
    ProgressRun run{state, &shown};
    TASKDIALOGCONFIG config = baseConfig();
    config.dwFlags = TDF_SHOW_MARQUEE_PROGRESS_BAR;
    config.pszMainInstruction = text.c_str();
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pfCallback = &progressEvents;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&run);
    const HRESULT outcome = ui->showTaskDialog(config, nullptr);
    if (run.shown != nullptr) run.shown->set_value(Failure{notShownText(outcome)});
    markGone(*state);
  });
  if (!posted) return Failure{"cannot reach the dialog thread: " + lastErrorText()};
  if (auto failure = result.get()) return *failure;
  return ProgressBox(std::move(state));
}

bool ask(const Question& question) {
  auto ui = UiThread::get();
  if (!ui) return false;
  std::promise<bool> answered;
  auto answer = answered.get_future();
  const bool posted = ui.value()->post(
      [ui = ui.value(), &answered, title = widen(question.title), text = widen(questionMessage(question, question.name)),
       ok = widen(question.okLabel), cancel = widen(question.cancelLabel)] {
        const TASKDIALOG_BUTTON buttons[] = {{kNoButton, cancel.c_str()},
                                             {kYesButton, ok.c_str()}};
        TASKDIALOGCONFIG config = baseConfig();
        // Escape and the close button answer as the cancel button does.
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
        config.pszMainInstruction = title.c_str();
        config.pszContent = text.c_str();
        config.pButtons = buttons;
        config.cButtons = static_cast<UINT>(std::size(buttons));
        config.nDefaultButton = kYesButton;
        int pressed = 0;
        const HRESULT outcome = ui->showTaskDialog(config, &pressed);
        answered.set_value(SUCCEEDED(outcome) && pressed == kYesButton);
      });
  return posted && answer.get();
}

}  // namespace scanner::dialogs
