// What screen readers hear of the GTK boxes: the application by its name,
// each box named after its headline,
// the progress bar after the box's description and busy without a value,
// a guarded button why it does not answer yet, and no empty label.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace scanner::dialogs {

// Screen readers name the application after its accessible root, which GTK
// names after the program name, the application ID: gives it the human name.
// On the UI thread, once GTK is set up.
void nameTheAccessibleApplication();

// Gives `box` its headline as its accessible name, in place of a generic one
// ("Question", "Error", or none), and as its window title unless `title` is
// given. On the UI thread.
void nameAfterHeadline(GtkWidget* box, const std::string& headline,
                       const char* title = nullptr);

// Names `bar` after `description`, the label that describes it, and reports
// it as indeterminate and busy rather than as a bar at 0 %. On the UI thread.
void describeProgressBar(GtkWidget* bar, GtkWidget* description);

// Gives `button` the accessible description `description` (empty: none),
// which tells why it does not answer as it looks. On the UI thread.
void describeButton(GtkWidget* button, const char* description);

// Marks `hint`, a label that appears in a box already on screen, as a
// notification, which screen readers announce as it shows. On the UI thread.
void announceAsNotification(GtkWidget* hint);

// Takes the labels of message dialog `box` that hold no text out of the box,
// and with them out of the accessibility tree. On the UI thread.
void dropEmptyLabels(GtkWidget* box);

}  // namespace scanner::dialogs
