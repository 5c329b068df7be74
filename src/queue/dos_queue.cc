#include "queue/dos_queue.h"

#include <unordered_map>
#include <vector>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/exit_chain.h"
#include "platform/files.h"
#include "platform/folder.h"
#include "platform/screen.h"
#include "platform/text_file.h"
#include "queue/job_line.h"
#include "queue/shared_work.h"

namespace queue {

using common::Cfg;
using common::ColorWrite;
using common::Cut;
using common::DiagnosticLine;
using common::FdAssign;
using common::FdClose;
using common::FdReset;
using common::FileExists;
using common::LowerCase;
using common::ShowError;
using common::kAtCursor;
using common::kBlack;
using common::kKeepColour;
using common::kLineEnd;
using common::kNothing;
using common::kTextCapacity;
using common::kYellow;

namespace {

// Plain files only: a directory named like a data or description file is
// not one.
constexpr uint8_t kAttrPlainFile =
    platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem | platform::kAttrArchive;

}  // namespace

// Finds files of one queue directory by name, without regard to case as DOS
// does. The directory is held open, so a lookup walks one name, not the
// whole spool path. A name is looked up as written first: one system call
// when it is there. After the first miss the directory's names are read
// once into a table and later lookups go through it; a directory of
// thousands of jobs without data or description files is then read twice,
// not once per job. A directory that cannot be held open is looked up by
// its full paths instead.
class QueueDirectory {
 public:
  explicit QueueDirectory(std::string system) : system_(std::move(system)) {
    platform::OpenFolder(QueuePath(system_, ""), &folder_);
  }

  // exact_missed: the name as written was just looked up in the folder and
  // is not there, so the lookup goes on to the table at once.
  bool Find(const std::string& name, platform::FileStamp* stamp, bool exact_missed = false) {
    if (!indexed_) {
      if (!exact_missed && Lookup(name, stamp)) return true;
      ReadNames();
    }
    auto it = names_.find(LowerCase(name));
    return it != names_.end() && Lookup(it->second, stamp);
  }

  // The open directory, for lookups by exact name.
  const platform::Folder& folder() const { return folder_; }

  // The name the file has on disk, as the table knows it, or name itself.
  const std::string& DiskName(const std::string& name) {
    if (!indexed_) return name;
    auto it = names_.find(LowerCase(name));
    return it != names_.end() ? it->second : name;
  }

 private:
  bool Lookup(const std::string& name, platform::FileStamp* stamp) {
    if (folder_.handle >= 0) return platform::StatInFolder(folder_, name, stamp);
    platform::SearchRec rec;
    int code = platform::FindFirst(QueuePath(system_, name), kAttrPlainFile, &rec);
    if (code != platform::kOk) {
      Report(code);
      return false;
    }
    *stamp = {rec.size, rec.date, rec.time};
    return true;
  }

  void ReadNames() {
    indexed_ = true;
    platform::SearchRec rec;
    int code = platform::FindFirst(QueuePath(system_, "*"), kAttrPlainFile, &rec, false);
    while (code == platform::kOk) {
      names_.emplace(LowerCase(rec.name), rec.name);
      code = platform::FindNext(&rec);
    }
    Report(code);
  }

  // A directory that cannot be read is reported once, not taken as empty.
  void Report(int code) {
    if (!reported_) reported_ = ReportSearchError(system_, code);
  }

