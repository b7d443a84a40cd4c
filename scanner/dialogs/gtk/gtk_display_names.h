// Names the displays that GDK tries to open, as the environment chooses them,
// for the report made when none of them opens.
#pragma once

#include <string>

namespace scanner::dialogs {

// What GDK tried, given GDK_BACKEND, WAYLAND_DISPLAY and DISPLAY (each null
// when not set): "cannot open display: " followed by, when neither display
// variable is set, that, then the displays in the order GDK tries them, and
// any backend name it does not know.
std::string describeDisplaysTried(const char* gdkBackend, const char* waylandDisplay,
                                  const char* x11Display);

}  // namespace scanner::dialogs
