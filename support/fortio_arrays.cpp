/*
 * Large zeroed blocks come from mmap where sys/mman.h exists and the rest from calloc; nothing
 * records which, so release_zeros works it out again from the byte count.
 */
#include "fortio_arrays.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#define FORTIO_MAPPED_BLOCKS 1
#else
#define FORTIO_MAPPED_BLOCKS 0
#endif

namespace fortio {

void* zero_block(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
#if FORTIO_MAPPED_BLOCKS
  if (bytes >= mapped_block_bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
#endif
  void* p = std::calloc(bytes, 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void release_zeros(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes == 0) bytes = 1;
#if FORTIO_MAPPED_BLOCKS
  // Must match the test in zero_block: 65536 bytes go to munmap, 65535 to free.
  if (bytes >= mapped_block_bytes) {
    ::munmap(p, bytes);
    return;
  }
#endif
  std::free(p);
}

}  // namespace fortio
