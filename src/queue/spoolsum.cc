/*
 * Walks L.sys entry by entry and writes a line of counts for a neighbour with queued work. Each
 * entry goes through Spool to a layout, which gives the name to show and counts the files, and
 * CountColumn turns each count into text. The checks on L.sys and the queue folder come first, as
 * each of them ends the program before any counts are written.
 */
#include "queue/spoolsum.h"

#include "common/console.h"
#include "common/paths.h"
#include "common/systems_file.h"
#include "common/text.h"
#include "platform/exit_chain.h"
#include "platform/run_error.h"
#include "queue/spool.h"

namespace queue {

using common::ColorWrite;
using common::FileExists;
using common::IntToText;
using common::PadLeft;
using common::PadRight;
using common::ShowError;
using common::SystemsEntry;
using common::SystemsFile;
using common::SystemsFilePath;
using common::kAtCursor;
using common::kBlack;
using common::kLightCyan;
using common::kLightGreen;
using common::kLineEnd;
using common::kNothing;
using common::kWhite;

std::string CountColumn(int count, const char* singular, const char* plural) {
  // Seven characters, as wide as "12 Cmds", so the next column stays in line.
  if (count == 0) return "---    ";
  return PadLeft(IntToText(count), 2) + (count == 1 ? singular : plural);
}

void SpoolSummary() {
  SystemsFile systems(SystemsFilePath(kQueueSystemsFile));
  if (!FileExists(systems.path())) {
    ShowError("No L.sys file!");
    platform::Halt(platform::kExitNotDone);
  }
  if (!QueueFolderThere()) platform::Halt(platform::kExitNotDone);
  if (int code = systems.TryOpen()) platform::RunError(code, systems.path());
  bool nothing_written = true;
  Spool spool;
  SystemsEntry entry;
  while (systems.Next(&entry)) {
    QueueLayout& layout = spool.LayoutOf(entry.name);
    std::string name = layout.NeighbourName(entry.name);
    QueueCounts queued = layout.Count(name);
    // A queue that could not be read gets no line, but it clears the flag: "No uucp jobs queued"
    // would claim more than is known.
    if (queued.unread) {
      nothing_written = false;
      continue;
    }
    int commands = queued.commands, executes = queued.executes;
    if (commands == 0 && executes == 0) continue;
    nothing_written = false;
    std::string counts =
        CountColumn(commands, " Cmd ", " Cmds") + "    " + CountColumn(executes, " Xqt ", " Xqts") + "    ---";
    // A name of nine characters or more (a Taylor neighbour's whole name)
    // fills its column: a blank keeps it apart from a count without one.
    std::string shown = PadRight(name, 9);
    // "12 Cmds" would run into ninechars without this blank, while " 1 Cmd " brings its own.
    if (name.size() >= 9 && counts.front() != ' ') shown += ' ';
    ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, shown, kNothing);
    ColorWrite(kAtCursor, kAtCursor, kLightCyan, kBlack, counts, kLineEnd);
  }
  if (nothing_written) ColorWrite(kAtCursor, kAtCursor, kLightGreen, kBlack, "No uucp jobs queued", kLineEnd);
}

}  // namespace queue
