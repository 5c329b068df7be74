// Exit statuses and diagnostics through pipes, as a script or cron sees the
// programs: 0 when the work was done, 1 when it was not (its "Error:" or
// "FAILED" line on standard error, never on standard output), 2 for a
// command line the program does not take. One table per program.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Rows are filled by position, so a new field belongs at the end with a default, or every table
// below shifts. A row may stop early: {"an argument", {"x"}, 2, "Usage: grpdirs\n"} leaves output
// empty, prepare null and input empty.
struct Case {
  const char* name;
  std::vector<std::string> args;
  int status;
  // A line (or part of one) that stands on standard error and nowhere on
  // standard output; empty: standard error stays empty.
  std::string error;
  // Text standard output holds (may be empty).
  std::string output = "";
  // Changes to the fresh sample site before the run.
  std::function<void(const std::string& site)> prepare = nullptr;
  // Handed to the program as its input in one piece, keystrokes and lines together; the artsend
  // rows use it to answer prompts.
  std::string input = "";
};

// Each row gets its own site and its own process, so a row that deletes a job or a file cannot
// disturb the next, and rows may stand in any order.
class ExitStatusTest : public ::testing::Test {
 protected:
  testsupport::RunResult Run(const std::string& program, const Case& c) {
    testsupport::TempDir dir;
    std::string site = dir.path();
    testsupport::MakeSampleSite(site);
    // Must come after MakeSampleSite, since the changes remove or overwrite files which that call
    // lays out, and before the program starts.
    if (c.prepare) c.prepare(site);
    testsupport::RunOptions options;
    options.args = c.args;
    options.env = {"DRELLO=" + site};
    // Keeps the values of whoever runs the tests out of the program, so that results do not depend
    // on the account.
    options.unset = {"USER", "HANDLE"};
    options.cwd = site;
    options.input = c.input;
    // Check makes claims about each stream by itself, which it could not do if the two were
    // merged.
    options.separate_stderr = true;
    testsupport::RunResult run = testsupport::RunProgram(testsupport::ProgramPath(program), options);
    // The site's folder is shown as "{SITE}", so a row can name its paths.
    for (std::string* text : {&run.output, &run.errors})
      for (size_t at; (at = text->find(site)) != std::string::npos;) text->replace(at, site.size(), "{SITE}");
    return run;
  }

  // Uses EXPECT throughout, so a row that fails does not stop the rows after it; the trace names
  // the program and the row in each failure.
  void Check(const std::string& program, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(program + ": " + c.name);
      testsupport::RunResult run = Run(program, c);
      EXPECT_EQ(run.exit_code, c.status) << "output:\n" << run.output << "errors:\n" << run.errors;
      // An empty error is a claim too, even beside a failing status: "a moderated group" must exit
      // with 1 and write nothing at all to standard error.
      if (c.error.empty()) {
        EXPECT_EQ(run.errors, "") << run.output;
      } else {
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
        // The text must be on standard error alone; a program that wrote it to both streams would
        // pass the line above and fail here.
        EXPECT_EQ(run.output.find(c.error), std::string::npos) << run.output;
      }
      // Redirected output holds the program's own output alone.
      for (const char* mark : {"Error:", "FAILED", "Warning:"})
        EXPECT_EQ(run.output.find(mark), std::string::npos) << run.output;
      // An empty text is found at position 0 of any string, so a row without an output text puts
      // no demand on standard output here.
      EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
    }
  }
};

// Makes missing parent folders and replaces a file that is already there. ASSERT_NE needs a
// function returning void, and it leaves only this function: the caller goes on after a failure.
void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// drello.cfg with one value replaced.
std::function<void(const std::string&)> Setting(const std::string& key, const std::string& value) {
  // Captures copies, because the function runs later from Run, when the strings passed to Setting
  // are gone.
  return [key, value](const std::string& site) {
    std::string cfg, line;
    FILE* f = std::fopen((site + "/drello.cfg").c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f)) {
      line = buffer;
      // The key must start the line and be followed by the semicolon, so "spool" matches
      // "spool;..." but not a longer key that begins with it. With "/nonexistent/drelo" the line
      // becomes "spool;/nonexistent/drelo". If no line matches, the file is written back with its
      // values unchanged.
      cfg += line.rfind(key + ";", 0) == 0 ? key + ";" + value + "\n" : line;
    }
    std::fclose(f);
    // Write empties the file on opening it, so the old text must have been read to its end first.
    Write(site + "/drello.cfg", cfg);
  };
}

