// Taylor UUCP command files, line by line: every line parses or is passed
// over, and a temp name that the deletion would use names a file directly
// in the system's D./ or D.X/ folder.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/config.h"
#include "fuzz_support.h"
#include "queue/taylor_queue.h"

using common::Cfg;
using queue::ParseTaylorLine;
using queue::TaylorCommandText;
using queue::TaylorDataFolder;
using queue::TaylorLine;
using queue::TaylorQueueLayout;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    TaylorLine line;
    if (ParseTaylorLine(std::string_view(text).substr(start, end - start), &line)) {
      std::string shown = TaylorCommandText(line, "ferret");
      std::string sub = TaylorDataFolder(line.temp);
      if (!sub.empty()) {
        std::string path = TaylorQueueLayout::Path("ferret", sub, line.temp);
        std::string folder = Cfg().SPOOL + "/uucp/ferret/" + sub + "/";
        bool inside = path.compare(0, folder.size(), folder) == 0 && path.substr(folder.size()) == line.temp &&
                      line.temp.find('/') == std::string::npos && line.temp.find("..") == std::string::npos &&
                      line.temp.compare(0, 2, "D.") == 0;
        if (!inside) {
          std::fprintf(stderr, "temp %s leads to %s\n", line.temp.c_str(), path.c_str());
          std::abort();
        }
      }
    }
    start = end + 1;
  }
  return 0;
}
