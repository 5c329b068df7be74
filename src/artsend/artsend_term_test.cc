// artsend on a terminal: prompts and echo in their colours, the line
// editor as the user sees it, the external editor, the break key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "artsend/posting_site.h"
#include "termtest.h"

namespace artsend {

namespace {

using posting_test::PostingSite;
using termtest::PcColor;
using termtest::Terminal;

struct At {
  int row = -1, col = -1;
};

// Where text is on the screen now (its last row), row -1 when it is not.
At Find(const Terminal& t, const std::string& text) {
  for (int row = t.rows() - 1; row >= 0; --row) {
    size_t col = t.Row(row).find(text);
    if (col != std::string::npos) return {row, static_cast<int>(col)};
  }
  return {};
}

int Fg(const Terminal& t, const std::string& text, int offset = 0) {
  At at = Find(t, text);
  if (at.row < 0) return -100;
  return PcColor(t.At(at.row, at.col + offset).fg);
}

bool StartArtsend(Terminal& t, const PostingSite& site) {
  return t.Start({testsupport::ProgramPath("artsend")}, {"DRELLO=" + site.path(), "NO_COLOR=", "USER=", "HANDLE="},
                 site.path());
}

TEST(ArtsendTerminal, PostingWithTheLineEditor) {
  PostingSite site;
  Terminal t;
  ASSERT_TRUE(StartArtsend(t, site));
  ASSERT_TRUE(t.WaitForText("Is this message in response to some other message?"));
  EXPECT_EQ(Fg(t, "Is this message"), 15);
  t.Type("n");
  ASSERT_TRUE(t.WaitForText("Newsgroup to post to:"));
  EXPECT_EQ(Fg(t, "other message? n", 15), 10) << "the answer echoes in light green";
  t.Type("comp.sys.ibm\r");
  ASSERT_TRUE(t.WaitForText("Subject:"));
  EXPECT_EQ(Fg(t, "Newsgroup to post to: comp", 22), 10);
  t.Type("Hi\r");
  ASSERT_TRUE(t.WaitForText("on a new line to end message"));
  EXPECT_EQ(Fg(t, "Line Editor Message Entry. 195 lines maximum."), 15);

  // Word wrap: the word that reaches column 75 moves to the next line.
  std::string head = std::string(69, 'a') + " ";
  t.Type(head + "bcdef");
  const std::string shown_head = std::string(69, 'a');  // rows are read without trailing blanks
  ASSERT_TRUE(t.WaitForText(shown_head + "\nbcdef"));
  EXPECT_EQ(Fg(t, "bcdef"), 11) << "typed text in light cyan";
  // Backspace on an empty line takes the line before back for editing.
  t.Type("\r\x7f");
  ASSERT_TRUE(t.WaitForText("Moving back one line. Hit [esc]"));
  EXPECT_EQ(Fg(t, "Moving back"), 14);
  t.Type("x\x1b");
  ASSERT_TRUE(t.WaitForText("bcdef\nbcdef"));
  EXPECT_EQ(Find(t, "Moving back").row, -1);
  t.Type("g\r~p\r");
  ASSERT_TRUE(t.WaitForText("Continue..."));
  At shown = Find(t, "Message Contains:");
  ASSERT_GE(shown.row, 0);
  EXPECT_EQ(t.Row(shown.row + 1), "Path: marmot!joe");
  EXPECT_EQ(PcColor(t.At(shown.row + 1, 0).fg), 7);
  EXPECT_EQ(t.Row(shown.row + 14), shown_head);
  EXPECT_EQ(t.Row(shown.row + 15), "bcdefg");
  t.Type(".\r");
  ASSERT_TRUE(t.WaitForText("Send, Edit, Abort:"));
  EXPECT_EQ(Fg(t, "Send, Edit"), 10);
  t.Type("xq");
  t.Type("s");
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 0);
  EXPECT_EQ(Find(t, "Abort: Posting article...Posted: comp.sys.ibm #3").row, Find(t, "Send, Edit").row)
      << "no key is echoed at the question\n"
      << t.Screen();
  EXPECT_EQ(Fg(t, "Posting article"), 11);
  EXPECT_EQ(Fg(t, "Posted: comp"), 14);
  EXPECT_TRUE(t.TerminalInNormalMode());
  std::string stored = site.Text("news/comp/sys/ibm/3");
  EXPECT_NE(stored.find("\n\n" + head + "\nbcdefg\n---\nJoe at marmot\n"), std::string::npos) << stored;
}

TEST(ArtsendTerminal, ExternalEditorRunsOnTheNormalTerminal) {
  PostingSite site;
  site.UseEditor("stty -a > " + (site / "stty") + "\necho 'From vi.' >> \"$1\"\n");
  Terminal t;
  ASSERT_TRUE(StartArtsend(t, site));
  ASSERT_TRUE(t.WaitForText("other message?"));
  t.Type("ncomp.sys.ibm\rHi\r");
  ASSERT_TRUE(t.WaitForText("Send, Edit, Abort:"));
  t.Type("s");
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 0);
  std::string stty = site.ReadFile("stty");
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
  EXPECT_NE(site.Text("news/comp/sys/ibm/3").find("\n\nFrom vi.\n"), std::string::npos);
  EXPECT_TRUE(t.TerminalInNormalMode());
}

