#include "queue/joblist.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/systems_file.h"
#include "common/text.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/exit_chain.h"
#include "platform/screen.h"
#include "platform/files.h"
#include "platform/folder.h"
#include "platform/text_file.h"
#include "queue/queue_layout.h"
#include "queue/shared_work.h"
#include "queue/taylor_queue.h"

namespace {

// Plain files only: a directory named like a data or description file is
// not one.
constexpr uint8_t kAttrPlainFile =
    platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem | platform::kAttrArchive;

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

// The name of a job's companion file: the stem of its command file and the
// extension letter in the command file's letter case, so that a queue
// written in one case finds its files at the first try.
std::string CompanionName(const std::string& command_file, char extension) {
  size_t dot = command_file.find_last_of('.');
  bool lower = dot != std::string::npos && dot + 1 < command_file.size() &&
               command_file[dot + 1] >= 'a' && command_file[dot + 1] <= 'z';
  char letter = lower ? static_cast<char>(extension - 'A' + 'a') : extension;
  std::string name(command_file, 0, 5);
  name += '.';
  name += letter;
  return name;
}

// The job number: the four characters before the command file's ".".
std::string_view JobNumberOf(std::string_view command_file) {
  size_t dot = command_file.find_last_of('.');
  if (dot == std::string_view::npos) dot = command_file.size();
  size_t from = dot > 4 ? dot - 4 : 0;
  return command_file.substr(from, dot - from);
}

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
    if (!IsQueueFileName(std::string_view(file).substr(0, 5))) continue;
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
  std::string stem = command_file.substr(0, 5);
  if (IsQueueFileName(stem)) {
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
      description = ParseJobDescription(ReadDescription(QueuePath(config::LOGNAME, local->DiskName(name))));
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

void ListNeighbour(const std::string& neighbour, QueueDirectory* local) {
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
  ColorWrite(0, 0, kYellow, 0, neighbour + ":", kLineEnd);
  QueueDirectory queue(neighbour);
  std::vector<JobFacts> facts = GatherAll(files, queue.folder(), local->folder());
  for (size_t i = 0; i < files.size(); ++i) ListCommandFile(files[i], facts[i], &queue, local);
}

// Whether the path an "F" line gave is a file of the job: its name the
// job's own stem ("a" and the job number) with a kind letter, in the queue
// folder of a system other than this one.
bool IsJobFile(const std::string& path, std::string_view job_number) {
  std::string queue = QueueFolder() + "/";
  if (path.compare(0, queue.size(), queue) != 0) return false;
  std::string rest = path.substr(queue.size());
  size_t separator = rest.find('/');
  if (separator == std::string::npos || separator == 0) return false;
  std::string folder = rest.substr(0, separator), name = rest.substr(separator + 1);
  if (folder == LowerCase(Cut(config::SYSNAME, 7))) return false;
  std::string stem = "a" + LowerCase(job_number) + ".";
  return name.size() == stem.size() + 1 && name.compare(0, stem.size(), stem) == 0;
}

}  // namespace

bool IsJobNumber(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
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

void ListJobs() {
  std::string path = QueueSystemsFilePath();
  if (!FileExists(path)) {
    ShowError("No L.sys file found.");
    platform::Halt(platform::kExitNotDone);
  }
  if (!QueueFolderThere()) platform::Halt(platform::kExitNotDone);
  platform::TextFile lsys;
  FdAssign(lsys, path);
  if (!FdReset(lsys)) platform::Halt(platform::kExitNotDone);
  // One local directory for all neighbours: its name table, once read,
  // serves the whole listing.
  QueueDirectory local(config::LOGNAME);
  TaylorSpool taylor;
  SystemsEntry entry;
  while (ReadSystemsEntry(lsys, &entry)) {
    NewLine();
    // A neighbour whose queue Taylor UUCP keeps is read in its layout, by
    // the whole name; the others as this queue lays them out.
    if (taylor.Holds(entry.name))
      ListTaylorJobs(taylor, entry.name);
    else
      ListNeighbour(NeighbourName(entry.name), &local);
  }
  FdClose(lsys);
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
      ColorWrite(0, 0, 0, 0, "FAILED", kNothing);
      ColorWrite(0, 0, 0, 0, "no \"" + system + "\" found in \"" + tail + "\"", kLineEnd);
    }
    platform::Halt(platform::kExitNotDone);
  }
  return QueuePath(system, tail.substr(n) + "." + kind);
}

void DeleteJob(std::string_view job_number) {
  if (job_number.empty()) {
    ShowError("No job number given. Usage: joblist -d jobnumber");
    platform::Halt(platform::kExitUsage);
  }
  if (!QueueFolderThere()) return;
  // A job of a neighbour whose queue is in Taylor's layout goes by the name
  // the listing shows for it.
  TaylorSpool taylor;
  TaylorSearch search = FindTaylorJob(taylor, job_number);
  if (search.matches > 1) {
    ShowError("Job " + Cut(job_number, 40) + " is queued for more than one system; nothing deleted");
    return;
  }
  if (search.matches == 1) {
    DeleteTaylorJob(taylor, search.system, job_number);
    return;
  }
  if (!IsJobNumber(job_number)) {
    if (search.taylor_systems > 0) {
      NewLine();
      ColorWrite(0, 0, 0, 0, "Deleting Job " + std::string(job_number), kLineEnd);
      NewLine();
      ShowError("No job " + Cut(job_number, 40) + " is queued");
    } else {
      ShowError("\"" + Cut(job_number, 20) + "\" is not a job number (four letters or digits)");
    }
    return;
  }
  NewLine();
  ColorWrite(0, 0, 0, 0, "Deleting Job " + std::string(job_number), kLineEnd);
  NewLine();
  std::string description = QueuePath(Cut(config::SYSNAME, 7), "A" + std::string(job_number) + ".B");
  if (!FileExists(description)) {
    // Without this line the user would take the job for deleted.
    ShowError("No job " + std::string(job_number) + " is queued for " + config::SYSNAME);
    return;
  }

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
    if (data_file.empty() || !IsJobFile(data_file, job_number)) {
      ShowError("Not a file of job " + std::string(job_number) + ": " + Cut(spool_name, 55));
      return;
    }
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

namespace {

void ShowUsage() {
  NewLine();
  ColorWrite(0, 0, 0, 0, "Usage: joblist [-d jobnumber]", kLineEnd);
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
      DiagnosticLine usage(false);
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
