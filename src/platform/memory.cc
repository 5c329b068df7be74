#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace platform {

namespace {

// At least size bytes aligned to a huge page, the mapping rounded up to
// whole huge pages, advised to use them; nullptr when the system gives none.
void* MapLarge(size_t size, size_t* mapped_size) {
  size_t rounded = (size + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1);
  if (rounded < size) return nullptr;  // the size wrapped around
  // A huge page more than needed, then the aligned part cut out of it: a
  // huge page needs an aligned address.
  size_t mapped = rounded + kLargeBlockBytes;
  if (mapped < rounded) return nullptr;
  void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(area);
  uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~(uintptr_t{kLargeBlockBytes} - 1);
  if (aligned > start) munmap(area, aligned - start);
  uintptr_t end = start + mapped, used_end = aligned + rounded;
  if (end > used_end) munmap(reinterpret_cast<void*>(used_end), end - used_end);
  void* block = reinterpret_cast<void*>(aligned);
  // Only advice: without huge pages the block is made of ordinary pages.
  madvise(block, rounded, MADV_HUGEPAGE);
  *mapped_size = rounded;
  return block;
}

}  // namespace

TableMemory::TableMemory(size_t size) : size_(size) {
  if (size >= kLargeFrom) {
    data_ = static_cast<char*>(MapLarge(size, &mapped_));
    if (!data_) throw std::bad_alloc();
  } else {
    data_ = new char[size ? size : 1];
  }
}

TableMemory::TableMemory(TableMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

TableMemory& TableMemory::operator=(TableMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

TableMemory::~TableMemory() { Release(); }

void TableMemory::Release() {
  if (mapped_)
    munmap(data_, mapped_);
  else
    delete[] data_;
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace platform
