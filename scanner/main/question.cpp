#include "main/question.h"

#include "text/display_text.h"

namespace scanner {

dialogs::Question visitQuestion(const syncMessage& found) {
  return {.title = "Halcyonix found",
          .textBeforeName = "Discovered instance '",
          .name = text::isolatedForDisplay(found.licenseName),
          .textAfterName =
              "' at " + dottedDecimal(found.address) + ". Would you like to visit it now?",
          .okLabel = "Yes",
          .cancelLabel = "No"};
}

}  // namespace scanner
