#include "main/silence_hint.h"

#include <thread>

#include "diagnosis/diagnose.h"
#include "system/detached_thread.h"

namespace scanner {

void followSilence(const SilenceWorld& world, const SilenceTimes& times) {
  using Clock = SilenceWorld::Clock;
  std::optional<Hint> shown;
  const auto show = [&](const std::optional<Hint>& hint) {
    if (hint == shown || world.heard()) return;
    world.show(hint);
    shown = hint;
  };
  const Clock::time_point start = world.now();
  Clock::time_point certainDue = start;
  Clock::time_point guessDue = start + times.guessDelay;
  for (;;) {
    world.sleepUntil(std::min(certainDue, guessDue));
    if (world.heard()) return;
    const Clock::time_point now = world.now();
    if (now >= guessDue) {
      // A guess looks at the certain causes too, first.
      show(world.guess(now + times.lookDeadline));
      while (guessDue <= world.now()) guessDue += times.guessDelay;
      certainDue = world.now() + times.certainEvery;
      continue;
    }
    const Hint certain = world.certainLook();
    if (isCertain(certain.cause)) {
      show(certain);
    } else if (shown && isCertain(shown->cause)) {
      // The cause is gone: so is its line, and a guess made under it is
      // made again at once if its time has come.
      show(std::nullopt);
      if (now >= start + times.guessDelay) guessDue = now;
    }
    certainDue += times.certainEvery;
    if (certainDue <= now) certainDue = now + times.certainEvery;
  }
}

std::optional<Failure> watchSilence(dialogs::ProgressBox progress, const std::atomic<bool>& heard) {
  return startDetachedThread("diagnosis", [progress, &heard]() mutable {
    const SilenceWorld world{
        .now = [] { return std::chrono::steady_clock::now(); },
        .sleepUntil = [](std::chrono::steady_clock::time_point until) { std::this_thread::sleep_until(until); },
        .heard = [&heard] { return heard.load(); },
        .certainLook = diagnoseCertain,
        .guess = diagnose,
        .show =
            [&progress](const std::optional<Hint>& hint) {
              if (!hint) {
                progress.setHint({});
              } else {
                const HintMessage message = hintMessage(*hint);
                progress.setHint(message.text, message.command);
              }
            },
    };
    followSilence(world, SilenceTimes{});
  });
}

}  // namespace scanner
