// The active file: read, written back and read again, the table must come
// back the same; raising a group's high number takes a higher number and
// never lowers it.
#include <cstdlib>
#include <tuple>
#include <vector>

#include "fuzz_support.h"
#include "news/active.h"

using news::FindGroup;
using news::GroupEntry;
using news::GroupFull;
using news::GroupList;
using news::RaiseHigh;
using news::ReadActive;
using news::WriteActive;

namespace {

using Fields = std::tuple<std::string, std::string, uint32_t, uint32_t, uint32_t>;

// Copies each entry's fields into strings and numbers of its own, so the result can still be
// compared after ReadActive runs again; the order of the groups counts too.
std::vector<Fields> Table() {
  std::vector<Fields> lines;
  for (GroupEntry* g = GroupList; g; g = g->Next())
    lines.emplace_back(g->WholeName(), g->WholeDistribution(), g->Expire, g->Low, g->High);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteSiteFile("lib/news/active", std::string_view(reinterpret_cast<const char*>(data), size));
  bool read = false;
  // Run gives -1 when the code ran through without ending the program; input that ends it or is
  // refused has no table to compare.
  if (fuzz::Run([&] { read = ReadActive(); }) != -1 || !read) return 0;
  std::vector<Fields> first = Table();
  bool written = false, read_again = false;
  fuzz::Run([&] {
    written = WriteActive();
    read_again = written && ReadActive();
  });
  // Both flags start false, so a program end during the write or the second read aborts here too.
  if (!written || !read_again || Table() != first) std::abort();
  fuzz::Run([] {
    for (GroupEntry* g = GroupList; g; g = g->Next()) {
      uint32_t high = g->High;
      RaiseHigh(*g, high / 2);
      if (g->High != high) std::abort();
      // A full group is skipped, as high + 1 would wrap to 0 at UINT32_MAX. From 4294967294 the
      // raise gives 4294967295, and the group must then be full.
      if (!GroupFull(*g)) {
        RaiseHigh(*g, high + 1);
        if (g->High != high + 1 || GroupFull(*g) != (high + 1 == UINT32_MAX)) std::abort();
      }
    }
    FindGroup("comp.sys.ibm");
  });
  return 0;
}
