// The progress box's hint: an information bar below the progress bar, in a
// room of fixed size that the box holds from the start, so that neither the
// box's size nor its buttons' places change when a hint comes or changes.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace scanner::dialogs {

// Makes the hint's room, empty, sized for a hint with a two-line command in
// the box's fonts; a longer hint scrolls within it. On the UI thread.
GtkWidget* newHintArea();

// Shows `text` and, when given, `command` (each part joined by " && " on a
// line of its own, in monospace, unbroken, selectable, with a button
// "C_opy" that puts the whole of it on the clipboard) in `area`; announces
// the change to screen readers. An empty `text` empties the room. On the UI thread.
void setHintArea(GtkWidget* area, const std::string& text, const std::string& command);

}  // namespace scanner::dialogs
