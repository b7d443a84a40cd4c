// Outside text made fit to be shown inside a sentence.
#pragma once

#include <string>
#include <string_view>

namespace scanner::dialogs {

// Returns `bytes` as valid UTF-8 to be embedded in a left-to-right sentence:
// invalid bytes become U+FFFD, control characters and line or paragraph
// separators become visible marks (U+2400 to U+2421, or U+FFFD), and the
// whole is isolated between U+2068 and U+2069 with every bidirectional
// isolate it opens closed inside, so nothing in it can reorder or break the
// text around it.
std::string isolatedForDisplay(std::string_view bytes);

}  // namespace scanner::dialogs