// An empty queue counts as success, while a summary that lacks one system does not: with a plain
// file at owl, ferret's line is still printed but the status is 1.
TEST_F(ExitStatusTest, Spoolsum) {
  Check("spoolsum",
        {
            {"the summary", {}, 0, "", "ferret    2 Cmds    ---        ---\n"},
            {"nothing queued", {}, 0, "", "No uucp jobs queued\n",
             [](const std::string& site) { fs::remove_all(site + "/spool/uucp/ferret"), fs::remove_all(site + "/spool/uucp/gnu"); }},
            {"no L.sys", {}, 1, "Error: No L.sys file!\n", "",
             [](const std::string& site) { fs::remove(site + "/lib/uucp/L.sys"); }},
            {"a spool folder that does not exist", {}, 1, "Error: Path Not Found: /nonexistent/drelo/uucp\n", "",
             Setting("spool", "/nonexistent/drelo")},
            {"a queue folder that is a file", {}, 1, "Error: Not A Folder: Opening {SITE}/spool/uucp/owl\n",
             "ferret    2 Cmds    ---        ---\n",
             [](const std::string& site) { Write(site + "/spool/uucp/owl", "not a folder"); }},
            {"an argument", {"extra"}, 2, "Usage: spoolsum\n"},
            {"an unknown option", {"-q"}, 2, "spoolsum: unknown option -q\n"},
        });
}

TEST_F(ExitStatusTest, Joblist) {
  // The F line names a file but no system after it, which is why the expected message has nothing
  // between its quotes.
  auto job_without_system = [](const std::string& site) {
    Write(site + "/spool/uucp/marmots/a0077.b", "C rmail x\nR joe\nF D.A0077\n");
  };
  // A bare "?" asks for the usage and gets it on standard output with status 0; "-?" is an unknown
  // option, so the same text goes to standard error with status 2.
  Check("joblist",
        {
            {"the listing", {}, 0, "", "0042  joe         512  "},
            {"the usage asked for", {"?"}, 0, "", "Usage: joblist [-d jobnumber]\n"},
            {"a job deleted", {"-d", "0042"}, 0, "", "Deleting Job 0042\n"},
            {"a job that is not queued", {"-D", "0099"}, 1, "Error: No job 0099 is queued for marmots.example.org\n"},
            {"not a job number", {"-d", "NOSUCHJOB"}, 1, "Error: \"NOSUCHJOB\" is not a job number"},
            {"an F line without a system", {"-d", "0077"}, 1, "FAILEDno \"\" found in \"a0077\"\n", "",
             job_without_system},
            {"no L.sys", {}, 1, "Error: No L.sys file found.\n", "",
             [](const std::string& site) { fs::remove(site + "/lib/uucp/L.sys"); }},
            {"a spool folder that does not exist", {}, 1, "Error: Path Not Found: /nonexistent/drelo/uucp\n", "",
             Setting("spool", "/nonexistent/drelo")},
            {"a deletion in a spool folder that does not exist", {"-d", "0042"}, 1,
             "Error: Path Not Found: /nonexistent/drelo/uucp\n", "", Setting("spool", "/nonexistent/drelo")},
            {"-d without a number", {"-d"}, 2, "Error: No job number given. Usage: joblist -d jobnumber\n"},
            {"an unknown option", {"-x"}, 2, "Usage: joblist [-d jobnumber]\n"},
            {"-? is no usage question", {"-?"}, 2, "Usage: joblist [-d jobnumber]\n"},
            {"an argument more", {"-d", "0042", "0043"}, 2, "Usage: joblist [-d jobnumber]\n"},
            {"an argument that is no option", {"ferret"}, 2, "Usage: joblist [-d jobnumber]\n"},
        });
}

TEST_F(ExitStatusTest, Grpdirs) {
  // In the row with a file in a folder's place, Write makes news/comp as the parent of the file
  // sys if need be. The program therefore reports comp as already existing and fails one level
  // down, at comp/sys.
  Check("grpdirs",
        {
            {"the tree made", {}, 0, "", "Creating \"{SITE}/news/comp/sys/ibm\"... OK\n"},
            // The whole line of the folder that failed goes to standard
            // error; standard output keeps the lines before it.
            {"a news folder that does not exist", {}, 1,
             "Creating \"/nonexistent/news/comp\"... FAILED. Error 3 (path not found)\n", "",
             Setting("news", "/nonexistent/news")},
            {"a file in a folder's place", {}, 1,
             "Creating \"{SITE}/news/comp/sys\"... FAILED. Error 5 (access denied)\n",
             "Directory \"{SITE}/news/comp\" already exists.\n",
             [](const std::string& site) { Write(site + "/news/comp/sys", "a file"); }},
            {"no active file", {}, 1, "Error: No {SITE}/lib/news/active file found. \n", "",
             [](const std::string& site) { fs::remove(site + "/lib/news/active"); }},
            {"an argument", {"x"}, 2, "Usage: grpdirs\n"},
        });
}

