// What the progress box says when the scan hears nothing: a certain cause at
// once and for as long as it holds, after a silence the likeliest guess,
// worked out again while the silence lasts.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "diagnosis/hints.h"
#include "dialogs/dialogs.h"
#include "system/failure.h"

namespace scanner {

// The times of the schedule.
struct SilenceTimes {
  std::chrono::milliseconds certainEvery{2000};           // how often the certain causes are checked
  std::chrono::milliseconds guessDelay{kSilenceHintDelay};// silence before the first guess, and between guesses
  std::chrono::milliseconds lookDeadline{5000};           // how long one guess may take
};

// What the schedule acts on; tests give stand-ins.
struct SilenceWorld {
  using Clock = std::chrono::steady_clock;
  std::function<Clock::time_point()> now;
  std::function<void(Clock::time_point)> sleepUntil;
  std::function<bool()> heard;                           // whether a datagram has come
  std::function<Hint()> certainLook;                     // diagnoseCertain()
  std::function<Hint(Clock::time_point deadline)> guess; // diagnose()
  std::function<void(const std::optional<Hint>&)> show;  // nullopt: no hint line
};

// Runs until world.heard(): checks the certain causes from the start and
// every times.certainEvery, showing one as soon as it holds and taking it
// away as soon as it no longer does; from times.guessDelay on, and again
// after each further delay, shows the guess. Shows only what changed, and
// nothing once a datagram has come.
void followSilence(const SilenceWorld& world, const SilenceTimes& times);

// followSilence() for `progress` with the real clock and diagnosis, on a
// thread of its own that nobody waits for, until `heard` is set. Returns why
// no thread could be had.
std::optional<Failure> watchSilence(dialogs::ProgressBox progress, const std::atomic<bool>& heard);

}  // namespace scanner
