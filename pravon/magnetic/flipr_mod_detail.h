// flipr_mod: what the flipping-ratio, form-factor and radial-integral sources
// of the module share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "TSLB_spher_harm.h"

namespace flipr_mod::detail {

// The real harmonic y(l, m) at the unit vector u: m >= 0 the cosine kind, m <
// 0 the sine kind of order |m|.
inline float real_harmonic(int l, int m, const std::array<float, 3>& u) {
  return spherical_harmonics::real_spher_harm_ucvec(l, m < 0 ? -m : m, m >= 0 ? 1 : -1, u.data());
}

// The first four characters of a model keyword, compared exactly.
inline bool is_keyword(const std::string& typ, const char* key) { return typ.size() >= 4 && typ.compare(0, 4, key) == 0; }

// Amplitude k = 0 .. 2l of a single orbital of order l, in normalisation order
// A(ll+), A(ll-), A(l,l-1,+), .., A(l0+): its signed harmonic index, and the
// positions of the amplitude and of its phase (the first has none). The
// radial parameter Zeff follows at 21 + 4l.
inline int orbital_harmonic(int l, int k) { return k % 2 == 0 ? l - k / 2 : -(l - (k - 1) / 2); }
inline int amplitude_position(int k) { return k == 0 ? 20 : 19 + 2 * k; }
inline int phase_position(int k) { return 20 + 2 * k; }

// The six terms of the multipole model: order, position of the exponent Zed,
// first population and their count (m = -l .. l), and the index of the
// exponent integer (mag_ff_model slater) that gives the power.
struct multipole_term {
  int l, zed, first, count, power;
};
inline constexpr std::array<multipole_term, 6> multipole_terms = {{
    {4, 50, 41, 9, 6},
    {3, 40, 33, 7, 5},
    {2, 32, 27, 5, 4},
    {1, 26, 23, 3, 3},
    {0, 22, 21, 1, 2},
    {0, 20, 19, 1, 1},
}};

// Real Gaunt coefficients G(l m1, l m2; L M) of the orbital orders l = 1, 2, 3
// (L = 0, 2, .., 2l; m1 <= m2; M < 0 the sine kind of order |M|), generated
// by tools/make_flipr_gaunt.py; the rows of one l follow each other.
struct gaunt_row {
  std::int8_t l, m1, m2, L, M;
  double g;
};
inline constexpr int gaunt_row_count = 171;
extern const gaunt_row gaunt_rows[gaunt_row_count];

// J(n, l, alpha, q) in double precision (int_slater_bessel).
double slater_bessel(int n, int l, double alpha, double q);

// Messages on the listing through io_messages::error_message. A model's
// message is given once per atom and least-squares cycle (the cycle under way
// is refinement_state.current_cycle); a run-wide one once per key until
// reset_work. Each returns true when it wrote the message.
enum class message { zero_norm, zero_exponent, no_model, scale_number, zero_intensity };
bool report_for_atom(int atom, message what, std::string_view text);
bool report_once(message what, int key, std::string_view text, bool to_listing = true);

// Forgets what the model procedures keep from their previous call.
void reset_model_work();

}  // namespace flipr_mod::detail
