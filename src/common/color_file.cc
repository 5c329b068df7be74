/*
 * Shows a text file page by page, turning its colour codes into the colours of the characters that
 * follow. Each line is read whole, then walked byte by byte, with fg and bg kept across lines
 * until the next code.
 */
#include "common/color_file.h"

#include <cstdint>
#include <string>

#include "common/console.h"
#include "common/fdlib.h"
#include "common/text.h"
#include "platform/dir_search.h"
#include "platform/screen.h"
#include "platform/text_file.h"

namespace common {

bool ShowColorFile(std::string_view name) {
  std::string path(name);
  // Writes no text but sets white on black, which CurrentForeground then returns as the starting
  // colour.
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "", kNothing);
  platform::SearchRec rec;
  int64_t total = 0;
  if (platform::FindFirst(path, platform::kAttrReadOnly | platform::kAttrArchive, &rec) == 0)
    total = rec.size;
  platform::FindClose(&rec);
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) return false;
  NewLine();
  int lines = 0;
  int64_t shown = 0;
  uint8_t last_key = ' ';
  uint8_t fg = platform::CurrentForeground(), bg = 0;
  while (!platform::TextEof(f) && last_key != 'Q') {
    std::string line;
    platform::TextReadLine(f, &line, 100);
    shown += static_cast<int64_t>(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(line[i]);
      if ((b == 129 || b == 128) && i + 1 < line.size()) {
        unsigned char a = static_cast<unsigned char>(line[++i]);
        if (b == 129) {
          // Byte 0x9E is 158; less 128 that is 30, so background 30 / 16 = 1 and foreground 30 %
          // 16 = 14.
          bg = static_cast<uint8_t>(((a - 128) & 0xFF) / 16 & 7);
          fg = static_cast<uint8_t>(((a - 128) & 0xFF) % 16);
        } else {
          bg = static_cast<uint8_t>(a / 16 & 7);
          // Here the byte counts as it is, and the added 16 makes the text blink: 0x4C is 76,
          // giving background 4 and foreground 12 + 16 = 28.
          fg = static_cast<uint8_t>(a % 16 + 16);
        }
        continue;
      }
      if (b == 129 || b == 128) continue;  // a code with no attribute byte is dropped
      // Foreground 0 would keep the current colour; black text is written as such.
      if (fg == kKeepColour) platform::TextColor(kBlack);
      ColorWrite(kAtCursor, kAtCursor, fg, bg, std::string(1, static_cast<char>(b)), kNothing);
    }
    NewLine();
    if (++lines == 23) {
      lines = 0;
      double fraction = total > 0 ? static_cast<double>(shown) / static_cast<double>(total) : 1.0;
      last_key = static_cast<uint8_t>(UpperCase(std::string(1, static_cast<char>(MorePercent(fraction))))[0]);
    }
  }
  return FdClose(f);
}

}  // namespace common
