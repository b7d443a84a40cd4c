// The dialog boxes linked in, under a real desktop (Wine's): boxes shown
// from several threads end in any order, every way of ending one works, and
// the question's "Yes" is held as the dialog manager shows it.

#include <windows.h>

#include <chrono>
#include <future>
#include <thread>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs/dialogs.h"
#include "dialogs/win32/box_controls.h"
#include "dialogs/win32/common_controls.h"
#include "dialogs/yes_guard.h"
#include "system/wide_text.h"

namespace scanner::dialogs {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 15s;   // a box appears or goes within this
constexpr auto kAtOnce = 5s;      // a call that must not wait on another box
const Question kQuestion{"Found", "Visit '", "Lab 3", "' now?", "Yes", "No"};

std::wstring windowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The texts of all of a box's controls, one after another.
std::wstring boxTexts(HWND box) {
  std::wstring texts;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM out) {
        *reinterpret_cast<std::wstring*>(out) += windowText(child) + L"\n";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// This process's boxes now on screen.
std::vector<HWND> boxes() {
  std::vector<HWND> found;
  ::EnumWindows(
      [](HWND window, LPARAM out) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        wchar_t className[16];
        if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) &&
            ::GetClassNameW(window, className, 16) > 0 && std::wstring_view(className) == L"#32770" &&
            windowText(window) == L"Halcyonix Scanner") {
          reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

template <class Test>
bool within(std::chrono::steady_clock::duration limit, Test test) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!test()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ::Sleep(20);
  }
  return true;
}

// The box whose texts hold `text`, once it is on screen; null if it never comes.
HWND boxWith(const std::wstring& text) {
  HWND found = nullptr;
  within(kPatience, [&] {
    for (HWND box : boxes()) {
      if (boxTexts(box).find(text) != std::wstring::npos) found = box;
    }
    return found != nullptr;
  });
  return found;
}

bool goneSoon(HWND box) { return within(kPatience, [&] { return !::IsWindow(box); }); }

// What a click on the button `button` sends its box.
void press(HWND box, int button) {
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(box, button)));
}

// Waits until the question's "Yes" takes presses.
void waitOutTheYesGuard() { std::this_thread::sleep_for(kYesGuardDelay + 300ms); }

// Makes `box` the active window, as the user's click on it would, and waits
// out the question's guard: a box shown while no window of this process was
// in front is not activated, and its "Yes" stays held until it is.
bool activateAndWait(HWND box) {
  ::SetForegroundWindow(box);
  if (!within(kPatience, [&] { return ::GetForegroundWindow() == box; })) return false;
  waitOutTheYesGuard();
  return true;
}

template <class Future>
bool readyAtOnce(Future& future) {
  return future.wait_for(kAtOnce) == std::future_status::ready;
}

class Win32Boxes : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(within(kPatience, [] { return boxes().empty(); })) << "a box stayed behind";
  }
};

TEST_F(Win32Boxes, AnErrorBoxDismissedWhileTheProgressBoxIsUpReturnsAtOnce) {
  auto progress = showProgress("Scanning");
  ASSERT_TRUE(progress.ok()) << progress.failure().text;
  auto error = std::async(std::launch::async, [] { showError("Trouble"); });
  const HWND errorBox = boxWith(L"Trouble");
  ASSERT_NE(errorBox, nullptr);
  press(errorBox, IDOK);
  EXPECT_TRUE(readyAtOnce(error));
  EXPECT_NE(boxWith(L"Scanning"), nullptr) << "the progress box stays";
  progress->close();
}

TEST_F(Win32Boxes, ClosingTheProgressBoxUnderAnotherThreadsErrorBoxReturnsAndRemovesIt) {
  auto progress = showProgress("Scanning");
  ASSERT_TRUE(progress.ok()) << progress.failure().text;
  const HWND progressBox = boxWith(L"Scanning");
  auto error = std::async(std::launch::async, [] { showError("Trouble"); });
  const HWND errorBox = boxWith(L"Trouble");
  ASSERT_NE(errorBox, nullptr);
  auto closed = std::async(std::launch::async, [&] { progress->close(); });
  EXPECT_TRUE(readyAtOnce(closed));
  EXPECT_FALSE(::IsWindow(progressBox)) << "close() returned before the box was gone";
  EXPECT_TRUE(::IsWindowVisible(errorBox)) << "the error box stays";
  press(errorBox, IDOK);
  EXPECT_TRUE(readyAtOnce(error));
}

