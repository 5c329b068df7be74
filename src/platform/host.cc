/*
 * Answers the host services straight from system calls, keeping no state but the environment
 * block.
 */
#include "platform/host.h"

#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace platform::host {

long long EpochMicroseconds() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<long long>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

long long MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A longer wait is cut to what an int holds: 3000000000 gives 2147483647.
int RealWaitMs(long long ms) { return ms > INT_MAX ? INT_MAX : static_cast<int>(ms); }

// Built at the first call; later environment changes don't show.
const std::string& EnvironmentBlock() {
  static const std::string block = ProcessEnvironmentBlock();
  return block;
}

// _exit runs no atexit handlers and flushes no stdio buffers.
void EndProcess(int code) { _exit(code); }

}  // namespace platform::host
