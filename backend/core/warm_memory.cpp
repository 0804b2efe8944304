#include "core/warm_memory.hpp"

#include <malloc.h>

namespace tessaly::core {

void keep_large_buffers_warm() {
  // 32 MB is the largest threshold the C library accepts; a fixed value also ends its habit of
  // moving the thresholds as buffers come and go.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Each arena keeps its own warm buffers; with one per request thread (the library's default
  // is up to eight per core) the memory kept grows with every thread that ever served a save.
  ::mallopt(M_ARENA_MAX, 2);
}

}  // namespace tessaly::core
