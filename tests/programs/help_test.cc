// --help and --version: every program answers them when that is its only
// argument, on standard output, with exit code 0; with other arguments
// beside them they are no answer: a program that takes no arguments ends
// with the usage error (exit code 2), joblist reads them as its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace {

const char* const kPrograms[] = {"artsend", "dialsys", "joblist", "spoolsum", "grpdirs", "drello-install",
                                 "drello-expire", "drello-rnews"};

testsupport::RunResult RunWith(const std::string& program, std::vector<std::string> args, const std::string& folder) {
  testsupport::RunOptions options;
  options.args = std::move(args);
  options.env = {"DRELLO=" + folder};
  options.cwd = folder;
  options.discard_stderr = true;
  return testsupport::RunProgram(testsupport::ProgramPath(program), options);
}

TEST(HelpAndVersion, EveryProgramAnswers) {
  testsupport::TempDir empty;  // no drello.cfg: the answer needs none
  int found = 0;
  for (const char* program : kPrograms) {
    if (!std::filesystem::exists(testsupport::ProgramPath(program))) continue;
    ++found;
    testsupport::RunResult help = RunWith(program, {"--help"}, empty.path());
    EXPECT_EQ(help.exit_code, 0) << program;
    EXPECT_EQ(help.output.rfind(std::string("Usage: ") + program, 0), 0u) << help.output;
    for (const char* part : {"Arguments", "Files read:", "Exit status:", "130"})
      EXPECT_NE(help.output.find(part), std::string::npos) << program << " lacks " << part;
    testsupport::RunResult version = RunWith(program, {"--version"}, empty.path());
    EXPECT_EQ(version.exit_code, 0) << program;
    EXPECT_EQ(version.output, std::string(program) + " (DRELLO 1.1 Release 5)\n");
  }
  EXPECT_GE(found, 5) << "artsend, spoolsum, joblist, grpdirs and drello-install are built";
}

TEST(HelpAndVersion, OnlyAsTheOnlyArgument) {
  testsupport::TempDir empty;
  for (const char* program : {"spoolsum", "grpdirs"}) {
    testsupport::RunResult run = RunWith(program, {"--help", "x"}, empty.path());
    EXPECT_EQ(run.exit_code, 2) << program << ": it takes no arguments, a usage error\n" << run.output;
    EXPECT_EQ(run.output.find("Usage:"), std::string::npos) << run.output;
  }
  // joblist reads its own arguments; --version with another is not an answer.
  testsupport::RunResult run = RunWith("joblist", {"--version", "--help"}, empty.path());
  EXPECT_EQ(run.exit_code, 14);
}

}  // namespace
