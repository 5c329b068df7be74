#include "queue/joblist.h"

#include <unordered_map>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/systems_file.h"
#include "common/text.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/exit_chain.h"
#include "platform/run_error.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "queue/queue_layout.h"

namespace {

// Plain files only: a directory named like a data or description file is
// not one.
constexpr uint8_t kAttrPlainFile =
    platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem | platform::kAttrArchive;

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string TwoDigits(int value) { return PadLeftWith(IntToText(value), '0', 2); }

// Finds files of one queue directory by name, without regard to case as DOS
// does. A name is looked up as written first: one system call when it is
// there. A miss makes the platform read the whole directory for a name in
// another case, so after the first miss the directory's names are read once
// into a table and later lookups go through it; a directory of thousands
// of jobs without data or description files is then read twice, not once
// per job.
class QueueDirectory {
 public:
  explicit QueueDirectory(std::string system) : system_(std::move(system)) {}

  bool Find(const std::string& name, platform::SearchRec* rec) {
    if (!indexed_) {
      if (platform::FindFirst(QueuePath(system_, name), kAttrPlainFile, rec) == platform::kOk) return true;
      ReadNames();
      return false;
    }
    auto it = names_.find(LowerCase(name));
    return it != names_.end() &&
           platform::FindFirst(QueuePath(system_, it->second), kAttrPlainFile, rec) == platform::kOk;
  }

 private:
  void ReadNames() {
    indexed_ = true;
    platform::SearchRec rec;
    int code = platform::FindFirst(QueuePath(system_, "*"), kAttrPlainFile, &rec, false);
    while (code == platform::kOk) {
      names_.emplace(LowerCase(rec.name), rec.name);
      code = platform::FindNext(&rec);
    }
  }

  std::string system_;
  bool indexed_ = false;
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
  return command_file.substr(0, 5) + "." + letter;
}

// The job number: the four characters before the command file's ".".
std::string JobNumberOf(const std::string& command_file) {
  size_t dot = command_file.find_last_of('.');
  if (dot == std::string::npos) dot = command_file.size();
  size_t from = dot > 4 ? dot - 4 : 0;
  return command_file.substr(from, dot - from);
}

// The first line of a job description file, read as the queue writes it:
// up to 255 characters up to the first carriage return, so a file with
// line-feed line ends is read whole. A file that cannot be opened or closed
// ends the program after fdlib's message.
std::string ReadDescription(const std::string& path) {
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) platform::Halt(0);
  std::string text;
  platform::TextReadLine(f, &text, kTextCapacity, platform::LineEnd::kCarriageReturn);
  if (!FdClose(f)) platform::Halt(0);
  return text;
}

void ListCommandFile(const std::string& command_file, QueueDirectory* queue, QueueDirectory* local) {
  ColorWrite(0, 0, kLightMagenta, 0, JobNumberOf(command_file) + "  ", kNothing);
  platform::SearchRec rec;
  int64_t size = 0;
  JobDescription description;
  uint16_t date = 0, time = 0;  // stays "??? 00 00:00" for a name that cannot be looked up
  // A command file whose name could lead out of the queue (a "\" is a
  // plain character in a Linux name) is listed by its number alone.
  std::string stem = command_file.substr(0, 5);
  if (IsQueueFileName(stem)) {
    if (queue->Find(CompanionName(command_file, 'D'), &rec)) size = rec.size;
    if (local->Find(CompanionName(command_file, 'B'), &rec)) {
      description = ParseJobDescription(ReadDescription(QueuePath(config::LOGNAME, rec.name)));
      date = rec.date;
      time = rec.time;
    } else if (IsQueueFileName(command_file) && queue->Find(command_file, &rec)) {
      // No description file: the command file's own date stands in.
      date = rec.date;
      time = rec.time;
    }
  }
  ColorWrite(0, 0, kWhite, 0, description.requestor, kNothing);
  ColorWrite(0, 0, kWhite, 0, JobDetails(description.requestor, size, date, time), kNothing);
  ColorWrite(0, 0, kLightCyan, 0, description.command, kLineEnd);
}

