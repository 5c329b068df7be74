/*
 * Turns the outcome of the platform's text file calls into a bool, with a line on the screen for a
 * failure. FdAssign binds a name to a file variable and leaves it closed; FdReset, FdRewrite and
 * FdClose then reduce their result to a code and pass it, with that name, to FdReport. FdReport
 * prints the words that FdErrorText finds for the code.
 */
#include "common/fdlib.h"

#include "common/console.h"
#include "common/text.h"
#include "platform/dos_error.h"

namespace common {

void FdAssign(platform::TextFile& f, std::string_view name) {
  // The close has to come before the assignment below, which overwrites the state of the open
  // file.
  if (f.mode != platform::FileMode::kClosed) platform::TextClose(f);
  f = platform::TextFile();
  // The whole name: a cut one would name another file.
  f.name = std::string(name);
}

bool FdReset(platform::TextFile& f) {
  int16_t code = static_cast<int16_t>(platform::TextReset(f));
  // A call that gives 0 still fails here when the variable is not in input mode; an error code
  // from the call itself is kept.
  if (code == 0 && f.mode != platform::FileMode::kInput) code = kOpenModeError;
  return FdReport(code, f.name, kOpening);
}

bool FdRewrite(platform::TextFile& f) {
  int16_t code = static_cast<int16_t>(platform::TextRewrite(f));
  if (code == 0 && f.mode != platform::FileMode::kOutput) code = kCreateModeError;
  return FdReport(code, f.name, kRewriting);
}

bool FdClose(platform::TextFile& f) {
  // A closed variable does not reach TextClose; it gets this unit's own code, so a second close is
  // reported as a failure.
  int16_t code = f.mode == platform::FileMode::kClosed ? kAlreadyClosed
                                                       : static_cast<int16_t>(platform::TextClose(f));
  return FdReport(code, f.name, kClosing);
}

std::string FdErrorText(int16_t code) {
  switch (code) {
    case 2: return "File Not Found";
    case 3: return "Path Not Found";
    case 4: return "Too Many Open Files";
    case 5: return "Access Denied";
    case 6: return "Invalid Handle";
    case 8: return "Not Enough Memory";
    case 10: return "Invalid Environment";
    case 11: return "Invalid Format";
    case 15: return "Invalid Drive";
    case 18: return "No More Files";
    case platform::kWriteProtected: return "Write Protected";
    case platform::kLockViolation: return "Lock Violation";
    case platform::kDiskFull: return "Disk Full";
    case platform::kFileExists: return "File Exists";
    case platform::kDiskReadError: return "Disk Read Error";
    case platform::kDiskWriteError: return "Disk Write Error";
    case platform::kFileNotAssigned: return "File Not Assigned";
    case platform::kFileNotOpen: return "File Not Open";
    case platform::kFileNotOpenForInput: return "File Not Open For Input";
    case platform::kFileNotOpenForOutput: return "File Not Open For Output";
    case platform::kOutOfMemory: return "Out Of Memory";
    case platform::kPathTooLong: return "Path Too Long";
    case platform::kNotAFolder: return "Not A Folder";
    case platform::kLinkLoop: return "Link Loop";
    case platform::kGeneralFailure: return "General Failure";
    case kCreateModeError: return "Create Request: Create call returns non output mode";
    case kOpenModeError: return "Open Request: Open call returns non opened mode";
    case kAlreadyClosed: return "Close Request: File Already Closed";
    // A code without words here is shown as its number: 7 gives "7".
    default: return platform::DosErrorNumber(code);
  }
}

bool FdReport(int16_t code, std::string_view name, uint8_t action) {
  static const char* const kWords[] = {"Opening ", "Rewriting ", "Closing ", "Appending "};
  // Without a zero byte find gives npos, and substr then takes the whole name.
  std::string shown(name.substr(0, name.find('\0')));
  if (code == 0) return true;
  // An action past the table gives no word, where indexing would read beyond the array.
  std::string word = action < 4 ? kWords[action] : "";
  DiagnosticLine diagnostic;
  ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "Error: " + FdErrorText(code) + ": " + word + shown, kLineEnd);
  return false;
}

}  // namespace common
