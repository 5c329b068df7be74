// drello-install driven through its standard input: the dialogue, the tree,
// the copies, drello.cfg, and the ends of an installation that cannot go on.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "install/install_paths.h"
#include "support/test_support.h"

namespace install {

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Reads in binary, so line ends are compared as they are on disk. A file that cannot be opened
// gives an empty string, not an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The folder of the suite's data beside the built programs.
std::string DataDir() { return fs::path(testsupport::BinDir()).parent_path().string() + "/share/drello"; }

// The same names in the same order as SuitePrograms. CopyLines builds the expected output from
// this list, so a change to one needs the same change to the other.
const char* const kPrograms[] = {"artsend", "dialsys", "joblist", "spoolsum", "grpdirs", "drello-install"};
// Pairs of file name and folder below lib, in the order of SampleControlFiles, which the expected
// copy lines follow.
const char* const kControlFiles[][2] = {{"l.sys", "uucp"}, {"active", "news"},      {"dist", "news"},
                                        {"modrecdg", "news"}, {"sys", "news"}, {"batcher.cfg", "news"},
                                        {"headers", "news"}};

// Drive C stands for a scratch folder; the installer's input is the text.
class InstallTest : public ::testing::Test {
 protected:
  // The input mixes lines and single keys: the drive and the base path end with a newline, while
  // the answers to the questions and the menu letters are one key each, and "\x1b" accepts the
  // menu. A typical run is "C\n/site\nY\x1b".
  testsupport::RunResult Install(const std::string& input, std::vector<std::string> env = {}) {
    testsupport::RunOptions options;
    // The fixed PATH decides which vi the installer finds, and the expected epath line in
    // CompleteInstallation is worked out from these two folders.
    options.env = {"DRELLO_DRIVE_C=" + drive_.path(), "PATH=/usr/bin:/bin"};
    options.env.insert(options.env.end(), env.begin(), env.end());
    // Without the variable the closing screen names the default device, which FinalText expects
    // whatever the tester's own environment holds.
    options.unset = {"DRELLO_PORT_0"};
    options.input = input;
    options.cwd = drive_.path();
    return testsupport::RunProgram(testsupport::ProgramPath("drello-install"), options);
  }
  // The output with the drive's folder written as "{C}".
  std::string Shown(const testsupport::RunResult& run) const {
    std::string out = run.output;
    // Replaces until no match is left. The loop ends because "{C}" does not contain the drive's
    // path, so each round removes one occurrence.
    for (size_t at; (at = out.find(drive_.path())) != std::string::npos;) out.replace(at, drive_.path().size(), "{C}");
    return out;
  }
  TempDir drive_;
};

// The base must end in "/", since the folder names are joined straight to it. The public path is
// passed apart because it stays behind when the base is changed in the menu.
std::string MenuText(const std::string& base, const std::string& pub) {
  return "[B] Base Path: " + base + "\n\n"
         "[S]     Spool: " + base + "spool\n"
         "[L]      Libs: " + base + "lib\n"
         "[O]   LogFile: " + base + "spool/logfile\n"
         "[I]    SigDir: " + base + "sigs\n"
         "[N]      News: " + base + "news\n"
         "[P]    Public: " + pub + "\n\n"
         "Letter to change, [ESC] to accept:   \n";
}

// The site is given as "/srv/site", with a leading slash and no trailing one, because it is joined
// behind "{C}" and in front of "/lib".
std::string CopyLines(const std::string& site) {
  std::string bin = testsupport::BinDir();
  std::string out;
  for (const char* p : kPrograms) {
    out += "Copying " + bin + "/" + p + " {C}" + site + " ...";
    if (!fs::exists(bin + "/" + p)) out += " FAILED. Error 2 (file not found)";
    out += "\n";
  }
  // One document is expected, so the data folder must hold drello.doc and no other .doc file for
  // the whole-output comparison to match.
  out += "Copying " + DataDir() + "/drello.doc {C}" + site + " ...\n";
  for (const auto& f : kControlFiles)
    out += "Copying " + DataDir() + "/" + f[0] + " {C}" + site + "/lib/" + f[1] + "/" + f[0] + " ...\n";
  return out;
}

// The closing text of an installation without failures: it has no line with a count of failed
// copies. The site takes the same form as in CopyLines.
std::string FinalText(const std::string& site) {
  return "Installation of DRELLO 1.1 Release 5 Complete.\n\n"
         "Edit the following files to your specific configuration:\n\n"
         "{C}" + site + "/drello.cfg\n"
         "{C}" + site + "/lib/uucp/l.sys\n"
         "{C}" + site + "/lib/news/active\n"
         "{C}" + site + "/lib/news/modrecdg\n"
         "{C}" + site + "/lib/news/sys\n"
         "{C}" + site + "/lib/news/batcher.cfg\n\n"
         "The modem port (port;0 in drello.cfg) is the serial device /dev/ttyS0.\n"
         "Make sure you may use it: your user must be in the group dialout.\n\n";
}

TEST_F(InstallTest, CompleteInstallation) {
  // The scratch drive has gigabytes free; the free space is a 64-bit count,
  // so that is room enough (SmallDriveShowsItsRealFreeSpace shows a count).
  testsupport::RunResult run = Install("c\n/srv/site\nY\x1b");
  EXPECT_EQ(run.exit_code, 0);
  // The whole output is compared at once, so an extra, missing or misplaced line fails the test.
  // In the list of folders a parent comes before its children, starting with "/srv", which the
  // empty scratch drive does not have yet.
  EXPECT_EQ(Shown(run),
            "Drive upon which to install DRELLO: c\n\n"
            "Base installation directory: /srv/site\n"
            "Checking directory structure... \n\n"
            "Main Installation Path set at: \"C:/srv/site\"\n"
            "Ok? Y\n\n\n" +
                MenuText("C:/srv/site/", "C:/srv/site/public") + "\n" +
                "Creating \"{C}/srv\"... OK\n"
                "Creating \"{C}/srv/site\"... OK\n"
                "Creating \"{C}/srv/site/spool\"... OK\n"
                "Creating \"{C}/srv/site/spool/mail\"... OK\n"
                "Creating \"{C}/srv/site/spool/uucp\"... OK\n"
                "Creating \"{C}/srv/site/spool/uucp/tmp\"... OK\n"
                "Creating \"{C}/srv/site/spool/news\"... OK\n"
                "Creating \"{C}/srv/site/spool/news/newsrc\"... OK\n"
                "Creating \"{C}/srv/site/spool/batch\"... OK\n"
                "Creating \"{C}/srv/site/lib\"... OK\n"
                "Creating \"{C}/srv/site/lib/news\"... OK\n"
                "Creating \"{C}/srv/site/lib/uucp\"... OK\n"
                "Creating \"{C}/srv/site/sigs\"... OK\n"
                "Creating \"{C}/srv/site/news\"... OK\n"
                "Creating \"{C}/srv/site/public\"... OK\n" +
                CopyLines("/srv/site") + "\n\nInstallation complete. Creating DRELLO.CFG file...\n\n" +
                FinalText("/srv/site"));

  const std::string site = drive_ / "srv/site";
  for (const char* p : kPrograms) {
    std::string from = testsupport::BinDir() + "/" + p;
    // A program that was not built has no bytes to compare with.
    if (!fs::exists(from)) continue;
    EXPECT_EQ(Slurp(site + "/" + p), Slurp(from)) << p;
    // Equal bytes do not show that the copy can be run, so the execute permission is checked
    // apart.
    EXPECT_EQ(access((site + "/" + p).c_str(), X_OK), 0) << p << " stays a program";
  }
  EXPECT_EQ(Slurp(site + "/drello.doc"), Slurp(DataDir() + "/drello.doc"));
  for (const auto& f : kControlFiles)
    EXPECT_EQ(Slurp(site + "/lib/" + f[1] + "/" + f[0]), Slurp(DataDir() + "/" + f[0])) << f[0];
  // The paths in the file are host paths below the scratch folder, not the "C:/srv/site" form the
  // dialogue shows, because InstallConfigLines passes them through HostPathOf. The epath
  // expression follows the search: /usr/bin comes first in PATH, then /bin, and with vi in neither
  // HostEditor falls back to "/usr/bin/vi".
  EXPECT_EQ(Slurp(site + "/drello.cfg"),
            "sysname;\nlogname;\nuser;\nhandle;\n"
            "spool;" + site + "/spool\n"
            "logfile;" + site + "/spool/logfile\n"
            "organization;\nsmarthost;\n"
            "libdir;" + site + "/lib\n"
            "sigdir;" + site + "/sigs\n"
            "news;" + site + "/news\n"
            "pubdir;" + site + "/public\n"
            "oinit;AT L3 M1 S11=42 X4\n"
            "iinit;AT M1 S0=1\n"
            "port;0\n"
            "ename;vi\n"
            "epath;" + (fs::exists("/usr/bin/vi") || !fs::exists("/bin/vi") ? "/usr/bin/vi" : "/bin/vi") + "\n");
}

// After the installation the four names are all the programs miss.
TEST_F(InstallTest, ProgramsStartOnTheNewSite) {
  ASSERT_EQ(Install("C\n/site\nY\x1b").exit_code, 0);
  const std::string site = drive_ / "site";
  std::string cfg = Slurp(site + "/drello.cfg");
  // Fills in the empty values by replacing a key with key and value, so "user;" becomes
  // "user;joe". The key has to be in the file: replace throws when find returns npos.
  for (auto [key, value] : {std::pair{"sysname;", "marmots.example.org"}, std::pair{"logname;", "marmots"},
                            std::pair{"user;", "joe"}, std::pair{"handle;", "Joe Sample"}})
    cfg.replace(cfg.find(key), std::strlen(key), std::string(key) + value);
  drive_.WriteFile("site/drello.cfg", cfg);
  for (const char* program : {"spoolsum", "joblist", "grpdirs", "artsend"}) {
    // Leaves out the programs this build does not have.
    if (!fs::exists(testsupport::ProgramPath(program))) continue;
    testsupport::RunOptions options;
    options.env = {"DRELLO=" + site};
    // Takes the tester's own USER and HANDLE out of the run, so the outcome does not depend on who
    // starts the test.
    options.unset = {"USER", "HANDLE"};
    // Ctrl-C is the only input, which ends a program that waits for keys. That is why the check
    // below takes 130, the usual status after an interrupt (128 + 2), as well as 0.
    options.input = "\x03";
    testsupport::RunResult run = testsupport::RunProgram(site + "/" + program, options);
    EXPECT_NE(run.exit_code, 14) << program << ":\n" << run.output;
    EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 130) << program << ":\n" << run.output;
  }
  EXPECT_TRUE(drive_.IsDirectory("site/news/misc/test")) << "grpdirs made the sample groups' folders";
}

