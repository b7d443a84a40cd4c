#include "dialogs/win32/box_layout.h"

#include <algorithm>

#include "dialogs/win32/box_controls.h"
#include "dialogs/win32/box_placement.h"

namespace scanner::dialogs {

namespace {

// DT_ flags that measure as a static text control (SS_LEFT, SS_NOPREFIX) draws.
constexpr UINT kStaticText = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;

// What the hint room is measured with: a hint as long as the longest the
// scanner gives, and a command of two lines as long as the longest.
constexpr const wchar_t* kMeasureHint =
    L"Windows Firewall blocks UDP port 38733 on public networks. If this is your own network, set "
    L"its network profile to \"Private network\" in Settings \u203a Network & internet; otherwise ask "
    L"your administrator.";
constexpr const wchar_t* kMeasureCommand =
    L"sudo firewall-cmd --permanent --zone=public --add-service=halcyonix-scanner\r\n"
    L"sudo firewall-cmd --reload";
constexpr int kCommandLines = 2;

struct ScreenDc {
  ScreenDc() : dc(::GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc != nullptr) ::ReleaseDC(nullptr, dc);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC dc;
};

std::wstring textOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

SIZE measure(HFONT font, const std::wstring& text, LONG width, UINT flags) {
  const ScreenDc screen;
  if (screen.dc == nullptr) return {width, 0};
  const HGDIOBJ previous = ::SelectObject(screen.dc, font);
  RECT bounds{0, 0, width, 0};
  ::DrawTextW(screen.dc, text.c_str(), static_cast<int>(text.size()), &bounds, flags | DT_CALCRECT);
  ::SelectObject(screen.dc, previous);
  return {bounds.right, bounds.bottom};
}

// A control of `box` that is to be shown: it exists and has WS_VISIBLE
// (the box itself may still be hidden).
HWND shownControl(HWND box, int id) {
  const HWND control = ::GetDlgItem(box, id);
  if (control == nullptr || (::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) == 0) return nullptr;
  return control;
}

void place(HWND control, LONG x, LONG y, LONG width, LONG height) {
  ::SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

TextRoom textRoom(HWND box, UINT dpi) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &info)) {
    return {::MulDiv(320, static_cast<int>(dpi), 96), ::MulDiv(240, static_cast<int>(dpi), 96)};
  }
  const RECT& area = info.rcWork;
  // A line no longer than reads well, where the screen is wide enough.
  const LONG readable = ::MulDiv(480, static_cast<int>(dpi), 96);
  return {std::min((area.right - area.left) * 2 / 5, readable), (area.bottom - area.top) * 2 / 5};
}

SIZE wrappedTextSize(HFONT font, const std::wstring& text, LONG width) {
  return measure(font, text, width, kStaticText);
}

