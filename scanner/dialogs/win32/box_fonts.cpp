#include "dialogs/win32/box_fonts.h"

#include <uxtheme.h>
#include <vsstyle.h>
#include <vssym32.h>

#include "system/system_dll.h"

namespace scanner::dialogs {

namespace {

// The theme's functions, from System32's uxtheme.dll (not a KnownDLL, so
// never imported: see system/system_dll.h). OpenThemeDataForDpi exists from
// Windows 10 version 1703 on; without it the styles come at the system's DPI.
struct ThemeFunctions {
  decltype(::IsAppThemed)* isAppThemed = systemFunction<decltype(::IsAppThemed)>(kDll, "IsAppThemed");
  decltype(::OpenThemeData)* open = systemFunction<decltype(::OpenThemeData)>(kDll, "OpenThemeData");
  HTHEME(WINAPI* openForDpi)(HWND, LPCWSTR, UINT) =
      systemFunction<HTHEME WINAPI(HWND, LPCWSTR, UINT)>(kDll, "OpenThemeDataForDpi");
  decltype(::GetThemeFont)* font = systemFunction<decltype(::GetThemeFont)>(kDll, "GetThemeFont");
  decltype(::GetThemeColor)* colour = systemFunction<decltype(::GetThemeColor)>(kDll, "GetThemeColor");
  decltype(::CloseThemeData)* close = systemFunction<decltype(::CloseThemeData)>(kDll, "CloseThemeData");

  static constexpr const wchar_t* kDll = L"uxtheme.dll";

  bool complete() const { return isAppThemed && open && font && colour && close; }
};

const ThemeFunctions& theme() {
  static const ThemeFunctions functions;
  return functions;
}

struct ThemeCloser {
  void operator()(HTHEME styles) const { theme().close(styles); }
};

// The theme's text styles at `dpi`, else at the system's DPI.
HTHEME openTextStyles(HWND box, UINT dpi) {
  if (theme().openForDpi) return theme().openForDpi(box, L"TEXTSTYLE", dpi);
  return theme().open(box, L"TEXTSTYLE");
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
  if (theme().complete() && theme().isAppThemed()) {
    const std::unique_ptr<std::remove_pointer_t<HTHEME>, ThemeCloser> styles(
        openTextStyles(box, dpi));
    LOGFONTW themed{};
    COLORREF colour = 0;
    if (styles && SUCCEEDED(theme().font(styles.get(), nullptr, TEXT_MAININSTRUCTION, 0, TMT_FONT,
                                         &themed))) {
      headline_.reset(::CreateFontIndirectW(&themed));
      if (SUCCEEDED(theme().colour(styles.get(), TEXT_MAININSTRUCTION, 0, TMT_TEXTCOLOR, &colour))) {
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
