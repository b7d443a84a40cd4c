// Why a scan hears nothing: the likeliest reason, from what this platform
// documents and any user may read. Never needs privileges, never changes a
// setting, never opens a port; a source that cannot be read is passed over.
#pragma once

#include <chrono>

#include "diagnosis/hints.h"

namespace scanner {

// Whatever the platform needs done once, once the progress box shows (so
// that a request of the system's comes after it, on top), for the diagnosis
// to see what is wrong (macOS: the first local network probe, which brings
// up the system's request).
void prepareDiagnosis();

// The certain causes alone (isCertain), from cheap local reads that never
// block; the general hint when none holds.
Hint diagnoseCertain();

// The likeliest reason why nothing has been heard, worked out now; returns
// by `deadline` with the best hint known by then. Asks the firewall: never
// call it where a box waits on it.
Hint diagnose(std::chrono::steady_clock::time_point deadline);

}  // namespace scanner
