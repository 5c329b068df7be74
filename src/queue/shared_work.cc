/*
 * Runs one callable over the two halves of a range at the same time, so the callable must stand
 * concurrent calls on ranges that don't overlap.
 */
#include "queue/shared_work.h"

#include <system_error>
#include <thread>

namespace queue {

void ShareWork(size_t count, size_t share_from, const std::function<void(size_t from, size_t to)>& work) {
  // A count of 5 splits into 0 to 2 and 2 to 5; a count of 1 gives half 0.
  size_t half = count / 2;
  if (count >= share_from && half > 0) {
    try {
      std::thread helper(work, half, count);
      work(0, half);
      helper.join();
      return;
    } catch (const std::system_error&) {
      // No second thread: the whole list here.
    }
  }
  work(0, count);
}

}  // namespace queue
