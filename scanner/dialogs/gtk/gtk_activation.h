// Activation tokens from GDK's launch context: with one, the desktop lets a
// program started on the user's request come to the front (Wayland's
// xdg-activation, X11's startup notification).
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "dialogs/activation_token.h"

namespace scanner::dialogs {

// A token from `display`'s launch context for the web browser about to be
// started, in XDG_ACTIVATION_TOKEN on Wayland and DESKTOP_STARTUP_ID on X11;
// nothing where the display gives none. On the UI thread, while the box the
// user just answered still has the focus: the token is tied to that.
std::optional<ActivationToken> requestActivationToken(GdkDisplay* display);

// Keeps `token` as the one activationToken() returns. From any thread.
void keepActivationToken(std::optional<ActivationToken> token);

}  // namespace scanner::dialogs
