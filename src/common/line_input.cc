/*
 * Edits one line of text in memory and repeats every change on the screen. Edit sorts a key into a
 * cursor move, a removal or a character for Insert. chars_ and widths_ run in parallel, one entry
 * per character, and columns_ is the sum of the widths; a change to one must be made to all. The
 * screen cursor has to stand where cursor_ says, so each change redraws the tail and steps back
 * over it. Without an echo only the stored line changes.
 */
#include "common/line_input.h"

#include <algorithm>

#include "common/utf8.h"
#include "platform/screen.h"

namespace common {

namespace {

constexpr unsigned char kBackspace = 8, kEscape = 27, kCtrlU = 21, kDelete = 127;

}  // namespace

LineInput::LineInput(size_t max_columns, Echo echo) : max_columns_(max_columns), echo_(std::move(echo)) {}

void LineInput::Show(std::string_view text) const {
  if (!echo_) return;
  // In pieces that the console writes whole, each ending on a character.
  while (!text.empty()) {
    std::string piece = CutBytes(text, 200);
    // When not even one character could be cut, a single byte is taken, as an empty piece would
    // keep the loop from ending.
    if (piece.empty()) piece = std::string(text.substr(0, 1));
    echo_(piece);
    text.remove_prefix(piece.size());
  }
}

void LineInput::Back(size_t columns) const {
  // Backspaces move the screen cursor and erase nothing; wiping needs blanks written over the old
  // text.
  if (echo_ && columns > 0) platform::Write(std::string(columns, '\b'));
}

// Counts from up to, but not including, to.
size_t LineInput::ColumnsOf(size_t from, size_t to) const {
  size_t columns = 0;
  for (size_t i = from; i < to; ++i) columns += static_cast<size_t>(widths_[i]);
  return columns;
}

std::string LineInput::Text() const {
  std::string text;
  for (const std::string& c : chars_) text += c;
  return text;
}

bool LineInput::Insert(std::string_view character) {
  uint32_t cp;
  size_t length = Utf8CharLength(character, 0, &cp);
  if (character.empty() || length != character.size()) return false;
  // Refuses control characters, and a lone byte of 128 or more, which is not a whole UTF-8
  // character. Start does accept such bytes.
  if (cp < 32 || cp == 127 || (length == 1 && cp >= 128)) return false;
  int width = length == 1 ? 1 : CharColumns(cp);
  // With 9 of 10 columns used, a character of one column fits and a wide one is refused.
  if (columns_ + static_cast<size_t>(width) > max_columns_) return false;
  chars_.insert(chars_.begin() + static_cast<long>(cursor_), std::string(character));
  widths_.insert(widths_.begin() + static_cast<long>(cursor_), width);
  columns_ += static_cast<size_t>(width);
  ++cursor_;
  // The character, and the rest of the line moved on by it.
  std::string tail;
  // cursor_ is already past the new character, hence the -1. Typing b between a and c writes "bc"
  // and then steps back one column.
  for (size_t i = cursor_ - 1; i < chars_.size(); ++i) tail += chars_[i];
  Show(tail);
  Back(ColumnsOf(cursor_, chars_.size()));
  return true;
}

void LineInput::Start(std::string_view text) {
  // Text already written (a line taken back for editing) stays whole: a
  // byte that is no UTF-8 character (a line from an editor in another
  // encoding) is kept as a character of one column.
  std::string shown;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    size_t n = Utf8CharLength(text, i, &cp);
    int width = n == 1 ? 1 : CharColumns(cp);
    // The first character that does not fit ends the text; what follows is dropped, even if it is
    // narrower.
    if (columns_ + static_cast<size_t>(width) > max_columns_) break;
    chars_.emplace_back(text.substr(i, n));
    widths_.push_back(width);
    columns_ += static_cast<size_t>(width);
    shown.append(text.substr(i, n));
    i += n;
  }
  cursor_ = chars_.size();
  Show(shown);
}

