// reflections_mod: ordering a block of a pattern's reflection list by position.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "reflections_mod_detail.h"

namespace reflections_mod {

using namespace detail;

namespace {

// Work storage kept between calls: the ordering of every cycle reuses it.
std::vector<int> permutation, merged;
std::vector<float> keys;

// Moves rows first+1 .. first+n of one column of pattern p to the order of
// the permutation, through one temporary.
template <class T>
void move_column(pp::mat1<T>& column, int p, int first, int n) {
  static std::vector<T> tmp;
  tmp.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) tmp[static_cast<std::size_t>(i)] = column(first + 1 + i, p);
  for (int i = 0; i < n; ++i)
    column(first + 1 + i, p) = tmp[static_cast<std::size_t>(permutation[static_cast<std::size_t>(i)])];
}

// Positions in increasing order; a position that is not a number goes last,
// so that the order is a strict weak one in every case.
bool before(float a, float b) {
  if (std::isnan(b)) return !std::isnan(a);
  return a < b;
}

// A stable merge sort of the permutation by key, bottom up through the kept
// buffer (the library's stable sort takes a buffer of its own every call).
void stable_order() {
  const std::size_t n = permutation.size();
  merged.resize(n);
  const auto key = [](int i) { return keys[static_cast<std::size_t>(i)]; };
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi)
        merged[out++] = before(key(permutation[b]), key(permutation[a])) ? permutation[b++] : permutation[a++];
      while (a < mid) merged[out++] = permutation[a++];
      while (b < hi) merged[out++] = permutation[b++];
    }
    permutation.swap(merged);
  }
}

}  // namespace

void sort(int p, int capacity, int phase) {
  (void)capacity;  // the number of passes of a transposition sort; not needed here
  const auto& rs = state();
  int first = 0, n = 0;
  if (phase == 1000) {
    for (int j = 1; j <= rs.Nph; ++j) n += phase_pattern_of(j, p).n_refl;
  } else {
    for (int j = 1; j < phase; ++j) first += phase_pattern_of(j, p).n_refl;
    n = phase_pattern_of(phase, p).n_refl;
  }
  if (n <= 1) return;
  // The permutation a stable sort of the keys gives: the one of the odd-even
  // transposition sort in which only a strictly smaller key moves forward.
  keys.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) keys[static_cast<std::size_t>(i)] = pp::refs(first + 1 + i, 2, p);
  permutation.resize(static_cast<std::size_t>(n));
  std::iota(permutation.begin(), permutation.end(), 0);
  stable_order();
  bool ordered = true;
  for (int i = 0; i < n && ordered; ++i) ordered = permutation[static_cast<std::size_t>(i)] == i;
  if (ordered) return;
  // Every column that holds data of the reflection when a list is ordered.
  move_column(pp::IREFS, p, first, n);
  move_column(pp::REFS, p, first, n);
  move_column(pp::MLT, p, first, n);
  move_column(pp::IHKL, p, first, n);
  move_column(pp::ICOD, p, first, n);
  move_column(pp::spec_ref, p, first, n);
  move_column(pp::HALFL, p, first, n);
  move_column(pp::HALFG, p, first, n);
  move_column(pp::GAM, p, first, n);
  move_column(pp::CCI, p, first, n);
  move_column(pp::GGI, p, first, n);
  move_column(pp::SL_I, p, first, n);
  move_column(pp::DL_I, p, first, n);
  move_column(pp::FF, p, first, n);
  move_column(pp::CORR, p, first, n);
  move_column(pp::ASFA, p, first, n);
  move_column(pp::BSFA, p, first, n);
  move_column(pp::PHASEN, p, first, n);
}

}  // namespace reflections_mod
