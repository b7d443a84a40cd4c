#include "main/question.h"

#include <string_view>

#include "dialogs/display_text.h"

namespace scanner {

namespace {

std::string sentence(std::string_view name, const Ipv4Address& address) {
  std::string text = "Discovered instance '";
  text += name;
  text += "' at " + dottedDecimal(address) + ". Would you like to visit it now?";
  return text;
}

}  // namespace

std::string questionText(const syncMessage& found) {
  return sentence(found.licenseName, found.address);
}

dialogs::Question visitQuestion(const syncMessage& found) {
  return {.title = "Halcyonix found",
          .textBeforeName = "Discovered instance '",
          .name = dialogs::isolatedForDisplay(found.licenseName),
          .textAfterName =
              "' at " + dottedDecimal(found.address) + ". Would you like to visit it now?",
          .okLabel = "Yes",
          .cancelLabel = "No"};
}

}  // namespace scanner
