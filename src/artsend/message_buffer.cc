/*
 * Holds the article being composed as numbered lines in one array that all callers share. A number
 * out of range is absorbed, not reported: reading it gives an empty line, storing to it does
 * nothing, and clearing or writing stops at the last line.
 */
#include "artsend/message_buffer.h"

#include <array>

#include "artsend/temp_file.h"
#include "common/fdlib.h"
#include "common/text.h"
#include "common/utf8.h"

namespace artsend {

using common::CutColumns;
using common::FdClose;

namespace {

std::array<std::string, kMessageLines + 1> lines;  // [0] is never used
// BufferLine returns a reference, so its empty answer must be an object that outlives the call.
const std::string kNoLine;

bool InRange(int number) { return number >= 1 && number <= kMessageLines; }

}  // namespace

const std::string& BufferLine(int number) { return InRange(number) ? lines[number] : kNoLine; }

void StoreLine(int number, std::string_view text) {
  if (InRange(number)) lines[number] = CutColumns(text, kMessageLineCapacity);
}

void ClearLines(int first, int last) {
  for (int i = first < 1 ? 1 : first; i <= last && i <= kMessageLines; ++i) lines[i].clear();
}

bool WriteBufferFile(std::string_view path, int count) {
  platform::TextFile f;
  if (!CreatePrivateFile(f, path)) return false;
  for (int i = 1; i <= count && i <= kMessageLines; ++i) platform::TextWriteLine(f, lines[i]);
  return FdClose(f);
}

}  // namespace artsend
