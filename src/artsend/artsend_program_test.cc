// artsend driven through its standard input (keys are its bytes, LF is
// Enter) on a scratch site: what it files, queues and says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "artsend/posting_site.h"

namespace artsend {

namespace {

using posting_test::HeaderBlock;
using posting_test::PostingSite;
using posting_test::WithoutDate;
using posting_test::WithReferences;

TEST(ArtsendPipe, PostsANewArticle) {
  PostingSite site;
  auto run = site.Run("n" "comp.sys.ibm\n" "Hello world\n" "First line\nSecond line\n.\n" "s");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("Posting article...Posted: comp.sys.ibm #3\n"), std::string::npos) << run.output;
  std::string date;
  EXPECT_EQ(WithoutDate(site.Text("news/comp/sys/ibm/3"), &date),
            HeaderBlock("comp.sys.ibm", "world", "Hello world", "0041") +
                "First line\nSecond line\n---\nJoe at marmot\n");
  EXPECT_EQ(date.rfind("Date: ", 0), 0u);
  EXPECT_GT(date.size(), 20u);
  EXPECT_EQ(site.Text("lib/news/active"),
            "comp.sys.ibm;world;30;1;3\nmisc.test;local;7;0;0\nnews.announce;mod;30;0;0\nbig.group;world;30;0;123456\n");
  EXPECT_EQ(site.Text("lib/news/seq"), "0042\n");
  EXPECT_EQ(site.Text("spool/batch/ferret"), site / "news/comp/sys/ibm/3\n");
  EXPECT_FALSE(site.Exists("spool/batch/gnu"));
  EXPECT_EQ(site.Names("spool/uucp/tmp"), std::vector<std::string>{});
}

TEST(ArtsendPipe, PostsAFollowUp) {
  PostingSite site;
  auto run = site.Run("y" "comp.sys.ibm\n" "2\n" "y" "I use a Hayes.\n\x04" "s");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("Valid article numbers are from 1 to 2. Article? 2\n2: Modems\n"
                            "Is this the article you want? Y\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Subject: "), std::string::npos) << "a follow-up asks for no subject";
  EXPECT_EQ(WithoutDate(site.Text("news/comp/sys/ibm/3")),
            WithReferences(HeaderBlock("comp.sys.ibm", "world", "Re: Modems", "0041"), "<7@ferret>") +
                "I use a Hayes.\n---\nJoe at marmot\n");
  EXPECT_EQ(site.Text("spool/batch/ferret"), site / "news/comp/sys/ibm/3\n");
}

// The answered article's body line "Subject: ..." is not its subject.
TEST(ArtsendPipe, FollowUpTakesTheSubjectOfTheHeaderBlock) {
  PostingSite site;
  site.WriteFile("news/comp/sys/ibm/2", PostingSite::Article("<7@ferret>", "Modems", {"Subject: Faxes", "Which?"}));
  auto run = site.Run("y" "comp.sys.ibm\n" "2\n" "y" "Mine.\n.\n" "s");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(site.Text("news/comp/sys/ibm/3").find("\nSubject: Re: Modems\n"), std::string::npos)
      << site.Text("news/comp/sys/ibm/3");
}

TEST(ArtsendPipe, FollowUpWithTheExternalEditorQuotesOnce) {
  PostingSite site;
  // The editor keeps a copy of what it was given and adds a line.
  site.UseEditor("n=$(ls " + (site / "seen") + "* 2>/dev/null | wc -l)\ncp \"$1\" " + (site / "seen") +
                 "$n\necho 'Me too.' >> \"$1\"\n");
  auto run = site.Run("y" "comp.sys.ibm\n" "2\n" "y" "e" "s");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::string header = HeaderBlock("comp.sys.ibm", "world", "Re: Modems", "0041");
  std::string quotation = "In article <7@ferret>, ann@ferret (Ann) writes:\n>Which modem\n>\n>do you use?\n";
  EXPECT_EQ(WithoutDate(site.Text("seen0")), header + quotation);
  EXPECT_EQ(WithoutDate(site.Text("seen1")), header + quotation + "Me too.\n")
      << "Edit gives the file as the editor left it, without a second quotation";
  // The article as the editor left it the second time, with its References;
  // filing adds the signature (AUTOSIG is on).
  EXPECT_EQ(WithoutDate(site.Text("news/comp/sys/ibm/3")),
            WithReferences(header, "<7@ferret>") + quotation + "Me too.\nMe too.\n---\nJoe at marmot\n");
}

