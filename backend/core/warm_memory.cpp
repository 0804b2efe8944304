#include "core/warm_memory.hpp"

#include <malloc.h>

namespace tessaly::core {

void keep_large_buffers_warm() {
  // 32 MB is the largest threshold the C library accepts; a fixed value also ends its habit of
  // moving the thresholds as buffers come and go.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace tessaly::core
