// The sys file as filing reads it: an article of comp.sys.ibm queued to the
// neighbours the file selects. Each line is parsed within its limits, the
// system the article came from never gets it, and the only files written
// are batch files in the batch folder, each holding nothing but the
// article's path.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "news/sys_file.h"
#include "fuzz_support.h"

using news::GroupMatches;
using news::ParseSysLine;
using news::QueueArticle;
using news::SysLine;

namespace {

const char kArticle[] = "/news/comp/sys/ibm/31";

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::remove_all(fuzz::SitePath("spool/batch"), ignored);
  fs::create_directories(fuzz::SitePath("spool/batch"));
  fuzz::WriteSiteFile("lib/news/sys", text);

  for (size_t from = 0; from <= text.size();) {
    size_t end = text.find('\n', from);
    std::string_view line = text.substr(from, end == std::string_view::npos ? end : end - from);
    SysLine parsed = ParseSysLine(line);
    // Lines are read whole: nothing is cut, and nothing comes from elsewhere.
    if (parsed.system.size() + parsed.group_list.size() > line.size()) fuzz::Fail("a sys line grew");
    if (parsed.kind == SysLine::kEntry) {
      if (GroupMatches("comp.sys.ibm", parsed.group_list, parsed.system, parsed.system))
        fuzz::Fail("the article would go back to " + parsed.system);
      std::string other = parsed.system;
      for (char& c : other) c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
      if (SameName(other, parsed.system) &&
          GroupMatches("comp.sys.ibm", parsed.group_list, parsed.system, other))
        fuzz::Fail("the article would go back to " + parsed.system + " in another letter case");
    }
    if (end == std::string_view::npos) break;
    from = end + 1;
  }

  std::set<std::string> before = fuzz::SiteFiles();
  fuzz::Run([] { QueueArticle({{"comp.sys.ibm", kArticle}}, {"ferret"}); });
  for (const std::string& file : fuzz::SiteFiles()) {
    if (before.count(file)) continue;
    if (file.rfind("spool/batch/", 0) != 0 || file.find('/', 12) != std::string::npos)
      fuzz::Fail("a file outside the batch folder was written: " + file);
    std::ifstream in(fuzz::SitePath(file), std::ios::binary);
    std::string line;
    while (std::getline(in, line))
      if (line != kArticle) fuzz::Fail("batch file " + file + " holds \"" + line + "\"");
  }
  for (const std::string& file : before)
    if (file.rfind("spool/batch/", 0) != 0 && !fs::exists(fs::symlink_status(fuzz::SitePath(file))))
      fuzz::Fail("queueing removed " + file);
  return 0;
}
