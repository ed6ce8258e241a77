// Test support of the pattern calculation: a synthetic pattern of
// profile-matching phases with given |F|^2 (read from a case file of
// tools/make_profile_engine_reference.py, or made in the test), refined
// parameters, one cycle's calls of the calculation and central differences
// of the calculated intensity.
// Compiled once (profile_test_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_Profile_Finger.h"
#include "TSLB_cryst_types.h"
#include "fcal1.h"
#include "fortio.h"
#include "pravon_params.h"
#include "pravon_test_support.h"
#include "reflections_mod.h"
#include "reflections_test_support.h"

namespace profile_test {

namespace pp = pravon_params;
namespace ps = pp::prof_slot;
namespace gs = pp::glb_slot;
inline pp::refinement_state_type& rs() { return pp::refinement_state; }
inline pp::pattern_state& pat() { return rs().pattern[1]; }
inline pp::coded_value& slot(int ph, int s) { return rs().phase_pattern[ph][1].prof_param[s]; }
inline pp::coded_value& global(int k) { return pat().pattern_params[k]; }

// A fresh state of one pattern and nph phases, the arrays allocated.
void start(int nph, int max_refl = 200, int max_point = 4000, int max_param = 40, int max_overl = 150);

// Points on a regular grid.
void grid(float xmin, float step, float xmax);

// The point of X on the grid.
inline int point_of_x(float x) { return static_cast<int>((x - pat().Thmin) / pat().Step + 1.5f); }

// The cell of phase ph: its record and the metric coefficients A..F in
// slots 6..11.
void cell(int ph, const std::array<float, 6>& c);

// One phase of a cubic cell (a = 5) with the Gaussian profile (0) of width
// W = 0.04 and scale 0.5, on a 2theta grid of wavelength 1.5, windows of
// four FWHM; an empty list.
void cubic_gaussian_pattern(float xmin, float step, float xmax, int job);

// Entry n of the list: phase, wavelength, indices, multiplicity, |F|^2, LP
// and a first position and width for the windows of the first cycle.
void entry(int n, int ph, int w, int h, int k, int l, int mult, float f2, float lp, float tt, float H0 = 0.3f);

// The phase of entry n of the list.
inline int phase_of_entry(int n) { return reflections_mod::unpack_code(pp::IREFS(n, 1)).phase; }

// The expected profile of a case file.
struct case_file {
  std::vector<std::pair<float, double>> points;
};

// Loads a case of tools/make_profile_engine_reference.py into the state.
case_file load_case(const std::string& path);

// Refines slot c as parameter number with the multiplier given.
void refine(pp::coded_value& c, int number, float multiplier = 1.0f);

// The polynomial background of pattern 1 (Nba 0) into BK.
void polynomial_background();

// One calculation of pattern 1 as a cycle makes it (the reflections of each
// point assigned on the first call).
void cycle(bool assign);

// YC + backa at every point.
std::vector<double> calculated();

// DERIV at every point (rows), from the reflections the last calculation set
// up (the ring holds every reflection: MaxOVERL above the list's length).
std::vector<std::vector<float>> derivatives();

// The central difference of YC + backa with respect to parameter number n:
// every slot of that number moved by its multiplier times the step. A point
// where a window edge of some reflection (Wdt FWHMs) moves across it in the
// step jumps: there the forward and the backward differences disagree, and
// the point is left out (NaN).
std::vector<double> central_difference(int n, double step, const std::function<void()>& refresh = {});

// Largest |a_i - b_i| over the points, relative to the largest |b_i|, less
// the rounding of the single-precision intensities y in a difference of
// the step given (a few units in their last place over twice the step).
double column_error(const std::vector<std::vector<float>>& deriv, int n, const std::vector<double>& numeric,
                    const std::vector<double>& y, double step);

}  // namespace profile_test
