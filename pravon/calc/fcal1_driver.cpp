// The reflections that reach each profile point (assignk) and the pattern
// drivers of the three data kinds.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "TSLB_math_gen.h"
#include "fcal1_detail.h"
#include "fcal2.h"
#include "fcal3.h"
#include "fcal4.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "reflections_mod.h"

namespace profile_calc {
namespace {

// The point of X by the pattern's steps: the nearest point for equal steps,
// else the last point below X (0 when none).
int point_index(const pp::pattern_state& pat, int p, float x) {
  if (pat.const_step == 1) {
    // Far past either end (a window or region bound of 1e30, say) the index saturates; no number is no point.
    const float q = (x - pat.Thmin) / pat.Step + 1.5f;
    if (std::isnan(q)) return 0;
    return static_cast<int>(std::clamp(q, -2.0e9f, 2.0e9f));
  }
  return math_gen::locate_r(math_gen::vec_view<const float>(&pp::TXV(1, p), pat.NPTS, pp::TXV.cols()), pat.NPTS, x);
}

const char* unit_label(int uni) {
  switch (uni) {
    case 0: return "  2theta  ";
    case 1: return " T.O.F. us";
    case 2: return "Energy Kev";
    case 3: return "  Q-value ";
    case 4: return "  S-value ";
    default: return "          ";
  }
}

void list_reflections(int p, int nr) {
  int count = 0;
  for (int r = 1; r <= nr; ++r) {
    const int ph = phase_of_code(pp::IREFS(r, p));
    const auto rc = reflections_mod::unpack_code(pp::IREFS(r, p));
    const bool with_k = ph >= 1 && ph <= pp::NPHT && phase_of(ph).Nvk != 0;
    if (count % 60 == 0) {
      fortio::write_record(7, with_k ? "1No.  Code    H   K   L  IVK   Phase      Hw           2THETA "
                                     : "1No.  Code    H   K   L  Phase      Hw           2THETA   ");
    }
    ++count;
    if (with_k)
      fortio::write(7, "(1x,2i4,3x,4i4,i8,2f12.3)", r, rc.w, rc.h, rc.k, rc.l, pp::IHKL(r, p), ph, pp::refs(r, 1, p),
                    pp::refs(r, 2, p));
    else
      fortio::write(7, "(1x,2i4,3x,3i4,i6,2f12.3)", r, rc.w, rc.h, rc.k, rc.l, ph, pp::refs(r, 1, p), pp::refs(r, 2, p));
  }
}

void list_points(int p, const std::vector<std::array<int, 2>>& range) {
  const auto& pat = pattern_of(p);
  const std::string label = unit_label(pat.Uni);
  if (pat.const_step == 1) {
    fortio::write_record(7, "");
    fortio::write(7, "(a,f12.3,a,f12.3,a,f8.3,a,a10)", " Pattern from ", pat.Thmin, " to", pat.Thmax, " in steps of ",
                  pat.Step, " ", label);
  } else {
    fortio::write(7, "(a,f12.3,a,f12.3,a,1x,a10)", "Pattern from ", pat.Thmin, " to ", pat.Thmax, " in", label);
  }
  fortio::write(7, "(a,a10,a,a)", "   ", label, "       Ytotal         Backg", "         Ynet      Variance  K11  K21");
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float b = backa(i, p);
    fortio::write(7, "(1x,f12.3,3f14.2,f12.3,2i5)", pp::TXV(i, p), pp::Y(i, p), b, pp::Y(i, p) - b, pp::VAR(i, p),
                  range[static_cast<std::size_t>(i)][0], range[static_cast<std::size_t>(i)][1]);
  }
}

bool has_code(const pp::coded_value& c) { return c.number > 0 || c.code != 0.0f; }

}  // namespace
}  // namespace profile_calc

namespace profile_calc {

std::array<int, 2> excluded_points(int p, int npts, float low, float high) {
  const auto& pat = pattern_of(p);
  int i1 = point_index(pat, p, low), i2 = point_index(pat, p, high);
  if (pat.const_step != 1) {
    // The search gives the last point below its argument: the region
    // starts at the next point and keeps a point that lies on its end.
    ++i1;
    if (i2 < npts && pp::TXV(i2 + 1, p) <= high) ++i2;
  }
  return {std::max(i1, 1), std::min(i2, npts)};
}

}  // namespace profile_calc

