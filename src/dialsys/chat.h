// The chat script of a system line: words that alternate between what is
// expected from the remote side and what is sent to it, with their escapes,
// and the timed wait for an expected text.
#pragma once

#include <string>
#include <string_view>

namespace dialsys {

// The next expect and send words of a chat script; *rest keeps what follows.
// The expect word is the text before the first blank; the send word runs to
// the next blank, or is all the rest. The last word of an odd count is an
// expect word with nothing to send (has_send false): a prompt the script
// waits for before the transfer program starts, never text sent as a login.
struct ChatPair {
  std::string expect;
  std::string send;
  bool has_send = true;
};
ChatPair TakeChatPair(std::string_view* rest);

// Translates the escapes of a chat word: \\ \c \d \n \r \s \t; a backslash
// with any other character (or none) is dropped. A carriage return is added
// at the end unless the word holds \c. \d sends the text built so far to the
// line at once and waits a second.
std::string TranslateChat(int port, std::string_view word);

// Waits up to TIMEOUT seconds (at least 5) for the pattern to arrive on the
// line, or until Esc is pressed; true when it came. Writes "Expecting: " with
// the pattern, and with verbose everything received.
bool ExpectText(int port, std::string_view pattern, bool verbose);

}  // namespace dialsys
