// An article file read for its header lines: into the header table's
// values, as answering an article does, and into fields, as filing does.
// The header block alone is read: a field never holds a line end, and a
// name never a ":".
#include "common/text.h"
#include "fuzz_support.h"
#include "news/filing.h"
#include "news/header_table.h"
#include "news/reader_pager.h"

using common::Cut;
using news::ArticleHeaders;
using news::HeaderField;
using news::HeaderValue;
using news::LoadHeaderSettings;
using news::ReadArticleHeaders;
using news::RecordArticleHeaders;
using news::Rot13Line;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  if (fuzz::Run(LoadHeaderSettings) != -1) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteSiteFile("news/article", std::string_view(reinterpret_cast<const char*>(data), size));
  std::string path = fuzz::SitePath("news/article");
  fuzz::Run([&] {
    RecordArticleHeaders(path);
    for (const char* name : {"Subject:", "From", "newsgroups:", "Path:"}) HeaderValue(name);
    std::string subject = HeaderValue("Subject:");
    if (Rot13Line(Rot13Line(subject)) != Cut(subject, 100)) fuzz::Fail("ROT13 twice is not the text");
    ArticleHeaders headers = ReadArticleHeaders(path);
    for (const HeaderField& field : headers.fields) {
      if (field.name.find(':') != std::string::npos) fuzz::Fail("a name with a colon: " + field.name);
      if (field.value.find_first_of("\r\n") != std::string::npos) fuzz::Fail("a value with a line end");
    }
  });
  return 0;
}
