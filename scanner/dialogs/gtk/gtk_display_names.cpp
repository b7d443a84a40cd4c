#include "dialogs/gtk/gtk_display_names.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace scanner::dialogs {

namespace {

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

void addOnce(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

}  // namespace

std::string describeDisplaysTried(const char* gdkBackend, const char* waylandDisplay,
                                  const char* x11Display) {
  // With neither set, the report says so first: most likely the program was
  // started outside a desktop session (from a text console or over ssh).
  const bool noDisplaySet = !isSet(waylandDisplay) && !isSet(x11Display);
  const std::string wayland =
      isSet(waylandDisplay) ? std::string("Wayland display ") + waylandDisplay
      : noDisplaySet        ? "Wayland display wayland-0"
                            : "Wayland display wayland-0 (WAYLAND_DISPLAY is not set)";
  const std::string x11 = isSet(x11Display) ? std::string("X display ") + x11Display : "";

  std::vector<std::string> tried;
  std::vector<std::string> unknown;
  // GDK takes the backends in the order GDK_BACKEND lists them, "*" standing
  // for Wayland and then X11; without GDK_BACKEND, "*".
  std::string_view backends = isSet(gdkBackend) ? gdkBackend : "*";
  bool x11Asked = false;
  while (true) {
    const std::size_t comma = backends.find(',');
    const std::string_view name = backends.substr(0, comma);
    if (name == "*") {
      addOnce(tried, wayland);
      if (!x11.empty()) addOnce(tried, x11);
    } else if (name == "wayland") {
      addOnce(tried, wayland);
    } else if (name == "x11") {
      x11Asked = true;
      if (!x11.empty()) addOnce(tried, x11);
    } else if (name == "broadway") {
      addOnce(tried, "the Broadway display server");
    } else {
      std::string quoted(1, '\'');
      quoted.append(name).push_back('\'');
      addOnce(unknown, std::move(quoted));
    }
    if (comma == std::string_view::npos) break;
    backends.remove_prefix(comma + 1);
  }
  if (x11Asked && x11.empty() && !noDisplaySet) {
    addOnce(tried, "an X display, but DISPLAY is not set");
  }

  std::string text = "cannot open display: ";
  if (noDisplaySet) text += "neither WAYLAND_DISPLAY nor DISPLAY is set";
  if (!tried.empty()) {
    if (noDisplaySet) text += "; ";
    text.append("tried ").append(joined(tried, ", then "));
  }
  if (!unknown.empty()) {
    if (noDisplaySet || !tried.empty()) text += "; ";
    text.append("GDK_BACKEND=").append(gdkBackend).append(" names ");
    text.append(unknown.size() == 1 ? "a backend" : "backends");
    text.append(" that GTK does not know: ").append(joined(unknown, ", "));
  }
  return text;
}

}  // namespace scanner::dialogs
