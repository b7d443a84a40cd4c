#include "main/question.h"

#include <gtest/gtest.h>

#include "main/browser.h"

namespace scanner {
namespace {

const Ipv4Address kLab{{192, 168, 1, 20}};

TEST(VisitQuestion, NamesTheInstanceAndItsAddress) {
  struct Case {
    syncMessage found;
    const char* message;
  };
  for (const Case& c : {
           Case{{kLab, "Lab 3"},
                "Discovered instance 'Lab 3' at 192.168.1.20. Would you like to visit it now?"},
           Case{{Ipv4Address{{10, 0, 0, 7}}, "<unknown>"},
                "Discovered instance '<unknown>' at 10.0.0.7. Would you like to visit it now?"},
           Case{{kLab, ""}, "Discovered instance '' at 192.168.1.20. Would you like to visit it now?"},
       }) {
    const dialogs::Question question = visitQuestion(c.found);
    EXPECT_EQ(dialogs::questionMessage(question, question.name), c.message);
  }
}

TEST(VisitQuestion, AsksWithYesAsTheDefaultAndTheNameShownSafely) {
  const dialogs::Question question = visitQuestion({kLab, "Lab 3\n"});
  EXPECT_EQ(question.title, "Halcyonix found");
  EXPECT_EQ(question.name, "Lab 3\u240A");
  EXPECT_EQ(dialogs::questionMessage(question, question.name),
            "Discovered instance 'Lab 3\u240A' at 192.168.1.20. "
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