// The real vi as the external editor, as a user would set it up.
TEST(ArtsendTerminal, PostingWithVi) {
  if (access("/usr/bin/vi", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/vi";
  PostingSite site;
  site.Configure("ename;vi\nepath;/usr/bin/vi\n");
  Terminal t;
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("artsend")},
                      {"DRELLO=" + site.path(), "NO_COLOR=", "USER=", "HANDLE=", "HOME=" + site.path()}, site.path()));
  ASSERT_TRUE(t.WaitForText("other message?"));
  t.Type("ncomp.sys.ibm\rHi\r");
  ASSERT_TRUE(t.WaitForText("Distribution: world"));
  t.Type("GoWritten in vi.");
  ASSERT_TRUE(t.WaitForText("Written in vi."));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.Type("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  t.Type(":wq\r");
  ASSERT_TRUE(t.WaitForText("Send, Edit, Abort:")) << t.Screen();
  t.Type("s");
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 0);
  EXPECT_NE(Find(t, "Posted: comp.sys.ibm #3").row, -1) << t.Screen();
  EXPECT_NE(site.Text("news/comp/sys/ibm/3").find("\n\nWritten in vi.\n"), std::string::npos);
  EXPECT_TRUE(t.TerminalInNormalMode());
}

// An editor that leaves the terminal in its default colours (as vi does
// with ESC[m when it ends): the question after it is light green all the
// same, though light green was the colour last sent before the editor.
TEST(ArtsendTerminal, ColoursComeBackAfterTheEditor) {
  PostingSite site;
  site.UseEditor("printf '\\033[m'\necho body >> \"$1\"\n");
  Terminal t;
  ASSERT_TRUE(StartArtsend(t, site));
  ASSERT_TRUE(t.WaitForText("other message?"));
  t.Type("ncomp.sys.ibm\rHi\r");
  ASSERT_TRUE(t.WaitForText("Send, Edit, Abort:")) << t.Screen();
  EXPECT_EQ(Fg(t, "Subject: Hi", 9), 10) << "the subject echoes in light green before the editor";
  EXPECT_EQ(Fg(t, "Send, Edit, Abort:"), 10);
  t.Type("a");
  ASSERT_TRUE(t.WaitExit());
}

TEST(ArtsendTerminal, EditorFailures) {
  struct Case {
    std::string editor;  // script body, or "" for an editor that is not there
    std::string shown;
    int colour;
  } cases[] = {
      {"", "Error: Editor Not Found - (DOS-2)", 12},
      {"rm \"$1\"\n", "No message file. Post aborted.", 15},
  };
  for (const Case& c : cases) {
    PostingSite site;
    if (c.editor.empty()) {
      site.Configure("ename;vi\nepath;" + (site / "vi") + "\n");
    } else {
      site.UseEditor(c.editor);
    }
    Terminal t;
    ASSERT_TRUE(StartArtsend(t, site));
    ASSERT_TRUE(t.WaitForText("other message?"));
    t.Type("ncomp.sys.ibm\rHi\r");
    ASSERT_TRUE(t.WaitExit());
    EXPECT_EQ(t.exit_code(), 1) << "nothing posted";
    EXPECT_EQ(Fg(t, c.shown), c.colour) << t.Screen();
    EXPECT_TRUE(site.NothingFiled());
    EXPECT_TRUE(t.TerminalInNormalMode());
  }
}