using namespace profile_calc;

void assignk(int p, int npts) {
  auto& rs = state();
  auto& pat = pattern_of(p);
  npts = std::min(npts, pat.NPTS);
  // The windows of the points, kept from call to call: a job that orders
  // its reflections every cycle allocates nothing for them after the first.
  static std::vector<std::array<int, 2>> range;
  range.assign(static_cast<std::size_t>(std::max(npts, 0)) + 1, {0, 0});
  int nr = 0;
  for (int ph = 1; ph <= rs.Nph; ++ph) nr += phase_pattern_of(ph, p).n_refl;
  if (rs.Nph > 1) reflections_mod::sort(p, rs.MaxREFLT, 1000);
  if (pat.Ls3 != 0 && nr >= 1) list_reflections(p, nr);

  // Windows.
  const float zero = global_of(p, gs::Zero).value, sycos = global_of(p, gs::SyCos).value;
  const float sysin = global_of(p, gs::SySin).value;
  for (int r = 1; r <= nr; ++r) {
    const int ph = phase_of_code(pp::IREFS(r, p));
    const int npr = phase_pattern_of(ph, p).Npr;
    const float pos0 = pp::refs(r, 2, p);
    float wl = pp::refs(r, 1, p) * pat.Wdt;
    float wr = npr == 11 ? pp::HALFL(r, p) * pat.Wdt : wl;
    float s = 0.0f;
    if (pat.Uni == 1) {
      wl = (1.3862944f / pp::refs(r, 5, p) + pp::refs(r, 1, p)) * pat.Wdt;
      wr = (1.3862944f / pp::refs(r, 6, p) + pp::refs(r, 1, p)) * pat.Wdt;
      // The window sits where the time-of-flight sum places the peak.
      if (npr != 10) {
        const float d = pp::refs(r, 4, p);
        s = zero + pat.total_Dtt2 * d * d + pat.Zero_i;
      }
    } else if (pat.Uni == 2) {
      const float d = pp::refs(r, 4, p);
      s = pat.total_Dtt2 / (d * d) + zero;
    } else {
      const float th = 0.5f * pos0 * deg_to_rad;
      s = zero + prof(ph, p, ps::Zero_ph) + (sycos + prof(ph, p, ps::Zero_ph + 1)) * std::cos(th) +
          (sysin + prof(ph, p, ps::Zero_ph + 2)) * std::sin(2.0f * th);
    }
    const float lo = s + pos0 - wl, hi = s + pos0 + wr;
    int i1 = point_index(pat, p, lo), i2 = point_index(pat, p, hi);
    if (i1 < 2) i1 = 1;
    if (i1 > npts) i1 = npts;
    if (i2 > npts) i2 = npts;
    for (int i = i1; i <= i2; ++i) {
      auto& pr = range[static_cast<std::size_t>(i)];
      pr[1] = r;
      if (pr[0] == 0) pr[0] = r;
    }
  }

  // Excluded regions.
  for (int j = 1; j <= std::min(pat.Nex, pp::IEXCL); ++j) {
    const float low = pat.LowT(j), high = pat.HighT(j);
    if (!(pat.Thmin < high)) continue;
    const auto [i1, i2] = excluded_points(p, npts, low, high);
    for (int i = i1; i <= i2; ++i) range[static_cast<std::size_t>(i)] = {0, 1};
    if (i2 == npts) break;
  }

  // Packing.
  bool flag = true;
  for (int i = 1; i <= npts; ++i) {
    auto& pr = range[static_cast<std::size_t>(i)];
    if (flag && pr[0] > 1) {
      pr[0] = 1;
      flag = false;
    }
    pp::KR(i, p) = pack_point_range(pr[0], pr[1]);
  }
  if (pat.Ls2 == 1) list_points(p, range);

  // Overlap: the reflections of a point share the ring of MaxOVERL slots.
  for (int i = 1; i <= npts; ++i) {
    const auto& pr = range[static_cast<std::size_t>(i)];
    const int count = pr[1] - pr[0] + 1;
    if (pr[0] == 0 || count <= rs.MaxOVERL) continue;
    pravon_inout::mess_cons(" Excessive peak overlap! (see *.OUT)");
    fortio::write_record(7, " => Excessive peak overlap");
    fortio::write(7, "(a,i5,a,i5,a)", "    at the ", i, "th step there are ", count, " reflections");
    fortio::write_record(7, " => Solutions: ");
    fortio::write(7, "(a,f8.3)", "    Decrease the value of *WDT* which is now ", pat.Wdt);
    fortio::write_record(7, "    Perhaps the U,V,W parameters give too broad peaks");
    fortio::write_record(7, "    Change the starting values of U,V,W!");
    fortio::write_record(7, "    The maximun allowed number of reflections contributing");
    fortio::write(7, "(a,i5)", "    to a single point is: ", rs.MaxOVERL);
    stop(" Excessive peak overlap");
  }

  int i0 = 0;
  for (int i = 1; i <= npts && i0 == 0; ++i) {
    const auto& pr = range[static_cast<std::size_t>(i)];
    if (pr[0] != 0 && !(pr[0] == 0 && pr[1] == 1)) i0 = i;
  }
  if (i0 == 0) stop(" NO REFLECTIONS FOUND -> Check your input data");

  // Asymmetry: the correction needs reflections below AsyLim.
  const float tt0 = pp::refs(range[static_cast<std::size_t>(i0)][0], 2, p);
  if (pat.AsyLim <= tt0 && has_code(slot_of(1, p, ps::Asy1)) && pat.Uni == 0) {
    fortio::write_record(7, " => Asymmetry parameters usage invalid !!");
    pravon_inout::mess_cons(" Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
    stop(" Asymmetry parameters usage invalid !!");
  }
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    const auto& g1 = slot_of(ph, p, ps::Pref1);
    const auto& g2 = slot_of(ph, p, ps::Pref2);
    if (std::abs(g1.value) <= 1.0e-7f && std::abs(g2.value) <= 1.0e-7f && has_code(g2)) {
      fortio::write_record(7, " => Preferred orientation usage invalid !!");
      pravon_inout::mess_cons(" Preferred orientation usage invalid !!");
      stop(" Preferred orientation usage invalid !!");
    }
  }
}

