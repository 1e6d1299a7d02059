#include "engine/HeapSetup.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {

// Free memory at the top of the heap is kept up to this much, and the heap grows by at least
// this much beyond a request, so a frame's peak is reached once and then reused. Smaller figures
// (64 and 16 MB) still left 12,000 page faults a frame in the render benchmark at quality 0. Only
// pages touched count towards the resident size, so the kept top costs what the peak used.
constexpr int keptTop = 256 << 20;
constexpr int growthPad = 64 << 20;
// Blocks up to this size come from the heap rather than from their own mapping, which would be
// unmapped on free and faulted in again next time (the allocator's largest setting).
constexpr int ownMappingFrom = 32 << 20;

} // namespace

void keepHeapResident() {
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, keptTop);
    mallopt(M_TOP_PAD, growthPad);
    mallopt(M_MMAP_THRESHOLD, ownMappingFrom);
#endif
}

} // namespace engine
