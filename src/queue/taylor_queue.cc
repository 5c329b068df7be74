#include "queue/taylor_queue.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/systems_file.h"
#include "common/text.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/text_file.h"
#include "queue/job_line.h"
#include "queue/queue_layout.h"
#include "queue/shared_work.h"

namespace queue {

using common::ColorWrite;
using common::Cut;
using common::FdReport;
using common::FileExists;
using common::ShowError;
using common::SystemsEntry;
using common::SystemsFile;
using common::SystemsFilePath;
using common::kAtCursor;
using common::kBlack;
using common::kLineEnd;
using common::kOpening;
using common::kYellow;

namespace {

// Command files hold a line or a few per job; anything longer than this is
// not one and is read no further.
constexpr size_t kMaxCommandFile = 1 << 20;

bool IsFieldBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Takes the next field off *rest: blanks before it are passed over, the one
// blank after it is taken too (so what remains of an E line after its size
// is the command line as written).
bool NextField(std::string_view* rest, std::string_view* field) {
  size_t start = 0;
  while (start < rest->size() && IsFieldBlank((*rest)[start])) ++start;
  if (start == rest->size()) {
    *rest = {};
    return false;
  }
  size_t end = start;
  while (end < rest->size() && !IsFieldBlank((*rest)[end])) ++end;
  *field = rest->substr(start, end - start);
  rest->remove_prefix(end < rest->size() ? end + 1 : end);
  return true;
}

// A whole number as C's strtol with base 0 reads it ("0666", "666", "0x1b6").
bool IsNumber(std::string_view text) {
  if (text.empty()) return false;
  std::string z(text);
  char* end = nullptr;
  std::strtol(z.c_str(), &end, 0);
  return end != z.c_str() && *end == '\0';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the backslash quoting of a field: \b \f \n \r \s (blank) \t \v \\,
// up to three octal digits, \x and up to two hexadecimal digits; any other
// character after a backslash stays with it.
std::string Unquote(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    char next = text[++i];
    switch (next) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 's': out += ' '; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        int value = 0, digits = 0;
        // A byte: two hexadecimal digits at most.
        while (digits < 2 && i + 1 < text.size() && HexValue(text[i + 1]) >= 0)
          value = value * 16 + HexValue(text[++i]), ++digits;
        if (digits == 0) out += "\\x";
        else out += static_cast<char>(value);
        break;
      }
      default:
        if (next >= '0' && next <= '7') {
          int value = next - '0';
          for (int n = 1; n < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++n)
            value = value * 8 + (text[++i] - '0');
          out += static_cast<char>(value);
        } else {
          out += '\\';
          out += next;
        }
    }
  }
  return out;
}

// What one command file shows in the listing.
struct TaylorJob {
  bool gone = false;  // no longer there when it was read
  std::string user, command;
  int64_t size = 0;
  uint16_t date = 0, time = 0;
};

// The size a line sends: its data file in the spool when there is one, else
// the size of the local file an S line names (looked at, never opened).
int64_t LineSize(const TaylorLine& line, const platform::Folder& data, const platform::Folder& execute_data) {
  std::string sub = TaylorDataFolder(line.temp);
  platform::FileStamp stamp;
  if (!sub.empty() && platform::StatInFolder(sub == "D.X" ? execute_data : data, line.temp, &stamp, false))
    return stamp.size;
  platform::FileInfo info;
  if (line.kind == 'S' && !line.from.empty() && line.from[0] == '/' &&
      platform::GetHostFileInfo(line.from, &info) == platform::kOk && !info.is_directory)
    return info.size;
  return 0;
}

