// math - the small numerical procedures the plotting program's tools share: the clamped
// cubic spline (second derivatives, value, first derivative on the spline), the 1-5-10
// smoothing filter, the ascending exchange sort that carries companion arrays, and the
// one-call spline interpolation.
//
// Arrays are the caller's single-precision arrays, passed as a pointer to their first
// element (element 1) and a count n; a pattern column of plotvue_params is contiguous, so
// &pv.X(1, p) and &pv.Y(1, p) are passed as they are.  The spline procedures expect x
// strictly increasing and do not check it.
#pragma once

#include <string>
#include <utility>

namespace math {

// Second derivatives y2(1..n) of the cubic spline through (x, y), clamped at both ends
// with the slope of the end interval (so y2 = 0 at both ends of a straight line and for
// two points).  n = 1 gives y2(1) = 0; nothing happens for n <= 0.
void derivee_seconde(const float* x, const float* y, int n, float* y2);

// The spline value at x (the cubic of the first or last interval outside the table).  y
// is left as it was when the bracketing interval is at most 1e-6 wide.
void splint(const float* xa, const float* ya, int n, const float* y2a, float x, float& y);

// First derivative at each node, (S(x + h/2) - S(x - h/2)) / h with h the step to the next
// node (the previous step at the last node).  One node gives 0; nothing for n <= 0.
void derivee_premiere(const float* x, const float* y, int n, float* dy, const float* y2);

// Smooths y in place niter times with the weights 1, 5, 10, 0, 10, 5, 1 over y(i-3..i+3);
// neighbours beyond the ends are dropped and the weights renormalised by the sum of those
// left (which gives the end formulas for n >= 6 and a defined result for shorter curves).
// niter <= 0 changes nothing; a lone point is kept.
void smoothing_proc(float* y, int n, int niter);

// The one-call spline: second derivatives built anew, then the value at xv (yv untouched
// where splint leaves it).
void interpolation_cubic_spline(const float* x, const float* y, int n, float xv, float& yv);

// Ascending exchange sort of values(1..n): for i < j, values(i) > values(j) (strictly, so
// a NaN never moves) exchanges the two and, alike, tags and - when passed - texts, extra_a
// and extra_b.  Equal values are never exchanged with each other, but the sort is not
// stable.  Time n^2: it serves short lists.
template <class Tag, class ExtraA = int, class ExtraB = int>
void classement_par_ordre_croissant(float* values, Tag* tags, int n, std::string* texts = nullptr,
                                    ExtraA* extra_a = nullptr, ExtraB* extra_b = nullptr) {
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (!(values[i] > values[j])) continue;
      std::swap(values[i], values[j]);
      std::swap(tags[i], tags[j]);
      if (texts) std::swap(texts[i], texts[j]);
      if (extra_a) std::swap(extra_a[i], extra_a[j]);
      if (extra_b) std::swap(extra_b[i], extra_b[j]);
    }
  }
}

}  // namespace math
