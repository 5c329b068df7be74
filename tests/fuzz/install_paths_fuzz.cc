// The installer's typed paths: the keys of the input typed at the base
// folder question, then the path menu's rules and the drello.cfg written
// from them. The typed line holds no control byte and no "\", the base
// has its drive and ends in one "/", every derived path lies below it, and
// each drello.cfg line is one "key;value" line whose path value is the
// host path of its setting, whole.
#include <cstdio>
#include <cstdlib>

#include "fakes/platform_fakes.h"
#include "fuzz_support.h"
#include "install/install_config.h"
#include "install/install_paths.h"
#include "install/installer.h"
#include "platform/keyboard.h"

using install::ApplyBaseRules;
using install::Derive;
using install::DeriveFromBase;
using install::HasDriveLetter;
using install::HostPathOf;
using install::InstallConfigLines;
using install::InstallPaths;
using install::ReadTypedLine;
using install::WithDrive;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string keys(reinterpret_cast<const char*>(data), size);
  // The first byte is the drive letter, the rest the keys of the base.
  char drive = size > 0 ? static_cast<char>('A' + data[0] % 26) : 'C';
  fakes::FeedKeys(size > 0 ? keys.substr(1) : keys);
  std::string typed;
  bool ended = fuzz::Run([&] { typed = ReadTypedLine(); }) != -1;
  if (ended) return 0;  // the keys ran out before Enter: the break of an ended input
  size_t characters = 0;
  for (char c : typed) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters > 126) fuzz::Fail("typed line longer than 126 characters");
  if (typed.find('|') != std::string::npos) fuzz::Fail("typed line holds the path separator |");
  // A line is taken whole or refused, never cut: the result is one of the
  // lines typed (up to an Enter), with "\\" read as "/".
  {
    std::string rest = size > 0 ? keys.substr(1) : keys, line;
    // Modelled for plain keys only: printable ASCII, Enter and Backspace
    // (cursor keys, Esc, Ctrl-U and UTF-8 are the line input's own tests).
    bool plain = true;
    for (char c : rest) plain = plain && ((c >= 32 && c < 127) || c == '\r' || c == 8);
    bool found = !plain;
    for (size_t i = 0; i < rest.size(); ++i) {
      char c = rest[i];
      if (c == 0) {
        ++i;  // a key without a character: its scan code follows
      } else if (c == '\r') {
        std::string shown;
        for (char k : line) shown += k == '\\' ? '/' : k;
        if (shown == typed) found = true;
        if (found) break;
        line.clear();
      } else if (c == 8) {
        if (!line.empty()) line.pop_back();
      } else if (static_cast<unsigned char>(c) >= 32 && c != 127) {
        line += c;
      }
    }
    if (!found && !typed.empty()) fuzz::Fail("typed line is none of the lines typed: " + typed);
  }
  for (unsigned char c : typed)
    if (c < 32 || c == 127 || c == '\\') fuzz::Fail("typed line holds byte " + std::to_string(c));
  InstallPaths paths;
  paths.drive = drive;
  paths.base = WithDrive(drive, typed);
  ApplyBaseRules(&paths);
  DeriveFromBase(&paths, Derive::kAll);
  const std::string& b = paths.base;
  if (!HasDriveLetter(b) || b.back() != '/' || (b.size() > 3 && b[b.size() - 2] == '/'))
    fuzz::Fail("base without its drive or its one closing /: " + b);
  for (const std::string* p : {&paths.spool, &paths.libs, &paths.log_file, &paths.sig, &paths.news, &paths.pub})
    if (p->compare(0, b.size(), b) != 0) fuzz::Fail("path not below the base: " + *p);
  std::vector<std::string> lines;
  if (fuzz::Run([&] { lines = InstallConfigLines(paths, "/usr/bin/vi"); }) != -1) fuzz::Fail("the lines ended the program");
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) fuzz::Fail("a drello.cfg line breaks: " + line);
    if (line.find(';') == std::string::npos) fuzz::Fail("a drello.cfg line without ';': " + line);
  }
  if (lines[4] != "spool;" + HostPathOf(paths.spool)) fuzz::Fail("spool line: " + lines[4]);
  if (lines[10] != "news;" + HostPathOf(paths.news)) fuzz::Fail("news line: " + lines[10]);
  return 0;
}
