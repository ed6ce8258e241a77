// Shared by the sources of the pattern calculation (fcal1, fcal2); not part
// of their interface.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "TSLB_Profile_Finger.h"
#include "fcal1.h"
#include "pravon_params.h"

namespace profile_calc {

namespace pp = pravon_params;
namespace ps = pravon_params::prof_slot;
namespace gs = pravon_params::glb_slot;

inline pp::refinement_state_type& state() { return pp::refinement_state; }
inline pp::pattern_state& pattern_of(int p) { return pp::refinement_state.pattern(p); }
inline pp::phase_state& phase_of(int ph) { return pp::refinement_state.phase(ph); }
inline pp::phase_pattern_state& phase_pattern_of(int ph, int p) {
  return pp::refinement_state.phase_pattern(ph)(p);
}
inline const pp::coded_value& slot_of(int ph, int p, int slot) {
  return phase_pattern_of(ph, p).prof_param(slot);
}
inline float prof(int ph, int p, int slot) { return slot_of(ph, p, slot).value; }
inline const pp::coded_value& global_of(int p, int k) { return pattern_of(p).pattern_params(k); }

// DERSTO of the slot = DERIV(1..n_refined): the derivative seeds of one
// reflection, kept for the points it reaches.
inline void store_seeds(int slot) {
  const int n = state().n_refined;
  if (n > 0) std::copy_n(pp::DERIV.data(), n, pp::DERSTO.row(slot));
}

// Constants as stored.
inline constexpr float deg_to_rad = 0.0174532868f;   // degrees to radians
inline constexpr float rad_to_2theta = 114.591553f;  // theta in radians to 2theta in degrees
inline constexpr float rad_to_deg = 57.29578f;
inline constexpr float tiny_profile = 1.0e-10f;      // a profile value that switches derivatives off

// The phase of a packed reflection code: the code divided by 2^27 truncated
// toward zero; a negative quotient q stands for phase 8 - q.
inline int phase_of_code(int code) {
  int q = code / 256;
  q /= 256;
  q /= 256;
  q /= 8;
  return q < 0 ? 8 - q : q;
}
// The ring slot of reflection r.
inline int ring_slot(int r) { return r % state().MaxOVERL + 1; }

// Stops the run with text.
[[noreturn]] void stop(std::string_view text);

// Adds multiplier x d at the slot's refined-parameter number (nothing when fixed).
inline void add_seed(const pp::coded_value& c, double d) {
  if (c.number > 0 && c.number <= state().n_refined) pp::DERIV(c.number) += static_cast<float>(c.multiplier * d);
}

// ------------------------------------------------ kinds of the refined parameters
// What a refined parameter of a phase and pattern is to the profile: the
// summation turns its seed into a derivative by the factor of its kind. The
// kind of every parameter number is found once per pattern calculation
// (parameters that share a number take the kind of the last slot found).
enum class role : std::uint8_t {
  intensity,  // factor 1: scale, structure and correction parameters
  scale,      // the seed holds I; the derivative is I times the profile without the scale
  uvw,        // U, V, W (3..5)
  lam2,       // U, V, W of the second wavelength (43..45)
  right,      // U, V, W of the right half (46..48)
  strain,     // Strain1..15
  gausiz,
  sl, dl,
  position,   // Zero, SyCos, SySin, Lambda, phZero.., Shift1..3, and 64..84 when Sol != 0
  cell,       // Cell_A..F and the propagation-vector components
  asy1, asy2, asy3, asy4,
  shape1, x, y, lorstr, eta_right0, x_right,
  size,       // Size1..9
};
struct role_entry {
  int n = 0;
  role kind = role::intensity;
};
// The non-intensity parameters of phase ph in pattern p, for the current
// pattern calculation.
const std::vector<role_entry>& roles(int ph, int p);
// The kinds of those parameters, each once.
const std::vector<role>& role_kinds(int ph, int p);
// Finds the kinds of every phase of pattern p (called by the drivers).
void prepare_roles(int p);

// ------------------------------------------------------------- asymmetry
// The asymmetry correction of a reflection at z = delta/H: the functions,
// the bracket S_a, the factor A (1 - S_a, 0.0001 when S_a >= 1) and dS_a/dz
// (0 when A is held at 0.0001).
struct asymmetry {
  float fa = 0.0f, fb = 0.0f, s_a = 0.0f, A = 1.0f, ds_dz = 0.0f;
};
asymmetry asymmetry_at(int ph, int p, float z, float tan_t, float tan_2t);

// ------------------------------------------------------- the three paths
// The general constant-wavelength path, the fast path of plain nuclear and
// intensity phases (profiles 5, 7, 12: no microstructure, satellites,
// special reflections, layers or phase zero terms) and the pseudo-Voigt
// path (profile 7 for every phase: no special reflections, layers or phase
// zero terms).
enum class calc_path { general, fast, pseudo_voigt };
// The set-up of reflection r of pattern p on the path.
void setup_reflection(int r, int p, int& hg_negative, int& hl_negative, calc_path path);

// The points i1..i2 of the excluded region [low, high] of pattern p, clamped
// to 1..npts: with constant steps the nearest points of the limits, else the
// first point at or above low to the last at or below high.
std::array<int, 2> excluded_points(int p, int npts, float low, float high);
// Point i (X x) of pattern p on the path: its Bragg sum, derivatives,
// background terms and normal equations.
void sum_point(int i, int p, float x, calc_path path);
// What the sum of a point needs of reflection r of pattern p on the path,
// none of which depends on the point. Sets the reflection's shape values
// and every field of the profile record that the profile reads but the
// point's delta and x.
struct reflection_terms {
  int r = 0, ph = 0, c = 0, k = 0, slot = 0;  // c: the profile code; k: the special reflection's slot
  bool size_free = false, asym_on = false;
  float H = 0.0f, pos = 0.0f;
  float H2 = 0.0f, H2_right = 0.0f, H_right = 0.0f;  // the squared width of each side (profile 11 apart)
  float area_left = 0.0f, area_right = 0.0f, N = 1.0f;  // profile 11
  // The points of its window where known (window_of), else every point.
  int first_point = 1, last_point = std::numeric_limits<int>::max();
  // Profiles 7 and 12: REFS(r, 3) x MLT and CORR x FF (the factors of the
  // intensity, as the sum multiplies them), and the width with its
  // reciprocals; profile 7: the slopes of the TCH width and shape (dtch).
  // The phase's scale and LorStr; profile 7: HG (HALFG).
  float refs_mlt = 0.0f, corr_ff = 0.0f, scale = 0.0f, lorstr = 0.0f, HG = 0.0f;
  prof_finger::peak_width width{1.0f};
  float dh_dg = 0.0f, dh_dl = 0.0f, de_dg = 0.0f, de_dl = 0.0f;
};
reflection_terms reflection_terms_of(int r, int p, calc_path path);
// The points lo..hi of pattern p (lo > hi: none) at which the sum evaluates
// reflection q (t = (delta/H)^2 at most WDT^2, or no number): t grows with
// |delta| on either side of the peak, so that they follow each other when
// the points' X are numbers in increasing order (points_in_order).
std::array<int, 2> window_of(const reflection_terms& q, int p);
bool points_in_order(int p);
// While one lives, sum_point finds each reflection's terms once and keeps
// them: for a pattern calculation, in which the reflections, once set up,
// and the profile parameters do not change.
struct terms_cache {
  // With windows, each reflection's terms hold the points of its window
  // (the points of pattern p must be in order).
  explicit terms_cache(bool windows);
  ~terms_cache();
  terms_cache(const terms_cache&) = delete;
  terms_cache& operator=(const terms_cache&) = delete;
};
// The Bragg values of reflections 1..nr of pattern p on the path added into
// sums[i] at every point i whose sum would evaluate them (range[i] holds the
// point's first and last reflection, 0 when the sum has none), reflection by
// reflection in increasing order: each point adds its values in the order
// of its own sum, so that sums[i] is the Bragg sum of sum_point to the bit.
// For the patterns whose profiles need no stop in the sum (every profile
// code but 6, and on the fast path 5, 7 and 12).
void add_bragg_values(int p, calc_path path, int nr, const std::vector<std::array<int, 2>>& range,
                      std::vector<float>& sums);
// Whether the points of pattern p are in order and every phase has a
// profile that add_bragg_values takes.
bool bragg_values_apply(int p, calc_path path);

// ------------------------------------------------------------ the summation
// One point: the derivative work vector, the normal equations (shared by
// every summation of every data kind).
// y[i] += a x[i] for i < n, four at a time (the same IEEE operations on
// each element as one at a time; the compiler's own vectorisation is off at
// -O2).
inline void add_scaled(float* y, const float* x, float a, int n) {
  // Vectors of floats copied in and out where the floats lie: the rows
  // start at any float of the matrix, so a vector load or store through a
  // pointer cast would assume an alignment the data do not have.
  using float4 = float __attribute__((vector_size(16)));
  const float4 va = {a, a, a, a};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    float4 vy, vx;
    std::memcpy(&vy, y + i, sizeof vy);
    std::memcpy(&vx, x + i, sizeof vx);
    vy += va * vx;
    std::memcpy(y + i, &vy, sizeof vy);
  }
  for (; i < n; ++i) y[i] += a * x[i];
}
// DERIV(1..n_refined) = 0.
void clear_derivatives();
// DERIV(n) += yr * row(n) for every refined n.
void add_row(const float* row, float yr);
// The start of every point's summation: DERIV cleared, whether the point's
// derivatives are wanted (|Job| < 2 with refined parameters) and the range of
// its reflections (first 0: none).
struct point_start {
  bool derivatives = false;
  int first = 0, last = 0;
};
inline point_start start_point(const pp::pattern_state& pat) {
  clear_derivatives();
  return {std::abs(pat.Job) < 2 && state().n_refined > 0, pat.point_first_refl, pat.point_last_refl};
}
// The background terms of point i (X x) into DERIV.
void background_derivatives(int i, int p, float x);
// YC, the residual, the weights and the normal equations of point i with the
// Bragg sum s (the normal equations only when |Job| < 2); within a
// normal_batch the normal-equation terms of the point may wait for those of
// the points after it.
void finish_point(int i, int p, float s);
// The terms held by the batch under way added now.
void flush_normal_terms();
// While one lives, finish_point keeps the normal-equation terms of up to
// `points` points and adds them together into a copy of the upper triangle
// of RJAC and of VX, written back when the last batch ends (nothing may
// read or write RJAC or VX before): every element takes the points' terms
// in their order, so the sums are those of point after point, to the bit.
struct normal_batch {
  static constexpr int points = 8;
  normal_batch();
  ~normal_batch();
  normal_batch(const normal_batch&) = delete;
  normal_batch& operator=(const normal_batch&) = delete;

 private:
  bool outer;
};


}  // namespace profile_calc
