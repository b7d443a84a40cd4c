#include "dialogs/gtk/gtk_glib_log.h"

#include <glib.h>

#include <string>

#include <gtest/gtest.h>

namespace scanner::dialogs {
namespace {

// The program keeps GLib's and GTK's diagnostics to itself; a test build
// writes warnings and criticals to standard error, in both of GLib's ways of
// logging, so that the end-to-end tests see a toolkit misuse.
TEST(GLibLog, WarningsReachStandardErrorOnlyInABuildThatAsksForThem) {
  routeGLibLog();
  testing::internal::CaptureStderr();
  g_log("Gtk", G_LOG_LEVEL_WARNING, "an old-style warning");
  g_log_structured("Gdk", G_LOG_LEVEL_CRITICAL, "MESSAGE", "a structured critical");
  g_log("Gtk", G_LOG_LEVEL_MESSAGE, "a message");
  g_log("Gtk", G_LOG_LEVEL_DEBUG, "a debug line");
  g_printerr("a console line");
  const std::string written = testing::internal::GetCapturedStderr();

  const bool shown = SCANNER_GLIB_WARNINGS;
  EXPECT_EQ(written.find("an old-style warning") != std::string::npos, shown) << written;
  EXPECT_EQ(written.find("a structured critical") != std::string::npos, shown) << written;
  for (const char* quiet : {"a message", "a debug line", "a console line"}) {
    EXPECT_EQ(written.find(quiet), std::string::npos) << written;
  }
}

}  // namespace
}  // namespace scanner::dialogs
