/*
 * Checks the configuration reader at three depths. The read-rule cases pass lines straight to
 * ApplyConfigLine and compare one value; the LoadConfigurationTest cases run the whole start-up in
 * this process against a scratch directory, with death tests where it ends the program; the
 * SpoolsumRun cases start the real spoolsum program and compare its output and exit code.
 * In-process loads share the run's configuration, the exit chain and the environment, which the
 * fixture puts back. The expected messages and codes are written out here, so a change in the key
 * table must be made here too.
 */
#include "common/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/paths.h"
#include "fakes/platform_fakes.h"
#include "platform/exit_chain.h"
#include "platform/screen.h"
#include "support/config_values.h"
#include "support/test_support.h"

namespace common {

namespace {

using testsupport::CapturedScreen;
using testsupport::RunResult;
using testsupport::ScopedEnv;
using testsupport::Sgr;
using testsupport::TempDir;
using namespace std::string_literals;

// --- The read rules, one line at a time -----------------------------------

std::string Port(const Config& c) { return std::to_string(c.PORT) + (c.PORT_GIVEN ? " given" : " not given"); }

// One row: the lines to apply in order, a function that reads one value back as text, and the text
// expected. Turning the values into text lets numbers, flags and letters share one table.
struct ReadRuleCase {
  const char* name;
  std::vector<std::string> lines;
  std::string (*value)(const Config&);
  std::string expected;
};
void PrintTo(const ReadRuleCase& c, std::ostream* os) { *os << c.name; }


using ReadRuleTest = ::testing::TestWithParam<ReadRuleCase>;

// The lines read, in their order, into the values as they stand before the
// file is read (USER and HANDLE unset in the environment).
TEST_P(ReadRuleTest, SetsTheValue) {
  const ReadRuleCase& c = GetParam();
  Config values = config::DefaultConfig();
  for (const std::string& line : c.lines) ApplyConfigLine(values, line);
  EXPECT_EQ(c.value(values), c.expected);
}

std::string Sysname(const Config& c) { return c.SYSNAME; }
std::string User(const Config& c) { return c.USER; }
std::string Handle(const Config& c) { return c.HANDLE; }
std::string Timeout(const Config& c) { return std::to_string(c.TIMEOUT); }
std::string Autosig(const Config& c) { return c.AUTOSIG ? "on" : "off"; }
std::string Ramdisk(const Config& c) { return std::string(1, c.RAMDISK); }
std::string Serveralias(const Config& c) { return std::string(1, c.SERVERALIAS); }
std::string Oinit(const Config& c) { return c.OINIT; }
std::string Iinit(const Config& c) { return c.IINIT; }
std::string Epath(const Config& c) { return c.EPATH; }
std::string Spool(const Config& c) { return c.SPOOL; }
std::string Newsfrom(const Config& c) { return c.NEWSFROM; }
std::string Smarthost(const Config& c) { return c.SMARTHOST; }
std::string Organization(const Config& c) { return c.ORGANIZATION; }

// Longer than the limits they test: 150 passes the 100 of an init string, 300 the 255 of a line.
const std::string k150 = std::string(150, 'i');
const std::string k300 = std::string(300, 'o');

// Some expected values need working out. "organization;" takes 13 of the line's 255 characters,
// which leaves 242 for the text, while "spool;" and "epath;" keep all 300 as paths. "timeout;$3C"
// is read as hexadecimal, 3 * 16 + 12 = 60. "timeout;6O" ends in the letter O, so it is no number
// and the default 30 comes back, even after a good 60. The last argument makes a case's name part
// of the test's name, so it must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRuleTest,
    ::testing::Values(
        ReadRuleCase{"KeyInAnyCase", {"Sysname;x"}, Sysname, "x"},
        ReadRuleCase{"UpperCaseKey", {"SYSNAME;marmot.example.org"}, Sysname, "marmot.example.org"},
        ReadRuleCase{"FurtherSemicolonsBelongToTheValue", {"sysname;my.site.uucp;extra"}, Sysname,
                     "my.site.uucp;extra"},
        ReadRuleCase{"BlankBeforeTheSemicolonMatchesNothing", {"sysname ;x"}, Sysname, ""},
        ReadRuleCase{"LineWithoutSemicolonIsIgnored", {"sysname x", "", "pubdir;y"}, Sysname, ""},
        ReadRuleCase{"ValueKeepsItsBlanks", {"sysname; a b "}, Sysname, " a b "},
        ReadRuleCase{"LastLineWins", {"sysname;first", "sysname;second"}, Sysname, "second"},
        ReadRuleCase{"AnEmptyLastLineWins", {"sysname;first", "sysname;"}, Sysname, ""},
        ReadRuleCase{"UserKeepsItsLeadingBlank", {"user; jim"}, User, " jim"},
        ReadRuleCase{"FirstUserLineWins", {"user;jim", "user;joe"}, User, "jim"},
        ReadRuleCase{"FirstHandleLineWins", {"handle;Jim Doe", "handle;Joe"}, Handle, "Jim Doe"},
        ReadRuleCase{"AnEmptyUserLineLeavesItEmpty", {"user;", "user;joe"}, User, "joe"},
        ReadRuleCase{"PortTakesOneCharacter", {"port;12"}, Port, "1 given"},
        ReadRuleCase{"PortZero", {"port;0"}, Port, "0 given"},
        ReadRuleCase{"PortNotADigit", {"port;x"}, Port, "0 not given"},
        ReadRuleCase{"PortEmpty", {"port;"}, Port, "0 not given"},
        ReadRuleCase{"PortBlankFirst", {"port; 1"}, Port, "0 not given"},
        ReadRuleCase{"ALaterPortLineReplacesBoth", {"port;3", "port;x"}, Port, "0 not given"},
        ReadRuleCase{"ALaterGoodPortLine", {"port;x", "port;2"}, Port, "2 given"},
        ReadRuleCase{"TimeoutNotANumber", {"timeout;abc"}, Timeout, "30"},
        ReadRuleCase{"TimeoutNotANumberAfterAGoodOne", {"timeout;60", "timeout;6O"}, Timeout, "30"},
        ReadRuleCase{"TimeoutZero", {"timeout;0"}, Timeout, "0"},
        ReadRuleCase{"TimeoutHexadecimal", {"timeout;$3C"}, Timeout, "60"},
        ReadRuleCase{"TimeoutLeadingBlank", {"timeout; 45"}, Timeout, "45"},
        ReadRuleCase{"TimeoutTrailingBlank", {"timeout;45 "}, Timeout, "30"},
        ReadRuleCase{"AutosigOn", {"autosig;on"}, Autosig, "on"},
        ReadRuleCase{"AutosigOnMixedCase", {"AUTOSIG;On"}, Autosig, "on"},
        ReadRuleCase{"AutosigYes", {"autosig;yes"}, Autosig, "off"},
        ReadRuleCase{"AutosigBlankBeforeOn", {"autosig; on"}, Autosig, "off"},
        ReadRuleCase{"AutosigEmpty", {"autosig;"}, Autosig, "off"},
        ReadRuleCase{"AutosigOffThenOn", {"autosig;off", "autosig;ON"}, Autosig, "on"},
        ReadRuleCase{"RamdiskUpperCased", {"ramdisk;e:"}, Ramdisk, "E"},
        ReadRuleCase{"RamdiskNothing", {"ramdisk;"}, Ramdisk, " "},
        ReadRuleCase{"RamdiskDigitKept", {"ramdisk;3"}, Ramdisk, "3"},
        ReadRuleCase{"ServeraliasLowerCased", {"serveralias;F:\\"}, Serveralias, "f"},
        ReadRuleCase{"ServeraliasNothing", {"serveralias;"}, Serveralias, " "},
        ReadRuleCase{"OinitKeeps100", {"oinit;" + k150}, Oinit, k150.substr(0, 100)},
        ReadRuleCase{"IinitKeeps100", {"iinit;" + k150}, Iinit, k150.substr(0, 100)},
        ReadRuleCase{"PathKeptWhole", {"spool;" + k300}, Spool, k300},
        ReadRuleCase{"EditorPathKeptWhole", {"epath;" + k300}, Epath, k300},
        // A line is read as 255 characters; only a path takes the whole line.
        ReadRuleCase{"TextKeepsTheLinesFirst255", {"organization;" + k300}, Organization, k300.substr(0, 242)},
        ReadRuleCase{"TemplateReplaced", {"newsfrom;%L@marmot"}, Newsfrom, "%L@marmot"},
        ReadRuleCase{"TemplateDefault", {"sysname;x"}, Newsfrom, "%L@%H (%N)"},
        ReadRuleCase{"SmarthostDefault", {}, Smarthost, "@@@"}),
    [](const ::testing::TestParamInfo<ReadRuleCase>& info) { return std::string(info.param.name); });

// Sets the two fields by hand, as LoadConfiguration does from the environment, and then applies
// lines that would win if the fields were empty: without the first assignment USER would end as
// joe, the first line's value.
TEST(ReadRule, UserAndHandleFromTheEnvironmentWinOverEveryLine) {
  Config values = config::DefaultConfig();
  values.USER = "envuser";  // as read from the environment before the file
  values.HANDLE = "Env Handle";
  ApplyConfigLine(values, "user;joe");
  ApplyConfigLine(values, "USER;jim");
  ApplyConfigLine(values, "handle;Joe Sample");
  EXPECT_EQ(values.USER, "envuser");
  EXPECT_EQ(values.HANDLE, "Env Handle");
}

// --- The whole start-up step, in this process -------------------------------

class LoadConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPaths();
  }
  // Running the steps here keeps the ConfigExit entries of one test from being left for the next,
  // and the defaults replace whatever configuration the test published, as both outlive the
  // fixture.
  void TearDown() override {
    fakes::RunExitSteps();  // the steps the loads linked
    UseConfig(config::DefaultConfig());
  }

  // Declared first because drello_ is built from its path; members are destroyed in reverse, so
  // the variables are put back before the directory object goes.
  TempDir dir_;
  ScopedEnv drello_{"DRELLO", dir_.path().c_str()};
  // A USER or HANDLE from the developer's shell would win over the file's lines, so both are
  // cleared; a test that wants one sets its own.
  ScopedEnv user_{"USER", nullptr};
  ScopedEnv handle_{"HANDLE", nullptr};
  CapturedScreen screen_;
};

