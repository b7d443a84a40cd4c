#include "dialogs/gtk/gtk_display_names.h"

#include <gtest/gtest.h>

namespace scanner::dialogs {
namespace {

struct Case {
  const char* gdkBackend;
  const char* waylandDisplay;
  const char* x11Display;
  const char* report;
};

TEST(DisplaysTried, NameWhatGdkTriesInItsOrder) {
  const Case cases[] = {
      {nullptr, nullptr, ":0",
       "cannot open display: tried Wayland display wayland-0 (WAYLAND_DISPLAY is not set), "
       "then X display :0"},
      {nullptr, "wayland-1", nullptr, "cannot open display: tried Wayland display wayland-1"},
      {"*", "wayland-1", ":0",
       "cannot open display: tried Wayland display wayland-1, then X display :0"},
      // Only the backend asked for, whatever else the environment names.
      {"wayland", nullptr, ":0",
       "cannot open display: tried Wayland display wayland-0 (WAYLAND_DISPLAY is not set)"},
      {"x11", "wayland-1", ":5", "cannot open display: tried X display :5"},
      {"x11", "wayland-1", nullptr,
       "cannot open display: tried an X display, but DISPLAY is not set"},
      {"x11,wayland", "wayland-1", ":5",
       "cannot open display: tried X display :5, then Wayland display wayland-1"},
      {"bogus", "wayland-1", ":0",
       "cannot open display: GDK_BACKEND=bogus names a backend that GTK does not know: 'bogus'"},
      {"bogus,x11", nullptr, ":0",
       "cannot open display: tried X display :0; GDK_BACKEND=bogus,x11 names a backend that GTK "
       "does not know: 'bogus'"},
      // No display at all: said first, before the one GDK still tries.
      {nullptr, nullptr, nullptr,
       "cannot open display: neither WAYLAND_DISPLAY nor DISPLAY is set; tried Wayland display "
       "wayland-0"},
      {"", nullptr, "",
       "cannot open display: neither WAYLAND_DISPLAY nor DISPLAY is set; tried Wayland display "
       "wayland-0"},
      {"x11", "", nullptr, "cannot open display: neither WAYLAND_DISPLAY nor DISPLAY is set"},
      {"bogus", nullptr, nullptr,
       "cannot open display: neither WAYLAND_DISPLAY nor DISPLAY is set; GDK_BACKEND=bogus names "
       "a backend that GTK does not know: 'bogus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gdkBackend != nullptr ? c.gdkBackend : "(GDK_BACKEND not set)");
    EXPECT_EQ(describeDisplaysTried(c.gdkBackend, c.waylandDisplay, c.x11Display), c.report);
  }
}

}  // namespace
}  // namespace scanner::dialogs