TEST(ArtsendTerminal, CtrlCAtEachPromptRestoresTheTerminal) {
  struct Case {
    std::string keys, prompt;
  } cases[] = {
      {"", "other message?"},
      {"n", "Newsgroup to post to:"},
      {"ncomp.sys.ibm\r", "Subject:"},
      {"ncomp.sys.ibm\rHi\r", "to abort >>>"},
      {"ncomp.sys.ibm\rHi\r\x7f", "Hit [esc]"},
      {"ncomp.sys.ibm\rHi\rbody\r.\r", "Send, Edit, Abort:"},
      {"y", "In which group was the message posted?"},
      {"ycomp.sys.ibm\r", "Article?"},
      {"ycomp.sys.ibm\r2\r", "Is this the article you want?"},
  };
  for (const Case& c : cases) {
    PostingSite site;
    Terminal t;
    ASSERT_TRUE(StartArtsend(t, site));
    ASSERT_TRUE(t.WaitForText("other message?"));
    t.Type(c.keys);
    ASSERT_TRUE(t.WaitForText(c.prompt)) << c.prompt;
    t.Type("\x03");
    ASSERT_TRUE(t.WaitExit());
    EXPECT_EQ(t.exit_code(), 130) << c.prompt;
    EXPECT_NE(t.Screen().find("^C"), std::string::npos) << c.prompt;
    EXPECT_TRUE(t.TerminalInNormalMode()) << c.prompt;
    EXPECT_TRUE(site.NothingFiled()) << c.prompt;
  }
}

// vi in a UTF-8 terminal: the text written in it is posted as UTF-8 with
// the MIME lines, Edit opens the file as vi left it, and vi's :cq posts
// nothing.
TEST(ArtsendTerminal, Utf8WithViAndEdit) {
  if (access("/usr/bin/vi", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/vi";
  const std::string greeting = "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln";
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? ":cq" : ":wq");
    PostingSite site;
    site.Configure("ename;vi\nepath;/usr/bin/vi\n");
    Terminal t;
    ASSERT_TRUE(t.Start({testsupport::ProgramPath("artsend")},
                        {"DRELLO=" + site.path(), "NO_COLOR=", "USER=", "HANDLE=", "HOME=" + site.path(),
                         "LANG=C.UTF-8", "LC_ALL=C.UTF-8"},
                        site.path()));
    ASSERT_TRUE(t.WaitForText("other message?"));
    t.Type("ncomp.sys.ibm\rHi\r");
    ASSERT_TRUE(t.WaitForText("Distribution: world"));
    auto write = [&](const std::string& text, const std::string& quit) {
      t.Type("Go" + text);
      ASSERT_TRUE(t.WaitForText(text)) << t.Screen();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      t.Type("\x1b");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      t.Type(quit + "\r");
    };
    if (fail) {
      write(greeting, ":w\r:cq");  // written, then vi ends with status 1
      ASSERT_TRUE(t.WaitExit()) << t.Screen();
      EXPECT_EQ(t.exit_code(), 1) << "nothing was posted";
      EXPECT_NE(Find(t, "Error: Editor ended with status 1").row, -1) << t.Screen();
      EXPECT_NE(Find(t, "Your article is kept in").row, -1) << t.Screen();
      EXPECT_TRUE(site.NothingFiled());
      std::vector<std::string> left = site.Names("spool/uucp/tmp");
      ASSERT_EQ(left.size(), 1u);
      EXPECT_NE(site.Text("spool/uucp/tmp/" + left[0]).find("\n\n" + greeting + "\n"), std::string::npos);
      continue;
    }
    write(greeting, ":wq");
    ASSERT_TRUE(t.WaitForText("Send, Edit, Abort:")) << t.Screen();
    t.Type("e");
    ASSERT_TRUE(t.WaitForText(greeting)) << "vi opens the file as it was left\n" << t.Screen();
    write("Tsch\xc3\xbc\xc3\x9f", ":wq");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(t.WaitForText("Send, Edit, Abort:")) << t.Screen();
    t.Type("s");
    ASSERT_TRUE(t.WaitExit());
    EXPECT_EQ(t.exit_code(), 0);
    std::string stored = site.Text("news/comp/sys/ibm/3");
    EXPECT_NE(stored.find("\nContent-Type: text/plain; charset=UTF-8\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\n\n" + greeting + "\nTsch\xc3\xbc\xc3\x9f\n"), std::string::npos) << stored;
  }
}

