// Memory for large tables: whole blocks from the system, backed by huge
// pages where it offers them, so that a table of many megabytes is set up
// with a few page faults instead of one per 4 KiB page.
#pragma once

#include <cstddef>

namespace platform {

// The size of a large block: one huge page.
constexpr size_t kLargeBlockBytes = size_t{2} << 20;

// kLargeBlockBytes of zeroed memory aligned to its size, or nullptr when the
// system gives none.
void* AllocateLargeBlock();

// Gives a block of AllocateLargeBlock back.
void FreeLargeBlock(void* block);

}  // namespace platform
