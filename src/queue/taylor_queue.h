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

// True for a name that may stand for a system's folder or a job: one file
// name that cannot lead out of its folder.
bool IsTaylorName(std::string_view name);

// The queue folder (SPOOL/uucp), held open while the neighbours of L.sys
// are looked at.
class TaylorSpool {
 public:
  TaylorSpool();

  // True when the neighbour's queue is in Taylor's layout: a folder named by
  // its whole name that holds "C./".
  bool Holds(std::string_view system) const;

  // Opens a folder of a system's Taylor folder ("C.", "D.", "D.X", "X.")
  // without following a symbolic link; 0 or a DOS error number.
  int OpenSub(std::string_view system, std::string_view sub, platform::Folder* folder) const;

  // The DOS path of a file of a system's Taylor folder, as shown and as
  // deleted: SPOOL/uucp/<system>/<sub>/<name>.
  static std::string Path(std::string_view system, std::string_view sub, std::string_view name = {});

 private:
  platform::Folder uucp_;
};

// The numbers of command files ("C.*" in "C./") and execute files ("X.*" in
// "X./") of a system in Taylor's layout. A folder that cannot be read is
// reported in fdlib's line and counts nothing.
struct TaylorCounts {
  int commands = 0;
  int executes = 0;
};
TaylorCounts CountTaylorFiles(const TaylorSpool& spool, std::string_view system);

// Lists the jobs of a system in Taylor's layout, one line per command file
// in the order of their names (the order uucico sends them in), under the
// system's name; nothing when there is none.
void ListTaylorJobs(const TaylorSpool& spool, const std::string& system);

// What a search of the neighbours of L.sys for a Taylor job found.
struct TaylorSearch {
  int taylor_systems = 0;  // neighbours whose queue is in Taylor's layout
  int matches = 0;         // of them, those that hold the job
  std::string system;      // the first of those
};
TaylorSearch FindTaylorJob(const TaylorSpool& spool, std::string_view job);

// Deletes a Taylor job of a system: the data files its S and E lines name in
// "D./" (or "D.X/"), then its command file, and nothing else. Writes the
// "Deleting Job " lines first; a data-file name that could lead out of its
// folder is reported and left alone; a file reached through a link, not a
// regular file or one this user may not delete stops the deletion before
// anything goes.
void DeleteTaylorJob(const TaylorSpool& spool, const std::string& system, std::string_view job);
