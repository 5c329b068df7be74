#include "news/history.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/test_support.h"

namespace news {
namespace {

using testsupport::TempDir;

TEST(History, WhatIsCommittedStaysAndWhatIsNotIsGone) {
  TempDir dir;
  const std::string path = dir / "history";
  std::string error;
  {
    History h;
    ASSERT_TRUE(h.Open(path, &error)) << error;
    EXPECT_FALSE(h.Contains("<1@ferret>"));
    ASSERT_TRUE(h.Remember("<1@ferret>", 1000, &error)) << error;
    // Seen at once, within the same transaction: a batch that carries an
    // article twice files it once.
    EXPECT_TRUE(h.Contains("<1@ferret>"));
    ASSERT_TRUE(h.Commit(&error)) << error;
    ASSERT_TRUE(h.Remember("<2@ferret>", 1001, &error)) << error;
    // Ends without a commit, as a run that is killed.
  }
  History h;
  ASSERT_TRUE(h.Open(path, &error)) << error;
  EXPECT_TRUE(h.Contains("<1@ferret>"));
  EXPECT_FALSE(h.Contains("<2@ferret>"));
  EXPECT_EQ(h.Count(), 1u);
}

TEST(History, RefusesWhatIsNoMessageId) {
  TempDir dir;
  History h;
  std::string error;
  ASSERT_TRUE(h.Open(dir / "history", &error)) << error;
  EXPECT_TRUE(h.Remember("<" + std::string(kMessageIdCapacity - 2, 'a') + ">", 1, &error)) << error;
  EXPECT_FALSE(h.Remember("<" + std::string(kMessageIdCapacity - 1, 'a') + ">", 1, &error));
  EXPECT_FALSE(h.Remember("", 1, &error));
  EXPECT_FALSE(h.Contains(""));
  // An entry already there keeps its arrival time.
  ASSERT_TRUE(h.Remember("<x@y>", 5, &error));
  ASSERT_TRUE(h.Remember("<x@y>", 9, &error));
  int64_t seen = 0;
  h.RemoveWhere([&](std::string_view id, int64_t arrived) { if (id == "<x@y>") seen = arrived; return false; }, &error);
  EXPECT_EQ(seen, 5);
}

TEST(History, RemovesTheEntriesTheVisitorPicks) {
  TempDir dir;
  History h;
  std::string error;
  ASSERT_TRUE(h.Open(dir / "history", &error)) << error;
  for (int i = 0; i < 5000; ++i)
    ASSERT_TRUE(h.Remember("<" + std::to_string(i) + "@ferret>", i, &error)) << error;
  ASSERT_TRUE(h.Commit(&error));
  EXPECT_EQ(h.RemoveWhere([](std::string_view, int64_t arrived) { return arrived < 4000; }, &error), 4000);
  ASSERT_TRUE(h.Commit(&error));
  EXPECT_EQ(h.Count(), 1000u);
  EXPECT_FALSE(h.Contains("<3999@ferret>"));
  EXPECT_TRUE(h.Contains("<4000@ferret>"));
  EXPECT_TRUE(h.Contains("<4999@ferret>"));
}

// A second program waits for the first one's commit, and then sees its
// entries: two receivers at the same time never both take one article.
TEST(History, ASecondWriterSeesTheFirstOnesCommit) {
  TempDir dir;
  const std::string path = dir / "history";
  std::string error;
  History first;
  ASSERT_TRUE(first.Open(path, &error)) << error;
  ASSERT_TRUE(first.Remember("<1@ferret>", 1, &error));
  // The child opens its own handle: one is never used across a fork.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    History second;
    std::string e;
    (void)!write(ready[1], "x", 1);
    _exit(second.Open(path, &e) && second.Contains("<1@ferret>") ? 0 : 1);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  usleep(200 * 1000);  // the child now waits for the write transaction
  ASSERT_TRUE(first.Commit(&error)) << error;
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace news