// Calls take(line) for each transfer line of a command file's text.
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    TaylorLine line;
    if (ParseTaylorLine(text.substr(0, end), &line)) take(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

void ReadJob(const platform::Folder& commands, const platform::Folder& data, const platform::Folder& execute_data,
             const std::string& name, std::string_view system, TaylorJob* job) {
  std::string text;
  platform::FileStamp stamp;
  int code = platform::ReadFileInFolder(commands, name, kMaxCommandFile, &text, &stamp);
  if (code == platform::kFileNotFound) {
    job->gone = true;  // sent (or deleted) since the folder was read
    return;
  }
  if (code != platform::kOk) {
    // Not readable (Taylor keeps command files to its own user): the
    // command file's date alone; a link shows nothing.
    if (platform::StatInFolder(commands, name, &stamp, false)) job->date = stamp.date, job->time = stamp.time;
    return;
  }
  job->date = stamp.date;
  job->time = stamp.time;
  bool first = true;
  ForEachLine(text, [&](const TaylorLine& line) {
    if (first) {
      job->user = line.user;
      job->command = TaylorCommandText(line, system);
      first = false;
    }
    if (line.kind == 'S' || line.kind == 'E') job->size += LineSize(line, data, execute_data);
  });
}

// The names of a Taylor folder's files that start with prefix ("C.", "X."),
// or false after fdlib's line when the folder cannot be read. A folder that
// is not there holds none.
bool NamesWith(const TaylorQueueLayout& spool, std::string_view system, std::string_view sub, std::string_view prefix,
               std::vector<std::string>* names, platform::Folder* folder) {
  names->clear();
  int code = spool.OpenSub(system, sub, folder);
  if (code == platform::kOk && !platform::NamesIn(*folder, "", names)) code = platform::kAccessDenied;
  if (code != platform::kOk) {
    if (code == platform::kPathNotFound) return true;
    FdReport(static_cast<int16_t>(code), TaylorQueueLayout::Path(system, sub), kOpening);
    return false;
  }
  names->erase(std::remove_if(names->begin(), names->end(),
                              [&](const std::string& n) { return n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0; }),
               names->end());
  return true;
}

}  // namespace

bool ParseTaylorLine(std::string_view text, TaylorLine* out) {
  *out = TaylorLine();
  std::string_view rest = text, field;
  if (!NextField(&rest, &field) || field.size() != 1) return false;
  char kind = field[0];
  if (kind != 'S' && kind != 'E' && kind != 'R' && kind != 'X') return false;
  std::string_view from, to, user, options;
  if (!NextField(&rest, &from) || !NextField(&rest, &to) || !NextField(&rest, &user) ||
      !NextField(&rest, &options) || options[0] != '-')
    return false;
  out->kind = kind;
  out->options = options.substr(1);
  bool quoted = out->options.find('q') != std::string::npos;
  auto take = [&](std::string_view v) { return quoted ? Unquote(v) : std::string(v); };
  out->from = take(from);
  out->to = take(to);
  out->user = take(user);
  if (kind == 'R' || kind == 'X') return true;

  std::string_view temp, mode, notify, size;
  if (!NextField(&rest, &temp) || !NextField(&rest, &mode) || !IsNumber(mode)) return false;
  out->temp = temp;
  bool has_notify = NextField(&rest, &notify);
  if (has_notify && notify == "dummy") has_notify = NextField(&rest, &notify);
  if (kind == 'S') return true;
  // E: notify, size and the command line are all needed.
  if (!has_notify || !NextField(&rest, &size) || rest.empty()) return false;
  out->command = take(rest);
  return true;
}

std::string TaylorCommandText(const TaylorLine& line, std::string_view system) {
  std::string sys(system);
  switch (line.kind) {
    case 'E': return line.command;
    case 'S': return "uucp " + line.from + " " + sys + "!" + line.to;
    default: return "uucp " + sys + "!" + line.from + " " + line.to;
  }
}

std::string TaylorDataFolder(std::string_view temp) {
  if (temp.size() <= 2 || temp.compare(0, 2, "D.") != 0 || !IsQueueFileName(temp)) return "";
  return temp[2] == 'X' ? "D.X" : "D.";
}

TaylorQueueLayout::TaylorQueueLayout() { platform::OpenFolder(QueueFolder(), &uucp_); }

bool TaylorQueueLayout::Holds(std::string_view system) const {
  return IsQueueFileName(system) && platform::DirectoryIn(uucp_, std::string(system) + "/C.");
}

int TaylorQueueLayout::OpenSub(std::string_view system, std::string_view sub, platform::Folder* folder) const {
  if (!IsQueueFileName(system)) return platform::kPathNotFound;
  return platform::OpenFolderIn(uucp_, std::string(system) + "/" + std::string(sub), folder);
}

std::string TaylorQueueLayout::Path(std::string_view system, std::string_view sub, std::string_view name) {
  std::string path = QueueFolder() + "/" + std::string(system) + "/" + std::string(sub);
  if (!name.empty()) path += "/" + std::string(name);
  return path;
}

std::string TaylorQueueLayout::NeighbourName(std::string_view systems_name) const { return std::string(systems_name); }

