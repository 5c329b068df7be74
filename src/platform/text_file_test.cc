#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "support/test_support.h"

namespace platform {
namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;
using Lines = std::vector<std::string>;

class TextFileTest : public ::testing::Test {
 protected:
  // Every line of the file, read until TextEof, or nothing when it cannot be opened.
  Lines ReadLines(const std::string& content, size_t capacity = 255, LineEnd end = LineEnd::kAny) {
    dir_.WriteFile("in.txt", content);
    TextFile f;
    f.name = "E:\\IN.TXT";
    Lines lines;
    EXPECT_EQ(TextReset(f), kOk);
    if (f.mode != FileMode::kInput) return lines;
    while (!TextEof(f)) {
      std::string line;
      TextReadLine(f, &line, capacity, end);
      lines.push_back(line);
    }
    EXPECT_EQ(TextClose(f), kOk);
    return lines;
  }

  TempDir dir_;
  ScopedEnv drive_{"DRELLO_DRIVE_E", dir_.path().c_str()};
};

// Every line of a text held in memory.
Lines MemoryLines(std::string_view text) {
  Lines lines;
  TextLines reader(text);
  for (std::string_view line; reader.Next(&line);) lines.emplace_back(line);
  return lines;
}

TEST_F(TextFileTest, ReadsLinesEndedAnyWay) {
  struct Case {
    std::string content;
    Lines lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"one\r\n\r\ntwo", {"one", "", "two"}},  // empty line; last line without line end
      {"a\n\rb", {"a", "", "b"}},              // LF CR is two line ends
      {"", {}},
      {"\r\n", {""}},
      // A Ctrl-Z as the last byte ends the text (a file copied from DOS);
      // anywhere else it is a byte of the line.
      {"one\r\ntwo\x1A", {"one", "two"}},
      {"one\r\n\x1A", {"one"}},
      {"\x1A", {}},
      {"one\r\ntwo\x1Athree\r\n", {"one", "two\x1Athree"}},
      {"\x1A" "after", {"\x1A" "after"}},
      {"a\x1A\x1A", {"a\x1A"}},
      {"a\n\x1A\n", {"a", "\x1A"}},
      {"one\r", {"one"}},
      {"a\r\x1A", {"a"}},
      {"a\rb\r\nc\n", {"a", "b", "c"}},
  };
  // A file read line by line and a text in memory split into lines agree.
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLines(c.content), c.lines) << testing::PrintToString(c.content);
    EXPECT_EQ(MemoryLines(c.content), c.lines) << testing::PrintToString(c.content);
  }
}

TEST_F(TextFileTest, ReadsTheRestOfAFileWhole) {
  // Small and large files (past the size that takes whole pages from the
  // system), after a line read the usual way.
  for (size_t size : {size_t{10}, TableMemory::kLargeFrom + 3}) {
    SCOPED_TRACE(size);
    std::string rest(size, 'r');
    for (size_t i = 7; i < size; i += 13) rest[i] = '\n';
    dir_.WriteFile("in.txt", "first\r\n" + rest);
    TextFile f;
    f.name = "E:in.txt";
    ASSERT_EQ(TextReset(f), kOk);
    std::string line;
    TextReadLine(f, &line, 255);
    EXPECT_EQ(line, "first");
    TextBlock block;
    TextReadAll(f, &block);
    EXPECT_EQ(block.text(), rest);
    EXPECT_TRUE(TextEof(f));
    EXPECT_EQ(TextClose(f), kOk);
  }
}

TEST_F(TextFileTest, ReadsWithOneKindOfLineEnd) {
  EXPECT_EQ(ReadLines("a\rb\nc\r\n", 255, LineEnd::kLineFeed), (Lines{"a\rb", "c\r"}));
  EXPECT_EQ(ReadLines("a\nb\r\nc\rd", 255, LineEnd::kCarriageReturn), (Lines{"a\nb", "c", "d"}));
}

TEST_F(TextFileTest, CutsALongLineAndSkipsItsRest) {
  EXPECT_EQ(ReadLines("abcdefgh\r\nxy\r\nabcd", 4), (Lines{"abcd", "xy", "abcd"}));
  EXPECT_EQ(ReadLines("abcdefgh\rxy", 0), (Lines{"", ""}));
}

TEST_F(TextFileTest, ReadsLinesAcrossTheReadBuffer) {
  // Lines that straddle the 64 KiB read chunk, one with its CR LF split by it.
  std::string first(65535, 'x');
  std::string second(70000, 'y');
  EXPECT_EQ(ReadLines(first + "\r\n" + second + "\r\nz", 100000), (Lines{first, second, "z"}));
}

TEST_F(TextFileTest, ACtrlZAtTheEndOfTheReadBufferIsLookedPast) {
  // The Ctrl-Z is the last byte of the first read; what follows it decides.
  std::string head(4095, 'x');
  EXPECT_EQ(ReadLines(head + "\x1A", 100000), (Lines{head}));
  EXPECT_EQ(ReadLines(head + "\x1A" "tail", 100000), (Lines{head + "\x1A" "tail"}));
}