// Satisfies each check of the table and leaves out the editor keys, so it loads without a message.
// Tests cut lines out of it by position: sysname must stay first, and iinit must follow oinit
// directly.
const char kCompleteFile[] =
    "sysname;marmot.example.org\r\n"
    "logname;marmot\r\n"
    "user;joe\r\n"
    "handle;Joe Sample\r\n"
    "spool;C:\\SPOOL\r\n"
    "libdir;C:\\LIB\r\n"
    "sigdir;C:\\SIG\r\n"
    "news;C:\\NEWS\r\n"
    "logfile;C:\\SPOOL\\uucp.log\r\n"
    "oinit;ATZ\r\n"
    "iinit;ATS0=1\r\n"
    "port;1\r\n";

// The carriage returns must not reach the values: LOGFILE is compared without one. The added
// organization line has no line end and still counts. Keys the file does not name keep their table
// defaults, among them TIMEOUT 30 and SMARTHOST "@@@".
TEST_F(LoadConfigurationTest, ReadsAFileWithDosLineEndsAndKeepsTheDefaults) {
  dir_.WriteFile("drello.cfg", std::string(kCompleteFile) + "organization;Sample Site");  // no final line end
  LoadConfiguration();
  EXPECT_EQ(screen_.Take(), "");
  EXPECT_EQ(Cfg().CONFIG_PATH, dir_.path() + "/drello.cfg");
  EXPECT_EQ(Cfg().SYSNAME, "marmot.example.org");
  EXPECT_EQ(Cfg().LOGFILE, "C:\\SPOOL\\uucp.log");
  EXPECT_EQ(Cfg().ORGANIZATION, "Sample Site");
  EXPECT_EQ(Cfg().PORT, 1);
  EXPECT_EQ(Cfg().SMARTHOST, "@@@");
  EXPECT_EQ(Cfg().MAILFROM, "%L@%H (%N)");
  EXPECT_EQ(Cfg().ATTRIBUTION, "In article %i, %f writes:");
  EXPECT_EQ(Cfg().FIRSTLINE, "Article %a in %C:");
  EXPECT_EQ(Cfg().TIMEOUT, 30);
  EXPECT_TRUE(Cfg().AUTOSIG);
  EXPECT_EQ(Cfg().RAMDISK, ' ');
  EXPECT_EQ(Cfg().SERVERALIAS, ' ');
}

