// Test support of the live plot: a small two-pattern job in the state, as a
// refinement leaves it after a cycle (observed, calculated and background
// intensities, reflections of phases 1 and 9), and a long pattern for the
// benchmark.
#pragma once

#include <cmath>
#include <string>

#include "pravon_params.h"

namespace win_plot_job {

namespace pp = pravon_params;

// The packed code of a reflection of a phase (phases 9 to 16 negative).
inline int reflection_code(int phase, int h, int k, int l) {
  const int bytes = ((h + 128) * 256 + (k + 128)) * 256 + (l + 128);
  return phase <= 8 ? phase * 134217728 + bytes : -((phase - 8) * 134217728 + bytes);
}

inline double peak(double x, double at, double width, double height) {
  return height * std::exp(-std::pow((x - at) / width, 2));
}

// Pattern p: n points from x0 in steps dx, peaks at a and b over a flat
// background; marks of phase 1 at a and b, of phase 9 at c and d.
inline void fill_pattern(int p, int n, float x0, float dx, float a, float b, float c, float d) {
  auto& rs = pp::refinement_state;
  auto& pat = rs.pattern[p];
  pat.NPTS = n;
  pat.Thmin = x0;
  pat.Step = dx;
  pat.Thmax = x0 + static_cast<float>(n - 1) * dx;
  pat.v2Th1_TOF1 = pat.Thmin;
  pat.v2Th2_TOF2 = pat.Thmax;
  for (int i = 1; i <= n; ++i) {
    const double x = x0 + (i - 1) * static_cast<double>(dx);
    const double w = 6.0 * dx;
    const double calc = peak(x, a, w, 800.0) + peak(x, b, w, 400.0);
    pp::TXV(i, p) = static_cast<float>(x);
    pp::BK(i, p) = 100.0f;
    pp::YC(i, p) = static_cast<float>(calc);
    pp::Y(i, p) = static_cast<float>(100.0 + calc + 20.0 * ((i % 3) - 1));
  }
  const float positions[4] = {a, b, c, d};
  for (int k = 1; k <= 4; ++k) {
    pp::IREFS(k, p) = reflection_code(k <= 2 ? 1 : 9, k, 0, 0);
    pp::refs(k, 2, p) = positions[k - 1];
  }
  rs.phase_pattern[1][p].n_refl = 2;
  rs.phase_pattern[9][p].n_refl = 2;
}

// Two patterns: constant wavelength 10..150 degrees (29 points) and time of
// flight 2000..20000 (37 points) with an excluded region; nine phases, of
// which 1 and 9 have reflections.
inline void make_two_patterns(int points_of_first = 29) {
  auto& rs = pp::refinement_state;
  rs.MaxPOINT = std::max(points_of_first, 40);
  rs.MaxREFLT = 10;
  rs.MaxPARAM = 10;
  rs.MaxOVERL = 10;
  rs.NPATT = 2;
  pp::allocate_arrays();
  rs.Nph = 9;
  rs.NCY = 10;
  rs.title = "COMM Two patterns for the live plot";
  rs.pattern[1].Uni = 0;
  rs.pattern[1].Ls2 = 4;
  rs.pattern[1].pattern_params[1].value = 0.5f;  // the zero shift moves the marks
  const float step = 140.0f / static_cast<float>(points_of_first - 1);
  fill_pattern(1, points_of_first, 10.0f, step, 80.0f, 120.0f, 50.0f, 100.0f);
  rs.pattern[2].Uni = 1;
  rs.pattern[2].Nex = 1;
  rs.pattern[2].LowT[1] = 9000.0f;
  rs.pattern[2].HighT[1] = 11000.0f;
  fill_pattern(2, 37, 2000.0f, 500.0f, 5000.0f, 15000.0f, 10000.0f, 12000.0f);
}

}  // namespace win_plot_job