TEST(ArtsendPipe, EndOfInputAtAnyPromptFilesNothing) {
  const char* prefixes[] = {
      "",                                            // the follow-up question
      "n",                                           // the group
      "ncomp.sys.ibm\n",                             // the subject
      "ncomp.sys.ibm\nHi\nbody",                     // inside a body line
      "ncomp.sys.ibm\nHi\nbody\n.\n",                // Send, Edit, Abort
      "ncomp.sys.ibm\nHi\nbody\n.\nxe",              // the line editor again after Edit
      "ycomp.sys.ibm\n",                             // the article number
      "ycomp.sys.ibm\n2\n",                          // is this the article
  };
  for (const char* keys : prefixes) {
    PostingSite site;
    auto run = site.Run(keys);
    EXPECT_EQ(run.exit_code, 130) << keys << "\n" << run.output;
    EXPECT_TRUE(site.NothingFiled()) << keys;
  }
}

// The dialogue's and the editor's edge cases: every row posts nothing, so
// ends with exit code 1, and shows the text given.
TEST(ArtsendPipe, DialogueEdgeCases) {
  struct Case {
    const char* name;
    std::string keys;
    std::string shown;
    std::string config = "";  // extra drello.cfg lines
  } cases[] = {
      {"any other first key starts a new article", "\nnosuch\n",
       "Newsgroup to post to: nosuch\nError: nosuch is not a valid newsgroup.\n"},
      {"? lists the groups, as often as asked", "n?\n?\nmisc.tes\n",
       "Newsgroup to post to: ?\ncomp.sys.ibm\nmisc.test\nnews.announce\nbig.group\n\nNewsgroup to post to: ?\n"
       "comp.sys.ibm\nmisc.test\nnews.announce\nbig.group\n\nNewsgroup to post to: misc.tes\n"
       "Error: misc.tes is not a valid newsgroup.\n"},
      {"* lists and fails", "n*\n",
       "big.group\nError: * is not a valid newsgroup.\n"},
      {"names are case-sensitive", "nComp.sys.ibm\n", "Error: Comp.sys.ibm is not a valid newsgroup.\n"},
      {"\" ?\" is a name", "n ?\n", "Error:  ? is not a valid newsgroup.\n"},
      {"a follow-up to an empty group", "ymisc.test\n", "Error: misc.test has no messages.\n"},
      {"an empty article number", "ycomp.sys.ibm\n\n",
       "Valid article numbers are from 1 to 2. Article? \nError: Numeric argument expected.\n"},
      {"a number that is no number", "ycomp.sys.ibm\n2x\n", "Error: Numeric argument expected.\n"},
      {"a number without a file", "ycomp.sys.ibm\n7\n", "Error: Article not found.\n"},
      {"no to the article", "ycomp.sys.ibm\n1\nn", "1: First\nIs this the article you want? N\n"},
      // Low 0 shows 1; numbers past 99999 are read whole.
      {"six-digit article numbers", "ybig.group\n123456\nn",
       "Valid article numbers are from 1 to 123456. Article? 123456\n123456: Re: Big\n"},
      {"a moderated group", "nnews.announce\n",
       "Warning: This board is moderated. No direct posting allowed.\n"},
      {"abort in the line editor", "ncomp.sys.ibm\nHi\nbody\n.a\n", "body\n.a\n"},
      {"Send, Edit, Abort ignores other keys", "ncomp.sys.ibm\nHi\nbody\n.\nxq!a",
       "body\n.\n\nSend, Edit, Abort: "},
      {"an editor that is not there", "ncomp.sys.ibm\nHi\n", "Error: Editor Not Found - (DOS-2)\n",
       "ename;vi\nepath;/nonexistent-editor\n"},
      {"an editor in a folder that is not there", "ncomp.sys.ibm\nHi\n", "Error: Editor Path Bad - (DOS-3)\n",
       "ename;vi\nepath;/nonexistent/editor\n"},
      {"an editor that may not be run", "ncomp.sys.ibm\nHi\n", "Error: Editor File access denied - (DOS-5)\n",
       "ename;vi\nepath;/etc/passwd\n"},
      {"ENAME \"line\" in lower case is an external editor", "ncomp.sys.ibm\nHi\n",
       "Error: Editor Not Found - (DOS-2)\n", "ename;line\nepath;/nonexistent-editor\n"},
  };
  for (const Case& c : cases) {
    PostingSite site;
    if (!c.config.empty()) site.Configure(c.config);
    // An external editor is started from a terminal only.
    site.keys_from_terminal = c.config.find("epath;") != std::string::npos;
    auto run = site.Run(c.keys);
    EXPECT_EQ(run.exit_code, 1) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_TRUE(site.NothingFiled()) << c.name;
    EXPECT_EQ(run.output.find("Posting"), std::string::npos) << c.name;
  }
}

