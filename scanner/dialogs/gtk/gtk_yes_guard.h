// Keeps a GTK question's accepting button out of reach of keys and clicks
// meant for another window.
#pragma once

#include <gtk/gtk.h>

namespace scanner::dialogs {

// Holds `yes`, the accepting button of question `box`, under the rule of
// yes_guard_rule.h: insensitive, drawn so, not the default and described as
// held while the rule holds it (keys the rule keeps away go nowhere); then
// sensitive, the default, focused and drawn as the suggested action, so that
// one click or one Return answers with it. Yes's access key (Alt+Y) is
// held as Return is. The other button, its access key, Escape and the close
// button are never held. On a display without keyboard, where no
// window becomes active, the delay runs from the box's showing. On the UI
// thread, before `box` is shown.
void guardYes(GtkWidget* box, GtkWidget* yes);

}  // namespace scanner::dialogs