// Three answers for which no free space can be found, all shown as -1. The installation stops at
// the drive question, before a base path is asked for.
TEST_F(InstallTest, DriveWithoutRoom) {
  struct Case {
    const char* input;
    std::vector<std::string> env;
    const char* shown;
  } cases[] = {
      // An empty answer names no drive.
      {"\n", {}, "There is not enough space on drive  for DRELLO\nDisk Space Available: -1\n"},
      {"1\n", {}, "There is not enough space on drive 1 for DRELLO\nDisk Space Available: -1\n"},
      {"q\n", {"DRELLO_DRIVE_Q=/nonexistent/drive"}, "There is not enough space on drive Q for DRELLO\nDisk Space Available: -1\n"},
  };
  for (const Case& c : cases) {
    testsupport::RunResult run = Install(c.input, c.env);
    EXPECT_EQ(run.exit_code, 1) << "nothing installed";
    std::string answer = c.input;
    // Drops the newline to get the answer as echoed. The echo keeps the typed case while the
    // message shows the capital, as with "q" and "drive Q".
    answer.pop_back();
    EXPECT_EQ(run.output, "Drive upon which to install DRELLO: " + answer + "\n\n" + c.shown + "\n") << c.input;
  }
  EXPECT_TRUE(drive_.Names().empty());
}