namespace {

using setup_fn = void (*)(int, int, int&, int&);
using sum_fn = void (*)(int, int, float);

// The loop of every driver: each reflection set up once, in increasing
// order, just before the first point that needs it; then the point summed.
// The reflections that no point reaches (generated beyond the last point)
// are set up after the last point, so that the end-of-run lists and files
// see their current position and F^2.
// Every point of pattern p that the sum visits, in order: its range set in
// the pattern record and counted; then f(i, last) for a point with
// reflections (the last of them), f(i, 0) for one without when every point
// is evaluated (its first reflection set to 0).
template <class F>
void visit_points(int p, F&& f) {
  auto& pat = pattern_of(p);
  const std::int64_t maxr = state().MaxREFLT;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const std::int64_t c = pp::KR(i, p);
    if (c == maxr) continue;  // excluded point
    const int first = static_cast<int>(c % maxr), last = static_cast<int>((c / maxr) % maxr);
    pat.point_first_refl = first;
    pat.point_last_refl = last;
    ++pat.points_in_range;
    if (first == 0 || last == 0) {
      if (pat.eval_all_points != 0) {
        pat.point_first_refl = 0;
        f(i, 0);
      }
      continue;
    }
    ++pat.points_with_peaks;
    f(i, last);
  }
}

// Without derivatives the paths sum reflection by reflection (add, e.g.
// add_bragg_values): the points' ranges and counters first, then the
// reflections the points reach set up in increasing order, their values
// added over their windows, every point finished in order (finish), and the
// reflections no point reaches set up last. The same sums, values and
// records as the loop of run_pattern.
template <class Add, class Finish>
void run_values(int p, int& hg_negative, int& hl_negative, setup_fn setup, Add&& add, Finish&& finish) {
  auto& pat = pattern_of(p);
  static std::vector<std::array<int, 2>> range;
  static std::vector<float> sums;
  static std::vector<int> summed;
  range.assign(static_cast<std::size_t>(std::max(pat.NPTS, 0)) + 1, {0, 0});
  sums.assign(range.size(), 0.0f);
  summed.clear();
  int reached = 0;
  visit_points(p, [&](int i, int last) {
    if (last != 0) {
      range[static_cast<std::size_t>(i)] = {pat.point_first_refl, last};
      reached = std::max(reached, last);
    }
    summed.push_back(i);
  });
  for (int r = 1; r <= reached; ++r) setup(r, p, hg_negative, hl_negative);
  add(reached, range, sums);
  finish(summed, sums);
  int nr = 0;
  for (int ph = 1; ph <= state().Nph; ++ph) nr += phase_pattern_of(ph, p).n_refl;
  for (int r = reached + 1; r <= nr; ++r) setup(r, p, hg_negative, hl_negative);
}

