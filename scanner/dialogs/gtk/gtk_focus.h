// How the GTK boxes meet the desktop's focus rules: a box takes the keyboard
// only when the user is already with the scanner; otherwise it is shown
// without focus and asks for the user's attention, so that a key meant for
// another program never answers it.
#pragma once

#include <gtk/gtk.h>

namespace scanner::dialogs {

// Notes, before a box of ours goes away, whether it held the keyboard
// focus; the next box shown inherits that. On the UI thread.
void noteClosing(GtkWidget* box);

// Shows `box`: focused, with the time of the user's last interaction with
// the scanner, when it is the run's first box, or no box of ours has been
// active yet (then with the launch's startup id, as the first box was), or
// a box of ours holds the focus or the one that just closed held it;
// otherwise without focus and marked urgent until the user turns to it. On
// the UI thread.
void presentBox(GtkWidget* box);

// Keeps `box`, which has no default button, from focusing a button when it
// is shown, so that Return and space do nothing in it until the user moves
// the focus. On the UI thread, before `box` is shown.
void showWithoutFocusedButton(GtkWidget* box);

}  // namespace scanner::dialogs
