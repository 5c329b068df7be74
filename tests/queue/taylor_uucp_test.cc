// joblist and spoolsum on jobs that Taylor UUCP's own uucp and uux queued,
// checked against Taylor's uustat on the same spool: the same counts as
// uustat -q, the same jobs (name, requestor, size, date, command) as
// uustat -a, and after joblist -d exactly the other jobs. Taylor's programs
// run with a private configuration (-I) and a spool in a scratch folder that
// belongs to the user uucp; they are setuid uucp, so the test needs root.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunProgram;
using testsupport::RunResult;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of a drello program's output after its banner.
std::vector<std::string> AfterBanner(const std::string& output) {
  std::vector<std::string> lines = SplitLines(output);
  if (lines.size() < 4) return {};
  return std::vector<std::string>(lines.begin() + 4, lines.end());
}

class TaylorQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/uucp", "/usr/bin/uux", "/usr/bin/uustat"})
      if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing (tools/install-deps.sh installs it)";
    if (geteuid() != 0) GTEST_SKIP() << "Taylor UUCP's spool must belong to uucp, which needs root";
    struct passwd* uucp = getpwnam("uucp");
    if (!uucp) GTEST_SKIP() << "no user uucp";
    s_ = dir_.path();
    chmod(s_.c_str(), 0755);  // Taylor's programs, as uucp, reach their spool below
    for (const char* sub : {"lib/uucp", "spool/uucp", "sig", "news", "log", "pub", "lock", "taylor"}) dir_.MakeDir(sub);
    dir_.WriteFile("drello.cfg", testsupport::SiteConfig(s_, "marmots", "marmots"));
    dir_.WriteFile("lib/uucp/L.sys", "ferret Any HAYES 19200 ATDT5551234 ogin: marmots\ngnu-long-name Any DIRECT 9600\n");
    dir_.WriteFile("taylor/config", "nodename marmots\nspool " + s_ + "/spool/uucp\npubdir " + s_ + "/pub\nlockdir " +
                                        s_ + "/lock\nlogfile " + s_ + "/log/Log\nstatfile " + s_ +
                                        "/log/Stats\ndebugfile " + s_ + "/log/Debug\nsysfile " + s_ +
                                        "/taylor/sys\nportfile " + s_ + "/taylor/port\n");
    dir_.WriteFile("taylor/sys", "system ferret\ntime any\n\nsystem gnu-long-name\ntime any\n");
    dir_.WriteFile("taylor/port", "");
    dir_.WriteFile("payload", "hello\n");
    for (const auto& entry : fs::recursive_directory_iterator(s_))
      chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    for (const char* sub : {"spool/uucp", "pub", "lock", "log"})
      if (chown((dir_ / sub).c_str(), uucp->pw_uid, uucp->pw_gid) != 0) FAIL() << "chown " << sub;
    uucp_uid_ = uucp->pw_uid;
    uucp_gid_ = uucp->pw_gid;
  }

  // Runs a Taylor program with the private configuration.
  void Taylor(const std::string& program, std::vector<std::string> args, const std::string& input = "") {
    RunOptions options;
    options.args = {"-I", s_ + "/taylor/config"};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.input = input;
    options.cwd = s_;
    RunResult run = RunProgram(program, options);
    ASSERT_EQ(run.exit_code, 0) << program << ": " << run.output;
  }

  std::string Uustat(const std::string& option) {
    RunOptions options;
    options.args = {"-I", s_ + "/taylor/config", option};
    RunResult run = RunProgram("/usr/bin/uustat", options);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return run.output;
  }

  RunResult Drello(const std::string& program, const std::vector<std::string>& args = {}, bool unprivileged = false) {
    RunOptions options;
    options.args = args;
    options.unprivileged = unprivileged;
    options.env = {"DRELLO=" + s_};
    options.cwd = s_;
    return RunProgram(testsupport::ProgramPath(program), options);
  }

  // The job names uustat -a lists, "system.name".
  std::vector<std::string> UustatJobs() {
    std::vector<std::string> ids;
    for (const std::string& line : SplitLines(Uustat("-a"))) ids.push_back(line.substr(0, line.find(' ')));
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::vector<std::string> FilesIn(const std::string& sub) {
    std::vector<std::string> names;
    if (fs::is_directory(dir_ / sub))
      for (const auto& e : fs::directory_iterator(dir_ / sub)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir dir_;
  std::string s_;
  uid_t uucp_uid_ = 0;
  gid_t uucp_gid_ = 0;
};

// The job line joblist shows for a line of uustat -a, such as
//   ferret.NPKgBlWAAFzg ferret root 12-16 12:40 Executing rmail bob (sending 5 bytes)
// and its system; empty for a line it cannot read. For the job that sends a
// local file as a command's argument (file_job) uustat reads the execute
// file it sends for the command, joblist reads nothing but the command file
// and shows its first line, which sends the local file (file) to a data
// file there whose name is not known beforehand: the line up to that name.
std::string ExpectedJobLine(const std::string& uustat_line, const std::string& file_job, const std::string& file,
                            std::string* system) {
  static const std::regex kLine(R"(^([^. ]+)\.(\S+) \S+ (\S+) (\d\d)-(\d\d) (\d\d):(\d\d) (.*)$)");
  std::smatch m;
  if (!std::regex_match(uustat_line, m, kLine)) return "";
  *system = m[1];
  std::string name = m[2], user = m[3], what = m[8];
  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::string date = std::string(kMonths[std::stoi(m[4]) - 1]) + " " + std::string(m[5]) + " " +
                     std::string(m[6]) + ":" + std::string(m[7]) + " ";
  std::smatch w;
  long size = 0;
  std::string command;
  if (std::regex_match(what, w, std::regex(R"(Executing (.*) \(sending (\d+) bytes\))"))) {
    size = std::stol(w[2]);
    command = name == file_job ? "uucp " + file + " " + *system + "!D." : std::string(w[1]);
  } else if (std::regex_match(what, w, std::regex(R"(Sending (\S+) \((\d+) bytes\) to (\S+))"))) {
    size = std::stol(w[2]);
    command = "uucp " + std::string(w[1]) + " " + *system + "!" + std::string(w[3]);
  } else if (std::regex_match(what, w, std::regex(R"(Requesting (\S+) to (\S+))"))) {
    command = "uucp " + *system + "!" + std::string(w[1]) + " " + std::string(w[2]);
  } else {
    return "";
  }
  char details[64];
  std::snprintf(details, sizeof details, "%*ld  ", user.size() < 15 ? static_cast<int>(15 - user.size()) : 0, size);
  return name + "  " + user + details + date + command;
}

TEST_F(TaylorQueue, JoblistAndSpoolsumShowWhatUustatShowsAndDeleteAsUustatKills) {
  // A file copied into the spool, mail and news by uux, a file fetched, a
  // file sent from where it lies, a command with a file argument.
  Taylor("/usr/bin/uucp", {"-r", "-C", s_ + "/payload", "ferret!~/incoming/"});
  Taylor("/usr/bin/uux", {"-r", "-", "ferret!rmail", "bob"}, "body\n");
  Taylor("/usr/bin/uux", {"-r", "-z", "-", "gnu-long-name!rnews"}, "news article\n");
  Taylor("/usr/bin/uucp", {"-r", "ferret!/etc/motd", s_ + "/pub/"});
  Taylor("/usr/bin/uucp", {"-r", "-c", s_ + "/payload", "ferret!~/x"});
  Taylor("/usr/bin/uux", {"-r", "ferret!cat", "!" + s_ + "/payload"});
  // An execute file received from ferret.
  dir_.WriteFile("spool/uucp/ferret/X./X.ferretN0001", "U uucp ferret\nC rmail joe\n");
  for (const char* sub : {"spool/uucp/ferret/X.", "spool/uucp/ferret/X./X.ferretN0001"})
    ASSERT_EQ(chown((dir_ / sub).c_str(), uucp_uid_, uucp_gid_), 0);
  if (HasFatalFailure()) return;

  // spoolsum: uustat -q's counts of command and execute files.
  std::map<std::string, std::pair<int, int>> counts;
  for (const std::string& line : SplitLines(Uustat("-q"))) {
    char system[64];
    int c = 0, x = 0;
    if (std::sscanf(line.c_str(), "%63s %dC (%*[^)]) %dX", system, &c, &x) == 3) counts[system] = {c, x};
  }
  ASSERT_EQ(counts.size(), 2u) << Uustat("-q");
  EXPECT_EQ(counts["ferret"], std::make_pair(5, 1));
  EXPECT_EQ(counts["gnu-long-name"], std::make_pair(1, 0));
  RunResult sum = Drello("spoolsum");
  EXPECT_EQ(sum.exit_code, 0);
  EXPECT_EQ(AfterBanner(sum.output), (std::vector<std::string>{"ferret    5 Cmds     1 Xqt     ---",
                                                              "gnu-long-name 1 Cmd     ---        ---"}))
      << sum.output;

  // joblist: uustat -a's jobs, in the order of their names.
  std::vector<std::string> ids = UustatJobs();
  ASSERT_EQ(ids.size(), 6u);
  std::string cat_job, mail_job;
  for (const std::string& line : SplitLines(Uustat("-a"))) {
    std::string name = line.substr(line.find('.') + 1, line.find(' ') - line.find('.') - 1);
    if (line.find("Executing cat ") != std::string::npos) cat_job = name;
    if (line.find("Executing rmail bob ") != std::string::npos) mail_job = name;
  }
  ASSERT_FALSE(cat_job.empty());
  std::map<std::string, std::vector<std::string>> expected;  // system -> job lines
  for (const std::string& line : SplitLines(Uustat("-a"))) {
    std::string system;
    std::string job_line = ExpectedJobLine(line, cat_job, s_ + "/payload", &system);
    ASSERT_FALSE(job_line.empty()) << line;
    expected[system].push_back(job_line);
  }
  std::vector<std::string> want;
  for (const char* system : {"ferret", "gnu-long-name"}) {
    std::sort(expected[system].begin(), expected[system].end());
    want.push_back("");
    want.push_back(std::string(system) + ":");
    for (const std::string& l : expected[system]) want.push_back(l);
  }
  RunResult list = Drello("joblist");
  EXPECT_EQ(list.exit_code, 0);
  std::vector<std::string> got = AfterBanner(list.output);
  for (size_t i = 0; i < got.size() && i < want.size(); ++i)
    if (got[i].rfind(cat_job + "  ", 0) == 0 && got[i].rfind(want[i], 0) == 0) got[i] = want[i];
  EXPECT_EQ(got, want) << list.output;

  // Taylor keeps its command files to the user uucp: another user sees each
  // job's name and date, and cannot delete it.
  RunResult other = Drello("joblist", {}, true);
  std::vector<std::string> other_lines = AfterBanner(other.output);
  ASSERT_EQ(other_lines.size(), want.size()) << other.output;
  for (size_t i = 0; i < want.size(); ++i) {
    std::smatch date;
    if (want[i].empty() || want[i].back() == ':' ||
        !std::regex_search(want[i], date, std::regex(R"([A-Z]{3} \d\d \d\d:\d\d )"))) {
      EXPECT_EQ(other_lines[i], want[i]);
      continue;
    }
    std::string name = want[i].substr(0, want[i].find(' '));
    EXPECT_EQ(other_lines[i], name + "  " + std::string(14, ' ') + "0  " + date.str());
  }
  RunResult refused = Drello("joblist", {"-d", cat_job}, true);
  EXPECT_EQ(AfterBanner(refused.output),
            (std::vector<std::string>{"", "Deleting Job " + cat_job, "",
                                      "Error: Access Denied: Opening " + s_ + "/spool/uucp/ferret/C./C." + cat_job}));
  EXPECT_EQ(UustatJobs(), ids);

  // joblist -d: the job with a file argument (its execute data file in
  // D.X/), then the mail (its data file in D./); uustat lists the others.
  std::vector<std::string> data_before = FilesIn("spool/uucp/ferret/D.");
  std::vector<std::string> execute_data_before = FilesIn("spool/uucp/ferret/D.X");
  ASSERT_EQ(execute_data_before.size(), 1u);
  RunResult del = Drello("joblist", {"-d", cat_job});
  EXPECT_EQ(del.exit_code, 0);
  EXPECT_EQ(AfterBanner(del.output), (std::vector<std::string>{"", "Deleting Job " + cat_job, ""})) << del.output;
  std::vector<std::string> left = ids;
  left.erase(std::find(left.begin(), left.end(), "ferret." + cat_job));
  EXPECT_EQ(UustatJobs(), left);
  EXPECT_EQ(FilesIn("spool/uucp/ferret/D.X"), std::vector<std::string>{});
  EXPECT_EQ(FilesIn("spool/uucp/ferret/D."), data_before);
  EXPECT_EQ(dir_.ReadFile("payload"), "hello\n");  // the local file an S line sends stays

  std::string mail_data;
  for (const std::string& name : data_before)
    if (dir_.ReadFile("spool/uucp/ferret/D./" + name) == "body\n") mail_data = name;
  ASSERT_FALSE(mail_data.empty());
  del = Drello("joblist", {"-d", mail_job});
  EXPECT_EQ(AfterBanner(del.output), (std::vector<std::string>{"", "Deleting Job " + mail_job, ""})) << del.output;
  left.erase(std::find(left.begin(), left.end(), "ferret." + mail_job));
  EXPECT_EQ(UustatJobs(), left);
  std::vector<std::string> data_after = data_before;
  data_after.erase(std::find(data_after.begin(), data_after.end(), mail_data));
  EXPECT_EQ(FilesIn("spool/uucp/ferret/D."), data_after);

  // A job name that is not queued deletes nothing.
  del = Drello("joblist", {"-d", mail_job});
  EXPECT_EQ(AfterBanner(del.output),
            (std::vector<std::string>{"", "Deleting Job " + mail_job, "", "Error: No job " + mail_job + " is queued"}));
  EXPECT_EQ(UustatJobs(), left);
}

}  // namespace
