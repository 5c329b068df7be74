// The history: the Message-IDs of the articles this site has taken, each
// with the time it arrived, so that an article that comes again (from a
// second neighbour, or a batch sent twice) is filed once.
//
// It lies in LIBDIR|news|history (with its lock file history-lock beside
// it), an LMDB database: a B+tree in one memory-mapped file, answering a
// lookup in a few page reads with a million entries, written copy-on-write
// so that a crash at any moment leaves the last committed state whole
// without a recovery step, and shared safely by programs running at the
// same time (one writer at a time, readers never blocked).
//
// Every use starts a write transaction when none is open; the entries a
// program remembers stay in it until the program commits it (durably, to
// disk), when its batch (or a part of it) is done: the articles themselves
// are written without waiting for the disk, so the history is as current
// as they are. A second program waits for the first one's commit before
// its own first use, so its lookups see every entry the first one made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace news {

// The longest Message-ID the history takes, as news servers limit it.
constexpr size_t kMessageIdCapacity = 250;

std::string HistoryPath();

class History {
 public:
  History();
  ~History();  // an open transaction is given up (nothing it remembered stays)
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Opens the history at path, creating it when missing. False with the
  // reason in *error when it cannot be opened.
  bool Open(const std::string& path, std::string* error);

  // Whether the Message-ID is in the history (committed, or remembered in
  // this transaction).
  bool Contains(std::string_view message_id);
  // Puts the Message-ID in with its arrival time (seconds since 1970); an
  // entry already there is left as it was. False with *error on failure
  // (an ID longer than kMessageIdCapacity, a full history file).
  bool Remember(std::string_view message_id, int64_t arrived, std::string* error);
  // Makes everything remembered (and removed) so far durable and ends the
  // transaction, so that another program may go on. False with *error
  // when the commit failed (nothing since the last commit stays).
  bool Commit(std::string* error);

  // Calls visit for every entry (in Message-ID order); removes those for
  // which it returns true. The removals are part of the transaction.
  // Returns the number removed, or -1 with *error.
  long RemoveWhere(const std::function<bool(std::string_view message_id, int64_t arrived)>& visit,
                   std::string* error);

  // The number of entries.
  size_t Count();

 private:
  struct Store;
  std::unique_ptr<Store> store_;
};

}  // namespace news
