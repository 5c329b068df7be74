// What a test puts in place of the host below the platform: every test
// binary links these definitions of the host services (src/platform/host.h)
// instead of the real ones, and steers them with the functions here.
// Without a call they behave as the real host does.
#pragma once

#include <string>

namespace fakes {

// The system's clock reads this moment (seconds since the epoch, shown in
// local time); a negative value puts the real clock back.
void SetClock(long long epoch_seconds);

// Every wait (Delay, a wait for a key or for the serial line, an expect
// wait of the dialler) passes factor times faster than the real time; 1
// puts the real pace back.
void SpeedUpWaits(int factor);

// The environment block (platform::EnvironmentBlock) is this text.
void UseEnvironmentBlock(const std::string& block);

// Called with the exit code when the program would end, once its exit steps
// have run; it must not return (it throws, or ends the process). nullptr:
// the process ends. Returns the handler it replaces.
using EndHandler = void (*)(int code);
EndHandler OnProcessEnd(EndHandler handler);

// Runs the linked exit steps newest first and empties the chain, without
// ending the process; the exit code and the not-done mark stay as they were.
void RunExitSteps();

// The keys come from this text instead of standard input.
void FeedKeys(const std::string& bytes);

// Output goes into *sink instead of standard output, as a terminal would get
// it (terminal true) or as plain text; diagnostic lines stay in it unless
// CaptureErrorOutput names a sink of their own. nullptr: back to standard
// output, from a fresh screen.
void CaptureScreenOutput(std::string* sink, bool terminal = false);
void CaptureErrorOutput(std::string* sink);

}  // namespace fakes
