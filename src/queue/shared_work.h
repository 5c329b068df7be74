// Work over a long list shared with a second thread: listing a queue spends
// nearly all of its time in system calls on files, which run side by side
// on another processor.
#pragma once

#include <cstddef>
#include <functional>

namespace queue {

// Calls work(from, to) over the ranges that together cover 0 to count: with
// count at least share_from, the upper half on a second thread while this
// one does the lower half; otherwise (or when no thread can be started) the
// whole range here. Returns when all of it is done.
void ShareWork(size_t count, size_t share_from, const std::function<void(size_t from, size_t to)>& work);

}  // namespace queue