  std::string system_;
  platform::Folder folder_;
  bool indexed_ = false;
  bool reported_ = false;
  std::unordered_map<std::string, std::string> names_;  // lower-cased name -> name on disk
};

namespace {

// The first line of a job description file as the queue writes it: up to
// 255 characters up to the first carriage return (or a Ctrl-Z, the end of
// the text), so a file with line-feed line ends is read whole.
std::string_view FirstDescriptionLine(std::string_view text) {
  size_t end = text.find_first_of("\r\x1a");
  return text.substr(0, end).substr(0, kTextCapacity);
}

// The first line of a job description file, read through the text file
// layer. A file that cannot be opened or closed ends the program after
// fdlib's message.
std::string ReadDescription(const std::string& path) {
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) platform::Halt(platform::kExitNotDone);
  std::string text;
  platform::TextReadLine(f, &text, kTextCapacity, platform::LineEnd::kCarriageReturn);
  if (!FdClose(f)) platform::Halt(platform::kExitNotDone);
  return text;
}

// What one job's companion files showed when looked up by their exact
// names in the open queue directories, gathered before the job is listed.
struct JobFacts {
  bool data = false;  // the data file is there
  platform::FileStamp data_stamp;
  bool description = false;  // the description file was read
  platform::FileStamp description_stamp;
  std::string first_line;  // its first line
};

void GatherFacts(const std::vector<std::string>& files, size_t from, size_t to, const platform::Folder& queue,
                 const platform::Folder& local, std::vector<JobFacts>* facts) {
  std::string text;
  for (size_t i = from; i < to; ++i) {
    const std::string& file = files[i];
    if (!IsQueueFileName(JobStem(file))) continue;
    JobFacts& f = (*facts)[i];
    f.data = platform::StatInFolder(queue, CompanionName(file, 'D'), &f.data_stamp);
    // Only the first line counts, and it is cut at 255 characters: the
    // first 256 bytes hold all of it.
    if (platform::ReadInFolder(local, CompanionName(file, 'B'), kTextCapacity + 1, &text,
                               &f.description_stamp)) {
      f.description = true;
      f.first_line = FirstDescriptionLine(text);
    }
  }
}

// Gathers the facts of a neighbour's jobs, a long queue shared out.
std::vector<JobFacts> GatherAll(const std::vector<std::string>& files, const platform::Folder& queue,
                                const platform::Folder& local) {
  std::vector<JobFacts> facts(files.size());
  ShareWork(files.size(), 256,
            [&](size_t from, size_t to) { GatherFacts(files, from, to, queue, local, &facts); });
  return facts;
}

// Lists one job from its gathered facts; what they lack (a companion file
// in another letter case, a file that could not be read) is looked up here,
// in listing order, so any message stands where the job is listed.
void ListCommandFile(const std::string& command_file, const JobFacts& facts, QueueDirectory* queue,
                     QueueDirectory* local) {
  WriteJobName(JobNumberOf(command_file));
  platform::FileStamp stamp;
  int64_t size = 0;
  JobDescription description;
  uint16_t date = 0, time = 0;  // stays "??? 00 00:00" for a name that cannot be looked up
  // A command file whose name could lead out of the queue (a "\" is a
  // plain character in a Linux name) is listed by its number alone.
  if (IsQueueFileName(JobStem(command_file))) {
    if (facts.data)
      size = facts.data_stamp.size;
    else if (queue->Find(CompanionName(command_file, 'D'), &stamp, queue->folder().handle >= 0))
      size = stamp.size;
    std::string name = CompanionName(command_file, 'B');
    if (facts.description) {
      description = ParseJobDescription(facts.first_line);
      date = facts.description_stamp.date;
      time = facts.description_stamp.time;
    } else if (local->Find(name, &stamp)) {
      description = ParseJobDescription(ReadDescription(QueuePath(Cfg().LOGNAME, local->DiskName(name))));
      date = stamp.date;
      time = stamp.time;
    } else if (IsQueueFileName(command_file) && queue->Find(command_file, &stamp)) {
      // No description file: the command file's own date stands in.
      date = stamp.date;
      time = stamp.time;
    }
  }
  WriteJobRest(description.requestor, size, date, time, description.command);
}

// Whether the path an "F" line gave is a file of the job: one of the job's
// own file names in the queue folder of a system other than the one that
// holds its description.
bool IsJobFile(const std::string& path, const std::string& system, const JobName& job) {
  std::string queue = QueueFolder() + "/";
  if (path.compare(0, queue.size(), queue) != 0) return false;
  std::string rest = path.substr(queue.size());
  size_t separator = rest.find('/');
  if (separator == std::string::npos || separator == 0) return false;
  std::string folder = rest.substr(0, separator), name = rest.substr(separator + 1);
  return folder != LowerCase(Cut(system, 7)) && job.OwnsFile(name);
}

}  // namespace

DosQueueLayout::DosQueueLayout() = default;
DosQueueLayout::~DosQueueLayout() = default;

std::string DosQueueLayout::NeighbourName(std::string_view systems_name) const { return Cut(systems_name, 8); }

QueueCounts DosQueueLayout::Count(const std::string& neighbour) {
  platform::SearchRec rec;
  QueueCounts counts;
  // One pass over the directory for both kinds; names only: counting needs
  // no size or date, so no stat per file.
  int code = platform::FindFirst(QueuePath(neighbour, "*"), platform::kAttrAnyFile, &rec, false);
  while (code == platform::kOk) {
    if (platform::MatchesDosPattern(rec.name, "*.C")) ++counts.commands;
    else if (platform::MatchesDosPattern(rec.name, "*.X")) ++counts.executes;
    code = platform::FindNext(&rec);
  }
  // A directory that could not be read is no empty queue.
  if (ReportSearchError(neighbour, code)) counts = {0, 0, true};
  return counts;
}