void LineInput::ToEnd() {
  std::string tail;
  for (size_t i = cursor_; i < chars_.size(); ++i) tail += chars_[i];
  // Writing the tail again is what moves the screen cursor to the right.
  Show(tail);
  cursor_ = chars_.size();
}

void LineInput::Clear() {
  // The rubbing out below works leftwards from the end, so the cursor has to be there first.
  ToEnd();
  if (echo_) {
    std::string rub;
    // One round per column, not per character: a wide character needs two.
    for (size_t i = 0; i < columns_; ++i) rub += "\b \b";
    if (!rub.empty()) platform::Write(rub);
  }
  chars_.clear();
  widths_.clear();
  cursor_ = 0;
  columns_ = 0;
}

std::string LineInput::TakeLast(size_t count) {
  ToEnd();
  // A count above the length takes the whole line, and from cannot wrap below zero.
  count = std::min(count, chars_.size());
  size_t from = chars_.size() - count;
  std::string text;
  for (size_t i = from; i < chars_.size(); ++i) text += chars_[i];
  size_t columns = ColumnsOf(from, chars_.size());
  if (echo_) {
    std::string rub;
    for (size_t i = 0; i < columns; ++i) rub += "\b \b";
    if (!rub.empty()) platform::Write(rub);
  }
  chars_.resize(from);
  widths_.resize(from);
  cursor_ = from;
  columns_ -= columns;
  return text;
}

LineInput::Result LineInput::Edit(const platform::Key& key) {
  if (key.text.empty()) {
    switch (key.scan) {
      case platform::kScanLeft:
        // The index is lowered first, so the width is that of the character being crossed.
        if (cursor_ > 0) Back(static_cast<size_t>(widths_[--cursor_]));
        return Result::kEdited;
      case platform::kScanRight:
        if (cursor_ < chars_.size()) Show(chars_[cursor_++]);
        return Result::kEdited;
      case platform::kScanHome:
        Back(ColumnsOf(0, cursor_));
        cursor_ = 0;
        return Result::kEdited;
      case platform::kScanEnd:
        ToEnd();
        return Result::kEdited;
      case platform::kScanDelete: {
        if (cursor_ == chars_.size()) return Result::kEdited;
        size_t width = static_cast<size_t>(widths_[cursor_]);
        chars_.erase(chars_.begin() + static_cast<long>(cursor_));
        widths_.erase(widths_.begin() + static_cast<long>(cursor_));
        columns_ -= width;
        std::string tail;
        for (size_t i = cursor_; i < chars_.size(); ++i) tail += chars_[i];
        // The shorter line leaves width columns of old text at its end, which the blanks cover.
        // Deleting b in "abc" writes "c " and steps back two columns.
        Show(tail + std::string(width, ' '));
        Back(ColumnsOf(cursor_, chars_.size()) + width);
        return Result::kEdited;
      }
      default:
        return Result::kOther;  // every other key without a character does nothing here
    }
  }
  unsigned char code = key.code();
  if (code == kBackspace || code == kDelete) {
    if (cursor_ == 0) return Result::kEdited;
    --cursor_;
    size_t width = static_cast<size_t>(widths_[cursor_]);
    chars_.erase(chars_.begin() + static_cast<long>(cursor_));
    widths_.erase(widths_.begin() + static_cast<long>(cursor_));
    columns_ -= width;
    // The screen cursor still stands after the removed character and must step over it before the
    // tail is drawn.
    Back(width);
    std::string tail;
    for (size_t i = cursor_; i < chars_.size(); ++i) tail += chars_[i];
    Show(tail + std::string(width, ' '));
    Back(ColumnsOf(cursor_, chars_.size()) + width);
    return Result::kEdited;
  }
  if (code == kEscape || code == kCtrlU) {
    Clear();
    return Result::kEdited;
  }
  // Text of several bytes goes to Insert whatever its first byte is; a single byte must be
  // printable ASCII.
  if (key.text.size() > 1 || (code >= 32 && code < 127)) {
    // Past the limit the character is neither stored nor shown.
    return Insert(key.text) ? Result::kInserted : Result::kEdited;
  }
  return Result::kOther;
}

}  // namespace common
