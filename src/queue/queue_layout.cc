/*
 * Builds the paths of the spool queue and guards deletion in it. Paths are composed from the
 * configured SPOOL at each call, so nothing is cached here. A deletion passes the job's whole path
 * list through MayDeleteQueueFiles first, then hands each file to DeleteQueueFile, which checks
 * again against the same queue folder.
 */
#include "queue/queue_layout.h"

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "platform/delete_below.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/run_error.h"

namespace queue {

using common::Cfg;
using common::Cut;
using common::FdReport;
using common::ShowError;
using common::ToDosPath;
using common::kOpening;

// Systems that share their first seven characters share a folder: "marmot.example.org" gives
// "marmot.", while "marmot" stays "marmot".
std::string QueuePath(std::string_view system, std::string_view name) {
  return ToDosPath(Cfg().SPOOL + "|uucp|" + Cut(system, 7) + "|" + std::string(name));
}

std::string QueueFolder() { return ToDosPath(Cfg().SPOOL + "|uucp"); }

bool QueueFolderThere() {
  std::string folder = QueueFolder();
  platform::FileInfo info;
  if (platform::GetFileInfo(folder, &info) == platform::kOk && info.is_directory) return true;
  ShowError("Path Not Found: " + folder);
  return false;
}

namespace {

bool MayDeleteQueueFile(const std::string& path) {
  int code = platform::CheckFileBelow(QueueFolder(), path);
  if (code == platform::kOk || code == platform::kFileNotFound || code == platform::kPathNotFound) return true;
  ShowError("Not in queue: " + path);
  return false;
}

}  // namespace

bool MayDeleteQueueFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (!path.empty() && !MayDeleteQueueFile(path)) return false;
  // A second pass, so that a path outside the queue anywhere in the list returns false before a
  // permission error on an earlier one can stop the program.
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    int code = platform::CheckDeleteBelow(QueueFolder(), path);
    if (code != platform::kOk && code != platform::kFileNotFound && code != platform::kPathNotFound)
      platform::RunError(code, path);
  }
  return true;
}

void DeleteQueueFile(const std::string& path) {
  int code = platform::DeleteFileBelow(QueueFolder(), path);
  if (code != platform::kOk && code != platform::kFileNotFound && code != platform::kPathNotFound)
    platform::RunError(code, path);
}

bool ReportSearchError(std::string_view system, int code) {
  if (code == platform::kOk || code == platform::kNoMoreFiles || code == platform::kPathNotFound) return false;
  // The empty name leaves a separator at the end, which is stripped for the message; the size test
  // keeps a bare "/" whole.
  std::string folder = QueuePath(system, "");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  FdReport(static_cast<int16_t>(code), folder, kOpening);
  return true;
}

}  // namespace queue