void DosQueueLayout::List(const std::string& neighbour) {
  std::vector<std::string> files;
  platform::SearchRec rec;
  // Names only: whatever a job line needs comes from exact lookups.
  int code = platform::FindFirst(QueuePath(neighbour, "*.C"), platform::kAttrAnyFile, &rec, false);
  while (code == platform::kOk) {
    files.push_back(rec.name);
    code = platform::FindNext(&rec);
  }
  // A directory that could not be read is no empty queue.
  if (ReportSearchError(neighbour, code)) return;
  if (files.empty()) return;
  ColorWrite(kAtCursor, kAtCursor, kYellow, kBlack, neighbour + ":", kLineEnd);
  QueueDirectory queue(neighbour);
  if (!local_) local_ = std::make_unique<QueueDirectory>(Cfg().LOGNAME);
  std::vector<JobFacts> facts = GatherAll(files, queue.folder(), local_->folder());
  for (size_t i = 0; i < files.size(); ++i) ListCommandFile(files[i], facts[i], &queue, local_.get());
}

bool DosQueueLayout::Find(const std::string& system, const JobName& job) {
  return job.IsNumber() && FileExists(QueuePath(system, job.DescriptionFile()));
}

void DosQueueLayout::Delete(const std::string& system, const JobName& job) {
  std::string description = QueuePath(system, job.DescriptionFile());
  platform::TextFile f;
  FdAssign(f, description);
  if (!FdReset(f)) platform::Halt(platform::kExitNotDone);
  // A line may end in CR LF, a lone CR or a LF; the last F line counts.
  std::string data_file, spool_name, line;
  bool names_a_file = false;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &line, kTextCapacity, platform::LineEnd::kAny);
    if (line.empty() || line[0] != 'F') continue;
    names_a_file = true;
    spool_name = line.size() > 2 ? line.substr(2) : "";
    data_file = SpoolFilePath(spool_name);
  }
  if (!FdClose(f)) platform::Halt(platform::kExitNotDone);

  // Everything is checked before anything goes: the files named must be
  // the job's own, and every file must lie in the queue, reached through
  // real folders only, where this user may delete it. A job whose F line
  // gives no file of the queue could not be deleted whole: nothing of it
  // goes.
  std::string command_file;
  if (names_a_file) {
    if (data_file.empty() || !IsJobFile(data_file, system, job)) {
      ShowError("Not a file of job " + job.text() + ": " + Cut(spool_name, 55));
      return;
    }
    // The same stem with the command file's kind letter (spool names map to
    // lower case).
    command_file = data_file;
    command_file.back() = 'c';
  }
  if (!MayDeleteQueueFiles({description, data_file, command_file})) return;

  // A signal that comes now waits until the job is deleted whole.
  platform::HoldBreaks();
  DeleteQueueFile(description);
  if (!data_file.empty()) {
    DeleteQueueFile(data_file);
    DeleteQueueFile(command_file);
  }
  platform::ReleaseBreaks();
}

JobDescription ParseJobDescription(std::string_view text) {
  JobDescription d;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    std::string_view value = line.size() > 2 ? line.substr(2) : std::string_view();
    if (!line.empty() && line[0] == 'C') d.command = value;
    if (!line.empty() && line[0] == 'R') d.requestor = value;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return d;
}

std::string SpoolFilePath(std::string_view name) {
  if (name.size() < 2 || name[0] == '/' || name[0] == '~' || name[1] != '.') return "";
  // A name from a description file must not lead out of its queue directory.
  if (!IsQueueFileName(name)) return "";
  std::string system = name.size() > 7 ? LowerCase(Cut(name.substr(2, name.size() - 7), 30)) : "";
  std::string kind = LowerCase(name.substr(0, 1));
  std::string tail = LowerCase(name.substr(2));
  size_t n = system.size();
  while (n > 4 && tail.find(system.substr(0, n)) == std::string::npos) --n;
  if (n == 0 || tail.find(system.substr(0, n)) == std::string::npos) {
    {
      DiagnosticLine failed;
      ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, "FAILED", kNothing);
      ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, "no \"" + system + "\" found in \"" + tail + "\"", kLineEnd);
    }
    platform::Halt(platform::kExitNotDone);
  }
  return QueuePath(system, tail.substr(n) + "." + kind);
}

}  // namespace queue
