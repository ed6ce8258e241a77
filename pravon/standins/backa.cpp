// TEMPORARY stand-in for backa, until the run set-up lands: the stored
// background, read through the transformation of B1..B4 for Nba 1.
#include <algorithm>

#include "fcal1.h"
#include "pravon_params.h"

float backa(int i, int p) {
  namespace pp = pravon_params;
  const pp::pattern_state& pat = pp::refinement_state.pattern.at(static_cast<std::size_t>(p));
  if (!(pat.Nba == 1 && pat.Nba_sign > 0)) return pp::BK(i, p);
  const auto& g = pat.pattern_params;
  const double c1 = g[13].value, c2 = g[14].value, c3 = g[15].value, c4 = g[16].value;
  const double xt = (1.0 + c3) * pp::TXV(i, p) + c4;
  double t = 1.0;
  if (pat.const_step == 1)
    t = 1.0 + (xt - pat.Thmin) / pat.Step;
  else if (i > 1 && pp::TXV(i, p) != pat.Thmin)
    t = 1.0 + (xt - pat.Thmin) * (i - 1) / (pp::TXV(i, p) - pat.Thmin);
  const int k = std::max(1, std::min(static_cast<int>(t), pat.NPTS - 1));
  return static_cast<float>(c1 * (pp::BK(k, p) + (t - k) * (pp::BK(k + 1, p) - pp::BK(k, p))) + c2);
}
