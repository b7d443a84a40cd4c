// The socket files that libraries of the GTK boxes leave behind: GTK's
// accessibility bridge listens on a socket file for screen readers and
// removes it only in an exit handler, which the program's immediate end
// does not run.
#pragma once

namespace scanner::dialogs {

// Removes every socket file that this process listens on, and the folder of
// its own that the accessibility bridge may have made for it (once empty).
// Touches no library state, so it may run on any thread while others go on.
void removeOwnSocketFiles();

}  // namespace scanner::dialogs
