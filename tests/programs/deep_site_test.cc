// Every program works on a site that lies below a deep folder: no path is
// cut, so the same site gives the same output wherever it lies.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

struct Run {
  const char* program;
  std::vector<std::string> args;
  const char* gone;  // a file the run deletes, or nullptr
};

// How a run shows in test names and failures: the command line.
void PrintTo(const Run& run, std::ostream* os) {
  *os << run.program;
  for (const std::string& arg : run.args) *os << ' ' << arg;
}

class DeepSiteTest : public ::testing::TestWithParam<Run> {
 protected:
  // The run on the sample site laid out in folder; the site's folder shows
  // as "@" in the output.
  static testsupport::RunResult RunOn(const std::string& folder) {
    testsupport::MakeSampleSite(folder);
    testsupport::RunOptions options;
    options.args = GetParam().args;
    options.env = {"DRELLO=" + folder};
    options.cwd = folder;
    testsupport::RunResult run = testsupport::RunProgram(testsupport::ProgramPath(GetParam().program), options);
    for (size_t at = run.output.find(folder); at != std::string::npos; at = run.output.find(folder, at))
      run.output.replace(at, folder.size(), "@");
    return run;
  }
};

TEST_P(DeepSiteTest, SameOutputAsOnAShortPath) {
  testsupport::TempDir short_dir, deep_dir;
  const std::string deep = deep_dir / (std::string(120, 'd') + "/site");
  testsupport::RunResult near = RunOn(short_dir.path());
  testsupport::RunResult far = RunOn(deep);
  EXPECT_EQ(near.exit_code, 0);
  EXPECT_EQ(far.exit_code, 0);
  EXPECT_EQ(far.output, near.output);
  EXPECT_EQ(far.output.find("Error"), std::string::npos) << far.output;
  if (GetParam().gone) {
    EXPECT_FALSE(std::filesystem::exists(deep + "/" + GetParam().gone));
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, DeepSiteTest,
                         ::testing::Values(Run{"spoolsum", {}, nullptr}, Run{"joblist", {}, nullptr},
                                           Run{"joblist", {"-d", "0042"}, "spool/uucp/ferret/a0042.d"},
                                           Run{"grpdirs", {}, nullptr}),
                         [](const ::testing::TestParamInfo<Run>& info) {
                           return std::string(info.param.program) + (info.param.args.empty() ? "" : "Delete");
                         });

}  // namespace
