// Blocks of zeros for the arrays of fortio_arrays.h.
#include "fortio_arrays.h"

#include <cstdlib>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#define FORTIO_MAPPED_ZERO_BLOCKS 1
#endif

namespace fortio::detail {

namespace {
// From this size on a block is mapped (the size from which the C library
// itself starts by mapping a block).
constexpr std::size_t mapped_from = std::size_t{128} * 1024;
}  // namespace

void* zero_block(std::size_t bytes) noexcept {
  if (bytes == 0) bytes = 1;
#ifdef FORTIO_MAPPED_ZERO_BLOCKS
  if (bytes >= mapped_from) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }
#endif
  return std::calloc(bytes, 1);
}

void release_zero_block(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes == 0) bytes = 1;
#ifdef FORTIO_MAPPED_ZERO_BLOCKS
  if (bytes >= mapped_from) {
    ::munmap(p, bytes);
    return;
  }
#endif
  std::free(p);
}

}  // namespace fortio::detail
