/*
 * Names and creates artsend's temporary files. The two path functions give only name prefixes;
 * NewTempFile turns a prefix into a real file, and a failed step becomes FdReport's or FdClose's
 * diagnostic with an empty name.
 */
#include "artsend/temp_file.h"

#include "common/config.h"
#include "common/fdlib.h"
#include "common/paths.h"

namespace artsend {

using common::Cfg;
using common::FdAssign;
using common::FdClose;
using common::FdReport;
using common::ToDosPath;
using common::kRewriting;

std::string TempArticlePath() {
  char drive = Cfg().RAMDISK;
  // Only capitals count: 'E' gives "E:posttemp", while 'e' or a blank falls through to the spool
  // folder.
  if (drive >= 'A' && drive <= 'Z') return std::string(1, drive) + ":posttemp";
  return ToDosPath(Cfg().SPOOL + "|uucp|tmp|posttemp");
}

std::string EditTempPath() { return ToDosPath(Cfg().SPOOL + "|uucp|tmp|edittmp"); }

std::string NewTempFile(std::string_view prefix) {
  platform::TextFile f;
  FdAssign(f, prefix);
  // Made before the report is set up: the call renames f.
  int code = platform::TextCreateUniquePrivate(f);
  if (!FdReport(static_cast<int16_t>(code), f.name, kRewriting)) return {};
  if (!FdClose(f)) return {};
  return f.name;
}

bool CreatePrivateFile(platform::TextFile& f, std::string_view path) {
  FdAssign(f, path);
  return FdReport(static_cast<int16_t>(platform::TextRewritePrivate(f)), f.name, kRewriting);
}

}  // namespace artsend
