// TEMPORARY stand-ins for assignk and the time-of-flight and energy-dispersive
// pattern drivers, until the constant-wavelength calculation issue builds
// them: the windows of the two units (time of flight centred where the
// summation places the peak), the excluded regions and the packing of KR;
// the driver loop. No listings and no checks.
#include <algorithm>
#include <vector>

#include "TSLB_math_gen.h"
#include "fcal1.h"
#include "fcal3.h"
#include "fcal4.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;

// Gives the 1-based point nearest to x on a constant-step pattern: with Thmin 10, Step 0.5 and x
// 11.2 the sum is 3.9, cut to point 3 at 11.0. The result can fall outside 1..NPTS, so callers
// must limit it.
int point_index(const pp::pattern_state& pat, int p, float x) {
  if (pat.const_step == 1) return static_cast<int>((x - pat.Thmin) / pat.Step + 1.5f);
  return math_gen::locate_r(math_gen::vec_view<const float>(&pp::TXV(1, p), pat.NPTS), pat.NPTS, x);
}

// Walks the points upwards and unpacks the reflection range that assignk stored in KR, so assignk
// must have run for the pattern first.
template <class SetUp, class Sum>
void drive(int p, int& hg_negative, int& hl_negative, SetUp set_up, Sum sum) {
  pp::refinement_state_type& rs = pp::refinement_state;
  pp::pattern_state& pat = rs.pattern[p];
  // Carried across points, so each reflection is set up once, in ascending order, before the first
  // sum that needs it.
  int next = 1;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float x = pp::TXV(i, p);
    const int c = pp::KR(i, p);
    // KR equal to MaxREFLT unpacks to first 0 and last 1, the mark of an excluded point, which is
    // neither counted nor summed.
    if (c == rs.MaxREFLT) continue;
    const int first = c % rs.MaxREFLT, last = (c / rs.MaxREFLT) % rs.MaxREFLT;
    pat.point_first_refl = first;
    pat.point_last_refl = last;
    ++pat.points_in_range;
    if (first == 0 || last == 0) {
      pat.point_first_refl = 0;
      if (pat.eval_all_points != 0) sum(i, p, x);
      continue;
    }
    ++pat.points_with_peaks;
    for (; next <= last; ++next) set_up(next, p, hg_negative, hl_negative);
    sum(i, p, x);
  }
}

}  // namespace

void assignk(int p, int npts) {
  pp::refinement_state_type& rs = pp::refinement_state;
  const pp::pattern_state& pat = rs.pattern[p];
  std::vector<int> first(static_cast<std::size_t>(npts) + 1, 0), last(first);
  int nr = 0;
  for (int ph = 1; ph <= rs.Nph; ++ph) nr += rs.phase_pattern[ph][p].n_refl;
  // The window loop below takes ascending r as ascending reflection number within a point: first
  // keeps the earliest r to reach it, last the latest.
  if (rs.Nph > 1) reflections_mod::sort(p, rs.MaxREFLT, 1000);
  const auto& g = pat.pattern_params;
  for (int r = 1; r <= nr; ++r) {
    const float h = pp::refs(r, 1, p);
    float wl = h * pat.Wdt, wr = wl, centre = pp::refs(r, 2, p);
    if (pat.Uni == 1) {
      // The two sides differ: a smaller column 5 widens the left side, a smaller column 6 the
      // right. With column 5 at 0.1 and h = 10 the left side is about 23.9 Wdt.
      wl = (1.3862944f / pp::refs(r, 5, p) + h) * pat.Wdt;
      wr = (1.3862944f / pp::refs(r, 6, p) + h) * pat.Wdt;
      if (pat.Npr != 10) {
        const float d = pp::refs(r, 4, p);
        centre += g[1].value + pat.total_Dtt2 * d * d + pat.Zero_i;
      }
    } else if (pat.Uni == 2) {
      const float d = pp::refs(r, 4, p);
      centre += pat.total_Dtt2 / (d * d) + g[1].value;
    }
    int i1 = point_index(pat, p, centre - wl), i2 = point_index(pat, p, centre + wr);
    // i2 has no lower limit, so a window ending before point 1 leaves the loop empty.
    i1 = std::clamp(i1, 1, npts);
    i2 = std::min(i2, npts);
    for (int i = i1; i <= i2; ++i) {
      last[static_cast<std::size_t>(i)] = r;
      if (first[static_cast<std::size_t>(i)] == 0) first[static_cast<std::size_t>(i)] = r;
    }
  }
  // Must follow the reflection windows, since it overwrites them with the excluded mark. A region
  // reaching the last point ends the loop, so the regions are expected in ascending order.
  for (int j = 1; j <= pat.Nex; ++j) {
    if (!(pat.Thmin < pat.HighT[static_cast<std::size_t>(j)])) continue;
    const int i1 = std::max(1, point_index(pat, p, pat.LowT[static_cast<std::size_t>(j)]));
    const int i2 = std::min(npts, point_index(pat, p, pat.HighT[static_cast<std::size_t>(j)]));
    for (int i = i1; i <= i2; ++i) {
      first[static_cast<std::size_t>(i)] = 0;
      last[static_cast<std::size_t>(i)] = 1;
    }
    if (i2 == npts) break;
  }
  bool flag = true;
  for (int i = 1; i <= npts; ++i) {
    // Only the first point whose range starts above 1 is stretched down to reflection 1: with
    // MaxREFLT 1000, a range 4..6 is packed as 6001 instead of 6004.
    if (flag && first[static_cast<std::size_t>(i)] > 1) {
      first[static_cast<std::size_t>(i)] = 1;
      flag = false;
    }
    pp::KR(i, p) = first[static_cast<std::size_t>(i)] + rs.MaxREFLT * last[static_cast<std::size_t>(i)];
  }
}

void calc_patterns_tof(int p, int& hg_negative, int& hl_negative) { drive(p, hg_negative, hl_negative, calcul_tof, summat_tof); }

void calc_patterns_ed(int p, int& hg_negative, int& hl_negative) { drive(p, hg_negative, hl_negative, calcul_en, summat_en); }
