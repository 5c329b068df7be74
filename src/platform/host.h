// The host services the platform's units stand on: the system's clocks, the
// process's environment and its end. A program links the real ones (the
// platform_host library); a test links tests/fakes in their place, which
// can set the clock, the environment, the pace of the waits and what the
// end of the process does.
#pragma once

#include <string>

namespace platform::host {

// The system's clock: microseconds since 1970-01-01 00:00 UTC.
long long EpochMicroseconds();

// A clock that only goes forward, in milliseconds: the clock of the waits.
long long MonotonicMs();

// The real milliseconds a wait of ms milliseconds on MonotonicMs lasts.
int RealWaitMs(long long ms);

// The process's environment as DOS lays it out (platform/environment.h).
const std::string& EnvironmentBlock();

// Ends the process with code (0 to 255) once its exit steps have run.
[[noreturn]] void EndProcess(int code);

// The environment block read from the system (defined by the platform, for
// every host's EnvironmentBlock).
std::string ProcessEnvironmentBlock();

}  // namespace platform::host
