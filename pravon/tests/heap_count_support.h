// Every heap allocation of a program counted, for the checks and benchmarks
// of what a calculation allocates. It replaces the global operator new and
// delete: include it in one source file of a program only.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace heap_count {
inline std::atomic<long> allocations{0};

[[gnu::noinline]] inline void* take(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] inline void give_back(void* p) noexcept { std::free(p); }

// The allocations made while f runs.
inline long during(const auto& f) {
  const long before = allocations.load();
  f();
  return allocations.load() - before;
}
}  // namespace heap_count

void* operator new(std::size_t n) { return heap_count::take(n); }
void operator delete(void* p) noexcept { heap_count::give_back(p); }
void operator delete(void* p, std::size_t) noexcept { heap_count::give_back(p); }
