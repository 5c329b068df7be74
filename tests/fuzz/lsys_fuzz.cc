// L.sys as the queue tools read it: joblist's listing and spoolsum's
// summary over a small queue. Neither changes anything on disk.
#include <cstdlib>

#include "fuzz_support.h"
#include "queue/joblist.h"
#include "queue/spoolsum.h"

using queue::ListJobs;
using queue::SpoolSummary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteSiteFile("lib/uucp/L.sys", std::string_view(reinterpret_cast<const char*>(data), size));
  std::set<std::string> before = fuzz::SiteFiles();
  fuzz::Run(ListJobs);
  fuzz::Run(SpoolSummary);
  if (fuzz::SiteFiles() != before) std::abort();
  return 0;
}
