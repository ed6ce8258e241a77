// TEMPORARY stand-in for the arrays of setup_arrays.h, until the run set-up
// lands.
#include "setup_arrays.h"

#include <algorithm>
#include <stdexcept>

namespace pravon_params {

// Storage for background profiles and magnetic parts, sized from refinement_state, so NPATT and
// MaxREFLT must be set before allocating.
mat1<float> BK_pr;
std::array<int, 2> bk_pr_extent{};
mat1<float> MAG_PART;

float& bk_pr(int i, int k, int p) {
  if (k < 1 || k > bk_pr_extent[1]) throw std::out_of_range("BK_pr profile index out of range");
  // Patterns lie side by side in blocks of columns: with 3 profiles, profile 1 of pattern 2 is
  // column 4. An unchecked k would reach a neighbouring pattern.
  return BK_pr(i, (p - 1) * bk_pr_extent[1] + k);
}

void allocate_bk_pr(int points, int profiles) {
  bk_pr_extent = {std::max(points, 1), std::max(profiles, 1)};
  BK_pr.allocate(bk_pr_extent[0], bk_pr_extent[1] * std::max(refinement_state.NPATT, 1));
}

float& magnetic_part(int r, int p) { return MAG_PART(r, p); }

void allocate_magnetic_part() {
  MAG_PART.allocate(refinement_state.MaxREFLT, std::max(refinement_state.NPATT, 1));
}

}  // namespace pravon_params
