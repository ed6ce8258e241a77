// Shared by the time-of-flight (fcal3) and energy-dispersive (fcal4) profile
// procedures; not part of their interface.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "fcal1_detail.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace fcal_detail {

namespace pp = pravon_params;
using rvec3 = std::array<float, 3>;

// The state accessors of the constant-wavelength calculation.
using profile_calc::pattern_of;
using profile_calc::phase_of;
using profile_calc::phase_pattern_of;
using profile_calc::ring_slot;
using profile_calc::state;
inline const pp::coded_value& slot(int ph, int p, int s) { return profile_calc::slot_of(ph, p, s); }
inline const pp::coded_value& global(int p, int s) { return profile_calc::global_of(p, s); }

// The listing (.out).
inline constexpr int listing_unit = 7;

// Adds the seed v of a coded value (times its multiplier) to DERIV at the
// value's refined-parameter number; a fixed value adds nothing.
inline void seed(const pp::coded_value& c, float v) {
  if (c.number > 0) pp::DERIV(c.number) += c.multiplier * v;
}

// What the reflection set-ups of both units share.
struct reflection_frame {
  int phase = 0;
  int w = 1;                  // wavelength index of the code
  std::array<int, 3> hkl{};   // integer indices
  rvec3 h{};                  // real indices (a satellite adds its propagation vector)
  int ivk = 0;                // propagation-vector number (0 fundamental)
  int nsym = 0, nat = 0, cen = 0, offset = 0;
  micro_structure_mod::metric_type M{};  // M11 A, M22 B, M33 C, M23 D, M13 E, M12 F
  float Q = 0.0f;   // 1/d^2
  float s2 = 0.0f;  // (sin(theta)/lambda)^2 = Q/4
};
// Decodes IREFS(r, p) and forms the real indices, the metric of the phase in
// the pattern, 1/d^2 and (sin(theta)/lambda)^2.
reflection_frame frame_of(int r, int p);

// Seeds of the cell parameters and of the satellite's propagation-vector
// components with the position factor G = I' dX/dQ (or its negative).
void seed_cell_and_vector(const reflection_frame& f, int p, float G);

// Seeds of the shift model: derivative i of shifhkl belongs to the slot the
// phase's shift model gives it.
void seed_shifts(int phase, int p, const micro_structure_mod::derivative_vector& w, float factor);
// Slot of derivative i (1..21) of the phase's shift model, 0 when none.
int shift_slot(int phase, int i);

// Stops the run with text (never returns).
using profile_calc::stop;

// Whether a phase kind has a structure-factor step in the unit's set-up.
bool tof_kind_supported(int jbt);
bool ed_kind_supported(int jbt);
// The refusal of a phase kind for the pattern's unit ("time-of-flight" or
// "energy-dispersive").
[[noreturn]] void refuse_kind(int phase, int p, int jbt, std::string_view unit);

}  // namespace fcal_detail
