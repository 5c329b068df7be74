// Taking what a neighbour sent: each article of the input is checked, looked
// up in the history, filed with the site's name in front of its Path and an
// Xref line, queued to the neighbours that take its groups (not to those it
// came through) and remembered in the history.
//
// Nothing that arrives is lost: what cannot be read as articles (a broken
// byte count and the rest of the batch after it, an article that fails the
// checks, compressed data that does not decompress) is kept as a new file in
// SPOOL/news/bad/, named in one line of the news log and one error line, and
// the program ends with exit code 1. A kept file holds the bytes as they
// came (a single article with its "#! rnews" line), so that once mended it
// can be given to drello-rnews again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "news/history.h"
#include "rnews/batch_reader.h"

namespace rnews {

// How often compressed data may hold compressed data in turn.
constexpr int kMostPackings = 4;

// Where the bad input is kept: SPOOL/news/bad.
std::string BadFolder();

// Adds "<date> drello-rnews: <text>" to the news log; a log that cannot be
// written is an error line.
void NewsLogLine(std::string_view text);

// Keeps bytes as a new file in the bad folder (made when missing), with the
// reason in the news log and on an error line. False when they could not be
// kept (shown).
bool KeepBad(std::string_view bytes, std::string_view reason);

struct ReceiveCounts {
  long filed = 0;       // stored in one group or more
  long duplicates = 0;  // in the history already: dropped
  long refused = 0;     // no group for them here: dropped
  long kept = 0;        // kept in the bad folder
};

class Receiver {
 public:
  Receiver();
  ~Receiver();
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  // Opens the history; false after the error line. Until Finish the
  // history's entries are committed every kCommitEvery articles and at the
  // program's end, however it ends.
  bool Open();
  // Takes one input; name says where it came from ("standard input", a
  // file's path) in the news log and on the error lines.
  void Take(std::string_view input, std::string_view name);
  // Makes the history's entries durable; false after the error line.
  bool Finish();

  const ReceiveCounts& counts() const { return counts_; }

  static constexpr long kCommitEvery = 1000;

 private:
  void TakeData(std::string_view data, std::string_view whole, const std::string& name, int depth);
  void TakeArticle(const BatchItem& item, const std::string& where);
  void Remember(const std::string& message_id);
  static void CommitAtExit();

  news::History history_;
  bool open_ = false;
  long since_commit_ = 0;
  ReceiveCounts counts_;
  std::string origin_;  // the neighbour it came from (UU_MACHINE), or ""
};

}  // namespace rnews
