// The neighbours' queues below SPOOL/uucp, each in its layout: a neighbour
// whose queue Taylor UUCP keeps (a folder by its whole name holding "C./")
// is read in Taylor's layout, every other in this suite's own.
#pragma once

#include <string_view>

#include "queue/dos_queue.h"
#include "queue/queue_layout.h"
#include "queue/taylor_queue.h"

namespace queue {

class Spool {
 public:
  // The layout of the neighbour of an L.sys line.
  QueueLayout& LayoutOf(std::string_view systems_name);

  DosQueueLayout& own() { return own_; }
  TaylorQueueLayout& taylor() { return taylor_; }

 private:
  DosQueueLayout own_;
  TaylorQueueLayout taylor_;
};

}  // namespace queue
