#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void* AllocateLargeBlock() {
  // Twice the size, then the aligned block cut out of it: a huge page
  // needs an aligned address.
  size_t mapped = 2 * kLargeBlockBytes;
  void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(area);
  uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~(uintptr_t{kLargeBlockBytes} - 1);
  if (aligned > start) munmap(area, aligned - start);
  uintptr_t end = start + mapped, used_end = aligned + kLargeBlockBytes;
  if (end > used_end) munmap(reinterpret_cast<void*>(used_end), end - used_end);
  void* block = reinterpret_cast<void*>(aligned);
  // Only advice: without huge pages the block is made of ordinary pages.
  madvise(block, kLargeBlockBytes, MADV_HUGEPAGE);
  return block;
}

void FreeLargeBlock(void* block) {
  if (block) munmap(block, kLargeBlockBytes);
}

}  // namespace platform
