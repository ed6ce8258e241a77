// Shared by the sources of reflections_mod; not part of its interface.
#pragma once

#include <array>
#include <string_view>

#include "pravon_params.h"
#include "reflections_mod.h"

namespace reflections_mod::detail {

namespace pp = pravon_params;

inline pp::refinement_state_type& state() { return pp::refinement_state; }
inline pp::pattern_state& pattern_of(int p) { return pp::refinement_state.pattern.at(static_cast<std::size_t>(p)); }
inline pp::phase_state& phase_of(int ph) { return pp::refinement_state.phase.at(static_cast<std::size_t>(ph)); }
inline pp::phase_pattern_state& phase_pattern_of(int ph, int p) {
  return pp::refinement_state.phase_pattern.at(static_cast<std::size_t>(ph)).at(static_cast<std::size_t>(p));
}
inline float prof(int ph, int p, int slot) { return phase_pattern_of(ph, p).prof_param.at(static_cast<std::size_t>(slot)).value; }

// Listing unit (.out).
inline constexpr int listing_unit = 7;

// Stops the run with text (never returns).
[[noreturn]] void stop(std::string_view text);

// Adds the derivative of the calculated value with respect to a coded slot:
// the slot's multiplier times d, at its refined-parameter number.
void add_deriv(const pp::coded_value& c, double d);

// <u, v> of two index vectors with the metric M (upper triangle).
double metric_dot(const std::array<double, 3>& u, const std::array<double, 3>& v, const metric_type& M);

// The preferred-orientation factor of a reflection and what its derivatives need.
struct po_factor {
  bool evaluated = false;
  double P = 1.0;
  double alpha2 = 0.0, E = 1.0;   // Nor 0
  double M = 1.0, dM = 0.0;       // Nor 1 (mean and derivative mean)
  int K = 0;                      // Nor 2, 3: directions
  std::array<double, 6> Pk{}, dPk{}, Fk{};
};
// The rules of the three data kinds.
enum class po_kind { constant_wavelength, time_of_flight, energy };
// Evaluates the factor for the pattern's Nor (stops with the kind's texts).
po_factor preferred_orientation(po_kind kind, int pattern, int phase, const rvec3& h,
                                const metric_type& M, float ss, float sin2);
// Adds I times the preferred-orientation derivatives (divided by P).
void add_po_derivatives(po_kind kind, int pattern, int phase, const po_factor& po, double I);

// DERIV(1..n_refined) times f.
void scale_derivatives(double f);
// What the three corrections share once their factor is known: CORR of the
// reflection, fsq times the factor (I), and with derivatives the incoming ones
// scaled, the overall temperature factor's and the preferred orientation's
// terms added. Returns true when the caller adds its own derivative terms (to
// I, in I).
bool apply_factor(po_kind kind, int pattern, int nref, int phase, const po_factor& po, double total, float s2,
                  float& fsq, int deriv_flag, double& I);

// Entries of a list build.
// The number of wavelengths of the pattern: 1 when Lambda2 is (nearly) 0 or
// equal to lambda1 within 1e-6, else 2.
int wavelength_count(int pattern);
// Stops the run when the pattern's list already holds more than
// max_reflections - 2 entries; the pattern line of the message window for the
// read list.
void check_room(const list_setup& ls, int entries, bool read_list);
// Entry n of the pattern as a fresh entry: every column of the set-up zero.
void clear_entry(int n, int pattern);
// The special-reflection link of entry n: the last special reflection of the
// phase in the pattern with the indices h, k, l and vector number ivk.
// The short-d limit of a time-of-flight range from the d of its lowest time:
// lowered by 0.05, 0.08, 0.10 or 0.15 below 0.5, 0.6, 0.7 and above, at least 0.1.
float lowered_dmin(float d);
// The d limit of the phase in the pattern (active above 0.001): its line, and
// the X limit it sets in 2theta (the largest angle) or time of flight (the
// smallest time), each listed after the indent.
void limit_by_dlim(list_setup& ls, std::string_view heading, std::string_view unit_text, std::string_view indent);
// Sets CORR of entry n by the correction routine of the pattern's X unit.
void unit_correction(const list_setup& ls, int n, int w, const rvec3& h, float s, const entry_position& e);
void mark_special(const list_setup& ls, int n, int h, int k, int l, int ivk);
// Releases the half-wavelength companions of the integrated reflections.
void reset_half_lambda();

}  // namespace reflections_mod::detail