// The editing keys and UTF-8 as a user in a UTF-8 terminal sees them: at
// the prompts and in the line editor, cursor and function keys edit the line
// or do nothing, never type a letter; a wide character wraps whole.
TEST(ArtsendTerminal, EditingKeysAndUtf8AsSeen) {
  const std::string left = "\x1b[D", right = "\x1b[C", home = "\x1b[H", end = "\x1b[F", del = "\x1b[3~";
  const std::string up = "\x1b[A", pgup = "\x1b[5~", insert = "\x1b[2~", f10 = "\x1b[21~", f1 = "\x1bOP";
  PostingSite site;
  Terminal t;
  ASSERT_TRUE(StartArtsend(t, site));
  ASSERT_TRUE(t.WaitForText("Is this message in response to some other message?"));
  t.Type("n");
  ASSERT_TRUE(t.WaitForText("Newsgroup to post to:"));
  // The group: Right, End and F1 type nothing (their scan codes are M, O, ;).
  t.Type("comp.sys" + right + end + f1 + ".ibm");
  ASSERT_TRUE(t.WaitForText("Newsgroup to post to: comp.sys.ibm"));
  t.Type("\r");
  ASSERT_TRUE(t.WaitForText("Subject:"));
  t.Type("Hello" + left + home + del + up + pgup + insert + f10);
  ASSERT_TRUE(t.WaitForText("Subject: ello"));
  EXPECT_EQ(t.CursorCol(), 9) << "Home put the cursor at the start of the entry\n" << t.Screen();
  // Backspace takes a wide character whole.
  t.Type("J" + end + " Caf\xc3\xa9" + "\xe6\x97\xa5\xe6\x9c\xac" + "\x7f" + "\x7f" + "!");
  ASSERT_TRUE(t.WaitForText("Subject: Jello Caf\xc3\xa9!")) << t.Screen();
  EXPECT_EQ(Find(t, "Subject: Jello").row, t.CursorRow());
  EXPECT_EQ(t.CursorCol(), 9 + 11) << t.Screen();
  t.Type("\r");
  ASSERT_TRUE(t.WaitForText("on a new line to end message"));

  // The body: editing within the line, then a wide character at the wrap.
  t.Type("\xc3\xbc" "ber" + left + left + "X" + home + del + end + "!");
  ASSERT_TRUE(t.WaitForText("bXer!")) << t.Screen();
  t.Type("\r" + std::string(73, 'a') + " \xe6\x97\xa5\xe6\x9c\xac");
  ASSERT_TRUE(t.WaitForText(std::string(73, 'a') + "\n\xe6\x97\xa5\xe6\x9c\xac")) << t.Screen();
  EXPECT_EQ(t.CursorCol(), 4) << "the wide characters take two columns each\n" << t.Screen();
  t.Type("\rx\x15.\r");  // Ctrl-U empties the line begun
  ASSERT_TRUE(t.WaitForText("Send, Edit, Abort:"));
  // Edit goes on after the body.
  t.Type("emore\r.\r");
  ASSERT_TRUE(t.WaitForText("Send, Edit, Abort:"));
  t.Type("s");
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 0) << t.Screen();
  std::string stored = site.Text("news/comp/sys/ibm/3");
  EXPECT_NE(stored.find("\nSubject: Jello =?UTF-8?Q?Caf=C3=A9=21?=\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\n\nbXer!\n" + std::string(73, 'a') + " \n\xe6\x97\xa5\xe6\x9c\xac\nmore\n---\n"),
            std::string::npos)
      << stored;
}

}  // namespace

}  // namespace artsend