// Puts values other than the defaults into the run's configuration first. The file names none of
// the three keys, so they can come back as defaults only if the load starts from DefaultConfig and
// not from Cfg().
TEST_F(LoadConfigurationTest, ValuesOfAnEarlierReadDoNotCarryOver) {
  dir_.WriteFile("drello.cfg", kCompleteFile);
  SetConfig(&Config::ORGANIZATION, "left over");
  SetConfig(&Config::TIMEOUT, 5);
  SetConfig(&Config::AUTOSIG, false);
  LoadConfiguration();
  EXPECT_EQ(Cfg().ORGANIZATION, "");
  EXPECT_EQ(Cfg().TIMEOUT, 30);
  EXPECT_TRUE(Cfg().AUTOSIG);
}

TEST_F(LoadConfigurationTest, UserAndHandleFromTheEnvironment) {
  ScopedEnv user("USER", "jim");
  ScopedEnv handle("HANDLE", "Jim Doe");
  dir_.WriteFile("drello.cfg", kCompleteFile);
  LoadConfiguration();
  EXPECT_EQ(Cfg().USER, "jim");
  EXPECT_EQ(Cfg().HANDLE, "Jim Doe");
}

// The 13 characters of "organization;" and 242 letters fill the 255 that are read, so what follows
// on the same line is dropped and is not taken for a line of its own.
TEST_F(LoadConfigurationTest, LongLinesAreCutAndTheirRestSkipped) {
  std::string spill = "organization;" + std::string(242, 'o');  // 255 characters
  dir_.WriteFile("drello.cfg", spill + "sysname;spilled\r\n" + kCompleteFile + spill + "x;y\r\n");
  LoadConfiguration();
  EXPECT_EQ(Cfg().ORGANIZATION, std::string(242, 'o'));
  EXPECT_EQ(Cfg().SYSNAME, "marmot.example.org");
}

