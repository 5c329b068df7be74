// Taylor UUCP's queue, as its uucp and uux leave it, read beside the
// queue's own layout: below the uucp folder of SPOOL one folder per system
// named by its whole name, holding the command files in "C./" (C. + grade +
// sequence, one line per transfer), the data files in "D./" (and the data
// files that become execute files elsewhere in "D.X/") and the execute
// files received in "X./".
//
// Whatever a command file says, nothing outside its system's folder is read
// or deleted: the folders are entered without following a symbolic link,
// data files are looked up by names that cannot leave their folder, and a
// local file that an S line sends is only looked at for its size, never
// opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/folder.h"
#include "queue/job_name.h"
#include "queue/queue_layout.h"

namespace queue {

// One line of a command file: "S from to user -options temp mode [notify
// [size]]" sends a file, "E" the same plus notify, size and a command line
// executes a command there, "R from to user -options" fetches a file, "X"
// asks the neighbour to send one on. With "q" among the options the fields
// are backslash-quoted.
struct TaylorLine {
  char kind = 0;  // 'S', 'E', 'R' or 'X'
  std::string from, to, user, options, temp, command;
};

// Parses a line as Taylor's programs do (fields separated by blanks or
// tabs); false for a line that is not a transfer.
bool ParseTaylorLine(std::string_view line, TaylorLine* out);

// What the listing shows for a line: the command line of an E line,
// "uucp <from> <system>!<to>" for an S line, "uucp <system>!<from> <to>" for
// an R or X line.
std::string TaylorCommandText(const TaylorLine& line, std::string_view system);

// The folder of the system's folder that holds the data file a temp field
// names: "D.X" for a name that starts with "D.X", "D." for another name that
// starts with "D.", and "" for anything else, or a name that could lead out
// of its folder.
std::string TaylorDataFolder(std::string_view temp);

// Taylor's layout for the neighbours whose queue is in it; the queue folder
// (SPOOL/uucp) is held open while the neighbours of L.sys are looked at.
class TaylorQueueLayout : public QueueLayout {
 public:
  TaylorQueueLayout();

  // True when the neighbour's queue is in Taylor's layout: a folder named by
  // its whole name that holds "C./".
  bool Holds(std::string_view system) const;

  // The whole L.sys name.
  std::string NeighbourName(std::string_view systems_name) const override;
  // The files in "C./" and in "X./" (as uustat -q counts them). A folder
  // that cannot be read is reported in fdlib's line and counts nothing; the
  // other still counts, so the neighbour is never unread as a whole.
  QueueCounts Count(const std::string& neighbour) override;
  // One line per command file in the order of their names (the order
  // uucico sends them in).
  void List(const std::string& neighbour) override;
  // Anything by the job's command file's name in the neighbour's "C./", a
  // link too (its deletion is refused).
  bool Find(const std::string& system, const JobName& job) override;
  // The data files the job's S and E lines name in "D./" (or "D.X/"), then
  // its command file, and nothing else. A data-file name that could lead
  // out of its folder is reported and left alone; a file reached through a
  // link, not a regular file or one this user may not delete stops the
  // deletion before anything goes.
  void Delete(const std::string& system, const JobName& job) override;

  // Opens a folder of a system's Taylor folder ("C.", "D.", "D.X", "X.")
  // without following a symbolic link; 0 or a DOS error number.
  int OpenSub(std::string_view system, std::string_view sub, platform::Folder* folder) const;

  // The DOS path of a file of a system's Taylor folder, as shown and as
  // deleted: SPOOL/uucp/<system>/<sub>/<name>.
  static std::string Path(std::string_view system, std::string_view sub, std::string_view name = {});

 private:
  platform::Folder uucp_;
};

// What a search of the neighbours of L.sys for a Taylor job found.
struct TaylorSearch {
  int taylor_systems = 0;  // neighbours whose queue is in Taylor's layout
  int matches = 0;         // of them, those that hold the job
  std::string system;      // the first of those
};
TaylorSearch FindTaylorJob(TaylorQueueLayout& layout, const JobName& job);

}  // namespace queue
