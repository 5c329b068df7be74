// joblist's command line (arguments separated by NUL bytes in the input):
// "?", a listing, or the deletion of one job, which may remove that job's
// own files and nothing else.
#include "fuzz_support.h"
#include "queue/joblist.h"

using queue::RunJoblist;

namespace {

bool Upper(const std::string& text, const char* want) {
  if (text.size() != 2) return false;
  return text[0] == want[0] && (text[1] == want[1] || text[1] == want[1] - 'a' + 'A');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = fuzz::SplitAtNul(data, size);
  if (size == 0) args.clear();
  bool deleting = !args.empty() && Upper(args[0], "-d");
  if (deleting) fuzz::LayOutQueue("C rmail bob\nR joe\nF D.neighbrA0042\n");
  std::set<std::string> before = fuzz::SiteFiles();
  fuzz::Run([&] { RunJoblist(args); });
  fuzz::CheckOnlyJobDeleted(before, fuzz::SiteFiles(), deleting && args.size() > 1 ? args[1] : "");
  return 0;
}