// A separator is added even when DRELLO ends in one. The path then holds "//", which the system
// reads as a single slash, so the file still opens.
TEST_F(LoadConfigurationTest, DrelloEndingInASeparatorIsTriedAsItStands) {
  ScopedEnv drello("DRELLO", (dir_.path() + "/").c_str());
  dir_.WriteFile("drello.cfg", kCompleteFile);
  LoadConfiguration();
  EXPECT_EQ(Cfg().CONFIG_PATH, dir_.path() + "//drello.cfg");
  EXPECT_EQ(Cfg().SYSNAME, "marmot.example.org");
}

// Both lines go in one erase, counted from "oinit;" over the length of the two lines. Rows with
// exit code 0 print their message and the loop goes on, so two warnings come out, in check order 3
// and 4.
TEST_F(LoadConfigurationTest, WarningsForMissingInitStringsAndTheProgramGoesOn) {
  std::string file = kCompleteFile;
  file.erase(file.find("oinit;"), std::string("oinit;ATZ\r\niinit;ATS0=1\r\n").size());
  dir_.WriteFile("drello.cfg", file);
  LoadConfiguration();
  EXPECT_EQ(screen_.Take(),
            "WARNING: No Dialsys Init String (OINIT), using default\n"
            "WARNING: No CallIn Init String (IINIT), using default\n");
}

// One pair of colours is set before the load, which notes them, and another after it. Only the
// exit step can bring the first pair back, so the test fails if it is not linked or if the colours
// are saved too late.
TEST_F(LoadConfigurationTest, ExitStepPutsBackTheColoursOfTheStart) {
  platform::TextColor(kCyan);
  platform::TextBackground(kBlue);
  dir_.WriteFile("drello.cfg", kCompleteFile);
  LoadConfiguration();
  platform::TextColor(kYellow);
  platform::TextBackground(kRed);
  fakes::RunExitSteps();
  EXPECT_EQ(platform::CurrentForeground(), kCyan);
  EXPECT_EQ(platform::CurrentBackground(), kBlue);
}

TEST_F(LoadConfigurationTest, WithoutDrelloTheFileInTheCurrentDirectoryIsUsed) {
  ScopedEnv drello("DRELLO", nullptr);
  dir_.WriteFile("drello.cfg", kCompleteFile);
  testsupport::ScopedCwd cwd(dir_.path());
  LoadConfiguration();
  EXPECT_EQ(Cfg().CONFIG_PATH, "drello.cfg");
  EXPECT_EQ(Cfg().LOGNAME, "marmot");
}

// The program's end is seen on standard error: the death test's child sends
// its console output there, as a terminal would get it.
void LoadWithTerminalOutputOnStandardError(int foreground = kLightGrey) {
  // googletest matches a death test against standard error, so descriptor 1 is made a copy of 2 in
  // the child.
  dup2(2, 1);
  fakes::CaptureScreenOutput(nullptr, true);
  platform::AddExitStep(platform::FlushScreen);  // as StartPlatform's restore
  platform::TextColor(foreground);
  LoadConfiguration();
}

using LoadConfigurationDeathTest = LoadConfigurationTest;

// DRELLO names a directory that does not exist, and the working directory and PATH lead to a
// scratch directory without the file, so the search comes up empty. EXPECT_EXIT runs the load in a
// child process, whose Halt leaves the test program running. The match wants the colours set
// before the clear, so that the screen is cleared to black.
TEST_F(LoadConfigurationDeathTest, NotFoundScreenIsLightGreenOnBlackAndEndsWith14) {
  ScopedEnv drello("DRELLO", (dir_ / "nothing-here").c_str());
  ScopedEnv path("PATH", dir_.path().c_str());
  testsupport::ScopedCwd cwd(dir_.path());
  EXPECT_EXIT(LoadWithTerminalOutputOnStandardError(), ::testing::ExitedWithCode(14),
              testsupport::Literal(Sgr(kLightGreen, kBlack) + "\x1b[H\x1b[2JNo \"drello.cfg\" file could be found."));
}

