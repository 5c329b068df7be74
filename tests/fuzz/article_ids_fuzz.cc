// The Message-ID and Xref lines drello-expire reads from an article: any
// bytes give a Message-ID without blanks at its ends or a line end in it,
// and only copies with a group name (without blanks) and a number above 0.
#include <cstdlib>

#include "expire/expire.h"
#include "fuzz_support.h"

using expire::ArticleIds;
using expire::ReadArticleIds;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ArticleIds ids = ReadArticleIds(text);
  const std::string& id = ids.message_id;
  if (!id.empty() && (id.front() == ' ' || id.front() == '\t' || id.back() == ' ' || id.back() == '\t')) std::abort();
  if (id.find('\n') != std::string::npos) std::abort();
  for (const auto& [group, number] : ids.copies) {
    if (group.empty() || number == 0) std::abort();
    if (group.find_first_of(" \t\n") != std::string::npos) std::abort();
  }
  return 0;
}
