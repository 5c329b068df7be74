#include "queue/joblist.h"

#include "common/config.h"
#include "common/console.h"
#include "common/paths.h"
#include "common/systems_file.h"
#include "common/text.h"
#include "platform/exit_chain.h"
#include "queue/job_line.h"
#include "queue/spool.h"

namespace queue {

using common::Cfg;
using common::ColorWrite;
using common::Cut;
using common::Diagnostic;
using common::DiagnosticLine;
using common::FileExists;
using common::NewLine;
using common::ShowError;
using common::SystemsEntry;
using common::SystemsFile;
using common::SystemsFilePath;
using common::UpperCase;
using common::kAtCursor;
using common::kBlack;
using common::kKeepColour;
using common::kLineEnd;

void ListJobs() {
  SystemsFile systems(SystemsFilePath(kQueueSystemsFile));
  if (!FileExists(systems.path())) {
    ShowError("No L.sys file found.");
    platform::Halt(platform::kExitNotDone);
  }
  if (!QueueFolderThere()) platform::Halt(platform::kExitNotDone);
  if (!systems.Open()) platform::Halt(platform::kExitNotDone);
  Spool spool;
  SystemsEntry entry;
  while (systems.Next(&entry)) {
    NewLine();
    QueueLayout& layout = spool.LayoutOf(entry.name);
    layout.List(layout.NeighbourName(entry.name));
  }
  systems.Close();
}

void DeleteJob(std::string_view text) {
  if (text.empty()) {
    ShowError("No job number given. Usage: joblist -d jobnumber");
    platform::Halt(platform::kExitUsage);
  }
  if (!QueueFolderThere()) return;
  JobName job(text);
  Spool spool;
  // A job of a neighbour whose queue is in Taylor's layout goes by the name
  // the listing shows for it; any other by its number in this suite's.
  TaylorSearch search = FindTaylorJob(spool.taylor(), job);
  if (search.matches > 1) {
    ShowError("Job " + Cut(job.text(), 40) + " is queued for more than one system; nothing deleted");
    return;
  }
  if (search.matches == 0 && !job.IsNumber() && search.taylor_systems == 0) {
    ShowError("\"" + Cut(job.text(), 20) + "\" is not a job number (four letters or digits)");
    return;
  }
  WriteDeletingJob(job.text());
  if (search.matches == 1) {
    spool.taylor().Delete(search.system, job);
  } else if (!job.IsNumber()) {
    ShowError("No job " + Cut(job.text(), 40) + " is queued");
  } else if (!spool.own().Find(Cfg().SYSNAME, job)) {
    // Without this line the user would take the job for deleted.
    ShowError("No job " + job.text() + " is queued for " + Cfg().SYSNAME);
  } else {
    spool.own().Delete(Cfg().SYSNAME, job);
  }
}

namespace {

void ShowUsage() {
  NewLine();
  ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, "Usage: joblist [-d jobnumber]", kLineEnd);
  NewLine();
}

}  // namespace

void RunJoblist(const std::vector<std::string>& args) {
  std::string first = args.empty() ? "" : args[0];
  bool deletion = UpperCase(first) == "-D";
  // The command lines joblist takes: none, "?", "-d" and a job number. Any
  // other option, or an argument more, is a usage error: the usage text (on
  // standard error when the output is not a terminal) and exit code 2.
  bool usage_error = deletion ? args.size() > 2 : (args.size() > 1 || (!args.empty() && first != "?"));
  if (usage_error) {
    {
      DiagnosticLine usage(Diagnostic::kKeepsStatus);
      ShowUsage();
    }
    platform::Halt(platform::kExitUsage);
  }
  if (first == "?") {
    ShowUsage();
  } else if (deletion) {
    DeleteJob(args.size() > 1 ? args[1] : "");
  } else {
    ListJobs();
  }
}

}  // namespace queue
