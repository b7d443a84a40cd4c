// Every box runs on a thread of its own, with its own message loop, so that
// boxes end in any order: one box never waits inside another's loop.
#pragma once

#include <functional>
#include <optional>

#include "system/failure.h"

namespace scanner::dialogs {

// What runs on a box thread: given why the thread's set-up failed, if it
// did, in which case it shows nothing and ends the box as one that cannot
// be shown.
using BoxBody = std::function<void(const std::optional<Failure>& setUpFailure)>;

// Starts a thread in a single-threaded COM apartment (which the
// accessibility annotations need) that runs `box` and then ends; returns at once, without waiting for
// the thread to run (a desktop that stalls a new thread's start stalls only
// that thread). Never joined. The failure when the thread cannot be
// started; `box` then never runs.
std::optional<Failure> startBoxThread(BoxBody box);

}  // namespace scanner::dialogs
