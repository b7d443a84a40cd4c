#include "dialogs/win32/question_fit.h"

#include "text/display_text.h"
#include "system/wide_text.h"

namespace scanner::dialogs {

std::wstring fittedQuestionMessage(const Question& question, HFONT font, TextRoom room) {
  const std::string shown = text::shortenedToFit(question.name, [&](std::string_view name) {
    const SIZE size = wrappedTextSize(font, widen(questionMessage(question, name)), room.width);
    return size.cx <= room.width && size.cy <= room.height;
  });
  return widen(questionMessage(question, shown));
}

}  // namespace scanner::dialogs
