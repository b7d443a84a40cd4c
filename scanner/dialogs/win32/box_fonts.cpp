#include "dialogs/win32/box_fonts.h"

#include <uxtheme.h>
#include <vsstyle.h>
#include <vssym32.h>

namespace scanner::dialogs {

namespace {

struct ThemeCloser {
  void operator()(HTHEME theme) const { ::CloseThemeData(theme); }
};

// The theme's text styles at `dpi` (OpenThemeDataForDpi, Windows 10 version
// 1703 on; looked up, as the toolchain's import library lacks it), else at
// the system's DPI.
HTHEME openTextStyles(HWND box, UINT dpi) {
  using OpenForDpi = HTHEME(WINAPI*)(HWND, LPCWSTR, UINT);
  if (const HMODULE uxtheme = ::GetModuleHandleW(L"uxtheme.dll")) {
    if (const auto open = reinterpret_cast<OpenForDpi>(
            reinterpret_cast<void*>(::GetProcAddress(uxtheme, "OpenThemeDataForDpi")))) {
      return open(box, L"TEXTSTYLE", dpi);
    }
  }
  return ::OpenThemeData(box, L"TEXTSTYLE");
}

}  // namespace

BoxFonts::BoxFonts(HWND box, UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  const bool haveMetrics =
      ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) != 0;
  if (haveMetrics) {
    message_.reset(::CreateFontIndirectW(&metrics.lfMessageFont));
    // Consolas, Windows's own fixed-pitch face; where it is missing the font
    // mapper takes another fixed-pitch one, as FIXED_PITCH asks.
    LOGFONTW fixed = metrics.lfMessageFont;
    fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    ::wcscpy_s(fixed.lfFaceName, LF_FACESIZE, L"Consolas");
    command_.reset(::CreateFontIndirectW(&fixed));
  }

  // With visual styles the theme names the main instruction's font and
  // colour, at the DPI asked for (OpenThemeDataForDpi).
  if (::IsAppThemed()) {
    const std::unique_ptr<std::remove_pointer_t<HTHEME>, ThemeCloser> theme(
        openTextStyles(box, dpi));
    LOGFONTW themed{};
    COLORREF colour = 0;
    if (theme && SUCCEEDED(::GetThemeFont(theme.get(), nullptr, TEXT_MAININSTRUCTION, 0, TMT_FONT,
                                          &themed))) {
      headline_.reset(::CreateFontIndirectW(&themed));
      if (SUCCEEDED(::GetThemeColor(theme.get(), TEXT_MAININSTRUCTION, 0, TMT_TEXTCOLOR, &colour))) {
        headlineColour_ = colour;
      }
    }
  }
  if (!headline_ && haveMetrics) {
    LOGFONTW larger = metrics.lfMessageFont;
    larger.lfHeight = larger.lfHeight * 3 / 2;
    headline_.reset(::CreateFontIndirectW(&larger));
  }
}

HFONT BoxFonts::font(const OwnedFont& owned) {
  if (owned) return owned.get();
  return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace scanner::dialogs
