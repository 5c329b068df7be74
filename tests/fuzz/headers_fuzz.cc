// The headers file, and the header lines of an article matched against the
// table it gives. The input is the headers file, a NUL, then the article's
// header lines.
#include <cstdlib>

#include "fuzz_support.h"
#include "news/header_table.h"

using news::ClearHeaderValues;
using news::HeaderEntry;
using news::HeaderList;
using news::HeaderValue;
using news::MatchHeaderLine;
using news::ReadHeaderSettings;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  fuzz::WriteSiteFile("lib/news/headers", input.substr(0, nul));
  bool read = false;
  if (fuzz::Run([&] { read = ReadHeaderSettings(); }) != -1 || !read) return 0;
  std::string_view lines = nul == std::string_view::npos ? "" : input.substr(nul + 1);
  fuzz::Run([&] {
    ClearHeaderValues();
    while (!lines.empty()) {
      size_t end = lines.find('\n');
      MatchHeaderLine(lines.substr(0, end), true, (lines.size() & 1) != 0);
      if (end == std::string_view::npos) break;
      lines.remove_prefix(end + 1);
    }
    for (HeaderEntry* e = HeaderList; e; e = e->Next) HeaderValue(e->Name);
    HeaderValue("subject");
  });
  return 0;
}
