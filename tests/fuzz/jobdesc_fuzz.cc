// A job description file: listed by joblist, then its job deleted. The
// deletion may remove the job's own files and nothing else.
#include "fuzz_support.h"
#include "queue/joblist.h"

using queue::DeleteJob;
using queue::ListJobs;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LayOutQueue(std::string_view(reinterpret_cast<const char*>(data), size));
  std::set<std::string> before = fuzz::SiteFiles();
  fuzz::Run(ListJobs);
  fuzz::Run([] { DeleteJob("0042"); });
  fuzz::CheckOnlyJobDeleted(before, fuzz::SiteFiles(), "0042");
  return 0;
}
