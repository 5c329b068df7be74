// The UUCP queue in the spool: one folder per system below the uucp folder
// of SPOOL. A neighbour's queue lies in one of two layouts, this suite's
// own (dos_queue.h) or Taylor UUCP's (taylor_queue.h); the tools ask a
// neighbour's layout once (spool.h) and then work through QueueLayout alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "queue/job_name.h"

namespace queue {

// The systems file as the queue tools spell its name.
inline constexpr std::string_view kQueueSystemsFile = "l.sys";

// The numbers of command and execute files a neighbour has queued.
struct QueueCounts {
  int commands = 0;
  int executes = 0;
  // The queue could not be read at all: an error line was written in place
  // of the counts.
  bool unread = false;
};

// What the queue tools do with one neighbour's queue.
class QueueLayout {
 public:
  virtual ~QueueLayout() = default;

  // The name the listing and the summary show for the neighbour of an L.sys
  // line; the layout finds the neighbour's folder by it.
  virtual std::string NeighbourName(std::string_view systems_name) const = 0;

  // Counts the neighbour's command and execute files; a folder that cannot
  // be read is reported on its line.
  virtual QueueCounts Count(const std::string& neighbour) = 0;

  // Lists the neighbour's jobs under its name, one line each; nothing when
  // it has none.
  virtual void List(const std::string& neighbour) = 0;

  // Whether a job of that name is queued in a system's folder: the folder
  // that holds the job's own file (in this suite's layout the local system's
  // folder with the job's description, in Taylor's the neighbour's with its
  // command file).
  virtual bool Find(const std::string& system, const JobName& job) = 0;

  // Deletes a job that Find found: every file of it, or nothing after an
  // "Error: " line that says why. The files are checked before the first
  // goes; a file this user may not delete stops the program with the run
  // time's error stop.
  virtual void Delete(const std::string& system, const JobName& job) = 0;
};

// The DOS path of a file or pattern in a system's queue directory:
// SPOOL|uucp|<first 7 characters of system>|<name>.
std::string QueuePath(std::string_view system, std::string_view name);

// Reports a queue directory that could not be searched (any error but "not
// there") with the file diagnostics' line, naming the directory; false for
// a code that is a result of the search itself (found, nothing there).
bool ReportSearchError(std::string_view system, int code);

// The queue folder itself, SPOOL/uucp. Nothing outside it is ever deleted.
std::string QueueFolder();

// True when the queue folder is there; otherwise an "Error: Path Not Found: "
// line names it: a spool folder that does not exist (a typing error in
// drello.cfg) is no empty queue.
bool QueueFolderThere();

// Whether a job's files may all be deleted, checked before the first goes
// so that no job is left half deleted: false after an "Error: Not in queue: "
// line for the first that is reached through a link, is not a regular file
// or lies out of the queue (a file that is not there passes); a file this
// user may not delete (its folder not writable, for one) stops the program
// with the run time's error stop that its deletion would give. Empty paths
// are skipped.
bool MayDeleteQueueFiles(const std::vector<std::string>& paths);

// Deletes a file of the queue that MayDeleteQueueFiles let pass; one that is
// not there is skipped, one that cannot be deleted is the run time's I/O
// error stop.
void DeleteQueueFile(const std::string& path);

}  // namespace queue
