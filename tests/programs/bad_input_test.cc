// Bad site files: a clear message and the right exit code, never a crash
// or a hang, and nothing written to the terminal that could drive it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::MakeSampleSite(site_); }
  // Runs spoolsum with its output into a pipe, from cwd, with DRELLO and
  // the other environment changes given.
  static testsupport::RunResult SpoolsumIn(const std::string& cwd, const std::vector<std::string>& env) {
    testsupport::RunOptions options;
    options.env = env;
    options.cwd = cwd;
    return testsupport::RunProgram(testsupport::ProgramPath("spoolsum"), options);
  }
  testsupport::RunResult Spoolsum() { return SpoolsumIn(site_, {"DRELLO=" + site_}); }
  testsupport::TempDir dir_;
  std::string site_ = dir_.path();
};

TEST_F(BadInputTest, SystemsFileThatIsNoFile) {
  std::string lsys = site_ + "/lib/uucp/L.sys";
  fs::remove(lsys);
  fs::create_directory(lsys);
  auto r = Spoolsum();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("Error: No L.sys file!\n"), std::string::npos) << r.output;
}

TEST_F(BadInputTest, SystemsFileWithLongLinesAndBinaryBytes) {
  std::string junk(2000, 'x');
  std::string binary("bin\x1b[2J\x01\x9b\xff rest\n", 15);
  dir_.WriteFile("lib/uucp/L.sys", junk + "\n" + binary + std::string("\0\0\0\n", 4) + "ferret Any HAYES\n");
  auto r = Spoolsum();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "an ESC byte reached the output";
  EXPECT_NE(r.output.find("\nferret    2 Cmds    ---        ---\n"), std::string::npos) << r.output;
}

TEST_F(BadInputTest, ConfigurationFileThatIsNoFile) {
  fs::remove(site_ + "/drello.cfg");
  fs::create_directory(site_ + "/drello.cfg");
  std::string empty = site_ + "/empty";
  fs::create_directory(empty);
  auto r = SpoolsumIn(empty, {"DRELLO=" + site_, "PATH=/nonexistent"});
  EXPECT_EQ(r.exit_code, 14);
  EXPECT_NE(r.output.find("No \"drello.cfg\" file could be found."), std::string::npos) << r.output;
}

TEST_F(BadInputTest, UnreadableConfigurationFile) {
  // Root reads every file: the program runs as an ordinary user.
  dir_.OpenToAll();
  testsupport::RunOptions options;
  options.env = {"DRELLO=" + site_, "PATH=/nonexistent"};
  options.cwd = site_;
  options.unprivileged = true;
  ASSERT_EQ(testsupport::RunProgram(testsupport::ProgramPath("spoolsum"), options).exit_code, 0)
      << "the site can be read by the ordinary user";
  chmod((site_ + "/drello.cfg").c_str(), 0);
  auto r = testsupport::RunProgram(testsupport::ProgramPath("spoolsum"), options);
  EXPECT_EQ(r.exit_code, 14);
  EXPECT_NE(r.output.find("No \"drello.cfg\" file could be found."), std::string::npos) << r.output;
}

TEST_F(BadInputTest, ConfigurationWithLongLinesAndBinaryBytes) {
  std::string cfg = "sysname;" + std::string(5000, 'a') + "\r\n" + std::string("\x00\xff\x1a", 3);
  dir_.WriteFile("drello.cfg", cfg);
  auto r = Spoolsum();
  EXPECT_EQ(r.exit_code, 16) << "the text after Ctrl-Z is not read: no node name";
  EXPECT_NE(r.output.find("no uucp node name in config file"), std::string::npos) << r.output;
}

TEST_F(BadInputTest, QueueFolderThatIsAFile) {
  fs::remove_all(site_ + "/spool/uucp/ferret");
  dir_.WriteFile("spool/uucp/ferret", "not a folder");
  auto r = Spoolsum();
  EXPECT_EQ(r.exit_code, 1) << "the summary is not whole";
  EXPECT_NE(r.output.find("\ngnu       1 Cmd      1 Xqt     ---\n"), std::string::npos) << r.output;
  // Reported, not taken for an empty queue.
  EXPECT_NE(r.output.find("Error: Not A Folder: Opening " + site_ + "/spool/uucp/ferret\n"), std::string::npos)
      << r.output;
}

}  // namespace

// A FIFO where a file is read: the program neither hangs in opening it nor
// in reading it, and says it cannot read it, as for an unreadable file.
TEST_F(BadInputTest, FifoInPlaceOfAFileIsNotRead) {
  struct Case {
    const char* file;  // made a FIFO, below the site's folder
    const char* program;
    std::vector<std::string> args;
    int exit_code;
    const char* message;  // in the output
  } cases[] = {
      // Where an unreadable file is taken as missing, so is a FIFO.
      {"drello.cfg", "spoolsum", {}, 14, "No \"drello.cfg\" file could be found."},
      {"lib/uucp/L.sys", "spoolsum", {}, 1, "Error: No L.sys file!"},
      {"lib/uucp/L.sys", "joblist", {}, 1, "Error: No L.sys file found."},
      {"lib/news/active", "grpdirs", {}, 1, "Error: No @/lib/news/active file found. "},
      {"lib/news/headers", "grpdirs", {}, 1, "Error: Access Denied: Opening @/lib"},
      {"lib/news/seq", "news_demo", {"seq"}, 1, "Error: Access Denied: "},
      {"news/article", "news_demo", {"scan", "@/news/article"}, 1, "Error: Access Denied: Opening @/news/article"},
      {"spool/uucp/marmots/a0042.b", "joblist", {}, 1, "0042  Error: Access Denied: Opening @/spool/uucp/marmots/a0042.b"},
      {"spool/uucp/marmots/a0042.b", "joblist", {"-d", "0042"}, 1, "Error: No job 0042 is queued"},
  };
  auto at_site = [&](std::string text) {
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, site_);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.file);
    testsupport::TempDir dir;
    std::string site = dir.path();
    testsupport::MakeSampleSite(site);
    std::string saved_site = site_;
    site_ = site;
    dir.WriteFile("news/article", "");
    fs::remove(site + "/" + c.file);
    ASSERT_EQ(mkfifo((site + "/" + c.file).c_str(), 0644), 0);
    testsupport::RunOptions options;
    options.env = {"DRELLO=" + site};
    options.cwd = site;
    for (const std::string& arg : c.args) options.args.push_back(at_site(arg));
    auto r = testsupport::RunProgram(testsupport::ProgramPath(c.program), options);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
    EXPECT_NE(r.output.find(at_site(c.message)), std::string::npos) << r.output;
    site_ = saved_site;
  }
}
