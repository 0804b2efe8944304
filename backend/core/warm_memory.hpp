#pragma once
// Large buffers stay warm between requests. By default the C library maps every buffer of a
// megabyte or more fresh from the kernel and gives it back when freed (or trims the top of its
// heap once a few megabytes are free), so each save of a long chapter paid again for new pages:
// page faults and zeroing, and on a virtual machine the host's first touch of guest memory, which
// made the same save take 6 ms in one run and 30 ms in the next.
namespace tessaly::core {

/// Serves buffers up to 32 MB from the heap and keeps up to 64 MB of freed memory per heap for
/// the next request, in at most two heaps. Call once at start-up, before the worker threads start.
void keep_large_buffers_warm();

}  // namespace tessaly::core
