// TEMPORARY stand-in for the additional background profiles BK_pr of the run
// set-up (allocated there for the run's largest NPTS and profile count), with
// the interface declared in pravon_params.h.
#include <algorithm>
#include <stdexcept>

#include "pravon_params.h"

namespace pravon_params {

mat1<float> BK_pr;
std::array<int, 2> bk_pr_extent{};

float& bk_pr(int i, int k, int p) {
  if (k < 1 || k > bk_pr_extent[1]) throw std::out_of_range("BK_pr profile index out of range");
  return BK_pr(i, (p - 1) * bk_pr_extent[1] + k);
}

void allocate_bk_pr(int points, int profiles) {
  bk_pr_extent = {std::max(points, 1), std::max(profiles, 1)};
  BK_pr.allocate(bk_pr_extent[0], bk_pr_extent[1] * std::max(refinement_state.NPATT, 1));
}

}  // namespace pravon_params
