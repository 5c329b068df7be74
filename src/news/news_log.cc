#include "news/news_log.h"

#include "common/config.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "platform/exit_chain.h"

std::string NewsLogPath() { return ToDosPath(config::SPOOL + "|news|logfile"); }

void EnsureNewsLog() {
  std::string path = NewsLogPath();
  if (FileExists(path)) return;
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdRewrite(f) || !FdClose(f)) platform::Halt(0);
}
