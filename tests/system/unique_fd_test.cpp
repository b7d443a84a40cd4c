#include "system/unique_fd.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace scanner {
namespace {

void write(const UniqueFd& fd, const std::string& text) {
  ASSERT_EQ(::write(fd.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(ReadInto, AppendsWhatCameKeepsAtMostTheLimitAndTellsNothingYetFromTheEnd) {
  auto pipe = openPipe(/*nonBlocking=*/true);
  ASSERT_TRUE(pipe.ok()) << pipe.failure().text;
  std::string text = "ab";
  EXPECT_EQ(readInto(pipe->readEnd.get(), text), ReadOutcome::nothingNow);

  write(pipe->writeEnd, "cdef");
  EXPECT_EQ(readInto(pipe->readEnd.get(), text, 4), ReadOutcome::data);
  EXPECT_EQ(text, "abcd") << "the rest is read and dropped";
  EXPECT_EQ(readInto(pipe->readEnd.get(), text), ReadOutcome::nothingNow);

  write(pipe->writeEnd, "gh");
  EXPECT_EQ(readInto(pipe->readEnd.get(), text), ReadOutcome::data);
  EXPECT_EQ(text, "abcdgh");
  pipe->writeEnd.reset();
  EXPECT_EQ(readInto(pipe->readEnd.get(), text), ReadOutcome::ended);
  EXPECT_EQ(readInto(-1, text), ReadOutcome::ended) << "a read that fails";
}

}  // namespace
}  // namespace scanner
