// flipr_mod: the magnetic form-factor models and their dispatcher.
//
// A single orbital psi = sum_m A_m exp(i Phi_m) y_lm(r) R(r) has the angular
// density sum_LM D_LM y_LM, with
//   D_LM = sum_m A_m^2 G(m, m; LM) + 2 sum_(m<m') A_m A_m' cos(Phi_m - Phi_m') G(m, m'; LM)
// (G the real Gaunt coefficients of flipr_mod_gaunt.cpp, A normalised), and
// the form factor (Fourier transform of the density, e^(iQ.r))
//   f = 4 pi Occ sum_L i^L <j_L>(Q) sum_M D_LM y_LM(u).
// The density coefficients depend on the amplitudes only and the radial
// integrals on Q and the exponents only, so both are kept from the previous
// call of the same atom (the flipping-ratio calculation evaluates one atom
// for every operator in a row); each call then only sums the harmonics of u.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "TSLB_spher_harm.h"
#include "flipr_mod.h"
#include "flipr_mod_detail.h"

namespace flipr_mod {

namespace {

namespace pp = pravon_params;
pp::refinement_state_type& rs = pp::refinement_state;

constexpr double pi = 3.141592653589793;
constexpr double four_pi = 4.0 * pi;
constexpr double y00 = 0.28209479177387814;  // 1/sqrt(4 pi)
constexpr double per_degree = pi / 180.0;
// Kept in single precision because Q is formed from it as a float; two_pi_f * 2 * sqrt(s2) is 4 pi
// sin(theta)/lambda, since s2 is the square of sin(theta)/lambda.
constexpr float two_pi_f = 6.2831855f;

using detail::real_harmonic;

// Returns a reference into the shared refinement state, so an assignment through it, as in
// reduced_phase, changes the atom's stored parameter.
float& param(int iat, int k) { return rs.atom(iat).atom_param(k).value; }

// The atom's model record (its Spc), or a blank one.
const pp::mag_ff_model_type& model_of(int iat) {
  // Static, so that the reference handed back for an Spc outside the table stays valid after the
  // return. Index 0 counts as outside.
  static const pp::mag_ff_model_type none{};
  const int s = rs.atom(iat).Spc;
  return s >= 1 && s < static_cast<int>(rs.mag_ff_model.size()) ? rs.mag_ff_model[static_cast<std::size_t>(s)] : none;
}

// Phi - 360 trunc(Phi/360), stored back; the reduced value in radians.
double reduced_phase(int iat, int k) {
  float& v = param(iat, k);
  // trunc rounds towards zero, so the sign survives: 725 becomes 5 and -400 becomes -40. A phase
  // already inside (-360, 360) is left as it is.
  v = v - 360.0f * std::trunc(v / 360.0f);
  return v * per_degree;
}

void zero_all(ff_derivatives* d) {
  if (d) d->fill(0.0f);
}

// ------------------------------------------------------- orbital coefficients
// The amplitude of signed harmonic m (detail::orbital_harmonic inverted), and
// the offsets of an amplitude and of its phase from position 20.
int amplitude_of(int l, int m) { return m >= 0 ? 2 * (l - m) : 2 * (l + m) + 1; }
// Amplitudes k = 0, 1, 2, 3 lie at offsets 0, 1, 3, 5 and the phases of k = 1, 2, 3 at 2, 4, 6.
// phase_offset(0) would give 0, the place of the first amplitude, so callers must leave k = 0 out.
int amplitude_offset(int k) { return detail::amplitude_position(k) - 20; }
int phase_offset(int k) { return detail::phase_position(k) - 20; }

// D_LM of the even orders L = 0, 2, .., 2l (row L/2, column M + L) and their
// derivatives by the parameters at offsets 0 .. 4l from position 20 (the
// normalised amplitudes and the phases, per degree).
struct density_coefficients {
  int l = 0;
  std::array<std::array<double, 13>, 4> D{};
  std::array<std::array<std::array<double, 13>, 13>, 4> dD{};  // [L/2][M+L][offset]
};

// Both bounds are inclusive and indexed by l itself, so element 0 is unused. A range describes one
// l correctly only while the rows of that l are contiguous in the table.
std::array<int, 4> gaunt_first{}, gaunt_last{};  // rows of each l
bool gaunt_indexed = false;

void index_gaunt() {
  if (gaunt_indexed) return;
  for (int l = 1; l <= 3; ++l) {
    // These starting values let min and max work from the first row on, and would give an empty
    // loop for an l without rows.
    gaunt_first[static_cast<std::size_t>(l)] = detail::gaunt_row_count;
    gaunt_last[static_cast<std::size_t>(l)] = -1;
  }
  for (int i = 0; i < detail::gaunt_row_count; ++i) {
    const std::size_t l = static_cast<std::size_t>(detail::gaunt_rows[i].l);
    gaunt_first[l] = std::min(gaunt_first[l], i);
    gaunt_last[l] = std::max(gaunt_last[l], i);
  }
  gaunt_indexed = true;
}

// Takes amplitudes and phases in normalisation order k, phases in radians. The result is quadratic
// in the amplitudes, so they must be normalised beforehand; the hybrid passes only its p part,
// whose squares then sum to less than 1.
void orbital_coefficients(int l, const double* a, const double* phase, density_coefficients& c) {
  index_gaunt();
  c = density_coefficients{};
  c.l = l;
  for (int i = gaunt_first[static_cast<std::size_t>(l)]; i <= gaunt_last[static_cast<std::size_t>(l)]; ++i) {
    const detail::gaunt_row& row = detail::gaunt_rows[i];
    const int k1 = amplitude_of(l, row.m1), k2 = amplitude_of(l, row.m2);
    double& D = c.D[static_cast<std::size_t>(row.L / 2)][static_cast<std::size_t>(row.M + row.L)];
    auto& dD = c.dD[static_cast<std::size_t>(row.L / 2)][static_cast<std::size_t>(row.M + row.L)];
    const double g = row.g;
    // Diagonal term: the phase cancels in psi times its conjugate, so only the amplitude
    // derivative arises.
    if (k1 == k2) {
      D += a[k1] * a[k1] * g;
      dD[static_cast<std::size_t>(amplitude_offset(k1))] += 2.0 * a[k1] * g;
      continue;
    }
    // The table holds a pair m1 < m2 once, so the factor 2 below stands for both orders of the
    // product. Only the phase difference matters, which is why the first amplitude can go without
    // a phase of its own.
    const double delta = phase[k1] - phase[k2], co = std::cos(delta), si = std::sin(delta);
    D += 2.0 * a[k1] * a[k2] * co * g;
    dD[static_cast<std::size_t>(amplitude_offset(k1))] += 2.0 * a[k2] * co * g;
    dD[static_cast<std::size_t>(amplitude_offset(k2))] += 2.0 * a[k1] * co * g;
    // The derivative of cos(delta) is -sin(delta), and delta falls as the second phase grows,
    // hence the opposite signs in the next two lines. per_degree converts from radians to degrees.
    const double dphase = 2.0 * a[k1] * a[k2] * si * g * per_degree;
    // Amplitude 0 has no phase; without this test its term would be added to the derivative at
    // offset 0, which belongs to the amplitude itself.
    if (k1 > 0) dD[static_cast<std::size_t>(phase_offset(k1))] -= dphase;
    if (k2 > 0) dD[static_cast<std::size_t>(phase_offset(k2))] += dphase;
  }
}

// The angular sums S_L = sum_M D_LM y_LM(u) (L >= 2) and the real part
// sum_L i^L <j_L> S_L of the form factor of the density, with its derivatives
// by the offsets 0 .. nd - 1 and by the radial parameter.
struct orbital_sum {
  double f = 0;
  std::array<double, 13> df{};
  double dradial = 0;
};

// Sums over the harmonics at u without the factor 4 pi Occ, which callers apply. The arrays j and
// dj must hold l + 1 values, element L/2 for order L. For normalised amplitudes D_00 is y00, so
// with <j0> = 1 and the higher integrals 0 the sum is 1/(4 pi) and the caller's factor turns it
// into Occ.
orbital_sum sum_orbital(const density_coefficients& c, int nd, const rvec3& u, const float* j, const float* dj) {
  orbital_sum s;
  // Order 0 is taken out of the loop because its harmonic is the constant y00 and needs no
  // evaluation at u.
  s.f = c.D[0][0] * y00 * j[0];
  s.dradial = c.D[0][0] * y00 * dj[0];
  for (int d = 0; d < nd; ++d) s.df[static_cast<std::size_t>(d)] = c.dD[0][0][static_cast<std::size_t>(d)] * y00 * j[0];
  for (int L = 2; L <= 2 * c.l; L += 2) {
    const std::size_t row = static_cast<std::size_t>(L / 2);
    // The sign is -1 for L = 2 and 6 and +1 for L = 4; even orders never give an imaginary part.
    const double sign = (L / 2) % 2 == 1 ? -1.0 : 1.0;  // i^L
    double S = 0;
    std::array<double, 13> dS{};
    for (int M = -L; M <= L; ++M) {
      const std::size_t col = static_cast<std::size_t>(M + L);
      const double y = real_harmonic(L, M, u);
      S += c.D[row][col] * y;
      for (int d = 0; d < nd; ++d) dS[static_cast<std::size_t>(d)] += c.dD[row][col][static_cast<std::size_t>(d)] * y;
    }
    s.f += sign * j[row] * S;
    s.dradial += sign * dj[row] * S;
    for (int d = 0; d < nd; ++d) s.df[static_cast<std::size_t>(d)] += sign * j[row] * dS[static_cast<std::size_t>(d)];
  }
  return s;
}

// The derivatives at the amplitude positions, by the normalised amplitudes,
// turned into those by the stored ones: J = (I - v v^T)/N.
void to_stored_amplitudes(ff_derivatives& d, std::span<const int> positions, const double* v, double norm) {
  // The projection must be complete before the loop below overwrites the derivatives it is built
  // from. With stored amplitudes (3, 4), v = (0.6, 0.8), norm 5 and derivatives (1, 0), dot is 0.6
  // and the results are 0.128 and -0.096. Their product with (3, 4) is 0, as scaling all
  // amplitudes together must not change the form factor.
  double dot = 0;
  for (std::size_t k = 0; k < positions.size(); ++k) dot += v[k] * d(positions[k]);
  for (std::size_t k = 0; k < positions.size(); ++k) {
    float& e = d(positions[k]);
    e = static_cast<float>((e - v[k] * dot) / norm);
  }
}

// Common exit of the orbital and hybrid models when the amplitudes are too small to normalise. It
// clears the whole derivative arrays, so no value from an earlier atom remains in them.
void zero_norm(int iat, float& ff_r, float& ff_i, ff_derivatives* dff_r, ff_derivatives* dff_i) {
  ff_r = ff_i = 0.0f;
  zero_all(dff_r);
  zero_all(dff_i);
  detail::report_for_atom(iat, detail::message::zero_norm, "Zero norm of an orbital, nothing is calculated");
}

// ---------------------------------------------------------- radial integrals
// <j_L>, L = 0, 2, .., 2 lmax2 of an orbital's radial function by the first
// exponent integer n: Slater (n < 0), hydrogen-like (n > l), else tabulated.
struct radial_key {
  int kind = -99, n = 0, l = 0, entry = 0, pattern = 0;
  float zeff = 0, s2 = -1;
  bool operator==(const radial_key&) const = default;
};
struct radial_values {
  radial_key key;
  std::array<float, 4> j{}, dj{};
};

// Refills r only when the key changes. As s2 is part of the key, operators that share one
// reflection reuse the integrals.
void orbital_radial(int n_pat, int iat, int l, int n, float zeff, float s2, radial_values& r) {
  // Only the magnitude of the entry selects the tabulated species; its sign is dropped here.
  const int entry = std::abs(rs.atom(iat).mag_ff_entry(n_pat));
  // Inputs that the chosen kind does not use are set to 0 in the key, so a change of Zeff does not
  // force a new table evaluation. For l = 2, n = -4 gives a Slater function r^4, n = 3 the
  // hydrogen-like 3d function and n = 2 the tabulated integrals.
  const radial_key key{n < 0 ? 0 : n > l ? 1 : 2, n, l, n < 0 || n > l ? 0 : entry, n_pat, n < 0 || n > l ? zeff : 0.0f, s2};
  if (key == r.key) return;
  r.key = key;
  const float q = two_pi_f * 2.0f * std::sqrt(s2);
  const std::span<float> j(r.j.data(), static_cast<std::size_t>(l + 1)), dj(r.dj.data(), static_cast<std::size_t>(l + 1));
  if (n < 0)
    irj_slater(-n, 2 * l, zeff, q, j, dj);
  else if (n > l)
    irj_hydrog(n, l, 2 * l, zeff, q, j, dj);
  else
    irj_itb(n_pat, entry, s2, j, dj);
}

// ------------------------------------------------------------ single orbital
struct orbital_work {
  int atom = 0;
  std::array<float, 15> raw{};  // positions 20 .. Zeff - 1 as last used
  bool valid = false;
  double norm = 0;
  std::array<double, 7> a{}, phase{};
  density_coefficients coef;
  radial_values radial;
};
// One slot for each l, so a DIPO and a QUAD atom evaluated in turn do not displace each other.
// Slot 0 is unused.
std::array<orbital_work, 4> orbital_cache{};  // per l

void orbital_ffactor(int l, int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i,
                     ff_derivatives* dff_r, ff_derivatives* dff_i) {
  // For l = 1, 2, 3 there are 3, 5, 7 amplitudes and 5, 9, 13 amplitudes and phases together,
  // which puts Zeff at position 25, 29 or 33.
  const int namp = 2 * l + 1, nd = 4 * l + 1, zeff_pos = 20 + nd;
  orbital_work& w = orbital_cache[static_cast<std::size_t>(l)];
  // The phases are reduced before the comparison below, so that raw records the values as they
  // stay in the parameter list.
  for (int k = 1; k < namp; ++k) reduced_phase(iat, 20 + phase_offset(k));
  bool same = w.valid && w.atom == iat;
  // The loop runs to the end even after a difference is found, because raw has to take over every
  // current value. The comparison is by bytes, so 0 and -0 count as different.
  for (int d = 0; d < nd; ++d) {
    const float v = param(iat, 20 + d);
    same = same && std::memcmp(&w.raw[static_cast<std::size_t>(d)], &v, sizeof v) == 0;
    w.raw[static_cast<std::size_t>(d)] = v;
  }
  if (!same) {
    w.atom = iat;
    w.valid = true;
    double n2 = 0;
    for (int k = 0; k < namp; ++k) {
      w.a[static_cast<std::size_t>(k)] = param(iat, 20 + amplitude_offset(k));
      w.phase[static_cast<std::size_t>(k)] = k == 0 ? 0.0 : param(iat, 20 + phase_offset(k)) * per_degree;
      n2 += w.a[static_cast<std::size_t>(k)] * w.a[static_cast<std::size_t>(k)];
    }
    w.norm = std::sqrt(n2);
    // Below this limit the amplitudes stay unscaled and the coefficients built from them are not
    // used: the test after this block leaves first. The norm is kept with the work, so repeated
    // calls take the same exit.
    if (w.norm > 1.0e-5)
      for (int k = 0; k < namp; ++k) w.a[static_cast<std::size_t>(k)] /= w.norm;
    orbital_coefficients(l, w.a.data(), w.phase.data(), w.coef);
  }
  if (w.norm <= 1.0e-5) return zero_norm(iat, ff_r, ff_i, dff_r, dff_i);
  const float occ = param(iat, 19), zeff = param(iat, zeff_pos);
  orbital_radial(n_pat, iat, l, model_of(iat).slater[1], zeff, s2, w.radial);
  const orbital_sum s = sum_orbital(w.coef, nd, u, w.radial.j.data(), w.radial.dj.data());
  ff_r = static_cast<float>(four_pi * occ * s.f);
  ff_i = 0.0f;
  // Derivatives need both arrays; with one missing, neither is written.
  if (!dff_r || !dff_i) return;
  // Only the real array is filled, because the density has even orders only. The imaginary
  // derivatives stay at the zeros that mag_ffactor sets before the call; a direct caller has to
  // clear them itself.
  ff_derivatives& d = *dff_r;
  const double scale = four_pi * occ;
  d[19] = static_cast<float>(four_pi * s.f);
  for (int k = 0; k < nd; ++k) d(20 + k) = static_cast<float>(scale * s.df[static_cast<std::size_t>(k)]);
  d(zeff_pos) = static_cast<float>(scale * s.dradial);
  std::array<int, 7> pos{};
  for (int k = 0; k < namp; ++k) pos[static_cast<std::size_t>(k)] = 20 + amplitude_offset(k);
  // Must follow the assignments above, which hold derivatives by the normalised amplitudes.
  // Phases, Occ and Zeff are left out because the norm does not depend on them.
  to_stored_amplitudes(d, std::span<const int>(pos.data(), static_cast<std::size_t>(namp)), w.a.data(), w.norm);
}

// ------------------------------------------------------------------ sp hybrid
struct hybrid_work {
  int atom = 0;
  std::array<float, 9> raw{};  // positions 20 .. 28
  // The signed n1 and the magnitude of n2: the sign of n1 chooses the kind of radial function for
  // both orbitals, while the sign of n2 has no effect.
  std::array<int, 2> exponents{};
  float s2 = -1;
  bool valid = false;
  double norm = 0;
  std::array<double, 4> v{};  // normalised a, b, c, d
  double phi1 = 0, phi2 = 0, phi0 = 0;
  density_coefficients p;  // the p density (order 1)
  std::array<float, 2> jp{}, djp{};
  float js = 0, djs = 0;
  double j1 = 0, dj1_p = 0, dj1_s = 0;
};
hybrid_work hybrid;

// Fills three sets of integrals: <j0> and <j2> of the p density, <j0> of the s density, and <j1>
// of the s-p product, each with its derivatives by the exponents.
void hybrid_radial(hybrid_work& w, int n1, int np, int ns, float zp, float zs, float q) {
  std::array<float, 1> s{}, ds{};
  if (n1 < 0) {
    irj_slater(np, 2, zp, q, w.jp, w.djp);
    irj_slater(ns, 0, zs, q, s, ds);
    // The product of the normalisation constants of the two Slater functions.
    const double c = std::pow(2.0 * zs, ns + 1.5) * std::pow(2.0 * zp, np + 1.5) /
                     std::sqrt(fact(2 * ns + 2) * fact(2 * np + 2));
    // A derivative of exp(-(zs + zp) r) by either exponent brings down a factor -r, which raises
    // the power by one. The same integral therefore serves both derivatives, next to the term (n +
    // 1.5)/zeta from the normalisation constant.
    const double big = detail::slater_bessel(ns + np + 1, 1, zs + zp, q);
    w.j1 = c * detail::slater_bessel(ns + np, 1, zs + zp, q);
    // A vanishing exponent would be divided by here, so its derivative is set to 0 instead.
    w.dj1_p = zp > 1.0e-4f ? (np + 1.5) * w.j1 / zp - c * big : 0.0;
    w.dj1_s = zs > 1.0e-4f ? (ns + 1.5) * w.j1 / zs - c * big : 0.0;
  } else {
    irj_hydrog(np, 1, 2, zp, q, w.jp, w.djp);
    irj_hydrog(ns, 0, 0, zs, q, s, ds);
    std::array<float, 1> c{};
    std::array<float, 2> dc{};
    irj_sp(ns, zp, zs, q, c, dc);
    w.j1 = c[0];
    // irj_sp returns the derivative by the p charge first and by the s charge second.
    w.dj1_p = dc[0];
    w.dj1_s = dc[1];
  }
  w.js = s[0];
  w.djs = ds[0];
}

}  // namespace

void dipo_ffactor(int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i, ff_derivatives* dff_r,
                  ff_derivatives* dff_i) {
  orbital_ffactor(1, n_pat, iat, s2, u, ff_r, ff_i, dff_r, dff_i);
}

void quad_ffactor(int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i, ff_derivatives* dff_r,
                  ff_derivatives* dff_i) {
  orbital_ffactor(2, n_pat, iat, s2, u, ff_r, ff_i, dff_r, dff_i);
}

void hxap_ffactor(int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i, ff_derivatives* dff_r,
                  ff_derivatives* dff_i) {
  orbital_ffactor(3, n_pat, iat, s2, u, ff_r, ff_i, dff_r, dff_i);
}

// The pattern is not needed because this model has no tabulated radial functions.
void disp_ffactor(int, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i, ff_derivatives* dff_r,
                  ff_derivatives* dff_i) {
  hybrid_work& w = hybrid;
  for (int k : {22, 24, 26}) reduced_phase(iat, k);
  const pp::mag_ff_model_type& model = model_of(iat);
  const int n1 = model.slater[1], np = std::abs(n1), ns = std::abs(model.slater[2]);
  // u and Occ are not compared, since they enter only after the kept work. Both charges are
  // covered by the raw values that follow.
  bool same = w.valid && w.atom == iat && w.s2 == s2 && w.exponents == std::array<int, 2>{n1, ns};
  for (int k = 0; k < 9; ++k) {
    const float v = param(iat, 20 + k);
    same = same && std::memcmp(&w.raw[static_cast<std::size_t>(k)], &v, sizeof v) == 0;
    w.raw[static_cast<std::size_t>(k)] = v;
  }
  if (!same) {
    w.atom = iat;
    w.s2 = s2;
    w.exponents = {n1, ns};
    w.valid = true;
    const double a0 = param(iat, 20), b0 = param(iat, 21), c0 = param(iat, 23), d0 = param(iat, 25);
    w.norm = std::sqrt(a0 * a0 + b0 * b0 + c0 * c0 + d0 * d0);
    // With a vanishing norm the phases, coefficients and integrals keep old values, which the exit
    // below leaves unread.
    if (w.norm > 1.0e-5) {
      w.v = {a0 / w.norm, b0 / w.norm, c0 / w.norm, d0 / w.norm};
      w.phi1 = param(iat, 22) * per_degree;
      w.phi2 = param(iat, 24) * per_degree;
      w.phi0 = param(iat, 26) * per_degree;
      // The three p amplitudes are normalised together with the s amplitude, so their squares sum
      // to 1 - d^2. Together with the d^2 of the s density, the real part reaches Occ when both
      // <j0> are 1 and <j2> is 0.
      const std::array<double, 3> amp = {w.v[0], w.v[1], w.v[2]}, phase = {0.0, w.phi1, w.phi2};
      orbital_coefficients(1, amp.data(), phase.data(), w.p);
      hybrid_radial(w, n1, np, ns, param(iat, 27), param(iat, 28), two_pi_f * 2.0f * std::sqrt(s2));
    }
  }
  if (w.norm <= 1.0e-5) return zero_norm(iat, ff_r, ff_i, dff_r, dff_i);
  const double occ = param(iat, 19), scale = four_pi * occ;
  const double a = w.v[0], b = w.v[1], c = w.v[2], d = w.v[3];
  const double g0 = y00;

  // Real part: the p density (L = 0, 2) and the s density.
  const orbital_sum p = sum_orbital(w.p, 5, u, w.jp.data(), w.djp.data());
  const double ds00 = g0 * d * d;
  const double f0r = p.f + ds00 * w.js * y00;

  // Imaginary part: the s-p cross density (L = 1).
  const double c1 = std::cos(w.phi0), s1 = std::sin(w.phi0);
  const double c10 = std::cos(w.phi2 - w.phi0), s10 = std::sin(w.phi2 - w.phi0);
  const double c11 = std::cos(w.phi1 - w.phi0), s11 = std::sin(w.phi1 - w.phi0);
  const double yp = real_harmonic(1, 1, u), y0 = real_harmonic(1, 0, u), ym = real_harmonic(1, -1, u);
  // The factor 2 counts both orders of the s-p product. The sum vanishes for d = 0, a pure p
  // orbital, and for a = b = c = 0, a pure s orbital, so the imaginary part exists only for a true
  // mixture.
  const double S1 = 2.0 * g0 * d * (a * c1 * yp + c * c10 * y0 + b * c11 * ym);
  const double f0i = S1 * w.j1;

  ff_r = static_cast<float>(scale * f0r);
  ff_i = static_cast<float>(scale * f0i);
  if (!dff_r || !dff_i) return;
  ff_derivatives& dr = *dff_r;
  ff_derivatives& di = *dff_i;
  dr[19] = static_cast<float>(four_pi * f0r);
  // Offsets 0 to 4 of the p density are positions 20 to 24, in the order a, b, phi1, c, phi2.
  for (int k = 0; k < 5; ++k) dr(20 + k) = static_cast<float>(scale * p.df[static_cast<std::size_t>(k)]);
  dr[25] = static_cast<float>(scale * 2.0 * g0 * d * w.js * y00);
  // phi0 enters through the cross term alone, so the real part does not depend on it.
  dr[26] = 0.0f;
  dr[27] = static_cast<float>(scale * p.dradial);
  dr[28] = static_cast<float>(scale * ds00 * w.djs * y00);

  // d S1 / d(a, b, phi1, c, phi2, d, phi0), phases per degree.
  const double t = 2.0 * g0;
  // The order follows positions 20 to 26, so the loop below can store by offset. phi0 appears in
  // all three differences and therefore collects a term from each p amplitude.
  const std::array<double, 7> dS1 = {
      t * d * c1 * yp,
      t * d * c11 * ym,
      -t * b * d * s11 * ym * per_degree,
      t * d * c10 * y0,
      -t * c * d * s10 * y0 * per_degree,
      t * (a * c1 * yp + c * c10 * y0 + b * c11 * ym),
      t * d * (-a * s1 * yp + c * s10 * y0 + b * s11 * ym) * per_degree,
  };
  di[19] = static_cast<float>(four_pi * f0i);
  for (int k = 0; k < 7; ++k) di(20 + k) = static_cast<float>(scale * w.j1 * dS1[static_cast<std::size_t>(k)]);
  di[27] = static_cast<float>(scale * S1 * w.dj1_p);
  di[28] = static_cast<float>(scale * S1 * w.dj1_s);
  static constexpr std::array<int, 4> amp_pos = {20, 21, 23, 25};
  // The real and imaginary parts are projected separately, with all four amplitudes, because d
  // takes part in the common norm.
  to_stored_amplitudes(dr, amp_pos, w.v.data(), w.norm);
  to_stored_amplitudes(di, amp_pos, w.v.data(), w.norm);
}

namespace {

// ------------------------------------------------------------------ multipoles
using detail::multipole_terms;
using detail::multipole_term;

// Keeps radial integrals only. The populations are read anew in each call and so need no
// comparison.
struct multipole_work {
  int atom = 0;
  float s2 = -1;
  std::array<float, 6> zed{};
  std::array<int, 7> powers{};
  bool valid = false;
  std::array<double, 6> j{}, dj{};
};
multipole_work multipole;

}  // namespace

void mult_ffactor(int, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i, ff_derivatives* dff_r,
                  ff_derivatives* dff_i) {
  multipole_work& w = multipole;
  const pp::mag_ff_model_type& model = model_of(iat);
  std::array<float, 6> zed{};
  for (std::size_t t = 0; t < 6; ++t) zed[t] = param(iat, multipole_terms[t].zed);
  if (!(w.valid && w.atom == iat && w.s2 == s2 && w.zed == zed && w.powers == model.slater)) {
    // Starts from zeros, so a term skipped in the loop below has j and dj equal to 0.
    w = multipole_work{iat, s2, zed, model.slater, true, {}, {}};
    const double q = two_pi_f * 2.0f * std::sqrt(s2);
    for (std::size_t t = 0; t < 6; ++t) {
      const multipole_term& term = multipole_terms[t];
      const double z = zed[t];
      if (z < 0.0) continue;
      if (z == 0.0) {
        detail::report_once(detail::message::zero_exponent, 0,
                            " Slater exponent equal to zero: its radial integrals are taken as zero");
        continue;
      }
      const int n = model.slater(term.power);
      // Normalises the density r^n exp(-z r) itself, not the square of an orbital, so that its
      // <j0> is 1 at Q = 0. For n = 0 and z = 2 the constant is 8/2 = 4 and the integral of r^2
      // exp(-2 r) is 1/4.
      const double norm = std::pow(z, n + 3) / fact(n + 2);
      w.j[t] = norm * detail::slater_bessel(n, term.l, z, q);
      // The first part comes from the power of z in the constant, the second from the factor -r of
      // the exponential.
      w.dj[t] = (n + 3) / z * w.j[t] - norm * detail::slater_bessel(n + 1, term.l, z, q);
    }
  }
  const bool derivs = dff_r && dff_i;
  for (ff_derivatives* d : {dff_r, dff_i})
    if (d) std::fill(d->begin() + 19, d->begin() + 51, 0.0f);
  double fr = 0, fi = 0;
  for (std::size_t t = 0; t < 6; ++t) {
    const multipole_term& term = multipole_terms[t];
    // Skips terms switched off as well as those with a zero exponent; their derivatives keep the
    // zeros set above.
    if (zed[t] <= 0.0f) continue;
    // With the flag below this gives i^l as 1, i, -1, -i, 1 for l = 0 to 4: odd orders go to the
    // imaginary part, and l = 2 and 3 change sign.
    const double sign = term.l == 2 || term.l == 3 ? -1.0 : 1.0;  // i^l
    const bool imaginary = term.l % 2 == 1;
    double S = 0;
    for (int m = 0; m < term.count; ++m) {
      const double y = real_harmonic(term.l, m - term.l, u);
      // Populations run from the sine kind upwards: for l = 2 position 27 is m = -2, 29 is m = 0
      // and 31 is m = 2. They are neither normalised nor multiplied by an occupancy, so the
      // derivative below is free of the population.
      S += param(iat, term.first + m) * y;
      if (derivs)
        (imaginary ? *dff_i : *dff_r)[static_cast<std::size_t>(term.first + m)] =
            static_cast<float>(four_pi * sign * w.j[t] * y);
    }
    (imaginary ? fi : fr) += sign * w.j[t] * S;
    if (derivs) (imaginary ? *dff_i : *dff_r)[static_cast<std::size_t>(term.zed)] = static_cast<float>(four_pi * sign * w.dj[t] * S);
  }
  ff_r = static_cast<float>(four_pi * fr);
  ff_i = static_cast<float>(four_pi * fi);
}

// The scattering length is already included here, so a caller must not apply it again.
void mpol_ffactor(int n_pat, int f, int iat, float s2, float& ff_r, float& ff_i, ff_derivatives* dff_r,
                  ff_derivatives* dff_i) {
  std::array<float, 4> j{}, dj{};
  irj_itb(n_pat, f, s2, j, dj);
  double v = 0;
  for (int k = 0; k < 4; ++k) v += param(iat, 19 + k) * static_cast<double>(j[static_cast<std::size_t>(k)]);
  ff_r = static_cast<float>(magnetic_length * v);
  ff_i = 0.0f;
  // The real derivatives are given whenever dff_r is present, whether or not dff_i is.
  if (dff_r) {
    dff_r->fill(0.0f);
    const auto& prm = rs.atom(iat).atom_param;
    for (int k = 0; k < 4; ++k)
      if (prm[static_cast<std::size_t>(19 + k)].number != 0)
        (*dff_r)[static_cast<std::size_t>(19 + k)] = magnetic_length * j[static_cast<std::size_t>(k)];
  }
  zero_all(dff_i);
}

namespace detail {
// Clears the radial keys along with the coefficients. The row ranges of the Gaunt table stay, as
// that table is constant.
void reset_model_work() {
  orbital_cache = {};
  hybrid = hybrid_work{};
  multipole = multipole_work{};
}
}  // namespace detail

void mag_ffactor(int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i, ff_derivatives* dff_r,
                 ff_derivatives* dff_i) {
  // Cleared before the model runs because the models write only their own positions, and because
  // the exit for an unknown keyword must also leave zeros.
  zero_all(dff_r);
  zero_all(dff_i);
  using model_routine = void (*)(int, int, float, const rvec3&, float&, float&, ff_derivatives*, ff_derivatives*);
  // MPOL is not in this table: mpol_ffactor needs the magnetic species as a further argument and
  // is called by itself.
  static constexpr std::array<std::pair<const char*, model_routine>, 5> models = {{
      {"DIPO", dipo_ffactor},
      {"QUAD", quad_ffactor},
      {"HXAP", hxap_ffactor},
      {"DISP", disp_ffactor},
      {"MULT", mult_ffactor},
  }};
  const std::string& typ = rs.atom(iat).Typ;
  model_routine routine = nullptr;
  for (const auto& [key, r] : models)
    if (detail::is_keyword(typ, key)) {
      routine = r;
      break;
    }
  if (!routine) {
    // No model for this keyword (OCTU among them): no form factor.
    ff_r = ff_i = 0.0f;
    const std::string key = typ.substr(0, std::min<std::size_t>(typ.size(), 4));
    int packed = 0;
    // Packs up to four characters into one integer so that each different keyword gets its own
    // message: OCTU becomes 79, 67, 84, 85 in base 256, which is 1329812565.
    for (char ch : key) packed = packed * 256 + static_cast<unsigned char>(ch);
    detail::report_once(detail::message::no_model, packed,
                        " No magnetic form-factor model for the keyword " + key + ": its form factor is taken as zero");
    return;
  }
  // If only one array is given, the model receives none, and the array given stays at zero.
  const bool derivs = dff_r && dff_i;
  routine(n_pat, iat, s2, u, ff_r, ff_i, derivs ? dff_r : nullptr, derivs ? dff_i : nullptr);
  ff_r *= magnetic_length;
  ff_i *= magnetic_length;
  if (!derivs) return;
  const auto& prm = rs.atom(iat).atom_param;
  // A number of 0 marks a parameter that is not refined. Positions above 32, such as the HXAP
  // exponent at 33, are not tested here and keep their derivative.
  for (int k = 19; k <= 32; ++k)
    if (prm[static_cast<std::size_t>(k)].number == 0) (*dff_r)[static_cast<std::size_t>(k)] = (*dff_i)[static_cast<std::size_t>(k)] = 0.0f;
  for (float& e : *dff_r) e *= magnetic_length;
  for (float& e : *dff_i) e *= magnetic_length;
}

}  // namespace flipr_mod