TEST_F(InstallTest, SmallDriveShowsItsRealFreeSpace) {
  TempDir small;
  // Mounting usually needs root, so the test is skipped where it is refused.
  if (mount("tmpfs", small.path().c_str(), "tmpfs", 0, "size=512k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here";
  struct statvfs vfs;
  statvfs(small.path().c_str(), &vfs);
  // Blocks open to ordinary users times the block size in bytes: 128 free blocks of 4096 bytes
  // would give 524288. The count is taken before the run and still holds in it, because the
  // installer stops without writing to the drive.
  long long free = static_cast<long long>(vfs.f_bavail) * vfs.f_frsize;
  testsupport::RunResult run = Install("S\n/site\nY\x1b", {"DRELLO_DRIVE_S=" + small.path()});
  // Unmounted ahead of the check, and so before the folder object for the mount point is destroyed
  // at the end of the test.
  umount(small.path().c_str());
  EXPECT_EQ(run.output, "Drive upon which to install DRELLO: S\n\n"
                        "There is not enough space on drive S for DRELLO\n"
                        "Disk Space Available: " + std::to_string(free) + "\n\n");
}

// How the typed base path becomes the tree.
TEST_F(InstallTest, TypedBasePaths) {
  // What is typed, what the confirmation shows, and the folder that results below the drive. The
  // confirmation still carries a typed trailing separator: "\srv\d\" is shown as "C:/srv/d/".
  struct Case {
    const char* typed;
    const char* confirmed;
    const char* folder;
  } cases[] = {
      {"/srv/a", "C:/srv/a", "srv/a"},
      {"/srv/b/", "C:/srv/b/", "srv/b"},       // a trailing separator gives the same tree
      {"C:/srv/c", "C:/srv/c", "srv/c"},       // its own drive letter is not doubled
      {"\\srv\\d\\", "C:/srv/d/", "srv/d"},    // DOS separators
  };
  // The cases share one drive, so each uses a folder of its own below srv.
  for (const Case& c : cases) {
    testsupport::RunResult run = Install(std::string("C\n") + c.typed + "\nY\x1b");
    EXPECT_NE(Shown(run).find(std::string("Main Installation Path set at: \"") + c.confirmed + "\"\n"),
              std::string::npos)
        << c.typed << "\n" << run.output;
    const std::string site = drive_ / c.folder;
    EXPECT_TRUE(fs::exists(site + "/drello.cfg")) << c.typed;
    std::vector<std::string> folders;
    // Paths relative to the site make the list the same for each case, and the recursive walk
    // brings up a folder that should not be there as well as a missing one.
    for (const auto& e : fs::recursive_directory_iterator(site))
      if (e.is_directory()) folders.push_back(fs::relative(e.path(), site).string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with the sorted list.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"lib", "lib/news", "lib/uucp", "news", "public", "sigs", "spool",
                                                 "spool/batch", "spool/mail", "spool/news", "spool/news/newsrc",
                                                 "spool/uucp", "spool/uucp/tmp"}))
        << c.typed;
  }
}