TEST_F(Win32Boxes, AProgressBoxShownOverAnErrorBoxClosesFirst) {
  auto error = std::async(std::launch::async, [] { showError("Trouble"); });
  const HWND errorBox = boxWith(L"Trouble");
  ASSERT_NE(errorBox, nullptr);
  auto progress = showProgress("Scanning");
  ASSERT_TRUE(progress.ok()) << progress.failure().text;
  auto closed = std::async(std::launch::async, [&] { progress->close(); });
  EXPECT_TRUE(readyAtOnce(closed));
  press(errorBox, IDOK);
  EXPECT_TRUE(readyAtOnce(error));
}

TEST_F(Win32Boxes, AQuestionOverAnErrorBoxIsAnsweredWhileTheErrorBoxStays) {
  auto error = std::async(std::launch::async, [] { showError("Trouble"); });
  const HWND errorBox = boxWith(L"Trouble");
  ASSERT_NE(errorBox, nullptr);
  auto answer = std::async(std::launch::async,
                           [] { return ask(kQuestion); });
  const HWND question = boxWith(L"Visit 'Lab 3'");
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(activateAndWait(question));
  press(question, IDOK);
  ASSERT_TRUE(readyAtOnce(answer));
  EXPECT_TRUE(answer.get().value());
  EXPECT_TRUE(::IsWindowVisible(errorBox));
  press(errorBox, IDOK);
  EXPECT_TRUE(readyAtOnce(error));
}

TEST_F(Win32Boxes, TwoErrorBoxesEndInEitherOrder) {
  for (const bool firstFirst : {true, false}) {
    SCOPED_TRACE(firstFirst ? "first dismissed first" : "second dismissed first");
    auto first = std::async(std::launch::async, [] { showError("First trouble"); });
    const HWND firstBox = boxWith(L"First trouble");
    auto second = std::async(std::launch::async, [] { showError("Second trouble"); });
    const HWND secondBox = boxWith(L"Second trouble");
    ASSERT_NE(firstBox, nullptr);
    ASSERT_NE(secondBox, nullptr);
    press(firstFirst ? firstBox : secondBox, IDOK);
    EXPECT_TRUE(readyAtOnce(firstFirst ? first : second));
    press(firstFirst ? secondBox : firstBox, IDOK);
    EXPECT_TRUE(readyAtOnce(firstFirst ? second : first));
  }
}

TEST_F(Win32Boxes, ClosingTwiceReturnsBothTimes) {
  auto progress = showProgress("Scanning");
  ASSERT_TRUE(progress.ok()) << progress.failure().text;
  EXPECT_EQ(boxes().size(), 1u) << "shown before it was visible";
  const HWND box = boxWith(L"Scanning");
  progress->close();
  EXPECT_FALSE(::IsWindow(box));
  progress->close();
}

TEST_F(Win32Boxes, CancellingTheProgressBoxSignalsItsEnd) {
  auto progress = showProgress("Scanning");
  ASSERT_TRUE(progress.ok()) << progress.failure().text;
  const auto ended = reinterpret_cast<HANDLE>(progress->endEvent().native);
  EXPECT_EQ(::WaitForSingleObject(ended, 0), WAIT_TIMEOUT);
  const HWND box = boxWith(L"Scanning");
  press(box, IDCANCEL);
  EXPECT_EQ(::WaitForSingleObject(ended, 15000), WAIT_OBJECT_0);
  EXPECT_TRUE(goneSoon(box));
  progress->close();
}

