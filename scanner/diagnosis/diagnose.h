// Why a scan hears nothing: the likeliest reason, from what this platform
// documents and any user may read. Never needs privileges, never changes a
// setting, never opens a port; a source that cannot be read is passed over.
#pragma once

#include <optional>

#include "diagnosis/hints.h"

namespace scanner {

// Whatever the platform needs done once, right after the sync socket is
// bound, for the diagnosis to see what is wrong; returns a hint to show at
// once when that already tells (macOS: local network access refused).
std::optional<Hint> prepareDiagnosis();

// The likeliest reason why nothing has been heard, worked out now. May take
// a moment (it asks the firewall); never call it where a box waits on it.
Hint diagnose();

}  // namespace scanner
