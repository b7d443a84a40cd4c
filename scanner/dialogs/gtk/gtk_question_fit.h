// Keeps the GTK question box, with its whole sentence and both buttons,
// within every monitor's work area, whatever the fonts and the text scale.
#pragma once

#include <gtk/gtk.h>

#include "dialogs/dialogs.h"

namespace scanner::dialogs {

// Puts the question's message into the message label of `box` (a message
// dialog whose secondary text is set), with
// the name shortened by shortenedToFit when the box would otherwise outgrow
// its budget: three quarters of the smallest monitor work area's width and
// height, measured with the label's own font and layout at the screen's real
// scale. A name that fits is shown whole. The name, exactly its bytes, is
// drawn bold and the rest of the message in the label's regular weight; the
// label's text (what a screen reader reads) is the message alone. On the UI
// thread, before `box` is shown.
void fitQuestionMessage(GtkWidget* box, const Question& question);

}  // namespace scanner::dialogs