TEST_F(LoadConfigurationDeathTest, CheckLineIsInTheCurrentColour) {
  std::string file = kCompleteFile;
  file.erase(0, file.find('\n') + 1);  // no sysname
  dir_.WriteFile("drello.cfg", file);
  EXPECT_EXIT(LoadWithTerminalOutputOnStandardError(kCyan), ::testing::ExitedWithCode(15),
              testsupport::Literal(Sgr(kCyan, kBlack) + "no domain system name in config file\r\n"));
}

// The output opens with a line end from NewLine, so the searches start at position 1 to find the
// end of the first text line. The wording of the second line is left open: it must hold something
// and be followed by exactly one empty line.
TEST(ShowBanner, ProgramNameAndProductLineAfterAnEmptyLine) {
  CapturedScreen screen;
  ShowBanner("SPOOLSUM");
  std::string out = screen.Take();
  EXPECT_EQ(out.substr(0, out.find('\n', 1) + 1), "\nSPOOLSUM  DRELLO 1.1 Release 5\n");
  // A second line, the maker's notice, then an empty line.
  size_t second = out.find('\n', 1) + 1;
  size_t second_end = out.find('\n', second);
  ASSERT_NE(second_end, std::string::npos);
  EXPECT_GT(second_end, second);
  EXPECT_EQ(out.substr(second_end), "\n\n");
}

// Captures with the terminal's sequences kept, so that the clear and any colour change can be
// seen. The clear has to come before the program's name, or it would wipe the banner.
TEST(ShowBanner, ClearsTheScreenAndWritesBothLinesInOneColour) {
  CapturedScreen screen(true);
  ShowBanner("JOBLIST");
  std::string out = screen.Take();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_LT(out.find("\x1b[2J"), out.find("JOBLIST"));
  size_t first = out.find("JOBLIST  DRELLO 1.1 Release 5");
  ASSERT_NE(first, std::string::npos);
  // No colour change between the two lines.
  size_t after = out.find("\r\n", first) + 2;
  size_t end = out.find("\r\n", after);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(out.substr(after, end - after).find("\x1b["), std::string::npos);
}

// --- The checks, through the real program ----------------------------------

const char kBanner[] = "SPOOLSUM  DRELLO 1.1 Release 5";
const char kOinitWarning[] = "WARNING: No Dialsys Init String (OINIT), using default";
const char kIinitWarning[] = "WARNING: No CallIn Init String (IINIT), using default";

