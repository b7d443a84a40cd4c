#include "dialogs/taskdialog/question_fit.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

#include "text/display_text.h"
#include "system/wide_text.h"

namespace scanner::dialogs {

namespace {

struct FontDeleter {
  void operator()(HFONT font) const { ::DeleteObject(font); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

struct ScreenDc {
  ScreenDc() : dc(::GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc != nullptr) ::ReleaseDC(nullptr, dc);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC dc;
};

// The fonts a Task Dialog's message may be drawn in: the system's message
// font (Windows' own Task Dialogs) and the dialog font (others, Wine's).
std::vector<OwnedFont> messageFonts() {
  std::vector<OwnedFont> fonts;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    fonts.emplace_back(::CreateFontIndirectW(&metrics.lfMessageFont));
  }
  LOGFONTW dialogFont{};
  if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof dialogFont, &dialogFont) != 0) {
    fonts.emplace_back(::CreateFontIndirectW(&dialogFont));
  }
  std::erase_if(fonts, [](const OwnedFont& font) { return font == nullptr; });
  return fonts;
}

// Whether `text`, wrapped at word breaks as a static text control does,
// keeps within `room` in `font`.
bool fitsIn(HDC dc, HFONT font, const std::wstring& text, MessageRoom room) {
  const HGDIOBJ previous = ::SelectObject(dc, font);
  RECT bounds{0, 0, room.width, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  ::SelectObject(dc, previous);
  return bounds.right <= room.width && bounds.bottom <= room.height;
}

}  // namespace

MessageRoom messageRoom(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(monitor, &info)) return {320, 240};
  const RECT& area = info.rcWork;
  return {(area.right - area.left) * 2 / 5, (area.bottom - area.top) * 2 / 5};
}

std::wstring fittedQuestionMessage(const Question& question, MessageRoom room) {
  const ScreenDc screen;
  const auto fonts = messageFonts();
  if (screen.dc == nullptr || fonts.empty()) return widen(questionMessage(question, question.name));
  const std::string shown = text::shortenedToFit(question.name, [&](std::string_view name) {
    const std::wstring text = widen(questionMessage(question, name));
    return std::all_of(fonts.begin(), fonts.end(),
                       [&](const OwnedFont& font) { return fitsIn(screen.dc, font.get(), text, room); });
  });
  return widen(questionMessage(question, shown));
}

std::wstring refittedQuestionMessage(const Question& question, HWND label, LONG height) {
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
  RECT client{};
  const ScreenDc screen;
  if (font == nullptr || !::GetClientRect(label, &client) || screen.dc == nullptr) return {};
  const MessageRoom room{client.right, std::max(height, client.bottom)};
  std::wstring shownNow(static_cast<std::size_t>(::GetWindowTextLengthW(label)) + 1, L'\0');
  shownNow.resize(static_cast<std::size_t>(
      ::GetWindowTextW(label, shownNow.data(), static_cast<int>(shownNow.size()))));
  if (fitsIn(screen.dc, font, shownNow, room)) return {};
  const std::string shown = text::shortenedToFit(question.name, [&](std::string_view name) {
    return fitsIn(screen.dc, font, widen(questionMessage(question, name)), room);
  });
  return widen(questionMessage(question, shown));
}

}  // namespace scanner::dialogs
