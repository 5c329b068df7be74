/*
 * Asks Taylor's layout first and falls back to the suite's own.
 */
#include "queue/spool.h"

namespace queue {

QueueLayout& Spool::LayoutOf(std::string_view systems_name) {
  if (taylor_.Holds(systems_name)) return taylor_;
  return own_;
}

}  // namespace queue
