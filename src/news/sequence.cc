#include "news/sequence.h"

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/article_number.h"
#include "common/replace_file.h"
#include "platform/clock.h"
#include "platform/exit_chain.h"
#include "platform/file_lock.h"

namespace news {

using common::Cfg;
using common::FdAssign;
using common::FdClose;
using common::FdReport;
using common::FdReset;
using common::FileExists;
using common::PadLeftWith;
using common::ReplaceTextFile;
using common::ShowError;
using common::ShowRecoveredError;
using common::ToDosPath;
using common::kOpening;
using common::kTextCapacity;

namespace {

void WriteSequence(const std::string& path, uint64_t next) {
  std::string line = PadLeftWith(ArticleNumberText(next), '0', 4);
  if (!ReplaceTextFile(path, [&](platform::TextFile& f) { platform::TextWriteLine(f, line); }))
    platform::Halt(1);
}

}  // namespace

std::string SequencePath() { return ToDosPath(Cfg().LIBDIR + "|news|seq"); }

namespace {

// The number handed out and the next one written, the lock held.
std::string TakeSequence(const std::string& path) {
  if (!FileExists(path)) {
    WriteSequence(path, 2);
    return "0001";
  }
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) platform::Halt(1);
  // The whole first line: a number past 9999 must not lose its last digit.
  std::string line;
  platform::TextReadLine(f, &line, kTextCapacity);
  if (!FdClose(f)) platform::Halt(1);
  uint64_t number = 0;
  if (!ParseSequenceNumber(line, &number)) {
    ShowRecoveredError("Sequence file corruption. Re-creating.");
    // Starting again at 0001 would repeat the Message-IDs of earlier
    // articles, which news servers drop as duplicates. The seconds since
    // 1970 are past any number a site can have counted to by hand, and
    // grow with every later corruption.
    number = static_cast<uint64_t>(platform::EpochSeconds());
    WriteSequence(path, number + 1);
    return ArticleNumberText(number);
  }
  // Starting again from 1 would repeat Message-IDs already sent out.
  if (number == UINT64_MAX) {
    ShowError("Sequence number " + ArticleNumberText(number) + " cannot be raised.");
    platform::Halt(1);
  }
  WriteSequence(path, number + 1);
  return line.substr(line.find_first_not_of(' '));
}

}  // namespace

std::string NextSequence() {
  std::string path = SequencePath();
  // Two postings at the same time must never take the same number: a
  // lock that cannot be taken ends the run before a number is handed out.
  platform::FileLock lock;
  if (!FdReport(static_cast<int16_t>(platform::LockExclusive(path, &lock)), platform::LockPathFor(path), kOpening))
    platform::Halt(1);
  std::string number = TakeSequence(path);
  platform::Unlock(&lock);
  return number;
}

}  // namespace news