TEST_F(InstallTest, MenuBaseChangeMovesFivePathsNotThePublicOne) {
  // x is no menu letter; letters work in either case.
  testsupport::RunResult run = Install("C\n/a\nY" "xb/b\n" "pC:/pub\n" "nC:/news2\n\x1b");
  EXPECT_EQ(run.exit_code, 0);
  std::string out = Shown(run);
  // The letter x leaves no trace, not even a second menu. After the base change the derived paths
  // show C:/b/ while the public one is still C:/a/public, as DeriveFromBase leaves it with
  // kWithoutPublic.
  EXPECT_NE(out.find(MenuText("C:/a/", "C:/a/public") + "Base Path: /b\n" + MenuText("C:/b/", "C:/a/public") +
                     "Public Directory: C:/pub\n"),
            std::string::npos)
      << out;
  // The news path is changed after the base. The other way round, the new base would have
  // overwritten it, since DeriveFromBase sets it again.
  EXPECT_NE(out.find("[N]      News: C:/news2\n[P]    Public: C:/pub\n"), std::string::npos) << out;
  EXPECT_TRUE(drive_.IsDirectory("b/spool/uucp/tmp"));
  EXPECT_TRUE(drive_.IsDirectory("b/lib/news"));
  // Folders are made only once the menu is accepted, and by then no path points below /a any more.
  EXPECT_FALSE(drive_.Exists("a"));
  EXPECT_TRUE(drive_.IsDirectory("pub"));
  EXPECT_TRUE(drive_.IsDirectory("news2"));
}

// The README's scripted post works on a site the installer laid out, whose
// drello.cfg names vi: keys from a pipe cannot drive vi, so the line editor
// takes them, and one line says so.
TEST_F(InstallTest, ScriptedPostOnTheNewSite) {
  if (!fs::exists(testsupport::ProgramPath("artsend")) || !fs::exists(testsupport::ProgramPath("grpdirs")))
    GTEST_SKIP() << "artsend and grpdirs are not built";
  ASSERT_EQ(Install("C\n/site\nY\x1b").exit_code, 0);
  const std::string site = drive_ / "site";
  std::string cfg = Slurp(site + "/drello.cfg");
  // Checked first, because the test is about a site that names vi; without this line a pass would
  // say nothing about the switch to the line editor.
  ASSERT_NE(cfg.find("ename;vi\n"), std::string::npos) << cfg;
  for (auto [key, value] : {std::pair{"sysname;", "marmots.example.org"}, std::pair{"logname;", "marmots"},
                            std::pair{"user;", "joe"}, std::pair{"handle;", "Joe Sample"}})
    cfg.replace(cfg.find(key), std::strlen(key), std::string(key) + value);
  drive_.WriteFile("site/drello.cfg", cfg);
  testsupport::RunOptions options;
  options.env = {"DRELLO=" + site};
  options.unset = {"USER", "HANDLE"};
  // Has to run before the post, as it makes the folders of the sample groups, and the article is
  // read from news/misc/test below.
  ASSERT_EQ(testsupport::RunProgram(site + "/grpdirs", options).exit_code, 0);
  // Keys and lines run together here: "n" is a single key and "misc.test" the line after it, then
  // come the subject, the body, a lone "." and the key "s".
  options.input = "nmisc.test\nSubject line\nBody line\n.\ns";
  testsupport::RunResult run = testsupport::RunProgram(site + "/artsend", options);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("Warning: Input is not a terminal: the line editor is used.\n"), std::string::npos)
      << run.output;
  size_t posted = run.output.find("Posted: misc.test #");
  ASSERT_NE(posted, std::string::npos) << run.output;
  // The text searched for is 19 characters long, so the number starts at posted + 19 and runs up
  // to the end of the line. It is also the article's file name in the group's folder.
  std::string number = run.output.substr(posted + 19, run.output.find('\n', posted) - posted - 19);
  std::string article = Slurp(site + "/news/misc/test/" + number);
  // The newlines in both searches tie them to whole lines: the subject must be a header line, and
  // the body must follow an empty line.
  EXPECT_NE(article.find("\nSubject: Subject line\n"), std::string::npos) << article;
  EXPECT_NE(article.find("\n\nBody line\n"), std::string::npos) << article;
}

