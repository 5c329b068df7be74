#include "queue/spoolsum.h"

#include "common/console.h"
#include "common/paths.h"
#include "common/systems_file.h"
#include "common/text.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/exit_chain.h"
#include "platform/run_error.h"
#include "platform/text_file.h"
#include "queue/queue_layout.h"
#include "queue/taylor_queue.h"

std::string CountColumn(int count, const char* singular, const char* plural) {
  if (count == 0) return "---    ";
  return PadLeft(IntToText(count), 2) + (count == 1 ? singular : plural);
}

QueueCounts CountQueueFiles(const std::string& system) {
  platform::SearchRec rec;
  QueueCounts counts;
  // One pass over the directory for both kinds; names only: counting needs
  // no size or date, so no stat per file.
  int code = platform::FindFirst(QueuePath(system, "*"), platform::kAttrAnyFile, &rec, false);
  while (code == platform::kOk) {
    if (platform::MatchesDosPattern(rec.name, "*.C")) ++counts.commands;
    else if (platform::MatchesDosPattern(rec.name, "*.X")) ++counts.executes;
    code = platform::FindNext(&rec);
  }
  if (code != platform::kNoMoreFiles && code != platform::kPathNotFound) counts = {0, 0, code};
  return counts;
}

void SpoolSummary() {
  std::string path = QueueSystemsFilePath();
  if (!FileExists(path)) {
    ShowError("No L.sys file!");
    platform::Halt(platform::kExitNotDone);
  }
  if (!QueueFolderThere()) platform::Halt(platform::kExitNotDone);
  platform::TextFile lsys;
  lsys.name = path;
  if (int code = platform::TextReset(lsys)) platform::RunError(code, path);
  bool nothing_written = true;
  TaylorSpool taylor;
  SystemsEntry entry;
  while (ReadSystemsEntry(lsys, &entry)) {
    // A neighbour whose queue Taylor UUCP keeps goes by its whole name.
    bool in_taylor = taylor.Holds(entry.name);
    std::string name = in_taylor ? entry.name : NeighbourName(entry.name);
    int commands, executes;
    if (in_taylor) {
      TaylorCounts counts = CountTaylorFiles(taylor, name);
      commands = counts.commands;
      executes = counts.executes;
    } else {
      QueueCounts counts = CountQueueFiles(name);
      commands = counts.commands;
      executes = counts.executes;
      // A directory that could not be read is no empty queue.
      if (ReportSearchError(name, counts.error)) {
        nothing_written = false;
        continue;
      }
    }
    if (commands == 0 && executes == 0) continue;
    nothing_written = false;
    std::string counts =
        CountColumn(commands, " Cmd ", " Cmds") + "    " + CountColumn(executes, " Xqt ", " Xqts") + "    ---";
    // A name of nine characters or more (a Taylor neighbour's whole name)
    // fills its column: a blank keeps it apart from a count without one.
    std::string shown = PadRight(name, 9);
    if (name.size() >= 9 && counts.front() != ' ') shown += ' ';
    ColorWrite(0, 0, kWhite, 0, shown, kNothing);
    ColorWrite(0, 0, kLightCyan, 0, counts, kLineEnd);
  }
  platform::TextClose(lsys);
  if (nothing_written) ColorWrite(0, 0, kLightGreen, 0, "No uucp jobs queued", kLineEnd);
}