void layOutBox(HWND box, const BoxFonts& fonts, UINT dpi, TextRoom room) {
  const auto scaled = [dpi](int pixels) { return static_cast<LONG>(::MulDiv(pixels, static_cast<int>(dpi), 96)); };
  const LONG margin = scaled(12);
  const LONG gap = scaled(8);

  struct Text {
    HWND control;
    HFONT font;
    std::wstring text;
  };
  // The question's prompt keeps its room shown or not, so that the box
  // neither grows nor moves when it shows.
  Text texts[] = {{shownControl(box, kHeadlineId), fonts.headline(), {}},
                  {shownControl(box, kMessageId), fonts.message(), {}},
                  {::GetDlgItem(box, kPromptId), fonts.message(), {}}};
  LONG textWidth = scaled(240);
  for (Text& text : texts) {
    if (text.control == nullptr) continue;
    ::SendMessageW(text.control, WM_SETFONT, reinterpret_cast<WPARAM>(text.font), FALSE);
    text.text = textOf(text.control);
    const SIZE natural = measure(text.font, text.text, room.width, DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    textWidth = std::max(textWidth, natural.cx + 1);
  }
  const HWND hint = ::GetDlgItem(box, kHintId);
  if (hint != nullptr) {
    // As wide as reads well: the hint's lines wrap there.
    const SIZE natural = measure(fonts.message(), kMeasureHint, room.width, DT_SINGLELINE | DT_NOPREFIX);
    textWidth = std::max(textWidth, natural.cx + 1);
  }

  // The buttons, in the order of the template, at the bottom right.
  const HWND buttons[] = {::GetDlgItem(box, IDCANCEL), ::GetDlgItem(box, IDOK)};
  LONG buttonsWidth = 0;
  LONG buttonHeight = scaled(23);
  SIZE buttonSizes[2]{};
  for (std::size_t i = 0; i < 2; ++i) {
    if (buttons[i] == nullptr) continue;
    ::SendMessageW(buttons[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts.message()), FALSE);
    // The label's access key marker takes no room.
    const SIZE label = measure(fonts.message(), textOf(buttons[i]), 0, DT_SINGLELINE);
    buttonSizes[i] = {std::max(scaled(75), label.cx + scaled(24)), label.cy + scaled(10)};
    buttonHeight = std::max(buttonHeight, buttonSizes[i].cy);
    buttonsWidth += buttonSizes[i].cx + (buttonsWidth > 0 ? gap : 0);
  }
  const auto buttonSize = [&](HWND button) {
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.message()), FALSE);
    const SIZE label = measure(fonts.message(), textOf(button), 0, DT_SINGLELINE);
    return SIZE{std::max(scaled(75), label.cx + scaled(24)), std::max(buttonHeight, label.cy + scaled(10))};
  };

  LONG left = margin;
  LONG iconSize = 0;
  if (const HWND icon = ::GetDlgItem(box, kIconId); icon != nullptr) {
    iconSize = ::GetSystemMetricsForDpi(SM_CXICON, dpi);
    place(icon, margin, margin, iconSize, iconSize);
    left += iconSize + margin;
  }
  textWidth = std::min(textWidth, std::max(room.width, scaled(120)));
  const LONG clientWidth = std::max(left + textWidth + margin, margin + buttonsWidth + margin);
  textWidth = clientWidth - margin - left;

  LONG y = margin;
  for (const Text& text : texts) {
    if (text.control == nullptr) continue;
    if (y > margin) y += gap;
    const SIZE size = wrappedTextSize(text.font, text.text, textWidth);
    place(text.control, left, y, textWidth, size.cy);
    y += size.cy;
  }
  if (const HWND bar = ::GetDlgItem(box, kBarId); bar != nullptr) {
    y += gap;
    place(bar, left, y, textWidth, scaled(15));
    y += scaled(15);
  }
  if (hint != nullptr) {
    // The information icon, the text beside it, the command under the text
    // with Copy to its right; each shown or not, always in its place.
    y += scaled(16);
    const LONG iconWidth = hintIconSize(dpi);
    const LONG hintLeft = left + iconWidth + gap;
    const LONG hintWidth = left + textWidth - hintLeft;
    if (const HWND icon = ::GetDlgItem(box, kHintIconId)) place(icon, left, y, iconWidth, iconWidth);
    ::SendMessageW(hint, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.message()), FALSE);
    const LONG hintHeight = wrappedTextSize(fonts.message(), kMeasureHint, hintWidth).cy;
    place(hint, hintLeft, y, hintWidth, hintHeight);
    y += std::max(hintHeight, iconWidth) + gap;

    const HWND copy = ::GetDlgItem(box, kCopyId);
    const SIZE copySize = copy != nullptr ? buttonSize(copy) : SIZE{0, 0};
    const LONG commandWidth = hintWidth - (copy != nullptr ? copySize.cx + gap : 0);
    LONG commandHeight = 0;
    if (const HWND command = ::GetDlgItem(box, kCommandId)) {
      ::SendMessageW(command, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.command()), FALSE);
      ::SendMessageW(command, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
      const LONG lineHeight = measure(fonts.command(), kMeasureCommand, 0, DT_SINGLELINE | DT_NOPREFIX).cy;
      // The lines, and the scroll bar that brings a line longer than the room into view.
      commandHeight = lineHeight * kCommandLines + ::GetSystemMetricsForDpi(SM_CYHSCROLL, dpi) + scaled(2);
      place(command, hintLeft, y, commandWidth, commandHeight);
    }
    if (copy != nullptr) place(copy, hintLeft + commandWidth + gap, y, copySize.cx, copySize.cy);
    y += std::max(commandHeight, copySize.cy);
  }
  y = std::max(y, margin + iconSize) + scaled(16);

  LONG x = clientWidth - margin - buttonsWidth;
  for (std::size_t i = 0; i < 2; ++i) {
    if (buttons[i] == nullptr) continue;
    place(buttons[i], x, y, buttonSizes[i].cx, buttonHeight);
    x += buttonSizes[i].cx + gap;
  }
  const LONG clientHeight = y + buttonHeight + margin;

  RECT frame{0, 0, clientWidth, clientHeight};
  ::AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(::GetWindowLongW(box, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(::GetWindowLongW(box, GWL_EXSTYLE)), dpi);
  ::SetWindowPos(box, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(box, nullptr, TRUE);
}

int hintIconSize(UINT dpi) { return ::GetSystemMetricsForDpi(SM_CXSMICON, dpi); }

void centreInWorkArea(HWND box) { centreOnItsMonitor(box); }

}  // namespace scanner::dialogs
