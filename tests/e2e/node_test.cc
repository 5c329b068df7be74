// A news node among others: three sites of ours on this machine, marmots,
// ferret and gnu, each a DRELLO site with its own Taylor UUCP configuration,
// whose uuxqt runs drello-rnews (through the wrapper of the README's
// "Receiving news") for the rnews jobs its neighbours send. marmots and gnu
// are ferret's neighbours; gnu knows marmots too.
//
//   artsend posts at marmots; the batch sender queues the article; dialsys
//   calls ferret through the modem simulator, whose login runs ferret's
//   uucico; ferret's uuxqt runs rnews, which files the article and queues it
//   for gnu, not back to marmots. artsend at ferret answers it; the batch
//   sender queues both for gnu and the answer for marmots; ferret calls gnu;
//   marmots calls ferret again and gets the answer in the same call. gnu files
//   each article once and passes on only what has not been at marmots.
//
// And INN to us: the batches INN's own batcher makes of what a private innd
// holds, plain and gzip-compressed, filed by drello-rnews.
//
// The Taylor configurations (given with -I, which needs root) and innd's lie
// in scratch folders; nothing in /etc/uucp, /etc/news or the system's spool
// is used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dialsys/dial_site.h"
#include "support/innd.h"
#include "e2e_support.h"
#include "support/test_support.h"
#include "termtest.h"

namespace {

using e2e::Header;
using e2e::Lines;
using e2e::TaylorConfig;

namespace fs = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

void Executable(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  std::fputs(text.c_str(), f);
  std::fclose(f);
  chmod(path.c_str(), 0755);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// How many header lines of that name an article has.
int HeaderCount(const std::string& article, const std::string& name) {
  int count = 0;
  for (const std::string& line : Lines(article)) {
    if (line.empty()) break;
    if (line.rfind(name + ": ", 0) == 0) ++count;
  }
  return count;
}

// The article as the next site gets it: its Path with the site's name in
// front, no Xref line (each site writes its own).
std::string Passed(const std::string& article, const std::string& site) {
  std::string out;
  bool header = true;
  for (const std::string& line : Lines(article)) {
    if (header && line.empty()) header = false;
    if (header && line.rfind("Xref: ", 0) == 0) continue;
    out += (header && line.rfind("Path: ", 0) == 0 ? "Path: " + site + "!" + line.substr(6) : line) + "\n";
  }
  return out;
}

// The article without its Xref line.
std::string WithoutXref(const std::string& article) {
  std::string out;
  bool header = true;
  for (const std::string& line : Lines(article)) {
    if (header && line.empty()) header = false;
    if (header && line.rfind("Xref: ", 0) == 0) continue;
    out += line + "\n";
  }
  return out;
}

// The article files of a group folder, by number.
std::map<long, std::string> Articles(const std::string& folder) {
  std::map<long, std::string> found;
  if (!fs::is_directory(folder)) return found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !name.empty() &&
        name.find_first_not_of("0123456789") == std::string::npos)
      found[std::stol(name)] = entry.path().string();
  }
  return found;
}

// The fields of a group's line in an active file ("" each when missing).
std::vector<std::string> ActiveLine(const std::string& active, const std::string& group) {
  for (const std::string& line : Lines(active)) {
    if (line.rfind(group + ";", 0) != 0) continue;
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
    return fields;
  }
  return {};
}

// The files below a folder (none when it is missing).
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_directory()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Waits up to the time given for a condition; whether it came.
bool WaitFor(const std::function<bool()>& condition, int seconds) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// An rnews batch of stored articles, as the batch sender builds it.
std::string RnewsBatch(const std::vector<std::string>& paths) {
  std::string batch;
  for (const std::string& path : paths) {
    std::string article = Read(path);
    batch += "#! rnews " + std::to_string(article.size()) + "\n" + article;
  }
  return batch;
}

