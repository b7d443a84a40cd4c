// The dialog facility: the three kinds of box the scanner shows. Every call
// may come from any thread, also while another thread is blocked; no box
// depends on the calling thread's being free. One backend file implements
// this interface for each desktop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "system/failure.h"
#include "system/wait.h"

namespace scanner::dialogs {

// The least address space in which the facility can show every box; 0 when
// it needs no more than the program itself. Below it the toolkit may fail
// where it cannot report why.
std::uint64_t leastAddressSpace();

// The least number of descriptors the process must be allowed to have open
// for the facility to show every box and the program to open the page; 0
// when the system sets no such limit. Below it the toolkit fails where it
// cannot report why.
std::uint64_t leastDescriptors();

// Starts the facility's set-up in the background so that the first box
// appears sooner; optional, never blocks.
void prepare();

// Ends every box still on screen, from whatever thread shows it; called just
// before the program ends, so that no box of a finished run stays behind.
void endAll();

// Shows a modal alert of the critical kind with `text` as its headline and
// the platform's single acknowledgement button, and returns once the user
// has dismissed it. A box that cannot be shown is passed over.
void showError(const std::string& text);

// An indeterminate progress box on screen, with a way for the user to cancel it.
class ProgressBox {
 public:
  struct State;  // the backend's
  explicit ProgressBox(std::shared_ptr<State> state) : state_(std::move(state)) {}

  // Signalled once the box has ended by itself: the user cancelled it or it
  // broke down. Of no account once close() has been called.
  Waitable endEvent() const;

  // Ends the box and returns only once it is gone from the screen.
  void close();

  // Shows `text` below the bar as an information message, with `command`,
  // when given, on a line of its own with a button that copies it; replaces
  // any earlier hint and has screen readers announce each change. An empty
  // `text` takes the hint away. The box has the hint's room from the start:
  // its size and its buttons' places never change. Of no account once the
  // box has ended or been closed. Returns without waiting for the screen.
  void setHint(const std::string& text, const std::string& command = {});

 private:
  std::shared_ptr<State> state_;
};

// Shows a progress box whose bar pulses without end, with `title` as its
// description line, or returns why it cannot be shown.
Expected<ProgressBox> showProgress(const std::string& title);

// A question with two answers. Its message is a sentence around a name from
// outside, kept apart so that a backend can shorten the name alone.
struct Question {
  std::string title;           // the headline
  std::string textBeforeName;  // the message's start, up to the name
  std::string name;            // the name's display form; a backend shortens it only at
                               // cluster boundaries, as shortenedToFit does
  std::string textAfterName;   // the message's rest, after the name
  std::string okLabel;         // the default button's label
  std::string cancelLabel;     // the cancel button's label
};

// The question's whole message: textBeforeName + shownName + textAfterName.
std::string questionMessage(const Question& question, std::string_view shownName);

// Shows a modal alert of the ordinary kind with the cancel button, then the
// OK button; OK is the default. True only when the user chose OK; any other
// way the box ends, the display going away included, is false. On OK the
// answer is given before the box is torn down, so that what it starts
// cannot be lost with the box. Returns why, when the box could not be shown
// or broke down for another reason than the display going away.
Expected<bool> ask(const Question& question);

}  // namespace scanner::dialogs
