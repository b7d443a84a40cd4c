// Every box runs on a thread of its own, with its own message loop (the Task
// Dialog's), so that boxes end in any order: one box never waits inside
// another's modal loop.
#pragma once

#include <functional>
#include <optional>

#include "system/failure.h"

namespace scanner::dialogs {

// Starts a thread in a single-threaded COM apartment (which Task Dialogs
// need) that runs `box` and then ends; returns at once. Never joined. The
// failure when the thread or its apartment cannot be had; `box` then never runs.
std::optional<Failure> startBoxThread(std::function<void()> box);

}  // namespace scanner::dialogs