void ListNeighbour(const std::string& neighbour, QueueDirectory* local) {
  QueueDirectory queue(neighbour);
  bool header = false;
  platform::SearchRec rec;
  // Names only: whatever a job line needs comes from exact lookups.
  int code = platform::FindFirst(QueuePath(neighbour, "*.C"), platform::kAttrAnyFile, &rec, false);
  while (code == platform::kOk) {
    if (!header) {
      ColorWrite(0, 0, kYellow, 0, neighbour + ":", kLineEnd);
      header = true;
    }
    ListCommandFile(rec.name, &queue, local);
    code = platform::FindNext(&rec);
  }
}

void DeleteIfExists(const std::string& path) {
  if (!FileExists(path)) return;
  if (int code = platform::DeleteFile(path)) platform::RunError(code, path);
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

bool IsQueueFileName(std::string_view name) {
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?') return false;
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

std::string JobDetails(std::string_view requestor, int64_t size, uint16_t date, uint16_t time) {
  std::string size_text = std::to_string(size);
  if (requestor.size() < 15) size_text = PadLeft(size_text, static_cast<uint8_t>(15 - requestor.size()));
  int month = (date >> 5) & 15;
  return size_text + "  " + (month >= 1 && month <= 12 ? kMonths[month - 1] : "???") + " " +
         TwoDigits(date & 31) + " " + TwoDigits(time >> 11) + ":" + TwoDigits((time >> 5) & 63) + " ";
}

void ListJobs() {
  std::string path = QueueSystemsFilePath();
  if (!FileExists(path)) {
    ShowError("No L.sys file found.");
    platform::Halt(0);
  }
  platform::TextFile lsys;
  FdAssign(lsys, path);
  if (!FdReset(lsys)) platform::Halt(0);
  // One local directory for all neighbours: its name table, once read,
  // serves the whole listing.
  QueueDirectory local(config::LOGNAME);
  SystemsEntry entry;
  while (ReadSystemsEntry(lsys, &entry)) {
    NewLine();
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
    ColorWrite(0, 0, 0, 0, "FAILED", kNothing);
    ColorWrite(0, 0, 0, 0, "no \"" + system + "\" found in \"" + tail + "\"", kLineEnd);
    platform::Halt(0);
  }
  return config::SPOOL + "\\uucp\\" + system.substr(0, 7) + "\\" + tail.substr(n) + "." + kind;
}

void DeleteJob(std::string_view job_number) {
  if (job_number.empty()) {
    ShowError("No job number given. Usage: joblist -d jobnumber");
    return;
  }
  if (!IsJobNumber(job_number)) {
    ShowError("\"" + Cut(job_number, 20) + "\" is not a job number (four letters or digits)");
    return;
  }
  NewLine();
  ColorWrite(0, 0, 0, 0, "Deleting Job " + std::string(job_number), kLineEnd);
  NewLine();
  std::string where = config::SPOOL + "|uucp|" + Cut(config::SYSNAME, 7) + "|A" + std::string(job_number) + ".B";
  // A path cut to the path width would name another file, which is then
  // read and deleted in the job's place.
  if (where.size() > kPathCapacity) {
    ShowError("Job description path longer than " + IntToText(kPathCapacity) + " characters");
    return;
  }
  std::string description = ToDosPath(where);
  if (!FileExists(description)) return;

  platform::TextFile f;
  FdAssign(f, description);
  if (!FdReset(f)) platform::Halt(0);
  std::string data_file, line;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &line, kTextCapacity, platform::LineEnd::kLineFeed);
    if (line.empty() || line[0] != 'F') continue;
    std::string path = SpoolFilePath(line.size() > 2 ? std::string_view(line).substr(2) : "");
    // Cut, the path would lose its end and the "c" put in place of its last
    // character could name a file outside the job's directory.
    data_file = path.size() > kPathCapacity ? "" : path;
  }
  if (!FdClose(f)) platform::Halt(0);
  DeleteIfExists(description);

  if (data_file.empty()) return;
  DeleteIfExists(data_file);
  data_file.back() = 'c';
  DeleteIfExists(data_file);
}

void RunJoblist(const std::vector<std::string>& args) {
  std::string first = args.empty() ? "" : args[0];
  if (first == "?") {
    NewLine();
    ColorWrite(0, 0, 0, 0, "Usage: joblist [-d jobnumber]", kLineEnd);
    NewLine();
  } else if (UpperCase(first) == "-D") {
    DeleteJob(args.size() > 1 ? args[1] : "");
  } else {
    ListJobs();
  }
}
