#include "main/silence_hint.h"

#include <chrono>
#include <thread>

#include "diagnosis/diagnose.h"
#include "system/detached_thread.h"

namespace scanner {

std::optional<Failure> watchSilence(dialogs::ProgressBox progress, const std::atomic<bool>& heard,
                                    std::optional<Hint> early) {
  if (early) progress.setHint(hintText(*early));
  return startDetachedThread("diagnosis", [progress, &heard]() mutable {
    auto next = std::chrono::steady_clock::now() + kSilenceHintDelay;
    for (;;) {
      std::this_thread::sleep_until(next);
      if (heard) return;
      const Hint hint = diagnose();
      if (heard) return;
      progress.setHint(hintText(hint));
      next += kSilenceHintDelay;
    }
  });
}

}  // namespace scanner
