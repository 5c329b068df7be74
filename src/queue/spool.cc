#include "queue/spool.h"

QueueLayout& Spool::LayoutOf(std::string_view systems_name) {
  if (taylor_.Holds(systems_name)) return taylor_;
  return own_;
}
