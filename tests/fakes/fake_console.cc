// Standard input and output of a test binary: keys from a text, output into
// a text, and the exit steps run without ending the process.
#include "fakes/platform_fakes.h"
#include "platform/exit_chain.h"
#include "platform/keyboard_state.h"
#include "platform/screen_state.h"

namespace fakes {

namespace {

struct Ended {};

[[noreturn]] void ThrowEnded(int) { throw Ended{}; }

}  // namespace

void RunExitSteps() {
  const int code = platform::ExitCode;
  const bool not_done = platform::NotDone();
  EndHandler previous = OnProcessEnd(ThrowEnded);
  try {
    platform::Halt(code);
  } catch (const Ended&) {
  }
  OnProcessEnd(previous);
  platform::ExitCode = code;
  if (not_done) platform::MarkNotDone();
}

void FeedKeys(const std::string& bytes) {
  platform::KeyboardState& k = platform::Keyboard();
  k = platform::KeyboardState();
  k.fed = true;
  k.bytes.assign(bytes.begin(), bytes.end());
}

void CaptureScreenOutput(std::string* sink, bool terminal) {
  platform::ScreenState& s = platform::Screen();
  s = platform::ScreenState();
  s.sink = sink;
  s.terminal = terminal;
  s.colours = terminal;
}

void CaptureErrorOutput(std::string* sink) { platform::Screen().error_sink = sink; }

}  // namespace fakes
