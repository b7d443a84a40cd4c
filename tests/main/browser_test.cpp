#include "main/browser.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

TEST(OpenerFailure, SaysWhatHappenedAndWhichPageWasNotOpened) {
  using Kind = OpenerEnd::Kind;
  struct Case {
    OpenerEnd end;
    std::optional<std::string> told;
  };
  for (const Case& c : {
           Case{{Kind::Running, "xdg-open"}, std::nullopt},
           Case{{Kind::Exited, "xdg-open", 0}, std::nullopt},
           Case{{Kind::Exited, "xdg-open", 3},
                "xdg-open exited with status 3 without opening http://127.0.0.5"},
           Case{{Kind::Exited, "open", 1}, "open exited with status 1 without opening http://127.0.0.5"},
           Case{{Kind::Signalled, "xdg-open", 9, "Killed"},
                "xdg-open was ended by signal 9 (Killed) without opening http://127.0.0.5"},
           Case{{Kind::Signalled, "xdg-open", 64, ""},
                "xdg-open was ended by signal 64 without opening http://127.0.0.5"},
           Case{{Kind::NotStarted, "xdg-open", 0, "exec: \"xdg-open\": No such file or directory"},
                "exec: \"xdg-open\": No such file or directory (http://127.0.0.5 not opened)"},
           Case{{Kind::NotStarted, "the shell", 0, "Application not found"},
                "Application not found (http://127.0.0.5 not opened)"},
       }) {
    EXPECT_EQ(openerFailure(c.end, "http://127.0.0.5"), c.told) << c.end.reason;
  }
}

}  // namespace
}  // namespace scanner