TEST(ArtsendPipe, ModeratedGroupTakesNoSequenceNumber) {
  PostingSite site;
  site.WriteFile("lib/news/modrecdg", "Send it to the moderator.\n");
  auto run = site.Run("nnews.announce\n");
  EXPECT_EQ(run.exit_code, 1) << "a moderated group is turned away";
  EXPECT_NE(run.output.find("Send it to the moderator."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Subject:"), std::string::npos);
  EXPECT_EQ(site.Text("lib/news/seq"), "0041\n");
}

TEST(ArtsendPipe, AbortKeepsTheTemporaryFile) {
  PostingSite site;
  site.Configure("organization;Marmot Burrow\n");
  auto run = site.Run("ncomp.sys.ibm\nHi\nbody\n.ns\n.\na");
  EXPECT_EQ(run.exit_code, 1) << "not posted";
  std::vector<std::string> left = site.Names("spool/uucp/tmp");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind("posttemp.", 0), 0u) << left[0];
  EXPECT_EQ(left[0].size(), 15u) << left[0];
  std::string temp = site.Text("spool/uucp/tmp/" + left[0]);
  std::string block = HeaderBlock("comp.sys.ibm", "world", "Hi", "0041");
  block.insert(block.size() - 1, "Organization: Marmot Burrow\n");
  EXPECT_EQ(WithoutDate(temp), block + "body\n");
  EXPECT_TRUE(site.NothingFiled());
}

TEST(ArtsendPipe, EditorGetsTheHostPathOfARamdiskFile) {
  PostingSite site;
  site.MakeDir("ram");
  site.UseEditor("echo \"$#:$1\" > " + (site / "args") + "\necho body >> \"$1\"\n");
  site.Configure("ename;vi\nepath;" + (site / "editor.sh") + "\nramdisk;e:\n");
  auto run = site.Run("ncomp.sys.ibm\nHi\ns", {"DRELLO_DRIVE_E=" + (site / "ram")});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::string prefix = "1:" + (site / "ram/posttemp.");
  EXPECT_EQ(site.ReadFile("args").substr(0, prefix.size()), prefix);
  EXPECT_EQ(site.ReadFile("args").size(), prefix.size() + 7) << site.ReadFile("args");
  EXPECT_NE(site.Text("news/comp/sys/ibm/3").find("\n\nbody\n"), std::string::npos);
  EXPECT_EQ(site.Names("ram"), std::vector<std::string>{});
}

TEST(ArtsendPipe, EditorThatDeletesTheFile) {
  PostingSite site;
  site.UseEditor("rm \"$1\"\n");
  auto run = site.Run("ncomp.sys.ibm\nHi\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("\nNo message file. Post aborted.\n"), std::string::npos) << run.output;
  EXPECT_TRUE(site.NothingFiled());
}

// Starts artsend on the site with the keys as its input (piped, or typed
// on the terminal given) and its output into the file "output"; does not
// wait for it to end.
pid_t StartArtsend(const PostingSite& site, const std::string& keys,
                   const testsupport::InputTerminal* terminal = nullptr) {
  int in[2];
  if (pipe(in) != 0) return -1;
  std::string program = testsupport::ProgramPath("artsend");
  std::string drello = "DRELLO=" + site.path();
  std::string output = site / "output";
  pid_t pid = fork();
  if (pid == 0) {
    if (terminal) terminal->AttachInChild();
    else dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    if (chdir(site.path().c_str()) != 0) _exit(126);
    unsetenv("USER");
    unsetenv("HANDLE");
    putenv(drello.data());
    execl(program.c_str(), "artsend", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  if (terminal) {
    terminal->Type(keys);
  } else {
    ssize_t written = write(in[1], keys.data(), keys.size());
    (void)written;
  }
  close(in[1]);
  return pid;
}

// A termination signal while the article is being filed lets filing finish:
// every copy is stored, the active file saved and the temporary file gone;
// then the program ends as the signal asks. A wait for a batch lock that a
// long send holds is the one thing the signal cuts short: that neighbour's
// line is reported as not queued, the others are queued.
TEST(ArtsendPipe, SignalDuringFilingLetsFilingFinish) {
  PostingSite site;
  // Two groups to file with an unknown one between them, whose error line
  // comes after the first copy is stored.
  site.UseEditor("sed -i 's/^Newsgroups: .*/Newsgroups: comp.sys.ibm,nosuch,misc.test/' \"$1\"\n"
                 "echo Body >> \"$1\"\n");
  // ferret's batch file is locked by a send that takes long: queueing the
  // first copy waits for it.
  site.WriteFile("spool/batch/ferret.lock", "");
  int lock = open((site / "spool/batch/ferret.lock").c_str(), O_RDONLY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  testsupport::InputTerminal terminal;  // the editor needs one
  pid_t pid = StartArtsend(site, "ncomp.sys.ibm\nHi\ns", &terminal);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 2000 && !site.Exists("news/comp/sys/ibm/3"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(kill(pid, SIGTERM), 0);

  int status = 0;
  for (int i = 0; i < 3000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(lock);
  ASSERT_TRUE(WIFEXITED(status)) << site.ReadFile("output");
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << site.ReadFile("output");
  EXPECT_NE(site.ReadFile("output").find("Invalid Group: nosuch"), std::string::npos);
  EXPECT_NE(site.ReadFile("output").find("Error: Lock Violation: Opening " + (site / "spool/batch/ferret.lock")),
            std::string::npos)
      << site.ReadFile("output");
  EXPECT_FALSE(site.Exists("spool/batch/ferret"));
  EXPECT_NE(site.Text("news/comp/sys/ibm/3").find("\nBody\n"), std::string::npos);
  EXPECT_NE(site.Text("news/misc/test/1").find("\nBody\n"), std::string::npos);
  EXPECT_EQ(site.Text("spool/batch/gnu"), site / "news/misc/test/1\n");
  EXPECT_EQ(site.Text("lib/news/active"),
            "comp.sys.ibm;world;30;1;3\nmisc.test;local;7;0;1\nnews.announce;mod;30;0;0\nbig.group;world;30;0;123456\n");
  EXPECT_EQ(site.Names("spool/uucp/tmp"), std::vector<std::string>{});
}

// While the batch sender holds a neighbour's batch lock, artsend waits for
// it and says so: "Posting article..." is out before the wait.
TEST(ArtsendPipe, WaitForABatchLockShowsWhatWasWritten) {
  PostingSite site;
  int held = open((site / "spool/batch/ferret.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  pid_t pid = StartArtsend(site, "ncomp.sys.ibm\nHi\nbody\n.\ns");
  ASSERT_GT(pid, 0);
  auto shown = [&] {
    return site.Exists("output") && site.ReadFile("output").find("Posting article...") != std::string::npos;
  };
  for (int i = 0; i < 1000 && !shown(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(shown()) << site.ReadFile("output");
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "artsend waits for the lock";
  EXPECT_FALSE(site.Exists("spool/batch/ferret"));
  close(held);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << site.ReadFile("output");
  EXPECT_EQ(site.Text("spool/batch/ferret"), site / "news/comp/sys/ibm/3\n");
  EXPECT_NE(site.ReadFile("output").find("Posting article...Posted: comp.sys.ibm #3"), std::string::npos);
}

// A key without a character (0, then its scan code: Delete is 83 'S', F7
// is 65 'A') answers nothing at "Send, Edit, Abort: ".
TEST(ArtsendPipe, KeysWithoutACharacterAnswerNothing) {
  struct Case {
    std::string keys;
    bool posted;
  } cases[] = {
      {std::string("\0Sa", 3), false},  // Delete, then Abort
      {std::string("\0As", 3), true},   // F7, then Send
  };
  for (const Case& c : cases) {
    PostingSite site;
    auto run = site.Run("ncomp.sys.ibm\nHi\nbody\n.\n" + c.keys);
    EXPECT_EQ(run.exit_code, c.posted ? 0 : 1) << run.output;
    EXPECT_EQ(site.NothingFiled(), !c.posted) << run.output;
    EXPECT_EQ(site.Names("spool/uucp/tmp").size(), c.posted ? 0u : 1u);
    EXPECT_EQ(run.output.find("Message Entry"), run.output.rfind("Message Entry")) << "no second Edit" << run.output;
  }
}

// An article that went into no group stays in its temporary file: the
// editor named a group that does not exist, or took the Newsgroups line out.
TEST(ArtsendPipe, NothingFiledKeepsTheTemporaryFile) {
  struct Case {
    const char* edit;
    const char* status;
  } cases[] = {
      {"s/^Newsgroups: .*/Newsgroups: nosuch.group/", "Error: Invalid Group: nosuch.group\n"},
      {"/^Newsgroups: /d", "Posting article...No Newsgroups\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    PostingSite site;
    site.UseEditor(std::string("sed -i '") + c.edit + "' \"$1\"\necho 'my text' >> \"$1\"\n");
    auto run = site.Run("ncomp.sys.ibm\nLost?\ns");
    EXPECT_EQ(run.exit_code, 1) << run.output;  // nothing was filed
    EXPECT_NE(run.output.find(c.status), std::string::npos) << run.output;
    EXPECT_TRUE(site.NothingFiled());
    std::vector<std::string> left = site.Names("spool/uucp/tmp");
    ASSERT_EQ(left.size(), 1u);
    std::string temp = site.Text("spool/uucp/tmp/" + left[0]);
    EXPECT_NE(temp.find("\nSubject: Lost?\n"), std::string::npos) << temp;
    EXPECT_NE(temp.find("\n\nmy text\n"), std::string::npos) << temp;
  }
}

// Two users post at the same moment: each run has a temporary file of its
// own, so each article is filed whole under its own subject. The editor
// waits until both runs are in it before it writes the body.
TEST(ArtsendPipe, TwoPostsAtOnceKeepTheirOwnArticles) {
  PostingSite site;
  site.UseEditor("touch \"$1.in\"; n=0\n"
                 "while [ $(ls " + (site / "spool/uucp/tmp") + " | grep -c 'in$') -lt 2 ] && [ $n -lt 500 ]; do\n"
                 "  sleep 0.02; n=$((n+1)); done\n"
                 "echo \"body $WHO\" >> \"$1\"\nrm -f \"$1.in\"\n");
  auto post = [&](const std::string& who) { return site.Run("ncomp.sys.ibm\nFrom " + who + "\ns", {"WHO=" + who}); };
  auto first = std::async(std::launch::async, post, "ann");
  auto second = std::async(std::launch::async, post, "bob");
  testsupport::RunResult runs[] = {first.get(), second.get()};
  for (const auto& run : runs) EXPECT_EQ(run.exit_code, 0) << run.output;
  for (const char* number : {"3", "4"}) {
    std::string article = site.Text(std::string("news/comp/sys/ibm/") + number);
    bool ann = article.find("\nSubject: From ann\n") != std::string::npos;
    EXPECT_NE(article.find(ann ? "\n\nbody ann\n" : "\nSubject: From bob\n"), std::string::npos) << article;
    EXPECT_NE(article.find(ann ? "\nSubject: From ann\n" : "\n\nbody bob\n"), std::string::npos) << article;
    EXPECT_EQ(article.find(ann ? "bob" : "ann"), std::string::npos) << article;
  }
  EXPECT_EQ(site.Names("spool/uucp/tmp"), std::vector<std::string>{});
}

// A temporary file another user left behind (an aborted post of theirs)
// stands in nobody's way.
TEST(ArtsendPipe, AnotherUsersLeftoverDoesNotStopAPost) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's file needs root to set up";
  PostingSite site;
  for (const char* name : {"spool/uucp/tmp/posttemp", "spool/uucp/tmp/edittmp"}) {
    site.WriteFile(name, "someone else's\n");
    ASSERT_EQ(chown((site / name).c_str(), testsupport::kNobody, testsupport::kNobody), 0);
    chmod((site / name).c_str(), 0600);
  }
  // The line editor, and its escape to the external editor through the
  // exchange file.
  site.UseEditor("echo 'from the editor' >> \"$1\"\n");
  site.Configure("ename;LINE\nepath;" + (site / "editor.sh") + "\n");
  auto run = site.Run("ncomp.sys.ibm\nHi\nbody\n~v\n.\ns");
  EXPECT_NE(run.output.find("Posted: comp.sys.ibm #3"), std::string::npos) << run.output;
  EXPECT_NE(site.Text("news/comp/sys/ibm/3").find("\nbody\nfrom the editor\n"), std::string::npos)
      << site.Text("news/comp/sys/ibm/3");
  EXPECT_EQ(site.Text("spool/uucp/tmp/posttemp"), "someone else's\n");
  EXPECT_EQ(site.Names("spool/uucp/tmp"), (std::vector<std::string>{"edittmp", "posttemp"}));
}

// The single temporary article file left in the tmp folder ("" when none is
// left), and its text.
std::string LeftOver(const PostingSite& site, std::string* text = nullptr) {
  std::vector<std::string> left = site.Names("spool/uucp/tmp");
  if (left.size() != 1) return "";
  if (text) *text = site.Text("spool/uucp/tmp/" + left[0]);
  return site / ("spool/uucp/tmp/" + left[0]);
}

const std::string kSig = "---\nJoe at marmot\n";
const std::string kUtf8Body = "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln \xe2\x86\x92 \xe2\x9c\x93";
const std::string kEmoji = "\xf0\x9f\x98\x80";
const std::string kWide = "\xe6\x97\xa5\xe6\x9c\xac";  // two characters of two columns each

// Every word the user typed ends up in the article, or in a kept file that
// one line names; nothing half-made is posted. Keys on a pipe.
TEST(ArtsendPipe, KeepsEveryWordTyped) {
  struct Case {
    const char* name;
    std::string keys;
    std::string body;  // the stored article's body; "" when nothing is to be filed
    std::string kept = "";   // a line the kept temporary file must hold; "" when no file is to be left
    std::string shown = "";
    int exit_code = 0;
    std::string config = "";
  } cases[] = {
      {"Edit goes on after the body", "ncomp.sys.ibm\nHi\nFIRST\n.\neSECOND\n.\ns", "FIRST\nSECOND\n" + kSig},
      {"~p after Edit shows the body, the signature comes once", "ncomp.sys.ibm\nHi\nFIRST\n.\ne~p\n.\ns",
       "FIRST\n" + kSig, "", "Distribution: world\n\nFIRST\n\nContinue...\n"},
      {"moving back after Edit", "ncomp.sys.ibm\nHi\none\ntwo\n.\ne\b\x1bTWO\n.\ns", "one\ntwoTWO\n" + kSig},
      {".ns holds after Edit", "ncomp.sys.ibm\nHi\nx\n.ns\n.\ney\n.\ns", "x\ny\n"},
      {"Edit in a follow-up", "ycomp.sys.ibm\n2\nyone\n.\netwo\n.\ns", "one\ntwo\n" + kSig},
      {"UTF-8 body", "ncomp.sys.ibm\nGr\xc3\xbc\xc3\x9f" "e\n" + kUtf8Body + "\nHi " + kEmoji + "\n.\ns",
       kUtf8Body + "\nHi " + kEmoji + "\n" + kSig},
      {"a wide character at the wrap column moves whole",
       "ncomp.sys.ibm\nHi\n" + std::string(73, 'a') + " " + kWide + "\n.\ns",
       std::string(73, 'a') + " \n" + kWide + "\n" + kSig},
      {"a wide character past the wrap column without a blank",
       "ncomp.sys.ibm\nHi\n" + std::string(74, 'a') + kWide + "\n.\ns",
       std::string(74, 'a') + "-\n" + kWide + "\n" + kSig},
      {"bytes that are no character are dropped", "ncomp.sys.ibm\nHi\nCaf\xe9 au lait\n.\ns", "Caf au lait\n" + kSig},
      {"a cursor key at the first question types nothing at the next", "\x1b[Acomp.sys.ibm\nHi\nx\n.\ns",
       "x\n" + kSig},
      {"cursor keys type nothing in the body", "ncomp.sys.ibm\nHi\nab\x1b[D\x1b[Dx\x1b[A\x1b[F!\n.\ns",
       "xab!\n" + kSig},
      {"an article without text is not sent", "ncomp.sys.ibm\nHi\n.\ns", "", "",
       "Send, Edit, Abort: \nWarning: The article has no text.\n\nSend, Edit, Abort: ", 130},
      {"blank lines are no text", "ncomp.sys.ibm\nHi\n \n\n.\nsa", "", "", "Warning: The article has no text.\n"},
      {"Ctrl-A in an empty body", "ncomp.sys.ibm\nHi\n\x01", ""},
      {"Ctrl-A after some text", "ncomp.sys.ibm\nHi\nsome text\n\x01", "", "some text"},
      {"Abort", "ncomp.sys.ibm\nHi\nmy words\n.\na", "", "my words"},
      {"the end of the input in the body", "ncomp.sys.ibm\nHi\nline one\nline t", "", "line one", "", 130},
      {"the end of the input in an empty body", "ncomp.sys.ibm\nHi\n", "", "", "", 130},
      {"the end of the input at the question", "ncomp.sys.ibm\nHi\ndone\n.\n", "", "done", "", 130},
      {"an external editor with keys from a pipe", "ncomp.sys.ibm\nHi\nbody\n.\ns", "body\n" + kSig, "",
       "Warning: Input is not a terminal: the line editor is used.\n", 0, "ename;vi\nepath;/bin/false\n"},
      {"~v with keys from a pipe", "ncomp.sys.ibm\nHi\nbody\n~v\n.\ns", "body\n" + kSig, "",
       "Error: The editor needs a terminal. Continue message...\n", 0, "ename;LINE\nepath;/bin/false\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PostingSite site;
    if (!c.config.empty()) site.Configure(c.config);
    auto run = site.Run(c.keys);
    // A run that posted nothing ends with 1; an error line the run went on
    // from (the editor that cannot run) leaves a posted article's 0.
    bool failed = c.body.empty();
    EXPECT_EQ(run.exit_code, c.exit_code != 0 ? c.exit_code : failed ? 1 : 0) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    if (c.body.empty()) {
      EXPECT_TRUE(site.NothingFiled()) << run.output;
    } else {
      std::string stored = site.Text("news/comp/sys/ibm/3");
      EXPECT_EQ(stored.substr(stored.find("\n\n") + 2), c.body) << run.output;
    }
    std::string text;
    std::string left = LeftOver(site, &text);
    if (c.kept.empty()) {
      EXPECT_EQ(site.Names("spool/uucp/tmp"), std::vector<std::string>{}) << run.output;
      EXPECT_EQ(run.output.find("Your article is kept"), std::string::npos) << run.output;
    } else {
      ASSERT_NE(left, "") << run.output;
      EXPECT_NE(text.find("\n\n" + c.kept + "\n"), std::string::npos) << text;
      EXPECT_NE(run.output.find("Your article is kept in " + left + "\n"), std::string::npos) << run.output;
    }
  }
}

// A follow-up carries References (the answered article's, then its
// Message-ID) before its Followup-To line.
TEST(ArtsendPipe, FollowUpCarriesReferences) {
  PostingSite site;
  std::string answered = PostingSite::Article("<7@ferret>", "Modems", {"Which?"});
  answered.insert(answered.find("Message-ID: "), "References: <1@gnu>\n <3@ferret>\n");
  site.WriteFile("news/comp/sys/ibm/2", answered);
  auto run = site.Run("ycomp.sys.ibm\n2\nyMine.\n.\ns");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(site.Text("news/comp/sys/ibm/3")
                .find("\nReferences: <1@gnu> <3@ferret> <7@ferret>\nFollowup-To: comp.sys.ibm\n"),
            std::string::npos)
      << site.Text("news/comp/sys/ibm/3");
}

// A subject beyond ASCII goes as encoded words, the body gets the MIME
// lines; a follow-up to it decodes the subject for its "Re: ".
TEST(ArtsendPipe, Utf8SubjectIsEncodedAndDecodedAgain) {
  PostingSite site;
  auto run = site.Run("ncomp.sys.ibm\nCaf\xc3\xa9 \xc3\xbc" "ber\n" + kUtf8Body + "\n.\ns");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(WithoutDate(site.Text("news/comp/sys/ibm/3")),
            HeaderBlock("comp.sys.ibm", "world", "=?UTF-8?Q?Caf=C3=A9_=C3=BCber?=", "0041").insert(
                HeaderBlock("comp.sys.ibm", "world", "=?UTF-8?Q?Caf=C3=A9_=C3=BCber?=", "0041").size() - 1,
                "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n") +
                kUtf8Body + "\n" + kSig);
  auto reply = site.Run("ycomp.sys.ibm\n3\nyJa.\n.\ns");
  ASSERT_EQ(reply.exit_code, 0) << reply.output;
  EXPECT_NE(reply.output.find("3: Caf\xc3\xa9 \xc3\xbc" "ber\n"), std::string::npos) << reply.output;
  EXPECT_NE(site.Text("news/comp/sys/ibm/4").find("\nSubject: Re: =?UTF-8?Q?Caf=C3=A9_=C3=BCber?=\n"),
            std::string::npos)
      << site.Text("news/comp/sys/ibm/4");
}

// A filing that fails half-way (the group's folder is gone) keeps the
// article and says where.
TEST(ArtsendPipe, FailedFilingSaysWhereTheArticleIsKept) {
  PostingSite site;
  std::filesystem::remove_all(site / "news/misc/test");
  auto run = site.Run("nmisc.test\nHi\nkeep me\n.\ns");
  EXPECT_NE(run.output.find("Path Not Found"), std::string::npos) << run.output;
  std::string text;
  std::string left = LeftOver(site, &text);
  ASSERT_NE(left, "") << run.output;
  EXPECT_NE(text.find("\n\nkeep me\n"), std::string::npos) << text;
  EXPECT_NE(run.output.find("Your article is kept in " + left + "\n"), std::string::npos) << run.output;
}

// The external editor (keys on a terminal): Edit opens the file as the
// user left it; a failed editor posts nothing; an untouched file is no text.
TEST(ArtsendPipe, ExternalEditorKeepsTheTextOverEdit) {
  struct Case {
    const char* name;
    std::string editor, keys;
    std::string body;  // stored; "" when nothing is filed
    std::string kept;  // a line of the kept file; "" when none is left
    std::string shown;
  } cases[] = {
      {"Edit runs the editor on the file as left", "echo \"pass\" >> \"$1\"\n", "ncomp.sys.ibm\nHi\nes",
       "pass\npass\n" + kSig, "", ""},
      {"an editor that fails, text written", "echo 'half' >> \"$1\"\nexit 3\n", "ncomp.sys.ibm\nHi\n", "", "half",
       "Error: Editor ended with status 3\n"},
      {"an editor that fails, nothing written", "exit 1\n", "ncomp.sys.ibm\nHi\n", "", "",
       "Error: Editor ended with status 1\n"},
      {"an editor killed by a signal", "kill -9 $$\n", "ncomp.sys.ibm\nHi\n", "", "",
       "Error: Editor ended with status 137\n"},
      {"an untouched file is no text", "true\n", "ncomp.sys.ibm\nHi\nsa", "", "",
       "Warning: The article has no text.\n"},
      {"an untouched quotation is no text", "true\n", "ycomp.sys.ibm\n2\nysa", "", "",
       "Warning: The article has no text.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PostingSite site;
    site.UseEditor(c.editor);
    auto run = site.Run(c.keys);
    EXPECT_EQ(run.exit_code, c.body.empty() ? 1 : 0) << "1 when nothing was posted\n" << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    if (c.body.empty()) {
      EXPECT_TRUE(site.NothingFiled()) << run.output;
    } else {
      std::string stored = site.Text("news/comp/sys/ibm/3");
      EXPECT_EQ(stored.substr(stored.find("\n\n") + 2), c.body) << run.output;
    }
    std::string text;
    std::string left = LeftOver(site, &text);
    if (c.kept.empty()) {
      EXPECT_EQ(site.Names("spool/uucp/tmp"), std::vector<std::string>{}) << run.output;
    } else {
      EXPECT_NE(text.find("\n\n" + c.kept + "\n"), std::string::npos) << text;
      EXPECT_NE(run.output.find("Your article is kept in " + left + "\n"), std::string::npos) << run.output;
    }
  }
}

}  // namespace

}  // namespace artsend