TEST_F(TextFileTest, AnEmptyFileIsAtEofAtOnce) {
  dir_.WriteFile("empty", "");
  TextFile f;
  f.name = "E:empty";
  ASSERT_EQ(TextReset(f), kOk);
  EXPECT_TRUE(TextEof(f));
  EXPECT_EQ(TextClose(f), kOk);
}

TEST_F(TextFileTest, WritesLinesWithLf) {
  TextFile f;
  f.name = "E:\\out.txt";
  ASSERT_EQ(TextRewrite(f), kOk);
  TextWriteLine(f, "Path: host!user");
  TextWrite(f, "a");
  TextWrite(f, "b");
  TextWriteLine(f, "");
  ASSERT_EQ(TextClose(f), kOk);
  EXPECT_EQ(dir_.ReadFile("out.txt"), "Path: host!user\nab\n");
}

TEST_F(TextFileTest, RewriteEmptiesTheExistingFileOfAnotherCase) {
  dir_.WriteFile("L.sys", "old content that is long\r\n");
  TextFile f;
  f.name = "E:\\l.SYS";
  ASSERT_EQ(TextRewrite(f), kOk);
  TextWriteLine(f, "new");
  ASSERT_EQ(TextClose(f), kOk);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"L.sys"});
  EXPECT_EQ(dir_.ReadFile("L.sys"), "new\n");
}

TEST_F(TextFileTest, OpenReportsDosErrors) {
  dir_.MakeDir("sub");
  struct Case {
    const char* name;
    int (*open)(TextFile&);
    int code;
  } cases[] = {
      {"E:\\missing", TextReset, kFileNotFound},
      {"E:\\sub\\missing\\file", TextReset, kPathNotFound},
      {"E:\\sub\\missing\\file", TextRewrite, kPathNotFound},
      {"E:\\sub", TextReset, kAccessDenied},
      {"E:\\SUB", TextRewrite, kAccessDenied},
  };
  for (const Case& c : cases) {
    TextFile f;
    f.name = c.name;
    EXPECT_EQ(c.open(f), c.code) << c.name;
    EXPECT_EQ(f.mode, FileMode::kClosed) << c.name;
    EXPECT_EQ(TextClose(f), kFileNotOpen) << c.name;
  }
}

TEST_F(TextFileTest, CloseOfAClosedFileIs103) {
  TextFile f;
  f.name = "E:\\x";
  EXPECT_EQ(TextClose(f), kFileNotOpen);
  ASSERT_EQ(TextRewrite(f), kOk);
  EXPECT_EQ(TextClose(f), kOk);
  EXPECT_EQ(TextClose(f), kFileNotOpen);
}

TEST_F(TextFileTest, WriteErrorsAreReportedByClose) {
  ScopedEnv dev("DRELLO_DRIVE_D", "/dev");
  for (const char* name : {"/dev/full", "D:\\full", "D:\\FULL"}) {
    TextFile f;
    f.name = name;
    ASSERT_EQ(TextRewrite(f), kOk) << name;
    TextWriteLine(f, "lost");
    EXPECT_EQ(TextClose(f), kDiskFull) << name;
  }
  // Output beyond the buffer fails while writing; the error is kept.
  TextFile f;
  f.name = "/dev/full";
  ASSERT_EQ(TextRewrite(f), kOk);
  TextWrite(f, std::string(200000, 'x'));
  TextWriteLine(f, "more");
  EXPECT_EQ(TextFlush(f), kDiskFull);
  EXPECT_EQ(TextClose(f), kDiskFull);
}

TEST_F(TextFileTest, WritingAFileOpenForInputIsReportedByClose) {
  dir_.WriteFile("in.txt", "x\r\n");
  TextFile f;
  f.name = "E:\\in.txt";
  ASSERT_EQ(TextReset(f), kOk);
  TextWriteLine(f, "y");
  EXPECT_EQ(TextClose(f), kFileNotOpenForOutput);
  EXPECT_EQ(dir_.ReadFile("in.txt"), "x\r\n");
}

TEST_F(TextFileTest, FlushPutsTheTextOnDisk) {
  TextFile f;
  f.name = "E:\\out.txt";
  ASSERT_EQ(TextRewrite(f), kOk);
  TextWriteLine(f, "kept");
  EXPECT_EQ(TextFlush(f), kOk);
  EXPECT_EQ(dir_.ReadFile("out.txt"), "kept\n");
  EXPECT_EQ(TextClose(f), kOk);
}

TEST_F(TextFileTest, FlushToADeviceThatCannotSyncIsNoError) {
  ScopedEnv dev("DRELLO_DRIVE_D", "/dev");
  TextFile f;
  f.name = "D:\\null";
  ASSERT_EQ(TextRewrite(f), kOk);
  TextWriteLine(f, "discarded");
  EXPECT_EQ(TextFlush(f), kOk);
  EXPECT_EQ(TextClose(f), kOk);
}

TEST_F(TextFileTest, ReadingAFileNotOpenForInputStopsTheProgram) {
  TextFile f;
  f.name = "E:\\out.txt";
  ASSERT_EQ(TextRewrite(f), kOk);
  std::string line;
  EXPECT_EXIT(TextReadLine(f, &line, 255), ::testing::ExitedWithCode(kFileNotOpenForInput), "");
  TextClose(f);
}

}  // namespace
}  // namespace platform
