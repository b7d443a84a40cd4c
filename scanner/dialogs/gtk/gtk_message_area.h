// The labels of a GTK message dialog's message area.
#pragma once

#include <gtk/gtk.h>

#include <vector>

namespace scanner::dialogs {

// The labels in message dialog `box`'s message area, in order: the headline,
// then the message below it. Owned by the box. On the UI thread.
std::vector<GtkLabel*> messageLabels(GtkWidget* box);

}  // namespace scanner::dialogs
