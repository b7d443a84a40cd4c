// How long the accepting answer of a question stays out of reach.
#pragma once

#include <chrono>

namespace scanner::dialogs {

// The time "Yes" takes no key and no click after the question is shown and
// each time it regains focus, so that a key or click meant for another window
// cannot answer a question the user has not read: longer than the gap between
// a box appearing and a keystroke already on its way (measured up to 300 ms),
// short enough that a deliberate answer is hardly delayed.
inline constexpr std::chrono::milliseconds kYesGuardDelay{500};

}  // namespace scanner::dialogs
