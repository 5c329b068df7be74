/*
 * Stores each Message-ID as an LMDB key with its arrival time as the value, in the file's single
 * unnamed database. Open has to succeed first: until then Contains answers false, Count 0, and the
 * other calls fail. Lookups, additions, removals and counting share the one write transaction held
 * in Store, which Begin starts on demand, so each sees the uncommitted changes of the others.
 * Commit ends that transaction, and the next call starts a new one.
 */
#include "news/history.h"

#include <lmdb.h>

#include <cstring>

#include "common/config.h"
#include "common/paths.h"

namespace news {

using common::Cfg;
using common::ToDosPath;

namespace {

// The map is reserved address space, not disk: the file grows as entries
// come. A million entries take about 150 MB.
constexpr size_t kMapSize = size_t{4} << 30;

std::string Reason(const char* what, int rc) { return std::string(what) + ": " + mdb_strerror(rc); }

}  // namespace

struct History::Store {
  MDB_env* env = nullptr;
  MDB_txn* txn = nullptr;
  MDB_dbi dbi = 0;

  // The order matters: LMDB wants the transaction ended before its environment is closed.
  ~Store() {
    if (txn) mdb_txn_abort(txn);
    if (env) mdb_env_close(env);
  }
  // Starts the write transaction when none is open.
  bool Begin(std::string* error) {
    if (txn) return true;
    int rc = mdb_txn_begin(env, nullptr, 0, &txn);
    if (rc != 0) {
      txn = nullptr;
      *error = Reason("starting a transaction", rc);
      return false;
    }
    return true;
  }
};

std::string HistoryPath() { return ToDosPath(Cfg().LIBDIR + "|news|history"); }

// Defaulted here rather than in the header, because unique_ptr needs the complete Store to destroy
// it.
History::History() = default;
History::~History() = default;

bool History::Open(const std::string& path, std::string* error) {
  // Built in a local and moved into store_ only at the end, so a failed Open leaves a history that
  // was already open in use.
  auto store = std::make_unique<Store>();
  int rc = mdb_env_create(&store->env);
  if (rc == 0) rc = mdb_env_set_mapsize(store->env, kMapSize);
  // One file (and its lock file "<path>-lock"), not a folder; the programs
  // of a site run as different users of one group: rw for the group.
  if (rc == 0) rc = mdb_env_open(store->env, path.c_str(), MDB_NOSUBDIR, 0664);
  if (rc != 0) {
    *error = Reason(path.c_str(), rc);
    return false;
  }
  if (!store->Begin(error)) return false;
  // The null name selects the unnamed main database. Committing makes the handle valid for later
  // transactions.
  rc = mdb_dbi_open(store->txn, nullptr, 0, &store->dbi);
  if (rc == 0) rc = mdb_txn_commit(store->txn);
  store->txn = nullptr;
  if (rc != 0) {
    *error = Reason(path.c_str(), rc);
    return false;
  }
  store_ = std::move(store);
  return true;
}

bool History::Contains(std::string_view message_id) {
  std::string error;
  // False also stands for a history that is not open, an ID outside 1 to 250 bytes, or a
  // transaction that could not start.
  if (!store_ || message_id.empty() || message_id.size() > kMessageIdCapacity || !store_->Begin(&error)) return false;
  MDB_val key{message_id.size(), const_cast<char*>(message_id.data())};
  MDB_val value;
  return mdb_get(store_->txn, store_->dbi, &key, &value) == 0;
}

bool History::Remember(std::string_view message_id, int64_t arrived, std::string* error) {
  if (!store_) {
    *error = "the history is not open";
    return false;
  }
  if (message_id.empty() || message_id.size() > kMessageIdCapacity) {
    *error = "a Message-ID of " + std::to_string(message_id.size()) + " bytes";
    return false;
  }
  if (!store_->Begin(error)) return false;
  MDB_val key{message_id.size(), const_cast<char*>(message_id.data())};
  MDB_val value{sizeof arrived, &arrived};
  int rc = mdb_put(store_->txn, store_->dbi, &key, &value, MDB_NOOVERWRITE);
  // A duplicate counts as success: remembering an ID with 5 and then 9 returns true twice and
  // keeps 5.
  if (rc == MDB_KEYEXIST) return true;
  if (rc != 0) {
    *error = Reason("adding an entry", rc);
    return false;
  }
  return true;
}

bool History::Commit(std::string* error) {
  if (!store_) {
    *error = "the history is not open";
    return false;
  }
  if (!store_->txn) return true;
  int rc = mdb_txn_commit(store_->txn);
  // LMDB frees the transaction even when the commit fails, so the pointer is cleared before rc is
  // looked at; ~Store would otherwise abort freed memory.
  store_->txn = nullptr;
  if (rc != 0) {
    *error = Reason("writing the history", rc);
    return false;
  }
  return true;
}

long History::RemoveWhere(const std::function<bool(std::string_view, int64_t)>& visit, std::string* error) {
  if (!store_) {
    *error = "the history is not open";
    return -1;
  }
  if (!store_->Begin(error)) return -1;
  MDB_cursor* cursor;
  int rc = mdb_cursor_open(store_->txn, store_->dbi, &cursor);
  if (rc != 0) {
    *error = Reason("reading the history", rc);
    return -1;
  }
  long removed = 0;
  MDB_val key, value;
  for (rc = mdb_cursor_get(cursor, &key, &value, MDB_FIRST); rc == 0;
       rc = mdb_cursor_get(cursor, &key, &value, MDB_NEXT)) {
    int64_t arrived = 0;
    // Copied, since LMDB does not promise alignment for the value; one of another size reaches the
    // visitor as time 0.
    if (value.mv_size == sizeof arrived) std::memcpy(&arrived, value.mv_data, sizeof arrived);
    // The ID points into the memory map, so the visitor must copy it to keep it beyond the call.
    if (!visit({static_cast<const char*>(key.mv_data), key.mv_size}, arrived)) continue;
    // After a deletion MDB_NEXT yields the entry that followed the deleted one, so none is
    // skipped.
    rc = mdb_cursor_del(cursor, 0);
    if (rc != 0) break;
    ++removed;
  }
  mdb_cursor_close(cursor);
  // MDB_NOTFOUND is the normal end of the walk, also for an empty history.
  if (rc != 0 && rc != MDB_NOTFOUND) {
    *error = Reason("removing history entries", rc);
    return -1;
  }
  return removed;
}

size_t History::Count() {
  MDB_stat stat;
  std::string error;
  if (!store_ || !store_->Begin(&error) || mdb_stat(store_->txn, store_->dbi, &stat) != 0) return 0;
  return stat.ms_entries;
}

}  // namespace news