QueueCounts TaylorQueueLayout::Count(const std::string& neighbour) {
  QueueCounts counts;
  std::vector<std::string> names;
  platform::Folder folder;
  if (NamesWith(*this, neighbour, "C.", "C.", &names, &folder)) counts.commands = static_cast<int>(names.size());
  if (NamesWith(*this, neighbour, "X.", "X.", &names, &folder)) counts.executes = static_cast<int>(names.size());
  return counts;
}

void TaylorQueueLayout::List(const std::string& neighbour) {
  std::vector<std::string> names;
  platform::Folder commands, data, execute_data;
  if (!NamesWith(*this, neighbour, "C.", "C.", &names, &commands) || names.empty()) return;
  // Grade letter, then sequence: the order uucico takes them in.
  std::sort(names.begin(), names.end());
  OpenSub(neighbour, "D.", &data);
  OpenSub(neighbour, "D.X", &execute_data);
  std::vector<TaylorJob> jobs(names.size());
  ShareWork(names.size(), 256, [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) ReadJob(commands, data, execute_data, names[i], neighbour, &jobs[i]);
  });
  ColorWrite(kAtCursor, kAtCursor, kYellow, kBlack, neighbour + ":", kLineEnd);
  for (size_t i = 0; i < names.size(); ++i) {
    const TaylorJob& job = jobs[i];
    if (job.gone) continue;
    WriteJobName(TaylorJobOf(names[i]));
    WriteJobRest(job.user, job.size, job.date, job.time, job.command);
  }
}

bool TaylorQueueLayout::Find(const std::string& system, const JobName& job) {
  if (!job.IsTaylorJob()) return false;
  platform::Folder commands;
  if (OpenSub(system, "C.", &commands) != platform::kOk) return false;
  std::string text;
  platform::FileStamp stamp;
  int code = platform::ReadFileInFolder(commands, job.TaylorCommandFile(), 0, &text, &stamp);
  return code != platform::kFileNotFound && code != platform::kPathNotFound;
}

TaylorSearch FindTaylorJob(TaylorQueueLayout& layout, const JobName& job) {
  TaylorSearch search;
  SystemsFile systems(SystemsFilePath(kQueueSystemsFile));
  if (!FileExists(systems.path()) || !systems.Open()) return search;
  std::unordered_set<std::string> seen;
  SystemsEntry entry;
  while (systems.Next(&entry)) {
    if (!seen.insert(entry.name).second || !layout.Holds(entry.name)) continue;
    ++search.taylor_systems;
    if (layout.Find(entry.name, job) && search.matches++ == 0) search.system = entry.name;
  }
  systems.Close();
  return search;
}

void TaylorQueueLayout::Delete(const std::string& system, const JobName& job) {
  std::string name = job.TaylorCommandFile();
  std::string command_path = Path(system, "C.", name);
  platform::Folder commands;
  std::string text;
  platform::FileStamp stamp;
  int code = OpenSub(system, "C.", &commands);
  if (code == platform::kOk) code = platform::ReadFileInFolder(commands, name, kMaxCommandFile, &text, &stamp);
  if (code != platform::kOk) {
    FdReport(static_cast<int16_t>(code), command_path, kOpening);
    return;
  }
  if (stamp.size > static_cast<int64_t>(kMaxCommandFile)) {
    ShowError("Not a command file (too long): " + command_path);
    return;
  }

  // Every file is checked before anything goes: it must lie in the
  // system's folder, reached through real folders only, be a regular file
  // and one this user may delete.
  std::vector<std::string> data_files;
  std::unordered_set<std::string> named;
  ForEachLine(text, [&](const TaylorLine& line) {
    if (line.kind != 'S' && line.kind != 'E') return;
    std::string sub = TaylorDataFolder(line.temp);
    if (sub.empty()) {
      ShowError("Not a data file of job " + job.text() + ": " + Cut(line.temp, 55));
      return;
    }
    std::string path = Path(system, sub, line.temp);
    if (named.insert(path).second) data_files.push_back(path);
  });
  std::vector<std::string> all = data_files;
  all.push_back(command_path);
  if (!MayDeleteQueueFiles(all)) return;
  // A signal that comes now waits until the job is deleted whole.
  platform::HoldBreaks();
  for (const std::string& path : data_files) DeleteQueueFile(path);
  DeleteQueueFile(command_path);
  platform::ReleaseBreaks();
}

}  // namespace queue
