// Keeps a GTK question's accepting button out of reach of keys and clicks
// meant for another window.
#pragma once

#include <gtk/gtk.h>

namespace scanner::dialogs {

// Holds `yes`, the accepting button of message dialog `box`, under the rule
// of yes_guard_rule.h, judging keys and presses by when they were made:
// insensitive, drawn so, described as held, with no button focused and none
// the default while the rule holds it (what it keeps away goes nowhere);
// after keys typed ahead, sensitive with a line under the question that
// says how to answer, still nothing focused; otherwise sensitive, the
// default, focused and drawn as the suggested action. The other button,
// its access key, Escape and the close button are never held. On a display
// without keyboard, where no window becomes active, the delay runs from the
// box's showing. On the UI thread, before `box` is shown and its message
// fitted (the line's room is kept from the start).
void guardYes(GtkWidget* box, GtkWidget* yes);

}  // namespace scanner::dialogs
