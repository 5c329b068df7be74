// A scratch site for the artsend program tests: groups with articles to
// answer, a sys file with two neighbours, a signature, and helpers to run
// artsend on it and read back what it filed.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace posting_test {

// The site's groups: comp.sys.ibm holds articles 1 and 2 (2 has the
// subject "Modems"), misc.test is empty, news.announce is moderated,
// big.group has Low 0 and High 123456 with one article of that number.
// sys: ferret takes comp.*, gnu takes misc.*.
class PostingSite : public testsupport::TempDir {
 public:
  PostingSite() {
    for (const char* dir : {"lib/news", "spool/news", "spool/uucp/tmp", "spool/batch", "news/misc/test", "sig", "log"})
      MakeDir(dir);
    Configure("");
    WriteFile("lib/news/active",
              "comp.sys.ibm;world;30;1;2\nmisc.test;local;7;0;0\nnews.announce;mod;30;0;0\n"
              "big.group;world;30;0;123456\n");
    WriteFile("lib/news/headers", "From:\nSubject:;HILIGHT\nNewsgroups:\nMessage-ID:;IGNORE\nDate:\n");
    WriteFile("lib/news/seq", "0041\n");
    WriteFile("lib/news/sys", "marmot:all\nferret:comp\ngnu:misc\n");
    WriteFile("sig/joe", "Joe at marmot\n");
    WriteFile("news/comp/sys/ibm/1", Article("<1@ferret>", "First", {"one"}));
    WriteFile("news/comp/sys/ibm/2",
              Article("<7@ferret>", "Modems", {"Which modem", "", "do you use?"}));
    WriteFile("news/big/group/123456", Article("<9@gnu>", "Re: Big", {"big"}));
    active_ = ReadFile("lib/news/active");
  }

  static std::string Article(const std::string& id, const std::string& subject,
                             const std::vector<std::string>& body) {
    std::string text = "Path: ferret!ann\nFrom: ann@ferret (Ann)\nNewsgroups: comp.sys.ibm\nSubject: " + subject +
                       "\nMessage-ID: " + id + "\n\n";
    for (const std::string& line : body) text += line + "\n";
    return text;
  }

  // drello.cfg of the site with extra lines.
  void Configure(const std::string& extra) const {
    WriteFile("drello.cfg", testsupport::SiteConfig(path(), "marmot.example.org", "marmot") + extra);
  }

  // An external editor: a shell script with the body given ($1 the file),
  // named in drello.cfg. An editor needs a terminal: from then on the keys
  // are typed on one (see keys_from_terminal).
  void UseEditor(const std::string& body) const {
    WriteFile("editor.sh", "#!/bin/sh\n" + body);
    chmod((*this / "editor.sh").c_str(), 0755);
    Configure("ename;vi\nepath;" + (*this / "editor.sh") + "\n");
    keys_from_terminal = true;
  }

  // Whether Run types the keys on a pseudo-terminal (the standard input
  // artsend starts an external editor from) instead of piping them in; the
  // output is a pipe either way.
  mutable bool keys_from_terminal = false;

  // Runs artsend with the keys as its standard input and the environment
  // variables given ("NAME=value").
  testsupport::RunResult Run(const std::string& keys, const std::vector<std::string>& env = {}) const {
    testsupport::RunOptions options;
    options.env = env;
    options.env.push_back("DRELLO=" + path());
    options.unset = {"USER", "HANDLE", "NO_COLOR"};
    options.cwd = path();
    options.input = keys;
    options.input_terminal = keys_from_terminal;
    return testsupport::RunProgram(testsupport::ProgramPath("artsend"), options);
  }

  // A file's text with CR LF made LF.
  std::string Text(const std::string& name) const {
    std::string text = ReadFile(name), out;
    for (size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
  }

  // True when nothing was filed: no new article, active file unchanged, no
  // batch file.
  bool NothingFiled() const {
    return !Exists("news/comp/sys/ibm/3") && !Exists("news/misc/test/1") && Names("spool/batch").empty() &&
           ReadFile("lib/news/active") == active_;
  }

 private:
  std::string active_;
};

// The header block artsend builds for joe at marmot, without its Date line
// (which is checked apart), up to the empty line.
inline std::string HeaderBlock(const std::string& group, const std::string& distribution,
                               const std::string& subject, const std::string& sequence) {
  return "Path: marmot!joe\nFrom: joe@marmot (Joe Sample)\nNewsgroups: " + group + "\nSubject: " + subject +
         "\nKeywords: \nMessage-ID: <" + sequence + "@marmot.example.org>\nSender: \n"
         "News-Software: DRELLO 1.1 Release 5\nReply-To: joe@marmot (Joe Sample)\nFollowup-To: " + group +
         "\nDistribution: " + distribution + "\n\n";
}

// A follow-up's header block: the References line comes before Followup-To.
inline std::string WithReferences(std::string block, const std::string& references) {
  block.insert(block.find("Followup-To: "), "References: " + references + "\n");
  return block;
}

// The article text without its "Date: " line; *date receives that line.
inline std::string WithoutDate(const std::string& text, std::string* date = nullptr) {
  size_t at = text.find("\nDate: ");
  if (at == std::string::npos) return text;
  size_t end = text.find('\n', at + 1);
  if (date) *date = text.substr(at + 1, end - at - 1);
  return text.substr(0, at + 1) + text.substr(end + 1);
}

}  // namespace posting_test
