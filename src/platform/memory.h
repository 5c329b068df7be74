// Memory for large tables and texts: whole blocks from the system, backed
// by huge pages where it offers them, so that a table of many megabytes is
// set up with a few page faults instead of one per 4 KiB page.
#pragma once

#include <cstddef>

namespace platform {

// The size of a large block: one huge page.
constexpr size_t kLargeBlockBytes = size_t{2} << 20;

// Memory for one table or text, owned and given back when the object goes.
// Large sizes come from the system in whole huge pages, which are set up as
// they are first touched, so room that stays unused costs nothing; small
// ones come from the heap. The bytes are not cleared. No memory is
// std::bad_alloc, as for new.
class TableMemory {
 public:
  // Sizes from this on come from the system.
  static constexpr size_t kLargeFrom = size_t{128} << 10;

  TableMemory() = default;
  explicit TableMemory(size_t size);
  TableMemory(TableMemory&& other) noexcept;
  TableMemory& operator=(TableMemory&& other) noexcept;
  TableMemory(const TableMemory&) = delete;
  TableMemory& operator=(const TableMemory&) = delete;
  ~TableMemory();

  char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  void Release();

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // bytes mapped from the system; 0 for heap memory
};

}  // namespace platform
