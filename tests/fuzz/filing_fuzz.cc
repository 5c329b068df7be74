// An article's header block as filing reads it: the article is stored in
// each group its Newsgroups line names and queued to the neighbours. The
// prepared article is never changed or removed, nothing is removed, and
// new files appear only in the news tree (below a group of the active
// file) and in the batch folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "artsend/file_article.h"
#include "fuzz_support.h"
#include "news/active.h"
#include "news/header_table.h"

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
  std::string status;
  fuzz::Run([&] { status = FileArticle(temp, "localsy", EntryMode::kExternalEditor); });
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
  if (!status.empty() && status.rfind("Posted: ", 0) != 0 && status != "No Newsgroups" &&
      status.rfind("No TempFile Found: ", 0) != 0)
    fuzz::Fail("status line: " + status);
  return 0;
}
