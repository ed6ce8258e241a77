// What the least-squares sources (fxtal_*.cpp, frfact*.cpp) share: their
// units, the point of an abscissa, and the small steps of the shift rules.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_Profile_Finger.h"
#include "fortio.h"
#include "fortio_arrays.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace least_squares_detail {

namespace pp = pravon_params;

inline constexpr int rpa_unit = 2;
inline constexpr int listing_unit = 7;
inline constexpr int summary_unit = 8;

inline pp::refinement_state_type& rs() { return pp::refinement_state; }

// The index of abscissa x among the points of pattern p: with equal steps the
// integer part of (x - Thmin)/Step + 1.5, otherwise the bracketing point of x
// in TXV (0 below the first point). Not clamped.
int point_index(int pattern, float x);

// Excluded region k (1..Nex) of pattern p as a range of point indices.
struct point_range {
  int first = 0, last = -1;
  bool contains(int i) const { return i >= first && i <= last; }
};
point_range excluded_points(int pattern, int region);

// The standard deviation |m sqrt|RJAC(n,n)||.
inline float sigma_of(int n, float m) {
  return std::fabs(m * std::sqrt(std::fabs(pp::RJAC(n, n))));
}

// An integer deviation field of the cycle report: tr(scale x sigma) with the
// product formed in single precision, so that a deviation such as 0.02 (the
// single-precision root of its variance) gives 20 and not 19.
inline std::string trunc_field(const char* fmt, float scale, float sigma) {
  return fortio::write_str(fmt, static_cast<int>(std::trunc(scale * sigma)));
}

// A line written to more than one place (or handed to the console), formatted
// into the caller's text, which keeps its room from call to call: once it has
// grown, a line costs no heap allocation.
template <class... A>
const std::string& line_into(std::string& text, const char* fmt, const A&... a) {
  text.clear();
  fortio::write_internal(text, fmt, a...);
  return text;
}

// Lists of reals for the statements of the cycle report (i < 4 of them),
// kept from call to call and handed out cleared, not freed: once they have
// grown, a cycle costs no heap allocation for them.
inline std::vector<float>& list(std::size_t i) {
  static std::array<std::vector<float>, 4> lists;
  std::vector<float>& v = lists[i];
  v.clear();
  return v;
}

// Halves the multiplier of a slot (the code after the treatment holds it too).
inline void halve_multiplier(pp::coded_value& slot) {
  slot.multiplier *= 0.5f;
  slot.code *= 0.5f;
}

// One message line on the console and the same line in the listing.
inline void warn_both(std::string_view text) {
  pravon_inout::mess_cons(text);
  fortio::write(listing_unit, "(a)", text);
}

// The pivot search of dp_inv: a later candidate replaces the current pivot
// only when its magnitude is strictly larger in single precision.
inline bool replaces_pivot(double candidate, double current) {
  return std::fabs(static_cast<float>(candidate)) > std::fabs(static_cast<float>(current));
}

// x - 360 trunc(x / 360): the sign of x is kept.
inline float reduce_360(float x) { return x - 360.0f * std::trunc(x / 360.0f); }

// The pattern of a phase: the first active pattern to which it contributes
// (0 when none).
int first_pattern_of(int phase);

// The peak of reflection r of phase ph in pattern p: its position and the
// half-ranges of its window, with the profile record (prfx) and the shape
// values set as the profile calculation sets them, so that profil (and the
// asymmetry of fabzp below AsyLim) give the reflection's normalised profile.
struct bragg_peak {
  float x0 = 0.0f, left = 0.0f, right = 0.0f;
  float H = 0.0f, H_right = 0.0f;
  float tan_t = 0.0f, tan_2t = 0.0f;  // of the peak (2theta data)
  prof_finger::peak_width width{1.0f};  // H and its reciprocals
};
bragg_peak set_up_peak(int r, int p, int ph);
// The normalised profile of the peak set up last at abscissa x, with the
// asymmetry correction when asym; 0 outside its window.
float peak_profile(int p, int ph, const bragg_peak& k, float x, bool asym);

}  // namespace least_squares_detail

// ------------------------------------------------------------------------
// What profile_param keeps of one call for its report: the shift and
// standard deviation of every phase-and-pattern slot (the six cell lines
// hold cell shifts and cell standard deviations), of every propagation-
// vector component, the new cell, and the multi-axial March-Dollase values
// after their shifts (the closed last fraction included).
namespace least_squares_detail {

struct profile_work_type {
  fortio::one_based<float, pp::MPAR> shift{}, sigma{};
  fortio::one_based<std::array<float, 4>, pp::N_EQ> vk_shift{}, vk_sigma{};  // [vector 1..48][component 1..3]
  std::array<float, 6> cell{}, cell_sigma{};
  fortio::one_based<float, pp::MAX_PO_AXES> md_r{}, md_r_sigma{}, md_f{}, md_f_sigma{};
};
extern profile_work_type profile_work;

// The report blocks of profile_param, in their order: the slot groups, the
// integrated-intensity groups, the propagation vectors, the cell and the
// refined-parameter records; the phase-dependent shifts; the multi-axial
// March-Dollase block; the hkl-dependent shifts, strain, size, further
// parameters and special reflections.
void report_profile_main(int pattern, int phase, int full_report, int final_report);
void report_phase_shifts(int pattern, int phase, int full_report, int final_report);
void report_march_dollase(int pattern, int phase, int full_report, int final_report);
void report_profile_models(int pattern, int phase, int full_report, int final_report);

}  // namespace least_squares_detail
