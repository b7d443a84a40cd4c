// How long the accepting answer of a question stays out of reach.
#pragma once

#include <chrono>

namespace scanner::dialogs {

// "Yes" takes no key and no click while the question is not the active
// window, and until this long has passed both since it became active and
// since the last key it received; a key that reaches it meanwhile starts the
// time again. A key or click meant for another window thus cannot answer a
// question the user has not read: this is longer than the gap between a box
// appearing and a keystroke already on its way (measured up to 300 ms) and
// than the gaps between the keys of someone typing, and short enough that a
// deliberate answer is hardly delayed.
inline constexpr std::chrono::milliseconds kYesGuardDelay{500};

// What assistive technologies tell of "Yes" while it is held (its accessible
// description); nothing once it is ready.
inline constexpr const char* kYesHeldDescription =
    "Held: available half a second after this window is active and no key is pressed";

}  // namespace scanner::dialogs
