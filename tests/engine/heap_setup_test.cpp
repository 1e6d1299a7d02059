#include "engine/HeapSetup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Under the address sanitizer its own allocator serves every block and glibc's figures stay 0.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
constexpr size_t megabyte = size_t(1) << 20;

// What a frame does: many small blocks, all freed again. They stay with the process instead of
// going back to the kernel, so the next frame does not fault every page in again.
TEST(HeapSetup, FreedBlocksStayWithTheProcess) {
    engine::keepHeapResident();
    const size_t before = mallinfo2().arena;
    {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 4096; ++i) {
            blocks.emplace_back(new char[8192]);
            std::memset(blocks.back().get(), i, 8192);
        }
    }
    EXPECT_GE(mallinfo2().arena, before + 30 * megabyte);
}

// A block of a few megabytes comes from the heap rather than a mapping of its own, which would be
// unmapped when freed.
TEST(HeapSetup, LargeBlocksComeFromTheHeap) {
    engine::keepHeapResident();
    const size_t mappedBefore = mallinfo2().hblkhd;
    auto block = std::make_unique<char[]>(4 * megabyte);
    std::memset(block.get(), 1, 4 * megabyte);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
}
#endif

} // namespace