// A typed path beyond ASCII is kept as typed and shown whole.
TEST_F(InstallTest, TypedPathsKeepUtf8) {
  // The two bytes c3 af are one character in UTF-8. The checks look for both bytes, on the screen
  // and in the name on disk.
  testsupport::RunResult run = Install("C\n/s\xc3\xafte\nY\x1b");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(Shown(run).find("C:/s\xc3\xafte"), std::string::npos) << Shown(run);
  EXPECT_TRUE(drive_.IsDirectory("s\xc3\xafte/spool/uucp/tmp"));
}

TEST_F(InstallTest, KeysWithoutACharacterAreNoAnswersAndNoMenuLetters) {
  // A cursor or function key comes as 0 and its scan code; the scan codes
  // of these are the codes of Y, N and the menu letters.
  using namespace std::string_literals;
  // The s suffix keeps the zero byte. Built from a plain literal, the string would end at that
  // zero and come out empty.
  const std::string no = "\0N"s, yes = "\0Y"s;
  // As PC scan codes Down is 80, the code of "P"; End is 79, "O"; Delete is 83, "S"; Page Up is
  // 73, "I"; F8 is 66, "B". Each sequence also starts with the ESC byte that accepts the menu when
  // it comes alone, so it has to be read as one key.
  const std::string down = "\x1b[B", end = "\x1b[F", del = "\x1b[3~", page_up = "\x1b[5~", f8 = "\x1b[19~";
  testsupport::RunResult run =
      Install("C\n/a\n" + no + yes + "Y" + down + end + del + page_up + f8 + "\0L"s + "\0N"s + "\x1b");
  EXPECT_EQ(run.exit_code, 0);
  std::string out = Shown(run);
  // A single answer and a single menu, with the installation right behind: the special keys
  // neither answered the question nor brought the menu up again.
  EXPECT_NE(out.find("Ok? Y\n\n\n" + MenuText("C:/a/", "C:/a/public") + "\n"), std::string::npos) << out;
  // The newline inside each prompt tells it from the menu, where the same words are followed by a
  // path.
  for (const char* prompt : {"Base Path: \n", "Spool: \n", "Libs: \n", "LogFile: \n", "Sig Path: \n",
                             "News Path: \n", "Public Directory: \n"})
    EXPECT_EQ(out.find(prompt), std::string::npos) << prompt;
  EXPECT_TRUE(drive_.Exists("a/drello.cfg"));
  EXPECT_TRUE(drive_.IsDirectory("a/public"));
  EXPECT_TRUE(drive_.IsDirectory("a/spool/uucp"));
}

TEST_F(InstallTest, NoAtTheQuestionsEndsWithNothingMade) {
  // The second case needs a folder that already exists, which brings up a question of its own
  // before the confirmation.
  drive_.MakeDir("old");
  struct Case {
    const char* input;
    const char* tail;
  } cases[] = {
      {"C\n/new\nxN", "Main Installation Path set at: \"C:/new\"\nOk? N\n"},
      {"C\n/old\nn", "C:/old already exists. DRELLO may be installed.\nProcede with installation? N\n\n\n"},
  };
  for (const Case& c : cases) {
    testsupport::RunResult run = Install(c.input);
    EXPECT_EQ(run.exit_code, 1) << "nothing installed";
    // Keeps the subtraction below from wrapping round when the output is shorter than the tail.
    // Comparing the tail shows that nothing more is printed after the refusal.
    ASSERT_GE(run.output.size(), std::strlen(c.tail));
    EXPECT_EQ(run.output.substr(run.output.size() - std::strlen(c.tail)), c.tail) << run.output;
  }
  // Neither run may leave anything: /new was not made, and old is still there and empty.
  EXPECT_EQ(drive_.Names(), std::vector<std::string>{"old"});
  EXPECT_TRUE(drive_.Names("old").empty());
}

