#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

TEST(LargeBlock, IsAlignedZeroedAndWritableThroughout) {
  void* blocks[3];
  for (int i = 0; i < 3; ++i) {
    void*& block = blocks[i];
    block = AllocateLargeBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargeBlockBytes, 0u);
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[kLargeBlockBytes - 1], 0);
    std::memset(block, 0xA0 + i, kLargeBlockBytes);
  }
  // The blocks do not overlap: each keeps what was written into it.
  for (int i = 0; i < 3; ++i) {
    const unsigned char* bytes = static_cast<const unsigned char*>(blocks[i]);
    EXPECT_EQ(bytes[0], 0xA0 + i);
    EXPECT_EQ(bytes[kLargeBlockBytes - 1], 0xA0 + i);
    FreeLargeBlock(blocks[i]);
  }
}

}  // namespace
}  // namespace platform
