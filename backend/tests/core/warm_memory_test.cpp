#include "core/warm_memory.hpp"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace tessaly::core {
namespace {

// A save holds a few buffers of a megabyte or more; they must come from the heap and stay there
// once freed, not be mapped fresh and given back on every request. (Under a sanitizer, which has
// its own allocator, the counts read zero and the test says nothing.)
TEST(KeepLargeBuffersWarm, LargeBuffersComeFromTheHeapAndStayAfterFree) {
  keep_large_buffers_warm();
  constexpr size_t kSize = 16 << 20;
  const auto before = ::mallinfo2();
  char* buffer = static_cast<char*>(std::malloc(kSize));
  ASSERT_NE(buffer, nullptr);
  std::memset(buffer, 'x', kSize);
  const auto held = ::mallinfo2();
  EXPECT_EQ(held.hblks, before.hblks) << "the buffer was mapped on its own";
  std::free(buffer);
  const auto after = ::mallinfo2();
  EXPECT_EQ(after.arena, held.arena) << "the freed memory was given back to the kernel";
}

}  // namespace
}  // namespace tessaly::core
