#pragma once

namespace engine {

// Tells the C library's allocator to keep the memory it has rather than hand the top of the heap
// back to the kernel whenever a little is free. A frame frees and reallocates megabytes (draw
// data, the software rasteriser's bins); trimmed each time, every page is faulted in again on the
// next frame. Called once at start; does nothing where the allocator has no such settings.
void keepHeapResident();

} // namespace engine
