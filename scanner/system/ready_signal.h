// A flag one thread raises and lowers and another can wait on together with
// other sources (see wait.h).
#pragma once

#include <memory>

#include "system/failure.h"
#include "system/wait.h"

namespace scanner {

// Signalled from raise() until lower(). Raising a raised flag, or lowering a
// lowered one, changes nothing. Never blocks. raise() and lower() are not
// called at the same time (their caller holds a lock); waiting is free-threaded.
class ReadySignal {
 public:
  // A lowered flag, or why the system could not provide one.
  static Expected<ReadySignal> create();

  void raise();
  void lower();
  // Signalled exactly while the flag is raised.
  Waitable waitable() const;

  struct Native;  // the platform's
  explicit ReadySignal(std::unique_ptr<Native> native);
  ReadySignal(ReadySignal&&) noexcept;
  ReadySignal& operator=(ReadySignal&&) noexcept;
  ~ReadySignal();

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace scanner
