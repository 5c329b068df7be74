// UUCP spool names as the "F" lines of description files give them: the
// path they map to lies in one system's folder of the queue, or is empty.
#include <cstdio>
#include <cstdlib>

#include "common/config.h"
#include "fuzz_support.h"
#include "queue/dos_queue.h"

using common::Cfg;
using queue::SpoolFilePath;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  std::string path;
  fuzz::Run([&] { path = SpoolFilePath(name); });
  if (path.empty()) return 0;
  std::string queue = Cfg().SPOOL + "/uucp/";
  std::string rest = path.substr(0, queue.size()) == queue ? path.substr(queue.size()) : "";
  // Two components, the system's folder and a file name, neither of them
  // "." or "..".
  size_t separator = rest.find('/');
  std::string folder = rest.substr(0, separator), file = separator == std::string::npos ? "" : rest.substr(separator + 1);
  bool inside = !folder.empty() && !file.empty() && rest.find('\\') == std::string::npos &&
                file.find('/') == std::string::npos && folder != "." && folder != ".." && file != "." && file != "..";
  if (!inside) {
    std::fprintf(stderr, "%s leads to %s\n", name.c_str(), path.c_str());
    std::abort();
  }
  return 0;
}
