// An article file scanned by the pager for its header values, as filing a
// post and answering one do.
#include "fuzz_support.h"
#include "news/header_table.h"
#include "news/pager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  if (fuzz::Run(LoadHeaderSettings) != -1) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteSiteFile("news/article", std::string_view(reinterpret_cast<const char*>(data), size));
  std::string path = fuzz::SitePath("news/article");
  fuzz::Run([&] {
    PageArticle(path, false, false, false);
    for (const char* name : {"Subject:", "From", "newsgroups:", "Path:"}) HeaderValue(name);
    Rot13Line(HeaderValue("Subject:"));
  });
  return 0;
}
