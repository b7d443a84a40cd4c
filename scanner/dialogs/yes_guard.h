// How long the accepting answer of a question stays out of reach, and what
// the box says of it.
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
// deliberate answer is hardly delayed. Acts are judged by when they were
// made, not by when the box got to them.
inline constexpr std::chrono::milliseconds kYesGuardDelay{500};

// A user interface thread that did not get to its events for longer than
// this was stalled: where the platform gives an event no time of its own, a
// key handled after such a stall counts as made as the stall began.
inline constexpr std::chrono::milliseconds kLongestUnnoticedStall{100};

// What assistive technologies tell of "Yes" while it is held (its accessible
// description).
inline constexpr const char* kYesHeldDescription = "Available in a moment";

// Shown under the question, and told of "Yes", once keys typed ahead have
// reached the box and the hold has ended: Return answers nothing until the
// user acts. With access keys (GTK, Windows), and without (macOS).
inline constexpr const char* kYesAfterTypingPrompt = "Click Yes or press Alt+Y to open the page.";
inline constexpr const char* kYesAfterTypingPromptWithoutAccessKeys = "Click Yes to open the page.";

}  // namespace scanner::dialogs
