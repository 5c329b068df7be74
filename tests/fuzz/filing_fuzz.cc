// An article's header block as filing reads it: the article is stored in
// each group its Newsgroups line names and each stored copy queued to the
// neighbours. The prepared article is never changed or removed, nothing is
// removed, and new files appear only in the news tree (below a group of
// the active file) and in the batch folder. The result names every group
// of the line once, in the order the step saw them, and each stored copy
// where it lies.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_support.h"
#include "news/active.h"
#include "news/filing.h"
#include "news/header_table.h"
#include "news/sys_file.h"

using news::FileArticle;
using news::FilingOptions;
using news::FilingRefusal;
using news::FilingResult;
using news::GroupFiling;
using news::GroupOutcome;
using news::LoadHeaderSettings;
using news::QueueArticle;
using news::StartNews;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  std::filesystem::create_directories(fuzz::SitePath("spool/news"));
  fuzz::WriteSiteFile("lib/news/sys", "neighbr:comp,misc\nferret:all\n");
  if (fuzz::Run(LoadHeaderSettings) != -1 || fuzz::Run(StartNews) != -1)
    fuzz::Fail("the fuzz site's news files were refused:\n" + fuzz::Output());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // Each input starts from an empty news tree and batch folder, so the
  // stored articles of earlier inputs do not pile up.
  fs::remove_all(fuzz::SitePath("news/comp"), ignored);
  fs::remove_all(fuzz::SitePath("news/misc"), ignored);
  fs::remove_all(fuzz::SitePath("spool/batch"), ignored);
  std::string article(reinterpret_cast<const char*>(data), size);
  fuzz::WriteSiteFile("spool/uucp/tmp/posttemp", article);
  std::string temp = fuzz::SitePath("spool/uucp/tmp/posttemp");
  std::set<std::string> before = fuzz::SiteFiles();
  FilingResult result;
  std::vector<std::string> steps;
  bool ended = fuzz::Run([&] {
    result = FileArticle(temp, FilingOptions{}, [&](const GroupFiling& filing) {
      steps.push_back(filing.name);
      if (filing.outcome == GroupOutcome::kStored) QueueArticle({{filing.group->Name(), filing.path}}, {"localsy"});
    });
  }) != -1;
  if (ReadAll(temp) != article) fuzz::Fail("the prepared article changed");
  std::set<std::string> after = fuzz::SiteFiles();
  for (const std::string& file : before)
    if (!after.count(file)) fuzz::Fail("filing removed " + file);
  for (const std::string& file : after) {
    if (before.count(file)) continue;
    bool in_tree = file.rfind("news/comp", 0) == 0 || file.rfind("news/misc", 0) == 0;
    bool batch = file.rfind("spool/batch", 0) == 0;
    bool log = file == "spool/news" || file == "spool/news/logfile";
    // The lock files beside the control files, made on first use.
    bool lock = file == "lib/news/active.lock" || file == "lib/news/seq.lock";
    if (!in_tree && !batch && !log && !lock) fuzz::Fail("filing wrote " + file);
  }
  // Every stored copy is whole: no temporary copy is left in a group
  // folder, and all copies of the article are the same.
  std::string first_copy;
  bool have_copy = false;
  for (const std::string& file : after) {
    if (before.count(file) || file.rfind("news/", 0) != 0) continue;
    std::string name = file.substr(file.rfind('/') + 1);
    if (!name.empty() && name[0] == '.') fuzz::Fail("a temporary copy was left: " + file);
    if (std::filesystem::is_directory(fuzz::SitePath(file))) continue;
    std::string copy = ReadAll(fuzz::SitePath(file));
    if (have_copy && copy != first_copy) fuzz::Fail("two stored copies differ: " + file);
    first_copy = copy;
    have_copy = true;
  }
  if (ended) return 0;
  if (result.refused != FilingRefusal::kNone && (!result.groups.empty() || have_copy))
    fuzz::Fail("an article refused whole was filed");
  if (steps.size() != result.groups.size()) fuzz::Fail("a group was passed to the step twice or never");
  for (size_t i = 0; i < steps.size(); ++i) {
    const GroupFiling& g = result.groups[i];
    if (steps[i] != g.name) fuzz::Fail("the groups came out of order");
    if ((g.group == nullptr) != (g.outcome == GroupOutcome::kUnknown)) fuzz::Fail("an unknown group has an entry");
    if (g.outcome != GroupOutcome::kStored) continue;
    std::string number = std::to_string(g.number);
    if (g.path.size() < number.size() || g.path.compare(g.path.size() - number.size(), number.size(), number) != 0 ||
        ReadAll(g.path) != first_copy || g.number > g.group->High)
      fuzz::Fail("stored copy " + g.path + " is not where the result says");
  }
  return 0;
}
