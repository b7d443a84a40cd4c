#include "main/silence_hint.h"

#include "diagnosis/decide.h"
#include "diagnosis/local_network_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace scanner {
namespace {

using Clock = SilenceWorld::Clock;
using std::chrono::milliseconds;

// What the line said from when on, in milliseconds since the box; nullopt: no line.
struct Shown {
  long at;
  std::optional<Cause> cause;
  friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
  *out << shown.at << " ms: " << (shown.cause ? static_cast<int>(*shown.cause) : -1);
}

// The machine over time: which certain cause holds (General: none), what a
// guess finds besides, how long a guess takes, and when a datagram comes.
struct Machine {
  std::function<Cause(long ms)> certain = [](long) { return Cause::General; };
  std::function<Cause(long ms)> guessed = [](long) { return Cause::General; };
  long guessTakes = 0;
  long heardAt = 70'000;
};

// Runs the schedule against `machine` on a clock of its own, with the product's times.
std::vector<Shown> run(const Machine& machine) {
  const Clock::time_point start{};
  Clock::time_point now = start;
  const auto elapsed = [&] { return static_cast<long>(std::chrono::duration_cast<milliseconds>(now - start).count()); };
  std::vector<Shown> shown;
  const SilenceTimes times{milliseconds(2000), milliseconds(20'000), milliseconds(5000)};
  const SilenceWorld world{
      .now = [&] { return now; },
      .sleepUntil = [&](Clock::time_point until) { now = std::max(now, until); },
      .heard = [&] { return elapsed() >= machine.heardAt; },
      .certainLook = [&] { return Hint{machine.certain(elapsed())}; },
      .guess =
          [&](Clock::time_point deadline) {
            EXPECT_EQ(deadline - now, times.lookDeadline);
            const Cause certain = machine.certain(elapsed());
            const Cause found = isCertain(certain) ? certain : machine.guessed(elapsed());
            now += milliseconds(machine.guessTakes);
            return Hint{found};
          },
      .show =
          [&](const std::optional<Hint>& hint) {
            shown.push_back({elapsed(), hint ? std::optional{hint->cause} : std::nullopt});
          },
  };
  followSilence(world, times);
  return shown;
}

// A cause that holds from `from` until `until` (milliseconds), General otherwise.
std::function<Cause(long)> during(Cause cause, long from, long until) {
  return [=](long ms) { return from <= ms && ms < until ? cause : Cause::General; };
}

TEST(FollowSilence, ShowsCertainCausesAtOnceAndGuessesAfterTheDelay) {
  constexpr auto kNone = std::nullopt;
  struct Case {
    const char* name;
    Machine machine;
    std::vector<Shown> shown;
  };
  const Case cases[] = {
      {"nothing certain: the first guess at the delay, shown once while it stays", {},
       {{20'000, Cause::General}}},
      {"not connected from the start: at once", {.certain = during(Cause::NotConnected, 0, 1'000'000)},
       {{0, Cause::NotConnected}}},
      {"not connected until 7 s: gone at the next check, the guess at the delay",
       {.certain = during(Cause::NotConnected, 0, 7000)},
       {{0, Cause::NotConnected}, {8000, kNone}, {20'000, Cause::General}}},
      {"cut off at 31 s, after the first guess: within 2 s",
       {.certain = during(Cause::NotConnected, 31'000, 1'000'000)},
       {{20'000, Cause::General}, {32'000, Cause::NotConnected}}},
      {"connected again at 25 s: the line goes and a guess is made at once",
       {.certain = during(Cause::NotConnected, 0, 25'000),
        .guessed = during(Cause::FirewalldBlocks, 0, 1'000'000)},
       {{0, Cause::NotConnected}, {26'000, kNone}, {26'000, Cause::FirewalldBlocks}}},
      {"a firewall mended at 35 s: the next guess says so",
       {.guessed = during(Cause::FirewalldBlocks, 0, 35'000)},
       {{20'000, Cause::FirewalldBlocks}, {40'000, Cause::General}}},
      {"a guess that takes its whole time: shown then, the next one a delay after the first",
       {.guessed = during(Cause::UfwOn, 0, 1'000'000), .guessTakes = 5000},
       {{25'000, Cause::UfwOn}}},
      {"a datagram before the delay: nothing", {.heardAt = 15'000}, {}},
      {"a datagram while the cause holds: nothing more",
       {.certain = during(Cause::NotConnected, 0, 10'000), .heardAt = 9000}, {{0, Cause::NotConnected}}},
      {"a datagram during the guess: its finding is not shown",
       {.guessed = during(Cause::UfwOn, 0, 1'000'000), .guessTakes = 3000, .heardAt = 21'000}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.machine), c.shown) << c.name;
  }
}

TEST(FollowSilence, GuessesAgainEveryDelay) {
  std::vector<long> guesses;
  Machine machine;
  machine.guessed = [&guesses](long ms) {
    guesses.push_back(ms);
    return Cause::General;
  };
  run(machine);
  EXPECT_EQ(guesses, (std::vector<long>{20'000, 40'000, 60'000}));
}

// macOS 15 asks the user when the first probe goes out, and refuses probes
// until the user answers: the line asks first, says "refused" only after a
// minute of refusals, and goes at the first probe that gets through.
TEST(FollowSilence, LocalNetworkAskedForIsNotRefusedAndGoesOnceAllowed) {
  for (const long allowedAt : {1'500L, 30'000L, 90'000L}) {
    SCOPED_TRACE(allowedAt);
    LocalNetworkWatch watch;
    const std::vector<Ipv4Address> broadcasts{Ipv4Address{{192, 168, 1, 255}}};
    Machine machine;
    machine.heardAt = 120'000;
    // Each look probes when due, with a sender refused until the user allows.
    machine.certain = [&](long ms) {
      if (probeNow(watch, broadcasts)) {
        const ProbeOutcome outcome = ms < allowedAt ? ProbeOutcome{true, false} : ProbeOutcome{false, true};
        watch = afterProbe(watch, broadcasts, outcome, 15, Clock::time_point{} + milliseconds(ms));
      }
      Findings findings;
      findings.localNetwork = watch.access;
      findings.macosMajor = 15;
      return decide(findings).cause;
    };
    const auto shown = run(machine);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), (Shown{0, Cause::LocalNetworkAsking}));
    for (const auto& line : shown) {
      const bool refused = line.cause == Cause::LocalNetworkDenied;
      EXPECT_EQ(refused, allowedAt > 60'000 && line.at >= 60'000 && line.at < allowedAt) << line.at;
      if (line.at >= allowedAt) {
        EXPECT_NE(line.cause, Cause::LocalNetworkAsking) << line.at;
        EXPECT_NE(line.cause, Cause::LocalNetworkDenied) << line.at;
      }
    }
    // Gone within one check of the success.
    const auto gone = std::find_if(shown.begin(), shown.end(), [&](const Shown& line) {
      return line.at >= allowedAt && !line.cause;
    });
    ASSERT_NE(gone, shown.end());
    EXPECT_LT(gone->at, allowedAt + 2'000);
  }
}

}  // namespace
}  // namespace scanner
