// The host services of a test binary: the real ones unless a test sets the
// clock, the environment, the pace of the waits or the end of the process.
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <climits>

#include "fakes/platform_fakes.h"
#include "platform/host.h"

namespace {

long long set_clock = -1;
int speed = 1;
// The waits' clock goes on from where it stood when the pace changed.
long long real_base_ms = 0, fake_base_ms = 0;
bool environment_set = false;
std::string environment;
fakes::EndHandler end_handler = nullptr;

long long RealMonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

namespace platform::host {

long long EpochMicroseconds() {
  if (set_clock >= 0) return set_clock * 1000000;
  timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<long long>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

long long MonotonicMs() { return fake_base_ms + (RealMonotonicMs() - real_base_ms) * speed; }

int RealWaitMs(long long ms) {
  long long real = ms / speed;
  return real > INT_MAX ? INT_MAX : static_cast<int>(real);
}

const std::string& EnvironmentBlock() {
  if (environment_set) return environment;
  static const std::string block = ProcessEnvironmentBlock();
  return block;
}

void EndProcess(int code) {
  if (end_handler) end_handler(code);
  _exit(code);
}

}  // namespace platform::host

namespace fakes {

void SetClock(long long epoch_seconds) { set_clock = epoch_seconds; }

void SpeedUpWaits(int factor) {
  fake_base_ms = platform::host::MonotonicMs();
  real_base_ms = RealMonotonicMs();
  speed = factor > 0 ? factor : 1;
}

void UseEnvironmentBlock(const std::string& block) {
  environment = block;
  environment_set = true;
}

EndHandler OnProcessEnd(EndHandler handler) {
  EndHandler previous = end_handler;
  end_handler = handler;
  return previous;
}

}  // namespace fakes
