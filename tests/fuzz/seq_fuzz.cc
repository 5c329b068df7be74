// The sequence file: whatever it holds, two numbers handed out one after
// the other follow each other.
#include <cstdlib>

#include "fuzz_support.h"
#include "news/article_number.h"
#include "news/sequence.h"

using news::NextSequence;
using news::ParseSequenceNumber;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteSiteFile("lib/news/seq", std::string_view(reinterpret_cast<const char*>(data), size));
  std::string first, second;
  if (fuzz::Run([&] { first = NextSequence(); }) != -1) return 0;
  if (fuzz::Run([&] { second = NextSequence(); }) != -1) return 0;
  uint64_t a = 0, b = 0;
  if (!ParseSequenceNumber(first, &a) || !ParseSequenceNumber(second, &b) || b != a + 1) std::abort();
  return 0;
}
