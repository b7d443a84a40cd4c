// The GTK boxes' UI thread. GTK is not thread-safe: one thread of the
// facility's own initialises it and runs its main loop, and every box request
// from any other thread is handed to it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "dialogs/gtk/gtk_display_loss.h"
#include "system/failure.h"

namespace scanner::dialogs {

// Started once, on first use; runs GTK's main loop for the rest of the
// process and is never joined.
class UiThread {
 public:
  // The running UI thread, started now if it was not (then `whenDisplayLost`
  // runs on it should the display go away), or why GTK could not be set up
  // (no thread, no display, a display that does not answer in time) or can
  // no longer show anything (the display went away, GLib met a fatal error).
  // Waits for the set-up.
  static Expected<UiThread*> get(void (*whenDisplayLost)());
  // Starts it as get() does, without waiting.
  static void start(void (*whenDisplayLost)());

  // Runs `task` on the UI thread, soon; returns at once.
  void post(std::function<void()> task);

  // Runs `task` on the UI thread and returns once it has run (true), or once
  // the display is lost (false).
  bool run(std::function<void()> task);

 private:
  explicit UiThread(void (*whenDisplayLost)());
  static UiThread& instance(void (*whenDisplayLost)());

  const std::chrono::steady_clock::time_point deadline_;  // for the display to answer
  Outcome<std::string> ready_;  // empty once set up, else why not
};

}  // namespace scanner::dialogs
