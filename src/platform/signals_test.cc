#include "platform/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "gtest/gtest.h"

namespace platform {
namespace {

// Breaks rain on the writing thread while it writes small pieces into a
// pipe that another thread empties. Every byte that reached the reader must
// be one the writes reported as written: a write that went out and was then
// reported as cut would be written again by its caller.
TEST(SignalsTest, AWriteCutByABreakNeverReportsBytesThatWentOut) {
  InstallSignalHandlers();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::atomic<bool> done{false};
  long received = 0;
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) received += n;
  });
  pthread_t writer = pthread_self();
  std::thread breaker([&] {
    while (!done.load()) {
      pthread_kill(writer, SIGINT);
      usleep(20);
    }
  });
  const char piece[48] = {};
  long reported = 0;
  for (int i = 0; i < 100000; ++i) {
    long n = WriteUnlessSignalled(fds[1], piece, sizeof piece);
    if (n > 0) reported += n;
    if (n < 0) {
      ASSERT_EQ(errno, EINTR);
    }
    TakeSignal();
  }
  done.store(true);
  breaker.join();
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(received, reported);
}

// A break that came before the write, or while it waits for the reader of
// a full pipe, cuts it short with nothing written.
TEST(SignalsTest, ABreakCutsAWriteBeforeOrWhileItWaits) {
  InstallSignalHandlers();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  raise(SIGINT);
  char byte = 'x';
  EXPECT_EQ(WriteUnlessSignalled(fds[1], &byte, 1), -1);
  EXPECT_EQ(errno, EINTR);
  EXPECT_EQ(TakeSignal().event, SignalEvent::kBreak);

  int flags = fcntl(fds[1], F_GETFL);
  fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
  while (write(fds[1], &byte, 1) == 1) {}
  fcntl(fds[1], F_SETFL, flags);
  pthread_t writer = pthread_self();
  std::thread breaker([&] {
    usleep(100000);
    pthread_kill(writer, SIGINT);
  });
  EXPECT_EQ(WriteUnlessSignalled(fds[1], &byte, 1), -1);
  EXPECT_EQ(errno, EINTR);
  breaker.join();
  EXPECT_EQ(TakeSignal().event, SignalEvent::kBreak);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace platform
