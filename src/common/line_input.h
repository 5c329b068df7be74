// The line being typed at any prompt: whole characters (UTF-8 ones
// included), a cursor between them, and the keys that edit a line as in any
// Linux line input: Left, Right, Home, End, Backspace (the character before
// the cursor), Delete (the character at it), Esc and Ctrl-U (the whole
// line). Its length is counted in screen columns, a wide character taking
// two; a character that would pass the limit is neither stored nor shown.
// A key without a character never types one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace common {

class LineInput {
 public:
  // echo writes typed text at the cursor; empty: nothing is shown.
  using Echo = std::function<void(std::string_view)>;

  LineInput(size_t max_columns, Echo echo);

  // What Edit made of a key.
  enum class Result {
    kOther,     // not an editing key: the caller's business (Enter, Tab, ...)
    kEdited,    // the line or the cursor changed, or the key was refused
    kInserted,  // a character was added
  };
  Result Edit(const platform::Key& key);

  // Adds a character (ASCII or one whole UTF-8 character) at the cursor;
  // false when it would pass the limit.
  bool Insert(std::string_view character);
  // Puts text on an empty line (shown), cursor at its end; for a line that
  // starts with text carried over or taken back for editing. Bytes that form
  // no UTF-8 character stay, one column each.
  void Start(std::string_view text);
  // Moves the cursor to the end of the line, on the screen too.
  void ToEnd();
  // Empties the line, on the screen too.
  void Clear();
  // Takes the last count characters off the line (cursor at the end) and
  // erases them from the screen; gives their text.
  std::string TakeLast(size_t count);

  std::string Text() const;
  size_t Columns() const { return columns_; }
  bool Empty() const { return chars_.empty(); }
  const std::vector<std::string>& Chars() const { return chars_; }
  int Width(size_t index) const { return widths_[index]; }

 private:
  void Show(std::string_view text) const;
  void Back(size_t columns) const;
  size_t ColumnsOf(size_t from, size_t to) const;

  size_t max_columns_;
  Echo echo_;
  std::vector<std::string> chars_;
  std::vector<int> widths_;
  size_t cursor_ = 0;   // characters before the cursor
  size_t columns_ = 0;  // columns of the whole line
};

}  // namespace common
