// Helpers for the tests of the news units and grpdirs: a scratch site with
// the configuration values pointing into it, and a run of a real program on
// the site with its output and exit code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config.h"
#include "common/paths.h"
#include "support/config_values.h"
#include "support/test_support.h"

namespace news_test {

// A fresh site folder: lib/news, spool/news and news, with drello.cfg naming
// them; removed with everything in it when the object goes. The
// configuration values of this process point into it as well.
class Site : public testsupport::TempDir {
 public:
  // base: the folder to make the site in; the system's temporary folder
  // unless given.
  explicit Site(const std::string& base = "") : TempDir(base) {
    for (const char* dir : {"lib/news", "spool/news", "news", "sig", "log"}) MakeDir(dir);
    WriteFile("drello.cfg", testsupport::SiteConfig(root(), "marmot.example.org", "marmot"));
    WriteFile("lib/news/headers", "From:\nSubject:;HILIGHT\nNewsgroups:\nMessage-ID:;IGNORE\n");
    SetConfig(&common::Config::LIBDIR, root() + "/lib");
    SetConfig(&common::Config::SPOOL, root() + "/spool");
    SetConfig(&common::Config::NEWS, root() + "/news");
    SetConfig(&common::Config::FIRSTLINE, "Article %a in %C:");
    SetConfig(&common::Config::LOGNAME, "marmot");
    SetConfig(&common::Config::USER, "joe");
    common::PathSeparator = '/';
  }

  const std::string& root() const { return path(); }
};

// Runs a built program with its arguments on the site, from the site's
// folder, with no keyboard; its output is a pipe, so it is plain text.
inline testsupport::RunResult RunProgram(const Site& site, const std::string& program,
                                         const std::vector<std::string>& args = {}) {
  testsupport::RunOptions options;
  options.args = args;
  options.env = {"DRELLO=" + site.root()};
  options.cwd = site.root();
  return testsupport::RunProgram(testsupport::ProgramPath(program), options);
}

}  // namespace news_test