// A DRELLO site of ours in <scratch>/<name>, made like the sample site with
// its own drello.cfg, active and sys files, the news tree, and its rnews for
// uuxqt in <site>/bin: the README's wrapper of drello-rnews.
struct OurSite {
  std::string name, root;

  OurSite(const std::string& scratch, const std::string& node, const std::string& active, const std::string& sys)
      : name(node), root(scratch + "/" + node) {
    testsupport::MakeSampleSite(root);
    // The sample's queued jobs are in the other layout; Taylor's queue
    // takes their place in spool/uucp.
    for (const char* dos_queue : {"ferret", "gnu", "marmots"}) fs::remove_all(root + "/spool/uucp/" + dos_queue);
    Write("drello.cfg", testsupport::SiteConfig(root, name + ".example.org", name));
    Write("lib/news/active", active);
    Write("lib/news/sys", sys);
    Executable(root + "/bin/rnews", "#!/bin/sh\nDRELLO=" + root + " exec " +
                                        testsupport::ProgramPath("drello-rnews") + " \"$@\"\n");
    RunResult grpdirs = testsupport::RunProgram(testsupport::ProgramPath("grpdirs"), Options());
    EXPECT_EQ(grpdirs.exit_code, 0) << grpdirs.output;
  }

  void Write(const std::string& name_in_site, const std::string& text) const {
    std::ofstream out(root + "/" + name_in_site, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string ReadFile(const std::string& name_in_site) const { return Read(root + "/" + name_in_site); }
  RunOptions Options() const {
    RunOptions o;
    o.env = {"DRELLO=" + root};
    o.cwd = root;
    return o;
  }
  std::map<long, std::string> Group(const std::string& group) const {
    std::string folder = group;
    std::replace(folder.begin(), folder.end(), '.', '/');
    return Articles(root + "/news/" + folder);
  }
  // The paths a neighbour's batch file lists.
  std::vector<std::string> Batch(const std::string& system) const {
    return Lines(ReadFile("spool/batch/" + system));
  }
  std::vector<std::string> Bad() const { return FilesBelow(root + "/spool/news/bad"); }
  // rnews as uuxqt runs it: the wrapper in an empty environment but for
  // the neighbour it came from in UU_MACHINE, the batch on standard input
  // (or the files named).
  RunResult Rnews(const std::string& batch, const std::string& from, const std::vector<std::string>& files = {}) const {
    RunOptions o;
    o.clear_env = true;
    o.env = {"UU_MACHINE=" + from, "PATH=/usr/bin:/bin"};
    o.input = batch;
    o.args = files;
    return testsupport::RunProgram(root + "/bin/rnews", o);
  }
};

// Taylor UUCP for one of our sites: its configuration in <scratch>/<name>-uucp
// with the queue in the site's spool/uucp, and the uucico and uuxqt that
// dialsys starts (Taylor's, with this configuration) in <name>-uucp/bin.
struct Taylor {
  std::string dir, config, bin;

  Taylor(const OurSite& site, const std::string& scratch, const std::string& sys, const std::string& modem)
      : dir(scratch + "/" + site.name + "-uucp"), config(dir + "/config"), bin(dir + "/bin") {
    for (const char* sub : {"pub", "lock"}) fs::create_directories(dir + "/" + sub);
    std::ofstream(config) << TaylorConfig(dir, site.name, site.root + "/spool/uucp");
    std::ofstream(dir + "/sys") << sys;
    std::ofstream(dir + "/port") << (modem.empty() ? "" : "port relay\ntype pipe\ncommand /usr/bin/socat - " + modem + "\n");
    for (const char* program : {"uucico", "uuxqt"})
      Executable(bin + "/" + program, std::string("#!/bin/sh\nexec /usr/sbin/") + program + " -I " + config + " \"$@\"\n");
  }

  std::string Log() const { return Read(dir + "/Log"); }
  // What is queued for a system (uustat -s).
  std::string Queued(const std::string& system) const {
    RunOptions o;
    o.args = {"-I", config, "-s", system};
    return testsupport::RunProgram("/usr/bin/uustat", o).output;
  }
};

// The execute files Taylor's uucico received from a system and uuxqt has not
// yet run: while there are any, rnews has work to do.
bool ExecutionsPending(const OurSite& site, const std::string& from) {
  return !FilesBelow(site.root + "/spool/uucp/" + from + "/X.").empty();
}

// Taylor's programs run as the user uucp: they, and the rnews uuxqt starts,
// may read and write everything in the scratch folder.
void OpenUp(const std::string& scratch) {
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    if (entry.is_symlink()) continue;
    bool program = entry.path().parent_path().filename() == "bin";
    chmod(entry.path().c_str(), entry.is_directory() ? 0777 : program ? 0755 : 0666);
  }
  chmod(scratch.c_str(), 0777);
}

bool ToolsMissing(std::string* which) {
  for (const char* tool : {"/usr/sbin/uucico", "/usr/sbin/uuxqt", "/usr/bin/uux", "/usr/bin/uustat", "/usr/bin/socat",
                           "/usr/bin/flock"}) {
    if (access(tool, X_OK) != 0) {
      *which = tool;
      return true;
    }
  }
  return false;
}

constexpr const char* kActive = "comp.sys.ibm;world;30;0;0\ncomp.sys.mac;world;30;0;0\nmisc.test;local;7;0;0\n"
                                "junk;local;7;0;0\n";

TEST(Node, AnArticleGoesFromSiteToSiteEachFilingItOnceAndTheAnswerComesBack) {
  std::string missing;
  if (ToolsMissing(&missing)) GTEST_SKIP() << missing << " is missing (tools/install-deps.sh installs it)";
  if (geteuid() != 0) GTEST_SKIP() << "private Taylor UUCP configurations (-I) need root";
  TempDir dir;
  const std::string s = dir.path();
  const std::string modem_ferret = s + "/modem-ferret";  // the line marmots calls ferret on
  const std::string modem_gnu = s + "/modem-gnu";        // the line ferret calls gnu on

  // marmots (ours, where the article is posted): one neighbour, ferret.
  OurSite a(s, "marmots", "comp.sys.ibm;world;30;1;17\ncomp.sys.mac;world;30;0;0\nmisc.test;local;7;0;0\n"
                          "junk;local;7;0;0\n",
            "ferret:comp,misc\n");
  // ferret passes news between marmots and gnu.
  OurSite b(s, "ferret", kActive, "marmots:comp,misc\ngnu:comp,misc\n");
  // gnu takes everything from ferret and knows marmots too.
  OurSite c(s, "gnu", kActive, "ferret:all\nmarmots:all\n");
  // Each calls through port 0, the simulator's line; ferret and gnu let the
  // caller's uucico in as "uucp" and run rnews from the site's bin.
  a.Write("lib/uucp/L.sys", "ferret Any HAYES 19200 ATDT5551234 \"\" <CR> ogin: uucp ssword: secret\n");
  b.Write("lib/uucp/L.sys", "gnu Any HAYES 19200 ATDT5552345 \"\" <CR> ogin: uucp ssword: secret\n");
  Taylor ta(a, s, "system ferret\ntime any\nport relay\nchat \"\"\ncommands rnews\ncommand-path " + a.root + "/bin\n",
            modem_ferret);
  Taylor tb(b, s,
            "system marmots\ncalled-login uucp\ncommands rnews\ncommand-path " + b.root + "/bin\n\n"
            "system gnu\ntime any\nport relay\nchat \"\"\ncommands rnews\ncommand-path " + b.root + "/bin\n",
            modem_gnu);
  Taylor tc(c, s, "system ferret\ncalled-login uucp\ncommands rnews\ncommand-path " + c.root + "/bin\n", "");
  for (const char* sub : {"work-marmots", "work-ferret"}) dir.MakeDir(sub);

  auto diagnostics = [&] {
    std::string text;
    for (const OurSite* site : {&a, &b, &c})
      text += "--- " + site->name + " news log\n" + site->ReadFile("spool/news/logfile");
    for (const Taylor* t : {&ta, &tb, &tc}) text += "--- " + t->dir + "/Log\n" + t->Log();
    return text;
  };
  // A call from one of our sites: dialsys with the site's Taylor programs,
  // the callee's uucico behind the simulator on the line. Each simulator
  // has a log of its own, which it has written READY to once it is there.
  int calls = 0;
  auto call = [&](const OurSite& from, const Taylor& t, const std::string& modem, const Taylor& callee,
                  const std::string& to) {
    OpenUp(s);
    dialtest::ModemSim sim(modem, modem + ".log." + std::to_string(++calls),
                           {"--prompt-ms", "0", "--login", "uucp", "--password", "secret", "--", "/usr/sbin/uucico",
                            "-I", callee.config, "-u", "uucp"});
    termtest::Terminal term(40, 80);
    ASSERT_TRUE(term.Start({testsupport::ProgramPath("dialsys"), to},
                           {"DRELLO=" + from.root, "DRELLO_PORT_0=" + modem, "DRELLO_LOCKDIR=" + t.dir + "/lock",
                            "PATH=" + t.bin + ":/usr/bin:/bin"},
                           s + "/work-" + from.name));
    ASSERT_TRUE(term.WaitExit(120000)) << term.Screen();
    EXPECT_EQ(term.exit_code(), 0) << term.Screen() << "\n--- modem\n" << sim.Log() << diagnostics();
  };
  auto send_batches = [&](const OurSite& site, const Taylor& t) {
    OpenUp(s);
    RunOptions o = site.Options();
    o.args = {SENDBATCHES, "-I", t.config};
    RunResult sent = testsupport::RunProgram("/bin/sh", o);
    EXPECT_EQ(sent.exit_code, 0) << sent.output;
  };

  // 1. artsend posts at marmots; the batch sender queues it for ferret.
  RunOptions post = a.Options();
  post.input = "ncomp.sys.ibm\nThe road of one article\nFrom marmots to ferret and on.\n.\ns";
  RunResult posted = testsupport::RunProgram(testsupport::ProgramPath("artsend"), post);
  ASSERT_EQ(posted.exit_code, 0) << posted.output;
  ASSERT_EQ(a.Group("comp.sys.ibm").size(), 1u);
  const std::string original_at_a = a.Group("comp.sys.ibm").begin()->second;
  const std::string original = Read(original_at_a);
  const std::string id = Header(original, "Message-ID");
  ASSERT_NE(id, "") << original;
  EXPECT_EQ(Header(original, "Path"), "marmots!joe");
  send_batches(a, ta);
  EXPECT_EQ(a.ReadFile("spool/batch/ferret"), "");

  // 2. marmots calls ferret; ferret's uucico takes the rnews job and has its
  // uuxqt run our rnews after the call.
  call(a, ta, modem_ferret, tb, "ferret");
  ASSERT_TRUE(WaitFor([&] { return !b.Group("comp.sys.ibm").empty() && !ExecutionsPending(b, "marmots"); }, 30))
      << "the article did not reach ferret's tree\n" << diagnostics();
  auto at_b = b.Group("comp.sys.ibm");
  ASSERT_EQ(at_b.size(), 1u);
  const long number_at_b = at_b.begin()->first;
  const std::string copy_at_b = Read(at_b.begin()->second);
  // Filed whole, with ferret in front of the Path and an Xref line naming
  // the stored number.
  EXPECT_EQ(Header(copy_at_b, "Path"), "ferret!marmots!joe") << copy_at_b;
  EXPECT_EQ(WithoutXref(copy_at_b), Passed(original, "ferret")) << copy_at_b;
  EXPECT_EQ(HeaderCount(copy_at_b, "Xref"), 1) << copy_at_b;
  EXPECT_EQ(Header(copy_at_b, "Xref"), "ferret comp.sys.ibm:" + std::to_string(number_at_b)) << copy_at_b;
  std::vector<std::string> active_b = ActiveLine(b.ReadFile("lib/news/active"), "comp.sys.ibm");
  ASSERT_EQ(active_b.size(), 5u) << b.ReadFile("lib/news/active");
  EXPECT_EQ(active_b[4], std::to_string(number_at_b));
  // Queued for gnu, never back to marmots; nothing bad.
  EXPECT_EQ(b.Batch("gnu"), std::vector<std::string>{at_b.begin()->second});
  EXPECT_EQ(b.Batch("marmots"), std::vector<std::string>{});
  EXPECT_EQ(b.Bad(), std::vector<std::string>{});
  EXPECT_EQ(ta.Queued("ferret"), "") << "the job has left marmots";

  // 3. ferret answers with artsend: the follow-up is queued for both.
  RunOptions answer = b.Options();
  answer.input = "ycomp.sys.ibm\n" + std::to_string(number_at_b) + "\nyThe answer from ferret.\n.\ns";
  RunResult answered = testsupport::RunProgram(testsupport::ProgramPath("artsend"), answer);
  ASSERT_EQ(answered.exit_code, 0) << answered.output;
  auto after_answer = b.Group("comp.sys.ibm");
  ASSERT_EQ(after_answer.size(), 2u);
  const std::string followup_at_b = after_answer.rbegin()->second;
  const std::string followup = Read(followup_at_b);
  const std::string followup_id = Header(followup, "Message-ID");
  EXPECT_EQ(Header(followup, "References"), id) << followup;
  EXPECT_EQ(Header(followup, "Subject"), "Re: The road of one article") << followup;
  EXPECT_EQ(b.Batch("gnu"), (std::vector<std::string>{at_b.begin()->second, followup_at_b}));
  EXPECT_EQ(b.Batch("marmots"), std::vector<std::string>{followup_at_b});
  send_batches(b, tb);
  EXPECT_EQ(b.ReadFile("spool/batch/gnu"), "");
  EXPECT_EQ(b.ReadFile("spool/batch/marmots"), "");

  // 4. ferret calls gnu: both articles are filed there once each.
  call(b, tb, modem_gnu, tc, "gnu");
  ASSERT_TRUE(WaitFor([&] { return c.Group("comp.sys.ibm").size() >= 2 && !ExecutionsPending(c, "ferret"); }, 30))
      << "the batch did not reach gnu's tree\n" << diagnostics();
  auto at_c = c.Group("comp.sys.ibm");
  ASSERT_EQ(at_c.size(), 2u);
  std::string original_at_c, followup_at_c;
  for (const auto& [number, path] : at_c) {
    const std::string article = Read(path);
    (Header(article, "Message-ID") == id ? original_at_c : followup_at_c) = path;
    EXPECT_EQ(Header(article, "Xref"), "gnu comp.sys.ibm:" + std::to_string(number)) << article;
  }
  ASSERT_NE(original_at_c, "");
  ASSERT_NE(followup_at_c, "");
  EXPECT_EQ(WithoutXref(Read(original_at_c)), Passed(copy_at_b, "gnu"));
  EXPECT_EQ(WithoutXref(Read(followup_at_c)), Passed(followup, "gnu"));
  EXPECT_EQ(Header(Read(followup_at_c), "Path"), "gnu!ferret!joe");
  // gnu passes on only what has not been at marmots: the article names
  // marmots in its Path, the answer does not; nothing goes back to ferret.
  EXPECT_EQ(c.Batch("marmots"), std::vector<std::string>{followup_at_c});
  EXPECT_EQ(c.Batch("ferret"), std::vector<std::string>{});
  EXPECT_EQ(c.Bad(), std::vector<std::string>{});
  EXPECT_EQ(tb.Queued("gnu"), "") << "the job has left ferret";
  // The same batch again, and the article as marmots itself would send it:
  // the history refuses both, nothing more is filed or queued.
  const std::string active_c = c.ReadFile("lib/news/active");
  for (const auto& [batch, from] :
       std::vector<std::pair<std::string, std::string>>{{RnewsBatch({at_b.begin()->second, followup_at_b}), "ferret"},
                                                        {RnewsBatch({original_at_a}), "marmots"}}) {
    RunResult again = c.Rnews(batch, from);
    EXPECT_EQ(again.exit_code, 0) << from << ": " << again.output;
    EXPECT_EQ(c.Group("comp.sys.ibm"), at_c) << from;
    EXPECT_EQ(c.ReadFile("lib/news/active"), active_c) << from;
    EXPECT_EQ(c.Batch("marmots"), std::vector<std::string>{followup_at_c}) << from;
    EXPECT_EQ(c.Bad(), std::vector<std::string>{}) << from;
  }

  // 5. marmots calls ferret again, with nothing to send: ferret's uucico
  // takes the master's role and sends the answer in the same call.
  call(a, ta, modem_ferret, tb, "ferret");
  ASSERT_TRUE(WaitFor([&] { return a.Group("comp.sys.ibm").size() >= 2 && !ExecutionsPending(a, "ferret"); }, 30))
      << "the answer did not reach marmots\n" << diagnostics();
  auto at_a = a.Group("comp.sys.ibm");
  ASSERT_EQ(at_a.size(), 2u) << "marmots files the answer, and its own article once";
  EXPECT_EQ(at_a.begin()->second, original_at_a);
  EXPECT_EQ(Read(original_at_a), original);
  const std::string followup_at_a = Read(at_a.rbegin()->second);
  EXPECT_EQ(WithoutXref(followup_at_a), Passed(followup, "marmots"));
  EXPECT_EQ(Header(followup_at_a, "References"), id);
  EXPECT_EQ(Header(followup_at_a, "Xref"), "marmots comp.sys.ibm:" + std::to_string(at_a.rbegin()->first));
  EXPECT_EQ(ActiveLine(a.ReadFile("lib/news/active"), "comp.sys.ibm").at(4), std::to_string(at_a.rbegin()->first));
  EXPECT_EQ(a.Batch("ferret"), std::vector<std::string>{}) << "the answer came from ferret";
  EXPECT_EQ(a.Bad(), std::vector<std::string>{});
  EXPECT_EQ(tb.Queued("marmots"), "") << "the job has left ferret";
  // gnu's copy of the answer, were it sent: marmots has it already.
  RunResult from_gnu = a.Rnews(RnewsBatch({followup_at_c}), "gnu");
  EXPECT_EQ(from_gnu.exit_code, 0) << from_gnu.output;
  EXPECT_EQ(a.Group("comp.sys.ibm"), at_a);
  EXPECT_EQ(a.Bad(), std::vector<std::string>{});
}

// An article for innd, offered by IHAVE: from elsewhere, dated now.
std::string InnArticle(const std::string& id, const std::string& groups, const std::string& subject,
                       const std::string& body) {
  char date[64];
  time_t now = time(nullptr);
  strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", gmtime(&now));
  return "Path: elsewhere!not-for-mail\nFrom: ann@elsewhere.example (Ann Other)\nNewsgroups: " + groups +
         "\nSubject: " + subject + "\nMessage-ID: " + id + "\nDate: " + date + "\n\n" + body;
}

// An INN program with the private inn.conf.
RunResult Inn(const testsupport::Innd& innd, const std::string& program, const std::vector<std::string>& args) {
  RunOptions o;
  o.args = args;
  o.env = {"INNCONF=" + innd.InnConf()};
  return testsupport::RunProgram(std::string(testsupport::kInnBin) + "/" + program, o);
}

TEST(Node, TheBatchesOfInnsBatcherAreFiledArticleByArticle) {
  for (const char* tool : {"innd", "ctlinnd", "batcher", "sm", "grephistory"}) {
    if (access((std::string(testsupport::kInnBin) + "/" + tool).c_str(), X_OK) != 0)
      GTEST_SKIP() << testsupport::kInnBin << "/" << tool << " is missing (tools/install-deps.sh installs inn2)";
  }
  if (access("/usr/bin/gzip", X_OK) != 0) GTEST_SKIP() << "gzip is missing";
  if (geteuid() != 0) GTEST_SKIP() << "innd is started as root and runs as news";
  // innd feeds what it takes in comp and misc to the UUCP site marmots: the
  // storage token of each article, one a line, in its outgoing file.
  TempDir news_scratch;
  testsupport::Innd innd(news_scratch, SYSLOG_SHIM);
  ASSERT_EQ(innd.Start({"comp.sys.ibm", "comp.sys.mac", "misc.test"}, "inn", "marmots:comp.*,misc.*:Tf,Wnb:\n"), "")
      << "INN could not be started";
  std::string big;
  for (int i = 0; i < 100; ++i) big += "A long line of the long article, number " + std::to_string(i) + " of 100.\n";
  const std::vector<std::pair<std::string, std::string>> offered = {
      {"<inn-1@elsewhere.example>", InnArticle("<inn-1@elsewhere.example>", "comp.sys.ibm", "Plain", "One line.\n")},
      {"<inn-2@elsewhere.example>", InnArticle("<inn-2@elsewhere.example>", "comp.sys.mac", "Long", big)},
      {"<inn-3@elsewhere.example>",
       InnArticle("<inn-3@elsewhere.example>", "comp.sys.ibm,misc.test", "Cross-posted", "In two groups.\n")},
      // Lines that look like the batch's own: a count in the body is text.
      {"<inn-4@elsewhere.example>", InnArticle("<inn-4@elsewhere.example>", "comp.sys.mac", "Tricky",
                                               ".\n..two dots\n#! rnews 40\n#! cunbatch\n\n  \ttabs and blanks  \n")},
      // A group this site does not carry beside one it does.
      {"<inn-5@elsewhere.example>",
       InnArticle("<inn-5@elsewhere.example>", "misc.test,alt.nowhere", "Partly here", "Only misc.test.\n")},
  };
  for (const auto& [id, article] : offered) {
    auto reply = innd.Ihave(id, article);
    ASSERT_EQ(reply.second.substr(0, 3), "235") << id << ": " << reply.first << " / " << reply.second << "\n"
                                                << innd.Log();
  }
  RunResult flushed = Inn(innd, "ctlinnd", {"-t", "30", "flush", "marmots"});
  ASSERT_EQ(flushed.exit_code, 0) << flushed.output;
  const std::string outgoing = news_scratch / "spool/outgoing/marmots";
  ASSERT_TRUE(WaitFor([&] { return Lines(Read(outgoing)).size() == offered.size(); }, 10)) << Read(outgoing);
  // batcher removes the file it has batched: each run gets a copy.
  for (const char* copy : {"tokens.plain", "tokens.gz"}) fs::copy_file(outgoing, news_scratch / copy);

  // INN's batcher makes the batches for marmots: plain rnews batches of
  // about 2,000 bytes each, all appended to one file; then gzip-compressed
  // ones, "#! gunbatch" and the data, each in a file of its own.
  TempDir work;
  const std::string plain = work / "plain";
  RunResult batched = Inn(innd, "batcher", {"-r", "-b", "2000", "-p", "cat >> " + plain, "marmots", news_scratch / "tokens.plain"});
  ASSERT_EQ(batched.exit_code, 0) << batched.output;
  work.MakeDir("gz");
  RunResult packed = Inn(innd, "batcher",
                         {"-r", "-b", "2000", "-p",
                          "f=$(mktemp " + work / "gz/batch.XXXXXX" + ") && { echo '#! gunbatch'; exec gzip -c; } > \"$f\"",
                          "marmots", news_scratch / "tokens.gz"});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  std::vector<std::string> packed_batches = FilesBelow(work / "gz");
  ASSERT_GE(packed_batches.size(), 2u) << "batcher was to make several batches";
  ASSERT_EQ(Read(plain).rfind("#! rnews ", 0), 0u) << Read(plain);

  // What innd holds, as stored: what each of our sites must file, with its
  // own name in front of the Path and its own Xref line instead of innd's.
  std::map<std::string, std::string> stored;
  for (const auto& [id, article] : offered) {
    stored[id] = innd.Article(id);
    ASSERT_NE(stored[id], "") << id;
  }
  const std::map<std::string, std::vector<std::string>> groups = {
      {"<inn-1@elsewhere.example>", {"comp.sys.ibm"}},
      {"<inn-2@elsewhere.example>", {"comp.sys.mac"}},
      {"<inn-3@elsewhere.example>", {"comp.sys.ibm", "misc.test"}},
      {"<inn-4@elsewhere.example>", {"comp.sys.mac"}},
      {"<inn-5@elsewhere.example>", {"misc.test"}},
  };
  TempDir sites;
  // The plain batch on standard input, as uuxqt gives it; the compressed
  // ones named on the command line.
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "gunbatch files" : "plain batch");
    OurSite site(sites / (compressed ? "gz" : "plain"), "marmots", kActive, "inn:all\nferret:comp\n");
    RunResult run = compressed ? site.Rnews("", "inn", packed_batches) : site.Rnews(Read(plain), "inn");
    EXPECT_EQ(run.exit_code, 0) << run.output << site.ReadFile("spool/news/logfile");
    EXPECT_EQ(site.Bad(), std::vector<std::string>{});
    // Every article filed once in each group of its that the site carries.
    std::map<std::string, std::vector<std::string>> filed;  // Message-ID -> "group:number"
    std::map<std::string, std::string> path_of;             // Message-ID -> its first copy
    for (const char* group : {"comp.sys.ibm", "comp.sys.mac", "misc.test", "junk"}) {
      for (const auto& [number, path] : site.Group(group)) {
        const std::string article = Read(path);
        const std::string id = Header(article, "Message-ID");
        filed[id].push_back(std::string(group) + ":" + std::to_string(number));
        if (!path_of.count(id)) path_of[id] = path;
        EXPECT_EQ(HeaderCount(article, "Xref"), 1) << article;
        EXPECT_EQ(WithoutXref(article), Passed(stored[id], "marmots")) << article;
      }
    }
    ASSERT_EQ(filed.size(), groups.size());
    for (const auto& [id, in_groups] : groups) {
      ASSERT_EQ(filed[id].size(), in_groups.size()) << id;
      std::string xref = "marmots";
      for (size_t i = 0; i < in_groups.size(); ++i) {
        EXPECT_EQ(filed[id][i].substr(0, filed[id][i].find(':')), in_groups[i]) << id;
        xref += " " + filed[id][i];
      }
      EXPECT_EQ(Header(Read(path_of[id]), "Xref"), xref) << id;
      EXPECT_EQ(Header(Read(path_of[id]), "Path"), "marmots!" + Header(stored[id], "Path")) << id;
    }
    // Passed on to ferret, each once (the cross-post too), never back to
    // the neighbour it came from.
    std::vector<std::string> to_ferret = site.Batch("ferret");
    std::sort(to_ferret.begin(), to_ferret.end());
    std::vector<std::string> expected;
    for (const char* id : {"<inn-1@elsewhere.example>", "<inn-2@elsewhere.example>", "<inn-3@elsewhere.example>",
                           "<inn-4@elsewhere.example>"})
      expected.push_back(path_of[id]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(to_ferret, expected);
    EXPECT_EQ(site.Batch("inn"), std::vector<std::string>{});
  }
}

}  // namespace
