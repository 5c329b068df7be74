#include "news/sequence.h"

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/article_number.h"
#include "news/replace_file.h"
#include "platform/exit_chain.h"

namespace {

void WriteSequence(const std::string& path, uint64_t next) {
  std::string line = PadLeftWith(ArticleNumberText(next), '0', 4);
  if (!ReplaceTextFile(path, [&](platform::TextFile& f) { platform::TextWriteLine(f, line); }))
    platform::Halt(0);
}

}  // namespace

std::string SequencePath() { return ToDosPath(config::LIBDIR + "|news|seq"); }

std::string NextSequence() {
  std::string path = SequencePath();
  if (!FileExists(path)) {
    WriteSequence(path, 2);
    return "0001";
  }
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) platform::Halt(0);
  // The whole first line: a number past 9999 must not lose its last digit.
  std::string line;
  platform::TextReadLine(f, &line, kTextCapacity);
  if (!FdClose(f)) platform::Halt(0);
  uint64_t number = 0;
  if (!ParseSequenceNumber(line, &number)) {
    ShowError("Sequence file corruption. Re-creating.");
    WriteSequence(path, 2);
    return "0001";
  }
  // Starting again from 1 would repeat Message-IDs already sent out.
  if (number == UINT64_MAX) {
    ShowError("Sequence number " + ArticleNumberText(number) + " cannot be raised.");
    platform::Halt(0);
  }
  WriteSequence(path, number + 1);
  return line.substr(line.find_first_not_of(' '));
}
