// TEMPORARY stand-in for backa, the background of a profile point, until the
// run set-up issue builds it in fcal1: BK(i, p), and for a background read
// from a file (Nba written +1) the stored BK through the transformation
// c1 BK[(1 + c3) x + c4] + c2 of the first four background coefficients.
#include <algorithm>

#include "fcal1.h"

float backa(int i, int p) {
  namespace pp = pravon_params;
  const auto& pat = pp::refinement_state.pattern[static_cast<std::size_t>(p)];
  if (!(pat.Nba == 1 && pat.Nba_sign == 1)) return pp::BK(i, p);
  const auto c = [&](int k) { return pat.pattern_params[static_cast<std::size_t>(pp::glb_slot::Bkg + k - 1)].value; };
  const float x = (1.0f + c(3)) * pp::TXV(i, p) + c(4);
  float t = 1.0f;
  if (pat.const_step == 1) t = 1.0f + (x - pat.Thmin) / pat.Step;
  else if (i > 1 && pp::TXV(i, p) != pat.Thmin) t = 1.0f + (x - pat.Thmin) * static_cast<float>(i - 1) / (pp::TXV(i, p) - pat.Thmin);
  int k = static_cast<int>(t);
  k = std::max(std::min(k, pat.NPTS - 1), 1);
  return c(1) * (pp::BK(k, p) + (t - static_cast<float>(k)) * (pp::BK(k + 1, p) - pp::BK(k, p))) + c(2);
}
