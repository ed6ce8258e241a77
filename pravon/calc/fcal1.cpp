// Background of a profile point and the Fourier filtering of the background.
#include "fcal1.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fcal1_detail.h"
#include "pnmath.h"
#include "pravon_params.h"

namespace {

namespace pp = pravon_params;

}  // namespace

float backa(int i, int p) {
  const pp::pattern_state& pat = pp::refinement_state.pattern[p];
  if (pat.Nba != 1 || pat.Nba_sign != 1) return pp::BK(i, p);
  const auto& g = pat.pattern_params;
  const float c1 = g[pp::glb_slot::Bkg].value, c2 = g[pp::glb_slot::Bkg + 1].value;
  const float c3 = g[pp::glb_slot::Bkg + 2].value, c4 = g[pp::glb_slot::Bkg + 3].value;
  const float x = pp::TXV(i, p);
  const float xt = (1.0f + c3) * x + c4;
  float t = 1.0f;
  if (pat.const_step == 1) {
    t = 1.0f + (xt - pat.Thmin) / pat.Step;
  } else if (i > 1 && x != pat.Thmin) {
    // The mean step from the first point to this one stands in for the step.
    // A point at Thmin itself (unordered X) has no such step: it reads the
    // first stored value, as the first point does.
    t = 1.0f + (xt - pat.Thmin) * static_cast<float>(i - 1) / (x - pat.Thmin);
  }
  int k = static_cast<int>(t);  // toward zero
  k = std::min(k, pat.NPTS - 1);
  k = std::max(k, 1);
  const float bk = pp::BK(k, p), bk1 = pp::BK(k + 1, p);
  return c1 * (bk + (t - static_cast<float>(k)) * (bk1 - bk)) + c2;
}

void bac_filter(int p, int n) {
  const pp::pattern_state& pat = pp::refinement_state.pattern[p];
  const int npts = pat.NPTS;
  // The filter's work list, kept from cycle to cycle.
  static std::vector<float> w;
  w.assign(static_cast<std::size_t>(std::max(n, 2 * npts)), 0.0f);
  for (int i = 1; i <= npts; ++i) w[static_cast<std::size_t>(i - 1)] = pp::Y(i, p) - pp::YC(i, p) - pp::BK(i, p);
  for (int r = 1; r <= pat.Nex; ++r) {
    const float low = pat.LowT(r), high = pat.HighT(r);
    if (!(pat.Thmin < high)) continue;
    // The points the pattern calculation leaves out.
    const auto [i1, i2] = profile_calc::excluded_points(p, npts, low, high);
    for (int i = i1; i <= i2; ++i) w[static_cast<std::size_t>(i - 1)] = 0.0f;
    if (i2 == npts) break;
  }
  pn_math::smooft(w, 2 * npts, pat.fourier_window, n);
  for (int i = 1; i <= npts; ++i) pp::BK(i, p) += 2.0f * w[static_cast<std::size_t>(i - 1)];
}
