// What the progress box says when the scan hears nothing: after a silence,
// the likeliest reason and what to do, worked out again while it lasts.
#pragma once

#include <atomic>
#include <optional>

#include "diagnosis/hints.h"
#include "dialogs/dialogs.h"
#include "system/failure.h"

namespace scanner {

// Shows `early` in `progress` at once, if given; then, on a thread of its
// own that nobody waits for, a hint from diagnose() once nothing has been
// heard for kSilenceHintDelay since the call, made anew after each further
// delay, until `heard` is set. Returns why no thread could be had.
std::optional<Failure> watchSilence(dialogs::ProgressBox progress, const std::atomic<bool>& heard,
                                    std::optional<Hint> early);

}  // namespace scanner