TEST_F(InstallTest, FolderThatCannotBeMadeEndsTheInstallation) {
  drive_.WriteFile("site/lib", "a file where a folder should be");
  // Two answers are needed because the site folder exists already: the first Y goes to the
  // question about that, the second to the confirmation of the path.
  testsupport::RunResult run = Install("C\n/site\nYY\x1b");
  EXPECT_EQ(run.exit_code, 1);
  std::string out = Shown(run);
  // The folders are made in order, so spool/batch still succeeds and lib is the first to fail. The
  // output ends there, with no copy line after it.
  const std::string tail = "Creating \"{C}/site/spool/batch\"... OK\nCreating \"{C}/site/lib\"... FAILED. Error 5 (access denied)\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
  EXPECT_FALSE(drive_.Exists("site/drello.cfg"));
}

// A drello.cfg that cannot be written whole (no byte may be written: the
// file size limit stands in for a full disk) is not left behind in part.
TEST_F(InstallTest, ConfigurationThatCannotBeWrittenIsNotLeftInPart) {
  testsupport::RunOptions options;
  // The shell takes the argument after the script as $0, so exec starts the installer in the
  // shell's place and its exit code is the one returned. The ignored XFSZ signal stays ignored
  // across exec; otherwise the first write over the limit would kill the installer instead of
  // failing with an error it can report.
  options.args = {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\"", testsupport::ProgramPath("drello-install")};
  options.env = {"DRELLO_DRIVE_C=" + drive_.path(), "PATH=/usr/bin:/bin"};
  options.unset = {"DRELLO_PORT_0"};
  options.input = "C\n/site\nY\x1b";
  options.cwd = drive_.path();
  testsupport::RunResult run = testsupport::RunProgram("/bin/sh", options);
  EXPECT_EQ(run.exit_code, 1);
  std::string out = Shown(run);
  const std::string tail = "Creating DRELLO.CFG file...\n\nError: Disk Full: Rewriting {C}/site/drello.cfg\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
  // Searches for the name as a part of each file name, so a temporary file named after drello.cfg
  // would be found too.
  for (const std::string& name : drive_.Names("site")) EXPECT_EQ(name.find("drello.cfg"), std::string::npos);
}

// Installing over a running site replaces the programs and the
// documentation and keeps the site's own files byte for byte.
TEST_F(InstallTest, ExistingSiteKeepsItsConfigurationAndControlFiles) {
  ASSERT_EQ(Install("C\n/site\nY\x1b").exit_code, 0);
  const std::string site = drive_ / "site";
  // The carriage returns are there on purpose: a rewrite with plain line ends would show up in the
  // byte comparison.
  std::vector<std::pair<std::string, std::string>> own = {{"drello.cfg", "sysname;mine\r\nuser;joe\r\n"}};
  for (const auto& f : kControlFiles) own.push_back({std::string("lib/") + f[1] + "/" + f[0], std::string("edited ") + f[0] + "\n"});
  for (const auto& [name, text] : own) drive_.WriteFile("site/" + name, text);
  // The installer looks for l.sys and is expected to report it as kept, so the lookup has to find
  // the file although its name differs in case.
  fs::rename(site + "/lib/uucp/l.sys", site + "/lib/uucp/L.sys");  // the file under its DOS name
  drive_.WriteFile("site/drello.doc", "old documentation");
  drive_.WriteFile("site/spoolsum", "old program");

  testsupport::RunResult run = Install("C\n/site\nY" "Y\x1b");
  EXPECT_EQ(run.exit_code, 0);
  std::string out = Shown(run);
  EXPECT_NE(out.find("C:/site already exists. DRELLO may be installed.\nProcede with installation? Y\n"
                     "Main Installation Path set at: \"C:/site\"\nOk? Y\n"),
            std::string::npos)
      << out;
  // The search also covers the "Creating DRELLO.CFG file..." line, which must not appear when the
  // site has a configuration of its own.
  EXPECT_EQ(out.find("Creating"), std::string::npos) << "existing folders pass silently";
  for (const auto& f : kControlFiles)
    EXPECT_NE(out.find(std::string("/") + f[0] + " {C}/site/lib/" + f[1] + "/" + f[0] + " ... kept (already there)\n"),
              std::string::npos)
        << f[0] << "\n" << out;
  EXPECT_NE(out.find("Installation complete. Keeping the site's own DRELLO.CFG file.\n\n"), std::string::npos);
  EXPECT_NE(out.find("Installation of DRELLO 1.1 Release 5 Complete."), std::string::npos);

  // Given back its first name so that the loop below can read it by the name in the list.
  fs::rename(site + "/lib/uucp/L.sys", site + "/lib/uucp/l.sys");
  for (const auto& [name, text] : own) EXPECT_EQ(drive_.ReadFile("site/" + name), text) << name;
  EXPECT_FALSE(drive_.Exists("site/lib/uucp/L.sys"));
  // Both files were overwritten with old text above, so equal contents prove that they were
  // replaced.
  EXPECT_EQ(drive_.ReadFile("site/drello.doc"), Slurp(DataDir() + "/drello.doc"));
  EXPECT_EQ(drive_.ReadFile("site/spoolsum"), Slurp(testsupport::ProgramPath("spoolsum")));
}

