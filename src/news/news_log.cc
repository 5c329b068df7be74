#include "news/news_log.h"

#include "common/config.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "platform/exit_chain.h"
#include "platform/files.h"

namespace news {

using common::Cfg;
using common::FdAssign;
using common::FdClose;
using common::FdRewrite;
using common::FileExists;
using common::ToDosPath;

std::string NewsLogPath() { return ToDosPath(Cfg().SPOOL + "|news|logfile"); }

void EnsureNewsLog() {
  std::string path = NewsLogPath();
  if (FileExists(path)) return;
  // A log this user may write to but not read is there all the same;
  // creating it anew would empty it.
  platform::FileInfo info;
  if (platform::GetFileInfo(path, &info) == 0 && !info.is_directory) return;
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdRewrite(f) || !FdClose(f)) platform::Halt(platform::kExitNotDone);
}

}  // namespace news