bool values_only(const pp::pattern_state& pat) { return !(std::abs(pat.Job) < 2 && state().n_refined > 0); }

void run_pattern(int p, int& hg_negative, int& hl_negative, setup_fn setup, sum_fn sum,
                 const calc_path* path = nullptr) {
  auto& pat = pattern_of(p);
  if (path != nullptr && values_only(pat) && bragg_values_apply(p, *path)) {
    run_values(
        p, hg_negative, hl_negative, setup,
        [&](int reached, const std::vector<std::array<int, 2>>& range, std::vector<float>& sums) {
          add_bragg_values(p, *path, reached, range, sums);
        },
        [&](const std::vector<int>& summed, const std::vector<float>& sums) {
          if (!summed.empty()) {
            clear_derivatives();
            prfx.x = pp::TXV(summed.back(), p);
          }
          for (const int i : summed) finish_point(i, p, sums[static_cast<std::size_t>(i)]);
        });
    return;
  }
  std::optional<terms_cache> terms;
  if (path != nullptr) terms.emplace(points_in_order(p));
  const normal_batch batch;
  int next_refl = 1;
  visit_points(p, [&](int i, int last) {
    if (last >= next_refl) {
      for (int r = next_refl; r <= last; ++r) setup(r, p, hg_negative, hl_negative);
      next_refl = last + 1;
    }
    sum(i, p, pp::TXV(i, p));
  });
  int nr = 0;
  for (int ph = 1; ph <= state().Nph; ++ph) nr += phase_pattern_of(ph, p).n_refl;
  for (int r = next_refl; r <= nr; ++r) setup(r, p, hg_negative, hl_negative);
}

}  // namespace

void calc_patterns_2theta(int p, int& hg_negative, int& hl_negative) {
  prepare_roles(p);
  const int mode = pp::calc_mode_table(p);
  static constexpr calc_path general = calc_path::general, fast = calc_path::fast, pv = calc_path::pseudo_voigt;
  if (mode == 1 || mode == 5) run_pattern(p, hg_negative, hl_negative, calcul_a, summat_a, &fast);
  else if (mode >= 10) run_pattern(p, hg_negative, hl_negative, calcul_pv, summat_pv, &pv);
  else run_pattern(p, hg_negative, hl_negative, calcul, summat, &general);
}

void calc_patterns_tof(int p, int& hg_negative, int& hl_negative) {
  prepare_roles(p);
  if (values_only(pattern_of(p))) {
    run_values(
        p, hg_negative, hl_negative, calcul_tof,
        [&](int reached, const std::vector<std::array<int, 2>>& range, std::vector<float>& sums) {
          add_tof_values(p, reached, range, sums);
        },
        [&](const std::vector<int>& summed, const std::vector<float>& sums) {
                 for (const int i : summed) finish_tof_point(i, p, sums[static_cast<std::size_t>(i)]);
        });
    return;
  }
  run_pattern(p, hg_negative, hl_negative, calcul_tof, summat_tof);
}

void calc_patterns_ed(int p, int& hg_negative, int& hl_negative) {
  prepare_roles(p);
  run_pattern(p, hg_negative, hl_negative, calcul_en, summat_en);
}