TEST_F(InstallTest, FailedCopiesAreReportedAndTheInstallationGoesOn) {
  // An installer whose folder holds nothing else and has no data folder.
  TempDir lone;
  // DataFolder takes the parent of the program's folder, so this installer looks in share/drello
  // below lone, which does not exist.
  fs::create_directories(lone / "bin");
  // The installer is the one program in its folder, and so the one copy that can succeed.
  fs::copy_file(testsupport::ProgramPath("drello-install"), lone / "bin/drello-install");
  testsupport::RunOptions options;
  options.env = {"DRELLO_DRIVE_C=" + drive_.path()};
  options.input = "C\n/site\nY\x1b";
  options.separate_stderr = true;
  testsupport::RunResult run = testsupport::RunProgram(lone / "bin/drello-install", options);
  EXPECT_EQ(run.exit_code, 1) << "the site is not whole";
  // Into a pipe each failed copy's whole line goes to standard error, and
  // standard output keeps the lines of the copies made.
  std::string out = Shown(run);
  // Shown works on the output field, so the error text is put there to have its paths shortened
  // too. The real output has to be taken before this.
  run.output = run.errors;
  std::string errors = Shown(run);
  EXPECT_NE(errors.find("Copying " + lone.path() + "/bin/joblist {C}/site ... FAILED. Error 2 (file not found)\n"),
            std::string::npos)
      << errors;
  // A missing folder gives error 3, while a file missing from a folder that exists gives error 2,
  // as for joblist above.
  EXPECT_NE(errors.find("Copying " + lone.path() + "/share/drello/active {C}/site/lib/news/active ... FAILED. Error 3 (path not found)\n"),
            std::string::npos)
      << errors;
  // The next checks divide the streams: no failure text and no part of a failed copy's line may
  // turn up in standard output.
  EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
  EXPECT_EQ(out.find("/bin/joblist"), std::string::npos) << out;
  EXPECT_NE(out.find("Copying " + lone.path() + "/bin/drello-install {C}/site ...\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Installation of DRELLO 1.1 Release 5 Complete."), std::string::npos);
  // Five programs, the documentation and the seven control files.
  EXPECT_NE(out.find("\n13 files could not be copied; see above.\n"), std::string::npos) << out;
  // Failed copies do not keep the configuration from being written; they show in the count and the
  // exit code.
  EXPECT_TRUE(drive_.Exists("site/drello.cfg"));
  EXPECT_TRUE(drive_.Exists("site/drello-install"));
}

// Only a plain file counts as a site's own control file: a folder in its
// place is a failure, and the installation ends with 1.
TEST_F(InstallTest, AFolderWhereAControlFileBelongsIsAFailure) {
  ASSERT_EQ(Install("C\n/site\nY\x1b").exit_code, 0);
  // The file has to go first, since a folder cannot be made under a name that is taken.
  fs::remove(drive_ / "site/lib/news/active");
  drive_.MakeDir("site/lib/news/active");
  testsupport::RunResult run = Install("C\n/site\nYY\x1b");
  EXPECT_EQ(run.exit_code, 1);
  std::string out = Shown(run);
  EXPECT_NE(out.find("/active {C}/site/lib/news/active ... FAILED: a folder has its name\n"), std::string::npos) << out;
  // sys comes after active in the list, so this line shows that the loop went on past the failure.
  EXPECT_NE(out.find("/sys {C}/site/lib/news/sys ... kept (already there)\n"), std::string::npos) << out;
  // The leading newline keeps the text from matching the end of a larger number, and the wording
  // is the singular form FailedCopies uses for 1.
  EXPECT_NE(out.find("\n1 file could not be copied; see above.\n"), std::string::npos) << out;
  EXPECT_TRUE(drive_.IsDirectory("site/lib/news/active"));
}