TEST_F(ExitStatusTest, Artsend) {
  // The news tree the sample site's groups are filed in.
  auto tree = [](const std::string& site) {
    // Group names with their dots turned into folders: comp.sys.ibm is filed in news/comp/sys/ibm.
    for (const char* group : {"comp/sys/ibm", "comp/sys/mac", "misc/test", "news/announce"})
      fs::create_directories(site + "/news/" + group);
  };
  // The tree comes first and the row's own change second. Both functions are captured by copy,
  // since the returned one outlives this call.
  auto tree_and = [tree](std::function<void(const std::string&)> more) {
    return [tree, more](const std::string& site) {
      tree(site);
      more(site);
    };
  };
  // The input starts with a single key that has no newline after it: "n" is followed by a group,
  // "y" by a group and an article number, such as 5, which is not there. A line with "." ends the
  // text and the last key answers "Send, Edit, Abort: "; ".a" gives up inside the editor. Giving
  // up is status 1, as nothing was posted.
  Check("artsend",
        {
            {"posted", {}, 0, "", "Posted: comp.sys.ibm #18\n", tree, "ncomp.sys.ibm\nHi\nbody\n.\ns"},
            {"a group that does not exist", {}, 1, "Error: comp.sys.amiga is not a valid newsgroup.\n", "", tree,
             "ncomp.sys.amiga\n"},
            {"an article that is not there", {}, 1, "Error: Article not found.\n", "", tree, "ycomp.sys.ibm\n5\n"},
            {"a moderated group", {}, 1, "", "", tree, "nnews.announce\n"},
            {"a moderated group without a notice", {}, 1, "Warning: This board is moderated. No direct posting allowed.\n",
             "", tree_and([](const std::string& site) { fs::remove(site + "/lib/news/modrecdg"); }),
             "nnews.announce\n"},
            {"Abort", {}, 1, "", "Send, Edit, Abort: ", tree, "ncomp.sys.ibm\nHi\nbody\n.\na"},
            {"abort in the line editor", {}, 1, "", "", tree, "ncomp.sys.ibm\nHi\nbody\n.a\n"},
            {"a sequence file that cannot be written", {}, 1, "Error: Access Denied: Rewriting {SITE}/lib/news/seq\n", "",
             tree_and([](const std::string& site) {
               // A folder under the file's name cannot be opened for writing even by root, whom
               // permission bits would not stop. The file has to go first, or the folder cannot be
               // made.
               fs::remove(site + "/lib/news/seq");
               fs::create_directory(site + "/lib/news/seq");
             }),
             "ncomp.sys.ibm\nHi\nbody\n.\ns"},
            {"an argument", {"comp.sys.ibm"}, 2, "artsend: unexpected argument comp.sys.ibm\nUsage: artsend\n"},
        });
}

// Calls Run directly instead of Check, because a Case holds one output text and four are looked
// for here.
TEST_F(ExitStatusTest, HelpNamesTheStatuses) {
  for (const char* program :
       {"artsend", "dialsys", "joblist", "spoolsum", "grpdirs", "drello-install", "drello-expire"}) {
    // A program that is not at its path is passed over, so its help goes untested without a
    // failure.
    if (!fs::exists(testsupport::ProgramPath(program))) continue;
    Case help{"--help", {"--help"}, 0, ""};
    testsupport::RunResult run = Run(program, help);
    EXPECT_EQ(run.exit_code, 0) << program;
    // The newline and two spaces tie each status to the start of its own line, and the space after
    // the number keeps "1" from matching the line for 130.
    for (const char* line : {"Exit status:\n  0 ", "\n  1 ", "\n  2 ", "\n  130 "})
      EXPECT_NE(run.output.find(line), std::string::npos) << program << " lacks " << line << "\n" << run.output;
  }
}

}  // namespace
