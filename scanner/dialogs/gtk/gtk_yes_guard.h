// Keeps a GTK question's accepting button out of reach of stray keys and
// clicks for a moment after the question is shown and each time it regains
// the focus.
#pragma once

#include <gtk/gtk.h>

namespace scanner::dialogs {

// Makes `yes`, the default button of `box`, insensitive now and, once the box
// is shown and each time it regains the focus, for kYesGuardDelay; then
// sensitive again, the default, and focused when nothing else in the box has
// been focused meanwhile, so that Return answers with it. While it is
// insensitive no key and no click gives it; the other button and Escape stay
// live. On the UI thread, before `box` is shown.
void guardYes(GtkWidget* box, GtkWidget* yes);

}  // namespace scanner::dialogs
