// The heap a piece of code takes at its peak, for the memory checks of a test
// or a benchmark: this header replaces the global operator new and delete of
// the executable, so it is included by one source file of it only.
//
//   const heap_peak::scope s;   // from here on ...
//   run();
//   s.peak_bytes();             // ... the most allocated above the start
#pragma once

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace heap_peak {

inline std::size_t now = 0;   // bytes allocated through operator new
inline std::size_t peak = 0;  // the most of them since the last reset

class scope {
 public:
  scope() : base_(now) { peak = now; }
  std::size_t peak_bytes() const { return peak - base_; }

 private:
  std::size_t base_;
};

}  // namespace heap_peak

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  heap_peak::now += malloc_usable_size(p);
  heap_peak::peak = std::max(heap_peak::peak, heap_peak::now);
  return p;
}

// (operator new above takes its memory from malloc: freeing it is right.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
  if (!p) return;
  heap_peak::now -= malloc_usable_size(p);
  std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