const std::vector<std::string> kNotFoundLines = {
    "No \"drello.cfg\" file could be found. Please either:",
    "",
    " Create one",
    " Move it into the PATH",
    " Create an \"DRELLO\" environment variable with the path to \"drello.cfg\"",
    "",
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A site in a scratch directory: cfg/ for drello.cfg (named by DRELLO), an
// empty L.sys so that spoolsum ends normally once the checks pass, cwd/ as
// the working directory and empty/ as the only PATH directory.
class SpoolsumRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string bin = testsupport::BinDir();
    program_ = testsupport::ProgramPath("spoolsum");
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " is not built";
    // The program's own directory is one of the places searched, as FileBesideTheProgramIsFound
    // shows, so a file there would turn the not-found cases into loads.
    if (std::filesystem::exists(bin + "/drello.cfg") || std::filesystem::exists(bin + "/DRELLO.CFG"))
      GTEST_SKIP() << "the program's directory holds a drello.cfg";
    for (const char* d : {"cfg", "cwd", "empty", "lib/uucp", "spool/uucp"}) dir_.MakeDir(d);
    dir_.WriteFile("lib/uucp/L.sys", "");
  }

  // The complete file, by key, in the order install writes it.
  std::vector<std::pair<std::string, std::string>> Complete() const {
    // The checks look for an empty value and do not test that a path exists, so sig and news can
    // be named without being made. Port 0 counts as given.
    return {
        {"sysname", "marmot.example.org"}, {"logname", "marmot"},
        {"user", "joe"},                   {"handle", "Joe Sample"},
        {"spool", dir_ / "spool"},         {"libdir", dir_ / "lib"},
        {"sigdir", dir_ / "sig"},          {"news", dir_ / "news"},
        {"logfile", dir_ / "uucp.log"},    {"oinit", "ATZ"},
        {"iinit", "ATS0=1"},               {"port", "0"},
    };
  }

  // The complete file without the keys in drop, with the extra lines after it.
  std::string File(const std::vector<std::string>& drop, const std::string& extra) const {
    // The extra lines come last, which decides repeated keys: an extra "sysname;" empties the
    // earlier value, while an extra "user;" changes nothing because the first user stands.
    std::string text;
    for (const auto& [key, value] : Complete()) {
      bool dropped = false;
      for (const std::string& d : drop) dropped |= d == key;
      if (!dropped) text += key + ";" + value + "\r\n";
    }
    return text + extra;
  }

  std::vector<std::string> Environment(const std::vector<std::string>& extra, bool with_drello = true) const {
    std::vector<std::string> env = {"PATH=" + (dir_ / "empty")};
    if (with_drello) env.push_back("DRELLO=" + (dir_ / "cfg"));
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  // Runs a program with exactly the environment given, from cwd/, with
  // standard input empty and standard error discarded; as "nobody" when
  // unprivileged and this process is root.
  static RunResult RunProgram(const std::string& program, const std::vector<std::string>& env,
                              const std::string& cwd, bool unprivileged = false) {
    testsupport::RunOptions options;
    options.env = env;
    // Without this the caller's USER, HANDLE or DRELLO would reach the program and hide a missing
    // key.
    options.clear_env = true;
    options.cwd = cwd;
    options.discard_stderr = true;
    options.unprivileged = unprivileged;
    return testsupport::RunProgram(program, options);
  }
  RunResult Run(const std::vector<std::string>& env, bool unprivileged = false) const {
    return RunProgram(program_, env, dir_ / "cwd", unprivileged);
  }

  // The checks passed: the lines before the banner, then the banner.
  void ExpectPassed(const RunResult& run, const std::vector<std::string>& before) const {
    // sizeof kBanner counts the terminating zero, which makes up for the line end after the
    // banner: 1 + 31 characters cover the empty line's end, the 30 of the banner and its own line
    // end. What the program writes afterwards is not compared.
    EXPECT_EQ(run.output.substr(0, Joined(before).size() + 1 + sizeof kBanner), Joined(before) + "\n" + kBanner + "\n")
        << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
  }

  std::string program_;
  TempDir dir_;
};

struct CheckCase {
  const char* name;
  std::vector<std::string> drop;  // keys left out of the complete file
  std::string extra;              // lines added after it
  std::vector<std::string> env;   // environment variables besides PATH and DRELLO
  std::vector<std::string> lines;  // what the program writes before it ends or shows its banner
  int exit_code;                   // 0: the checks pass and the banner follows
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }


class ConfigCheckTest : public SpoolsumRun, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ConfigCheckTest, WritesTheLineAndEndsWithTheCode) {
  const CheckCase& c = GetParam();
  dir_.WriteFile("cfg/drello.cfg", File(c.drop, c.extra));
  RunResult run = Run(Environment(c.env));
  if (c.exit_code == 0) {
    ExpectPassed(run, c.lines);
  } else {
    EXPECT_EQ(run.output, Joined(c.lines));
    EXPECT_EQ(run.exit_code, c.exit_code);
  }
}