// Whether `box` has a child window of class `name`.
bool hasChild(HWND box, const wchar_t* name) {
  std::pair<const wchar_t*, bool> search{name, false};
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM out) {
        auto& [wanted, found] = *reinterpret_cast<std::pair<const wchar_t*, bool>*>(out);
        wchar_t className[64];
        if (::GetClassNameW(child, className, 64) > 0 && std::wstring_view(className) == wanted) {
          found = true;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.second;
}

RECT windowRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

bool operator==(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != 0; }

bool visible(HWND box, int id) { return ::IsWindowVisible(::GetDlgItem(box, id)) != 0; }

// The clipboard's text, as another program pasting it gets it.
std::wstring clipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return L"(the clipboard could not be opened)";
  if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

TEST_F(Win32Boxes, HintsFromAnotherThreadReplaceEachOtherBelowTheBarAndTheBoxHoldsStill) {
  auto progress = showProgress("Scanning");
  ASSERT_TRUE(progress.ok()) << progress.failure().text;
  const HWND box = boxWith(L"Scanning");
  const HWND cancel = ::GetDlgItem(box, IDCANCEL);
  const RECT boxBefore = windowRect(box);
  const RECT cancelBefore = windowRect(cancel);
  EXPECT_FALSE(visible(box, kHintId) || visible(box, kHintIconId) || visible(box, kCopyId));
  const std::string command = "sudo firewall-cmd --permanent --zone=home --add-port=38733/udp && sudo firewall-cmd --reload";
  struct Step {
    const char* text;
    std::string command;
  };
  for (const Step& step : {Step{"First hint: UDP port 38733.", ""},
                           Step{"Second, longer hint: switch the network to \"Private network\" in Settings \u203a "
                                "Network & internet, or ask your administrator to let the scanner in.", ""},
                           Step{"The firewall blocks UDP port 38733. To let it in, run:", command}}) {
    std::thread([&progress, step] { progress->setHint(step.text, step.command); }).join();
    EXPECT_EQ(boxWith(widen(step.text)), box) << step.text;
    const bool withCommand = !step.command.empty();
    EXPECT_TRUE(within(kPatience, [&] { return visible(box, kCopyId) == withCommand; })) << step.text;
    EXPECT_TRUE(visible(box, kHintId) && visible(box, kHintIconId)) << step.text;
    EXPECT_NE(::SendDlgItemMessageW(box, kHintIconId, STM_GETICON, 0, 0), 0) << "the information icon";
    EXPECT_TRUE(windowRect(box) == boxBefore) << "the box changed its size or place: " << step.text;
    EXPECT_TRUE(windowRect(cancel) == cancelBefore) << "Cancel moved: " << step.text;
    // Below the bar, the icon beside the text.
    EXPECT_GE(windowRect(::GetDlgItem(box, kHintId)).top, windowRect(::GetDlgItem(box, kBarId)).bottom);
    EXPECT_LT(windowRect(::GetDlgItem(box, kHintIconId)).right, windowRect(::GetDlgItem(box, kHintId)).left);
  }
  const std::wstring texts = boxTexts(box);
  EXPECT_EQ(texts.find(L"First hint"), std::wstring::npos) << "the first hint gave way";
  EXPECT_NE(texts.find(L"Scanning"), std::wstring::npos);
  EXPECT_TRUE(hasChild(box, L"msctls_progress32"));

  // The command a part a line, in a fixed-pitch font, read-only; Tab goes
  // from Cancel to Copy and passes the command's lines by.
  const HWND lines = ::GetDlgItem(box, kCommandId);
  EXPECT_EQ(windowText(lines), L"sudo firewall-cmd --permanent --zone=home --add-port=38733/udp\r\nsudo firewall-cmd --reload");
  EXPECT_NE(::GetWindowLongW(lines, GWL_STYLE) & ES_READONLY, 0);
  EXPECT_EQ(::GetWindowLongW(lines, GWL_STYLE) & WS_TABSTOP, 0);
  const HDC dc = ::GetDC(lines);
  const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(lines, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, previous);
  ::ReleaseDC(lines, dc);
  EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "a fixed-pitch font (the bit set means variable)";
  const HWND copy = ::GetDlgItem(box, kCopyId);
  EXPECT_EQ(windowText(copy), L"C&opy");
  EXPECT_EQ(::GetNextDlgTabItem(box, cancel, FALSE), copy);
  EXPECT_EQ(::GetNextDlgTabItem(box, copy, FALSE), cancel);

  // Copy puts the exact command on the clipboard.
  press(box, kCopyId);
  EXPECT_TRUE(within(kPatience, [&] { return clipboardText() == widen(command); })) << "on the clipboard: "
                                                                                       << narrow(clipboardText());

  // An empty hint takes it away; the room stays.
  progress->setHint("");
  EXPECT_TRUE(within(kPatience, [&] { return !visible(box, kHintId) && !visible(box, kCopyId); }));
  EXPECT_FALSE(visible(box, kHintIconId));
  EXPECT_TRUE(windowRect(box) == boxBefore);
  EXPECT_TRUE(windowRect(cancel) == cancelBefore);

  // Cancel still ends the box by itself.
  press(box, IDCANCEL);
  const auto ended = reinterpret_cast<HANDLE>(progress->endEvent().native);
  EXPECT_EQ(::WaitForSingleObject(ended, 15000), WAIT_OBJECT_0);
  progress->close();
  progress->setHint("too late");  // of no account once closed
}

TEST_F(Win32Boxes, EveryWayOfDismissingTheErrorBoxEndsIt) {
  struct Way {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  // What Escape, the close button and Alt+F4 send a dialog.
  for (const Way way : {Way{"Escape", WM_COMMAND, IDCANCEL},
                        Way{"the close button", WM_SYSCOMMAND, SC_CLOSE},
                        Way{"Alt+F4", WM_CLOSE, 0}}) {
    SCOPED_TRACE(way.name);
    auto error = std::async(std::launch::async, [] { showError("Trouble"); });
    const HWND box = boxWith(L"Trouble");
    ASSERT_NE(box, nullptr);
    ::PostMessageW(box, way.message, way.wParam, 0);
    EXPECT_TRUE(readyAtOnce(error));
    EXPECT_TRUE(goneSoon(box));
  }
}

TEST_F(Win32Boxes, TheQuestionIsYesOnlyForYes) {
  struct Way {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool yes;
  };
  for (const Way way : {Way{"Yes", WM_COMMAND, IDOK, true},
                        Way{"No", WM_COMMAND, IDCANCEL, false},
                        Way{"Escape", WM_COMMAND, IDCANCEL, false},
                        Way{"the close button", WM_SYSCOMMAND, SC_CLOSE, false}}) {
    SCOPED_TRACE(way.name);
    auto answer = std::async(std::launch::async,
                             [] { return ask(kQuestion); });
    const HWND box = boxWith(L"Visit 'Lab 3'");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(activateAndWait(box));
    ::PostMessageW(box, way.message, way.wParam, 0);
    ASSERT_TRUE(readyAtOnce(answer));
    EXPECT_EQ(answer.get().value(), way.yes);
  }
}

// The control with the keyboard focus on `box`'s thread, if any.
HWND focusOf(HWND box) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(box, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

TEST_F(Win32Boxes, YesTakesNoPressWithinTheDelayAfterShowingWhileInactiveAndAfterReactivation) {
  auto answer = std::async(std::launch::async, [] { return ask(kQuestion); });
  const HWND question = boxWith(L"Visit 'Lab 3'");
  ASSERT_NE(question, nullptr);
  const HWND yes = ::GetDlgItem(question, IDOK);
  ASSERT_NE(yes, nullptr) << "Yes is the box's IDOK button";
  EXPECT_FALSE(::IsWindowEnabled(yes)) << "held as it appears";
  // Held: no button is the default, and the prompt is hidden with its room kept.
  EXPECT_EQ(::SendMessageW(question, DM_GETDEFID, 0, 0), 0);
  EXPECT_EQ(::GetWindowLongW(yes, GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
  const HWND prompt = ::FindWindowExW(question, nullptr, L"Static",
                                      L"Click Yes or press Alt+Y to open the page.");
  ASSERT_NE(prompt, nullptr) << "the prompt's room is kept from the start";
  EXPECT_FALSE(::IsWindowVisible(prompt));
  RECT before{};
  ::GetWindowRect(question, &before);
  press(question, IDOK);  // as it appears
  EXPECT_EQ(answer.wait_for(kYesGuardDelay / 2), std::future_status::timeout);

  auto error = std::async(std::launch::async, [] { showError("Trouble"); });
  const HWND errorBox = boxWith(L"Trouble");
  ASSERT_NE(errorBox, nullptr);
  waitOutTheYesGuard();
  ::SetForegroundWindow(errorBox);
  ASSERT_TRUE(within(kPatience, [&] { return ::GetForegroundWindow() == errorBox; }));
  waitOutTheYesGuard();
  EXPECT_FALSE(::IsWindowEnabled(yes)) << "held while another box is active";
  press(question, IDOK);  // while another box is active
  EXPECT_EQ(answer.wait_for(kYesGuardDelay / 2), std::future_status::timeout);
  ::SetForegroundWindow(question);
  ASSERT_TRUE(within(kPatience, [&] { return ::GetForegroundWindow() == question; }));
  EXPECT_NE(focusOf(question), yes) << "the focus left on a held Yes";
  EXPECT_NE(focusOf(question), ::GetDlgItem(question, IDCANCEL)) << "the focus on No while held";
  press(question, IDOK);  // as it comes back
  EXPECT_EQ(answer.wait_for(kYesGuardDelay / 2), std::future_status::timeout);

  // Once the hold ends, Yes is enabled, the default button and focused, so
  // that Return answers it.
  EXPECT_TRUE(within(kPatience, [&] { return ::IsWindowEnabled(yes) != FALSE; }));
  EXPECT_TRUE(within(kPatience, [&] { return focusOf(question) == yes; }));
  EXPECT_EQ(::SendMessageW(question, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
  EXPECT_EQ(::GetWindowLongW(yes, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
  EXPECT_FALSE(::IsWindowVisible(prompt));
  RECT after{};
  ::GetWindowRect(question, &after);
  EXPECT_TRUE(::EqualRect(&before, &after)) << "the box kept its size and place";
  press(question, IDOK);
  ASSERT_TRUE(readyAtOnce(answer));
  EXPECT_TRUE(answer.get().value());
  press(errorBox, IDOK);
  EXPECT_TRUE(readyAtOnce(error));
}

TEST(HresultText, IsWrittenAsWindowsWritesIt) {
  EXPECT_EQ(hresultText(E_INVALIDARG), errorText(ERROR_INVALID_PARAMETER) + " (0x80070057)");
  EXPECT_EQ(hresultText(static_cast<HRESULT>(0x8FFF1234)), "0x8FFF1234");
}

}  // namespace
}  // namespace scanner::dialogs
