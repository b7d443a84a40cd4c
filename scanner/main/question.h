// The question the scanner asks once it has found an instance.
#pragma once

#include <string>

#include "discovery/sync_message.h"
#include "dialogs/dialogs.h"

namespace scanner {

// The question box for `found`: "Discovered instance '<name>' at <address>.
// Would you like to visit it now?", the name made safe to show (valid UTF-8,
// controls visible, isolated from the sentence).
dialogs::Question visitQuestion(const syncMessage& found);

}  // namespace scanner
