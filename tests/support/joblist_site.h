// A scratch site for the joblist tests: drello.cfg, L.sys and queue files
// with fixed dates, removed when the test ends, a way to run the built
// joblist on it with its output going into a pipe, and the listing's sample
// site with the lines expected of it.
#pragma once

#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace joblist_test {

// A site folder with lib/uucp, spool/uucp and drello.cfg.
class Site : public testsupport::TempDir {
 public:
  explicit Site(const std::string& sysname = "marmot", const std::string& logname = "marmot") {
    for (const char* dir : {"lib/uucp", "spool/uucp", "sig", "news", "log"}) MakeDir(dir);
    WriteFile("drello.cfg", testsupport::SiteConfig(root(), sysname, logname));
  }

  const std::string& root() const { return path(); }

  void WriteSystems(const std::string& content) const { WriteFile("lib/uucp/L.sys", content); }
  // A queue file below spool/uucp.
  void Queue(const std::string& name, const std::string& content) const { WriteFile("spool/uucp/" + name, content); }
  void QueueSized(const std::string& name, size_t size) const { Queue(name, std::string(size, 'x')); }

  // Sets a file's modification time to a local date and time.
  void SetTime(const std::string& name, int year, int month, int day, int hour, int minute) const {
    time_t moment = testsupport::LocalTime(year, month, day, hour, minute);
    struct timeval times[2] = {{moment, 0}, {moment, 0}};
    if (utimes((*this / name).c_str(), times) != 0) ADD_FAILURE() << "utimes " << name;
  }
};

// Runs joblist with the arguments on the site, from the site's folder, its
// output into a pipe and its input from /dev/null, and waits for it to end.
inline testsupport::RunResult RunJoblist(const Site& site, const std::vector<std::string>& args) {
  testsupport::RunOptions options;
  options.args = args;
  options.env = {"DRELLO=" + site.root()};
  options.cwd = site.root();
  return testsupport::RunProgram(testsupport::ProgramPath("joblist"), options);
}

// The output after the banner (an empty line, two banner lines and an
// empty line), split into lines.
inline std::vector<std::string> LinesAfterBanner(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 4 || lines[1].rfind("JOBLIST", 0) != 0) {
    ADD_FAILURE() << "no banner in:\n" << output;
    return lines;
  }
  return std::vector<std::string>(lines.begin() + 4, lines.end());
}

// The listing's sample site: seven neighbours in L.sys, the first without
// jobs, and one case per neighbour after it (two jobs, a job without data
// file, a job without description file, names in capitals, a description
// file with CR LF line ends, an escape character in a command).
inline void MakeListingSite(const Site& site) {
  site.WriteSystems(
      "# the neighbours of marmot\n"
      "\n"
      "owl Any HAYES 2400 ATDT5559876 ogin: marmot\n"
      "ferret Any HAYES 2400 ATDT5551234 ogin: marmot\n"
      "gnu Any DIRECT 9600 - ogin: marmot\n"
      "yak Any HAYES 2400 ATDT5550000 ogin: marmot\n"
      "emu Any HAYES 2400 ATDT5550001 ogin: marmot\n"
      "hen Any HAYES 2400 ATDT5550002 ogin: marmot\n"
      "cat Any HAYES 2400 ATDT5550003 ogin: marmot\n");
  // owl: an execute file and a stray data file, but no command file.
  site.Queue("owl/x0001.x", "U uucp owl\nC rmail ann\n");
  site.QueueSized("owl/a0040.d", 10);

  site.Queue("ferret/a0042.c", "S D.ferreta0042 D.ferreta0042 joe - D.ferreta0042 0666\n");
  site.QueueSized("ferret/a0042.d", 512);
  site.Queue("marmot/a0042.b", "C rmail bob@ferret\nR joe\nF D.ferreta0042\n");
  site.SetTime("spool/uucp/marmot/a0042.b", 2024, 9, 20, 14, 5);
  site.Queue("ferret/a0043.c", "S D.ferreta0043\n");
  site.QueueSized("ferret/a0043.d", 2048);
  site.Queue("marmot/a0043.b", "R abcdefghijklmnop\nC rnews\n");
  site.SetTime("spool/uucp/marmot/a0043.b", 2025, 1, 2, 3, 4);

  site.Queue("gnu/a0044.c", "S D.gnua0044\n");  // no data file
  site.Queue("marmot/a0044.b", "C rnews -U\nR news\n");
  site.SetTime("spool/uucp/marmot/a0044.b", 2024, 12, 31, 23, 59);

  site.Queue("yak/a0045.c", "S D.yaka0045\n");  // no description file
  site.QueueSized("yak/a0045.d", 77);
  site.SetTime("spool/uucp/yak/a0045.c", 2024, 3, 7, 9, 8);

  site.Queue("emu/A0046.C", "S D.emuA0046\n");  // capitals, found all the same
  site.QueueSized("emu/A0046.D", 5);
  site.Queue("marmot/a0046.b", "C uux -r\nR abcdefghijklmno\n");
  site.SetTime("spool/uucp/marmot/a0046.b", 2024, 6, 15, 8, 30);

  site.Queue("hen/a0047.c", "S D.hena0047\n");
  site.QueueSized("hen/a0047.d", 9);
  site.Queue("marmot/a0047.b", "R news\r\nC rnews\r\n");  // only its first line is read
  site.SetTime("spool/uucp/marmot/a0047.b", 2024, 11, 5, 17, 45);

  site.Queue("cat/a0048.c", "S D.cata0048\n");
  site.QueueSized("cat/a0048.d", 3);
  site.Queue("marmot/a0048.b", "C show\x1b[7mEVIL\nR joe\n");
  site.SetTime("spool/uucp/marmot/a0048.b", 2024, 2, 29, 12, 0);
}

// The listing of that site after the banner. The two ferret jobs may come
// in either order (the order of the directory search).
inline const std::vector<std::string>& ListingLines() {
  static const std::vector<std::string> lines = {
      "",
      "",
      "ferret:",
      "0042  joe         512  SEP 20 14:05 rmail bob@ferret",
      "0043  abcdefghijklmnop2048  JAN 02 03:04 rnews",
      "",
      "gnu:",
      "0044  news          0  DEC 31 23:59 rnews -U",
      "",
      "yak:",
      "0045               77  MAR 07 09:08 ",
      "",
      "emu:",
      "0046  abcdefghijklmno5  JUN 15 08:30 uux -r",
      "",
      "hen:",
      "0047  news          9  NOV 05 17:45 ",
      "",
      "cat:",
      "0048  joe           3  FEB 29 12:00 show\u2190[7mEVIL",
  };
  return lines;
}

// The lines with each neighbour's job lines sorted, so that listings that
// differ only in the order of the directory search compare equal.
inline std::vector<std::string> SortJobLines(std::vector<std::string> lines) {
  auto is_job = [](const std::string& l) { return !l.empty() && l.back() != ':'; };
  for (auto it = lines.begin(); it != lines.end();) {
    if (!is_job(*it)) {
      ++it;
      continue;
    }
    auto end = std::find_if_not(it, lines.end(), is_job);
    std::sort(it, end);
    it = end;
  }
  return lines;
}

}  // namespace joblist_test
