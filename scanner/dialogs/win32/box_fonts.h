// The fonts a box draws its texts in at a DPI: the headline in the theme's
// main-instruction font and colour where visual styles are on (a larger
// message font otherwise), commands in a fixed-pitch font of the message
// font's size, everything else in the system's message font.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace scanner::dialogs {

struct FontDeleter {
  void operator()(HFONT font) const { ::DeleteObject(font); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

class BoxFonts {
 public:
  // The fonts for `box` at `dpi`; a font that cannot be made is the stock
  // DEFAULT_GUI_FONT.
  BoxFonts(HWND box, UINT dpi);

  HFONT message() const { return font(message_); }
  HFONT headline() const { return font(headline_); }
  // A fixed-pitch font also when the chosen one cannot be made.
  HFONT command() const {
    return command_ ? command_.get() : static_cast<HFONT>(::GetStockObject(ANSI_FIXED_FONT));
  }
  // The theme's colour for the headline; none without visual styles.
  std::optional<COLORREF> headlineColour() const { return headlineColour_; }

 private:
  static HFONT font(const OwnedFont& owned);

  OwnedFont message_;
  OwnedFont headline_;
  OwnedFont command_;
  std::optional<COLORREF> headlineColour_;
};

}  // namespace scanner::dialogs
