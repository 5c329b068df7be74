/*
 * Runs blocks from both the heap and the system through filling, move construction and move
 * assignment, checking that the address survives.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

TEST(TableMemory, LargeAndSmallSizesAreWholeAndMove) {
  // Five bytes past three huge pages makes the mapping round up to four, while size() still
  // reports the request.
  for (size_t size : {size_t{0}, size_t{100}, TableMemory::kLargeFrom - 1, TableMemory::kLargeFrom,
                      3 * kLargeBlockBytes + 5}) {
    SCOPED_TRACE(size);
    TableMemory memory(size);
    ASSERT_NE(memory.data(), nullptr);
    EXPECT_EQ(memory.size(), size);
    if (size >= TableMemory::kLargeFrom) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(memory.data()) % kLargeBlockBytes, 0u);
    }
    std::memset(memory.data(), 0x5A, size);
    const char* data = memory.data();
    TableMemory moved(std::move(memory));
    EXPECT_EQ(moved.data(), data);
    EXPECT_EQ(moved.size(), size);
    EXPECT_EQ(memory.data(), nullptr);
    if (size) {
      EXPECT_EQ(moved.data()[size - 1], 0x5A);
    }
    // Starts with heap bytes, so the assignment must release them before taking a block that may
    // be mapped.
    TableMemory other(10);
    other = std::move(moved);
    EXPECT_EQ(other.data(), data);
  }
}

}  // namespace
}  // namespace platform
