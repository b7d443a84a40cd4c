#include "main/question.h"

#include <gtest/gtest.h>

#include "main/browser.h"

namespace scanner {
namespace {

const Ipv4Address kLab{{192, 168, 1, 20}};

TEST(QuestionText, NamesTheInstanceAndItsAddressWithTheNamesExactBytes) {
  EXPECT_EQ(questionText({kLab, "Lab 3"}),
            "Discovered instance 'Lab 3' at 192.168.1.20. Would you like to visit it now?");
  EXPECT_EQ(questionText({Ipv4Address{{10, 0, 0, 7}}, "<unknown>"}),
            "Discovered instance '<unknown>' at 10.0.0.7. Would you like to visit it now?");
  EXPECT_EQ(questionText({kLab, ""}),
            "Discovered instance '' at 192.168.1.20. Would you like to visit it now?");
  EXPECT_EQ(questionText({kLab, "x\r\xff"}),
            "Discovered instance 'x\r\xff' at 192.168.1.20. Would you like to visit it now?");
}

TEST(VisitQuestion, AsksWithYesAsTheDefaultAndTheNameIsolated) {
  const dialogs::Question question = visitQuestion({kLab, "Lab 3\n"});
  EXPECT_EQ(question.title, "Halcyonix found");
  EXPECT_EQ(question.name, "\u2068Lab 3\u240A\u2069");
  EXPECT_EQ(dialogs::questionMessage(question, question.name),
            "Discovered instance '\u2068Lab 3\u240A\u2069' at 192.168.1.20. "
            "Would you like to visit it now?");
  EXPECT_EQ(dialogs::questionMessage(question, "L\u2026"),
            "Discovered instance 'L\u2026' at 192.168.1.20. Would you like to visit it now?");
  EXPECT_EQ(question.okLabel, "Yes");
  EXPECT_EQ(question.cancelLabel, "No");
}

TEST(Browser, OpensThePlainHttpPageOfTheAddress) {
  EXPECT_EQ(instanceUrl(kLab), "http://192.168.1.20");
  EXPECT_EQ(instanceUrl(Ipv4Address{{10, 0, 0, 7}}), "http://10.0.0.7");
}

}  // namespace
}  // namespace scanner
