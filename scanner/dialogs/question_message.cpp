/*
 * Joins a question's two text parts around a name the caller supplies.
 */
#include "dialogs/dialogs.h"

namespace scanner::dialogs {

// Adds no spaces or quotes around the name: the two texts must bring their own.
std::string questionMessage(const Question& question, std::string_view shownName) {
  std::string message;
  message.reserve(question.textBeforeName.size() + shownName.size() +
                  question.textAfterName.size());
  message += question.textBeforeName;
  message += shownName;
  message += question.textAfterName;
  return message;
}

}  // namespace scanner::dialogs
