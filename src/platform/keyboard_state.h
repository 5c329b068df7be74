// The keyboard's state: the bytes read from standard input and not yet
// decoded, the keys decoded and not yet handed out. One value for the
// process, shared by the keyboard unit and, in tests, by what stands in for
// standard input (tests/fakes).
#pragma once

#include <deque>

namespace platform {

struct KeyboardState {
  bool terminal = false;
  std::deque<unsigned char> pending;  // decoded keys not yet handed out
  std::deque<unsigned char> bytes;    // input bytes not yet decoded
  bool fed = false;                   // the keys are bytes given in place of standard input, which is not read
  bool input_ended = false;
  bool last_was_cr = false;           // plain input: a LF after CR is part of Enter
};

KeyboardState& Keyboard();

}  // namespace platform
