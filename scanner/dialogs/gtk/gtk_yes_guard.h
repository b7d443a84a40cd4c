// Keeps a GTK question's accepting button out of reach of keys and clicks
// meant for another window.
#pragma once

#include <gtk/gtk.h>

namespace scanner::dialogs {

// Holds `yes`, the accepting button of question `box`: insensitive, drawn
// so, not the default and described as held while the box is not the active
// window and until kYesGuardDelay has passed since it became active and since
// the last key it received (keys that reach it meanwhile go nowhere); then
// sensitive, the default, focused and drawn as the suggested action, so that
// one click or one Return answers with it. A key pressed while Yes is held is
// ignored until it is released. Once keys reached the box while Yes was held,
// Return and space answer nothing until the user has moved the focus in the
// box (a click still answers). The other button, Escape and the close button
// are never held. On a display without keyboard, where no window becomes
// active, the delay runs from the box's showing. On the UI thread, before
// `box` is shown.
void guardYes(GtkWidget* box, GtkWidget* yes);

}  // namespace scanner::dialogs
