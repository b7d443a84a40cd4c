// GLib's and GTK's log messages as the GTK boxes meet them.
#pragma once

namespace scanner::dialogs {

// Installs the process's GLib log handlers; call once, before GTK starts.
// Diagnostics and GLib's console lines are dropped: the program's boxes are
// its only report (a build with SCANNER_GLIB_WARNINGS on writes warnings and
// criticals to standard error, for the tests to see). A fatal message (g_error, or one GLib is told to treat as
// fatal), which GLib would follow with a trap, breaks the facility down with
// the message's text instead and holds the thread that logged it: before the
// progress box is on screen that makes the box fail to show, afterwards the
// box breaks down.
void routeGLibLog();

}  // namespace scanner::dialogs
