// drello.cfg: the configuration reader and its start-up checks, then the
// header templates that come from it.
#include <cstdlib>

#include "common/config.h"
#include "common/paths.h"
#include "common/text.h"
#include "fuzz_support.h"
#include "news/template.h"

using common::Cfg;
using common::Config;
using common::LoadConfiguration;
using common::ToDosPath;
using news::ExpandTemplate;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  setenv("DRELLO", fuzz::SitePath("cfg").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteSiteFile("cfg/drello.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  int code = fuzz::Run([] { LoadConfiguration(); });
  if (code != -1) {
    if (code < 14 || code > 22) std::abort();  // only the configuration's own codes
    return 0;
  }
  // What the checks promise every program.
  const Config& c = Cfg();
  for (const std::string* value : {&c.SYSNAME, &c.LOGNAME, &c.SPOOL, &c.LIBDIR, &c.SIGDIR, &c.NEWS, &c.LOGFILE,
                                   &c.USER, &c.HANDLE})
    if (value->empty()) std::abort();
  for (const std::string* path : {&c.SPOOL, &c.LIBDIR, &c.SIGDIR, &c.NEWS, &c.LOGFILE, &c.EPATH})
    if (path->find_first_of("\r\n") != std::string::npos) std::abort();  // whole, and one line
  if (c.ENAME.empty() != c.EPATH.empty()) std::abort();
  fuzz::Run([&c] {
    for (const std::string* text : {&c.NEWSFROM, &c.MAILFROM, &c.ATTRIBUTION, &c.FIRSTLINE, &c.ORGANIZATION})
      if (ExpandTemplate(*text).size() > 255) std::abort();
    ToDosPath(c.SPOOL + "|uucp|" + c.SYSNAME);
  });
  return 0;
}