// Enter alone after a menu letter keeps the path; a path typed at the drive
// question is no drive: the question comes again.
TEST_F(InstallTest, EmptyAnswersKeepAndPathsAtTheDriveQuestionAskAgain) {
  // The first line is a path given at the drive question. Later "s\n" and "p\n" are a menu letter
  // followed by Enter alone.
  testsupport::RunResult run = Install("/srv/site\nC\n/a\nY" "s\n" "p\n" "\x1b");
  EXPECT_EQ(run.exit_code, 0);
  std::string out = Shown(run);
  // A search from the back that may start only at position 0 tests whether the output begins with
  // this text.
  EXPECT_EQ(out.rfind("Drive upon which to install DRELLO: /srv/site\n\n"
                      "A drive letter is asked for, such as C (the base folder comes next).\n"
                      "Drive upon which to install DRELLO: C\n\n", 0), 0u) << out;
  const std::string menu = MenuText("C:/a/", "C:/a/public");
  // The same menu three times over, so neither empty answer changed a path.
  EXPECT_NE(out.find(menu + "Spool: \n" + menu + "Public Directory: \n" + menu), std::string::npos) << out;
  EXPECT_TRUE(drive_.IsDirectory("a/spool/uucp"));
  EXPECT_TRUE(drive_.IsDirectory("a/public"));
}

// Path names with blanks and shell characters are only names.
TEST_F(InstallTest, TypedPathsRunNothing) {
  // The name holds a command after ";" and another inside "$( )". Passed to a shell without
  // quotes, they would create the files pwned and pwned2.
  testsupport::RunResult run = Install("C\n/a b;touch pwned;$(touch pwned2)\nY\x1b");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(fs::exists(drive_ / "a b;touch pwned;$(touch pwned2)/drello.cfg")) << run.output;
  // The installer runs with the drive as its current folder, so a file made by such a command
  // would land there. The last check looks in the test's own current folder as well.
  EXPECT_FALSE(drive_.Exists("pwned"));
  EXPECT_FALSE(drive_.Exists("pwned2"));
  EXPECT_FALSE(fs::exists("pwned"));
}

// A typed path is never cut and never holds "|" (the programs' path
// separator): such a line is refused with a message and typed again.
TEST_F(InstallTest, PathsTooLongOrWithABarAreTypedAgain) {
  // The first path has 203 characters, the slash and 202 letters, well over the 126 allowed.
  struct Case {
    std::string refused;
    std::string message;
  } cases[] = {
      {"/" + std::string(202, 'a'), "Too long: at most 126 characters. Again: "},
      {"/srv/a|b", "A path cannot hold \"|\". Again: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    // A new drive for each case, so the listings at the end show what that case alone has made.
    // The fixture's Install is tied to its own drive, which is why the options are built here.
    TempDir drive;
    testsupport::RunOptions options;
    options.env = {"DRELLO_DRIVE_C=" + drive.path(), "PATH=/usr/bin:/bin"};
    options.unset = {"DRELLO_PORT_0"};
    // The line after the refused one answers the repeated question, and the rest of the dialogue
    // goes on as usual.
    options.input = "C\n" + c.refused + "\n/srv/ok\nY\x1b";
    options.cwd = drive.path();
    testsupport::RunResult run = testsupport::RunProgram(testsupport::ProgramPath("drello-install"), options);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find(c.refused + "\n" + c.message + "/srv/ok\n"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(drive / "srv/ok/drello.cfg")) << run.output;
    // The exact listings show that nothing was made under the refused path or a shortened form of
    // it.
    EXPECT_EQ(drive.Names(), (std::vector<std::string>{"srv"}));
    EXPECT_EQ(drive.Names("srv"), (std::vector<std::string>{"ok"}));
  }
}

TEST_F(InstallTest, PortDeviceOnTheFinalScreen) {
  // The value handed in has to win over the unset list in Install, which names the same variable.
  testsupport::RunResult run = Install("C\n/site\nY\x1b", {"DRELLO_PORT_0=/dev/ttyUSB0"});
  EXPECT_NE(run.output.find("The modem port (port;0 in drello.cfg) is the serial device /dev/ttyUSB0.\n"),
            std::string::npos)
      << run.output;
}

// Calls the rule directly, without running the installer. "d:/y" keeps its own small letter
// although the drive is C, and both "" and "/" come down to "C:" before the one separator is
// added.
TEST(InstallPaths, BaseRules) {
  struct Case {
    const char* base;
    const char* want;
  } cases[] = {
      {"/srv/x", "C:/srv/x/"}, {"/srv/x//", "C:/srv/x/"}, {"C:/srv/x", "C:/srv/x/"},
      {"d:/y", "d:/y/"},       {"", "C:/"},               {"/", "C:/"},
  };
  for (const Case& c : cases) {
    InstallPaths p;
    p.drive = 'C';
    p.base = c.base;
    ApplyBaseRules(&p);
    EXPECT_EQ(p.base, c.want) << c.base;
  }
}

}  // namespace

}  // namespace install