// Pairs of missing keys pin the order of the checks: without user and logfile the program ends
// with 14, as user has place 9 and logfile 11. ModemChecksBeforeEditor shows that the editor pair
// is looked at after the table. A line of 70000 semicolons has an empty key and matches nothing. A
// byte 0x1A before "port" becomes part of the key, so the port is missing, while the same byte
// alone at the end has no semicolon and is ignored. The s suffix keeps zero bytes in a literal,
// and a value of one zero byte is not empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigCheckTest,
    ::testing::Values(
        CheckCase{"Complete", {}, "", {}, {}, 0},
        CheckCase{"NoSysname", {"sysname"}, "", {}, {"no domain system name in config file"}, 15},
        CheckCase{"NoSysnameNoLogname", {"sysname", "logname"}, "", {}, {"no domain system name in config file"}, 15},
        CheckCase{"NoLogname", {"logname"}, "", {}, {"no uucp node name in config file"}, 16},
        CheckCase{"NoInitStrings", {"oinit", "iinit"}, "", {}, {kOinitWarning, kIinitWarning}, 0},
        CheckCase{"EmptyIinit", {"iinit"}, "iinit;\r\n", {}, {kIinitWarning}, 0},
        CheckCase{"WarningsThenNoSpool", {"oinit", "iinit", "spool"}, "", {},
                  {kOinitWarning, kIinitWarning, "no spool directory in config file"}, 17},
        CheckCase{"NoLognameNoInitStrings", {"logname", "oinit", "iinit"}, "", {},
                  {"no uucp node name in config file"}, 16},
        CheckCase{"NoSpool", {"spool"}, "", {}, {"no spool directory in config file"}, 17},
        CheckCase{"NoLibdir", {"libdir"}, "", {}, {"no library directory in config file"}, 18},
        CheckCase{"NoSigdir", {"sigdir"}, "", {}, {"no signature directory in config file"}, 19},
        CheckCase{"NoNews", {"news"}, "", {}, {"no news directory in config file"}, 20},
        CheckCase{"NoUser", {"user"}, "", {}, {"no user name in config file"}, 14},
        CheckCase{"NoHandle", {"handle"}, "", {}, {"no handle name in config file"}, 14},
        CheckCase{"NoLogfile", {"logfile"}, "", {}, {"no log file in config file"}, 21},
        CheckCase{"NoPort", {"port"}, "", {}, {"no modem port in config file"}, 22},
        CheckCase{"PortNotADigit", {"port"}, "port;x\r\n", {}, {"no modem port in config file"}, 22},
        CheckCase{"PortWithNothing", {"port"}, "port;\r\n", {}, {"no modem port in config file"}, 22},
        CheckCase{"PortTwoDigits", {"port"}, "port;12\r\n", {}, {}, 0},
        CheckCase{"NoUserNoLogfile", {"user", "logfile"}, "", {}, {"no user name in config file"}, 14},
        CheckCase{"UserFromTheEnvironment", {"user"}, "", {"USER=jim"}, {}, 0},
        CheckCase{"HandleFromTheEnvironment", {"handle"}, "", {"HANDLE=Jim Doe"}, {}, 0},
        CheckCase{"EmptyUserInTheEnvironment", {"user"}, "", {"USER="}, {"no user name in config file"}, 14},
        CheckCase{"EditorWithoutPath", {}, "ename;vi\r\n", {}, {"editor \"vi\" supplied with no path"}, 14},
        CheckCase{"PathWithoutEditor", {}, "epath;C:\\BIN\\VI.EXE\r\n", {},
                  {"editor path \"C:\\BIN\\VI.EXE\" supplied with no editor name"}, 14},
        CheckCase{"EditorAndPath", {}, "ename;vi\r\nepath;C:\\BIN\\VI.EXE\r\n", {}, {}, 0},
        CheckCase{"ModemChecksBeforeEditor", {"port"}, "ename;vi\r\n", {}, {"no modem port in config file"}, 22},
        CheckCase{"KeyWithBlankBeforeSemicolon", {"sysname"}, "sysname ;x\r\n", {},
                  {"no domain system name in config file"}, 15},
        CheckCase{"UpperCaseKeys", {"sysname", "logname"}, "SYSNAME;x\r\nLogName;y\r\n", {}, {}, 0},
        CheckCase{"LastSysnameLineWins", {}, "sysname;\r\n", {}, {"no domain system name in config file"}, 15},
        CheckCase{"FirstUserLineWins", {}, "user;\r\n", {}, {}, 0},
        CheckCase{"LineFeedLineEnds", {"port"}, "port;1\nnews;x\nsysname;y", {}, {}, 0},
        CheckCase{"CtrlZInsideTheFileIsAByte", {"port"}, "\x1a" "port;1\r\n", {}, {"no modem port in config file"}, 22},
        CheckCase{"CtrlZAsTheLastByteIsNoText", {"port"}, "port;1\r\n\x1a", {}, {}, 0},
        CheckCase{"VeryLongLines", {}, "organization;" + std::string(5000, 'o') + "\r\n" + std::string(70000, ';') +
                                           "\r\n",
                  {}, {}, 0},
        CheckCase{"TheRestOfALongLineIsSkipped", {"sysname"},
                  "organization;" + std::string(242, 'o') + "sysname;spilled\r\n", {},
                  {"no domain system name in config file"}, 15},
        CheckCase{"BinaryBytes", {},
                  "\x00\x01\xff\x80\x1b[2J\x07\r\norganization;\x00\xfe\xa0\r\n\x84\x94\x81"s, {},
                  {}, 0},
        CheckCase{"BinaryBytesInARequiredValue", {"sysname"}, "sysname;\x00\r\n"s, {}, {}, 0}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// The false leaves DRELLO out of the environment, and neither cwd/ nor empty/ holds the file, so
// the program ends before any check.
TEST_F(SpoolsumRun, NoFileAnywhereShowsTheNotFoundScreen) {
  RunResult run = Run(Environment({}, false));
  EXPECT_EQ(run.output, Joined(kNotFoundLines));
  EXPECT_EQ(run.exit_code, 14);
}

TEST_F(SpoolsumRun, AnEmptyFileLacksTheSystemName) {
  dir_.WriteFile("cfg/drello.cfg", "");
  RunResult run = Run(Environment({}));
  EXPECT_EQ(run.output, "no domain system name in config file\n");
  EXPECT_EQ(run.exit_code, 15);
}

TEST_F(SpoolsumRun, DrelloWithoutTheFileSearchesTheCurrentDirectory) {
  dir_.WriteFile("cwd/drello.cfg", File({}, ""));
  ExpectPassed(Run(Environment({})), {});
}

// The missing logname marks the file: code 16 proves that this one was read. It lies under the
// upper-case name in the last PATH directory, after an empty entry that must not stop the search.
TEST_F(SpoolsumRun, DrelloWithoutTheFileSearchesThePath) {
  dir_.MakeDir("p2");
  dir_.WriteFile("p2/DRELLO.CFG", File({"logname"}, ""));
  RunResult run = Run({"DRELLO=" + (dir_ / "cfg"), "PATH=" + (dir_ / "empty") + "::" + (dir_ / "p2")});
  EXPECT_EQ(run.output, "no uucp node name in config file\n");
  EXPECT_EQ(run.exit_code, 16);
}

// Copies the program because its real directory must stay free of a drello.cfg. DRELLO is not set,
// and PATH and cwd/ hold no file, so code 19, from the missing sigdir, can come from the copy's
// neighbour alone.
TEST_F(SpoolsumRun, FileBesideTheProgramIsFound) {
  dir_.MakeDir("bin");
  std::filesystem::copy_file(program_, dir_ / "bin/spoolsum");
  std::filesystem::permissions(dir_ / "bin/spoolsum", std::filesystem::perms::owner_all);
  dir_.WriteFile("bin/drello.cfg", File({"sigdir"}, ""));
  RunResult run = RunProgram(dir_ / "bin/spoolsum", {"PATH=" + (dir_ / "empty")}, dir_ / "cwd");
  EXPECT_EQ(run.output, "no signature directory in config file\n");
  EXPECT_EQ(run.exit_code, 19);
}

// Each file lacks another key, so the code names the one used: 20 for cfg/ without news, 19 had it
// been cwd/ without sigdir.
TEST_F(SpoolsumRun, DrelloFileWinsOverTheCurrentDirectory) {
  dir_.WriteFile("cfg/drello.cfg", File({"news"}, ""));
  dir_.WriteFile("cwd/drello.cfg", File({"sigdir"}, ""));
  RunResult run = Run(Environment({}));
  EXPECT_EQ(run.output, "no news directory in config file\n");
  EXPECT_EQ(run.exit_code, 20);
}

TEST_F(SpoolsumRun, DrelloEndingInASeparator) {
  dir_.WriteFile("cfg/drello.cfg", File({}, ""));
  ExpectPassed(Run({"PATH=" + (dir_ / "empty"), "DRELLO=" + (dir_ / "cfg") + "/"}), {});
}

// The name exists in both places but as a directory, and the program must pass over it instead of
// ending when it tries to open it. The code is 14 either way, so the screen text is what tells the
// two apart.
TEST_F(SpoolsumRun, ADirectoryNamedDrelloCfgIsNoFile) {
  dir_.MakeDir("cfg/drello.cfg");
  dir_.MakeDir("cwd/drello.cfg");
  RunResult run = Run(Environment({}));
  EXPECT_EQ(run.output, Joined(kNotFoundLines));
  EXPECT_EQ(run.exit_code, 14);
}

// Root may read a file whatever its mode, so the program runs unprivileged for mode 0 to have an
// effect. The file is passed over in the search; a failed open later would give the same code 14
// but not these lines.
TEST_F(SpoolsumRun, AnUnreadableFileIsNotFound) {
  dir_.WriteFile("cfg/drello.cfg", File({}, ""));
  chmod((dir_ / "cfg/drello.cfg").c_str(), 0);
  dir_.OpenToAll();
  RunResult run = Run(Environment({}), true);
  EXPECT_EQ(run.output, Joined(kNotFoundLines));
  EXPECT_EQ(run.exit_code, 14);
}

// Opening must ask for reading alone: mode 0444 refuses a request to write from a user without
// privileges.
TEST_F(SpoolsumRun, AReadOnlyFileOfAnotherOwnerIsRead) {
  dir_.WriteFile("cfg/drello.cfg", File({}, ""));
  chmod((dir_ / "cfg/drello.cfg").c_str(), 0444);
  dir_.OpenToAll();
  ExpectPassed(Run(Environment({}), true), {});
}

}  // namespace

}  // namespace common
