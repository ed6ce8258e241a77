// magdens_mod: the spin-density map.
#include "magdens_mod.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <string>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_io_mess.h"
#include "TSLB_maps.h"
#include "flipr_mod_detail.h"
#include "fortio.h"
#include "fortio_binary.h"
#include "pravon_inout.h"

namespace magdens_mod {

namespace {

namespace pp = pravon_params;
namespace fd = flipr_mod::detail;
using rvec3 = std::array<float, 3>;
using rmat3 = std::array<std::array<float, 3>, 3>;
// Builds the spin density of one phase on a grid over the unit cell and writes it to a binary
// file. densmap settles the divisions, lets the add_ routines sum their atoms into rhoa through
// over_grid, and has spread sum the symmetry images into rho before statistics and output. Grid
// indices start at 1 and the last plane of each axis repeats the first, so atoms are evaluated on
// points 1..n-1 and only spread fills the closing planes. Spreading needs divisions that the
// operators map onto the grid, which is why they are settled first.
pp::refinement_state_type& rs = pp::refinement_state;

constexpr int listing = 7;
constexpr double pi = 3.141592653589793;
constexpr double y00 = 0.28209479177387814;  // 1/sqrt(4 pi)
constexpr double per_degree = pi / 180.0;
constexpr double inv_bohr = 1.889726;  // 1/a0, angstrom^-1
// A radial function normalised in bohr^(-3/2) in angstrom^(-3/2).
const double bohr_to_angstrom = std::pow(inv_bohr, 1.5);
// Distance in angstrom below which a direction has no meaning; the densities then use a value that
// does not depend on it.
constexpr double small_r = 1.0e-5;

float param(int iat, int k) { return rs.atom(iat).atom_param(k).value; }

// Species numbers start at 1. An atom whose number is out of range gets one shared default model,
// so callers can read the result without a test.
const pp::mag_ff_model_type& model_of(int iat) {
  static const pp::mag_ff_model_type none{};
  const int s = rs.atom(iat).Spc;
  return s >= 1 && s < static_cast<int>(rs.mag_ff_model.size()) ? rs.mag_ff_model[static_cast<std::size_t>(s)] : none;
}

void warn(std::string_view text) { io_messages::error_message(text, listing); }

// The normalised Slater function of power n and exponent zeta (angstrom^-3/2).
double slater(int n, double zeta, double r) {
  // The root makes the integral of R^2 r^2 equal 1, since r^(2n+2) exp(-2 zeta r) integrates to
  // (2n+2)!/(2 zeta)^(2n+3). For n = 0, zeta = 1 the value at r = 0 is sqrt(8/2) = 2.
  return std::sqrt(std::pow(2.0 * zeta, 2 * n + 3) / fact(2 * n + 2)) * std::pow(r, n) * std::exp(-zeta * r);
}
// The hydrogen-like R_nl in angstrom^-3/2.
double hydrogen_angstrom(int l, int n, float zeff, double r) {
  // hydrogen takes r in angstrom and converts it itself, so only its normalisation is left to
  // convert here.
  return bohr_to_angstrom * hydrogen(l, n, zeff, static_cast<float>(r));
}

// Adds occ times density(r, rhat) at every grid point below the last planes,
// with r and rhat of the point's difference from the atom's nearest image in
// the atom's local frame.
template <class Density>
void over_grid(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
               const grid3& n, density_map& rhoa, Density density) {
  const crystal_types::crystal_cell_type& cell = rs.phase[phase].phase_cell;
  const rmat3& L = model_of(iat).local_rotation;
  // Same range test as in model_of: without a species the Cartesian components are used as they
  // are and the default model's matrix is not applied.
  const bool has_frame = rs.atom(iat).Spc >= 1 &&
                         rs.atom(iat).Spc < static_cast<int>(rs.mag_ff_model.size());
  const rvec3 xa = {param(iat, 1), param(iat, 2), param(iat, 3)};
  const double occ = param(iat, 5);
  const std::array<box_limits, 3> lim = {xlim, ylim, zlim};
  auto coordinate = [&](int axis, int i) {
    const box_limits& b = lim[static_cast<std::size_t>(axis)];
    // The n points include both limits: with n = 33 on 0..1, point 1 is at 0, point 17 at 0.5 and
    // point 33 at 1.
    return b[0] + (b[1] - b[0]) * static_cast<double>(i - 1) / (n[static_cast<std::size_t>(axis)] - 1);
  };
  // Brings a fractional difference into -0.5..0.5 with a single shift, which is enough on a 0..1
  // grid while the atom's coordinate lies between -0.5 and 1.5. A point at 0.9 and an atom at 0.1
  // differ by 0.8, which becomes -0.2.
  auto reduce = [](double d) {
    if (d >= 0.5) d -= 1.0;
    if (d < -0.5) d += 1.0;
    return d;
  };
  for (int i = 1; i < n[0]; ++i)
    for (int j = 1; j < n[1]; ++j)
      for (int k = 1; k < n[2]; ++k) {
        const rvec3 d = {static_cast<float>(reduce(coordinate(0, i) - xa[0])),
                         static_cast<float>(reduce(coordinate(1, j) - xa[1])),
                         static_cast<float>(reduce(coordinate(2, k) - xa[2]))};
        // Distances need Cartesian components, because the fractional axes may be oblique and
        // differ in length.
        const rvec3 c = crystal_types::cart_vector("D", d, cell);
        double v[3] = {c[0], c[1], c[2]};
        if (has_frame)
          for (int a = 0; a < 3; ++a) v[a] = L[a][0] * c[0] + L[a][1] * c[1] + L[a][2] * c[2];
        const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // At the nucleus the direction is an arbitrary z axis, so each density has to test r
        // before it relies on u.
        rvec3 u = {0.0f, 0.0f, 1.0f};
        if (r > small_r) u = {static_cast<float>(v[0] / r), static_cast<float>(v[1] / r), static_cast<float>(v[2] / r)};
        rhoa(i, j, k) += static_cast<float>(occ * density(r, u));
      }
}

// One orbital of order l (DIPO, QUAD, HXAP): Occ19 R^2 |sum_k A_k e^(i Phi_k) y_k|^2.
void add_orbital(int l, int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
                 const grid3& n, density_map& rhoa) {
  // Gives 3, 5 or 7 amplitudes for l = 1, 2, 3; the arrays of seven limit l to 3.
  const int namp = 2 * l + 1;
  std::array<double, 7> re{}, im{};
  std::array<int, 7> m{};
  double norm = 0;
  for (int k = 0; k < namp; ++k) {
    const double a = param(iat, fd::amplitude_position(k));
    // The first amplitude is the phase reference and stays real: a phase common to all amplitudes
    // would cancel in the squared modulus.
    const double phi = k == 0 ? 0.0 : param(iat, fd::phase_position(k)) * per_degree;
    re[static_cast<std::size_t>(k)] = a * std::cos(phi);
    im[static_cast<std::size_t>(k)] = a * std::sin(phi);
    m[static_cast<std::size_t>(k)] = fd::orbital_harmonic(l, k);
    norm += a * a;
  }
  norm = std::sqrt(norm);
  // With all amplitudes close to zero there is no orbital, and the division by norm squared below
  // would fail.
  if (norm < 1.0e-5) return;
  // This occupancy multiplies the one from column 5 that over_grid applies, so a zero in either
  // removes the atom from the map.
  const double occ = param(iat, 19);
  if (l == 1 && occ == 0.0) warn("    P-orbital without occupacy");
  // The sign selects the radial form: a negative value means a Slater function of power -nexp, a
  // value above l the hydrogen-like function with n = nexp.
  const int nexp = model_of(iat).slater[1];
  // The column moves with the order: 25, 29 and 33 for l = 1, 2, 3.
  const float zeff = param(iat, 21 + 4 * l);
  if (nexp >= 0 && nexp <= l) return;  // tabulated radial integrals: no real-space form
  auto radial = [&](double r) { return nexp < 0 ? slater(-nexp, zeff, r) : hydrogen_angstrom(l, nexp, zeff, r); };
  over_grid(phase, iat, xlim, ylim, zlim, n, rhoa, [&](double r, const rvec3& u) {
    // Mean of a normalised squared harmonic over the sphere, used where the direction is
    // undefined.
    double a2 = 1.0 / (4.0 * pi);
    if (r > small_r) {
      double sr = 0, si = 0;
      for (int k = 0; k < namp; ++k) {
        const double y = fd::real_harmonic(l, m[static_cast<std::size_t>(k)], u);
        sr += re[static_cast<std::size_t>(k)] * y;
        si += im[static_cast<std::size_t>(k)] * y;
      }
      // Dividing by norm squared makes the result independent of the overall scale of the
      // amplitudes, which leaves the size of the density to the occupancies.
      a2 = (sr * sr + si * si) / (norm * norm);
    }
    const double R = radial(r);
    return occ * R * R * a2;
  });
}

}  // namespace

// Sums the radial polynomial in rho = 2 z r/n, with r in angstrom turned into bohr, and returns R
// in bohr^(-3/2); n <= l gives 0. For n = 2, l = 0 the sum is 1 - rho/2, so the node lies at rho =
// 2, that is r = 2/z bohr.
float hydrogen(int l, int n, float zeff, float r) {
  if (n - l < 1) return 0.0f;
  const double z = zeff, rho = 2.0 * z * r * inv_bohr / n;
  double sum = 0;
  for (int k = 0; k <= n - l - 1; ++k)
    sum += std::pow(-rho, k) / (fact(k) * fact(2 * l + 1 + k) * fact(n - l - 1 - k));
  const double norm = 2.0 * z / (static_cast<double>(n) * n) * std::sqrt(z * fact(n - l - 1) * fact(n + l));
  return static_cast<float>(norm * std::exp(-rho / 2.0) * std::pow(rho, l) * sum);
}

// Order 1, hence three amplitudes; add_quad and add_hxap differ from it only in the order they
// pass on.
void add_dipo(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
              const grid3& divisions, density_map& rhoa) {
  add_orbital(1, phase, iat, xlim, ylim, zlim, divisions, rhoa);
}

void add_quad(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
              const grid3& divisions, density_map& rhoa) {
  add_orbital(2, phase, iat, xlim, ylim, zlim, divisions, rhoa);
}

void add_hxap(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
              const grid3& divisions, density_map& rhoa) {
  add_orbital(3, phase, iat, xlim, ylim, zlim, divisions, rhoa);
}

// Density of an s-p hybrid: the s and p amplitudes are added as complex numbers before squaring,
// so their cross term can shift density to one side of the atom. The sum cannot be built from two
// separate calls of add_orbital.
void add_disp(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
              const grid3& divisions, density_map& rhoa) {
  const pp::mag_ff_model_type& model = model_of(iat);
  // Only the sign of slater[1] chooses between Slater and hydrogen-like functions, for the s part
  // as well; slater[2] supplies just its magnitude.
  const int n1 = model.slater[1], np = std::abs(n1), ns = std::abs(model.slater[2]);
  if (n1 == 0 || n1 == 1) {
    warn("    Radial part taken from ITB not accounted in the density");
    return;
  }
  const double occ = param(iat, 19);
  if (occ == 0.0) warn("    S-P hybrid without occupacy");
  const double a0 = param(iat, 20), b0 = param(iat, 21), c0 = param(iat, 23), d0 = param(iat, 25);
  // One norm covers the three p amplitudes and the s amplitude, so their ratios fix the mixing and
  // column 19 the total.
  const double norm = std::sqrt(a0 * a0 + b0 * b0 + c0 * c0 + d0 * d0);
  if (norm < 1.0e-5) return;
  const double a = a0 / norm, b = b0 / norm, c = c0 / norm, d = d0 / norm;
  const double phi1 = param(iat, 22) * per_degree, phi2 = param(iat, 24) * per_degree, phi0 = param(iat, 26) * per_degree;
  const float zp = param(iat, 27), zs = param(iat, 28);
  over_grid(phase, iat, xlim, ylim, zlim, divisions, rhoa, [&](double r, const rvec3& u) {
    // At the nucleus y00 stands in for the p combination, its square being the mean 1/(4 pi) of a
    // squared harmonic.
    double p_re = y00, p_im = 0;
    if (r > small_r) {
      const double y11c = fd::real_harmonic(1, 1, u), y11s = fd::real_harmonic(1, -1, u), y10 = fd::real_harmonic(1, 0, u);
      p_re = a * y11c + b * std::cos(phi1) * y11s + c * std::cos(phi2) * y10;
      p_im = b * std::sin(phi1) * y11s + c * std::sin(phi2) * y10;
    }
    const double rp = n1 < 0 ? slater(np, zp, r) : hydrogen_angstrom(1, np, zp, r);
    const double rs_ = n1 < 0 ? slater(ns, zs, r) : hydrogen_angstrom(0, ns, zs, r);
    const double s = d * rs_ * y00;
    // phi0 turns the s part relative to the first p amplitude, which is real; at phi0 = 90 degrees
    // s interferes only with the imaginary p part.
    const double re = std::cos(phi0) * s + p_re * rp, im = std::sin(phi0) * s + p_im * rp;
    return occ * (re * re + im * im);
  });
}

// Sums multipole terms that are linear in the populations. Nothing is squared here, so unlike the
// orbital densities the result can be negative.
void add_mult(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
              const grid3& divisions, density_map& rhoa) {
  const pp::mag_ff_model_type& model = model_of(iat);
  // One active term: l is the order, n the power of r, first the column of its first population
  // and count the number of populations.
  struct term {
    int l, n, first, count;
    double zed, norm;
  };
  // Six slots filled without a bounds test, so multipole_terms must not yield more than six active
  // terms.
  std::array<term, 6> terms{};
  int nterms = 0;
  for (const fd::multipole_term& t : fd::multipole_terms) {
    const int n = model.slater(t.power);
    const double zed = param(iat, t.zed);
    // A negative exponent switches a term off; a term of power n < 0 has no
    // value at the nucleus and adds nothing.
    if (zed < 0.0 || n < 0) continue;
    // The factor makes the integral of r^(n+2) exp(-zed r) equal 1: for n = 0, zed = 2 it is 8/2 =
    // 4. A zero exponent gives a zero factor, so that term adds nothing.
    terms[static_cast<std::size_t>(nterms++)] = {t.l, n, t.first, t.count, zed, std::pow(zed, n + 3) / fact(n + 2)};
  }
  if (nterms == 0) return;
  std::array<float, 50> pop{};
  // Populations keep their column numbers as indices, so tm.first needs no offset; copying them
  // once avoids a lookup at every grid point.
  for (int k = 19; k <= 49; ++k) pop[static_cast<std::size_t>(k)] = param(iat, k);
  over_grid(phase, iat, xlim, ylim, zlim, divisions, rhoa, [&](double r, const rvec3& u) {
    double rho = 0;
    for (int t = 0; t < nterms; ++t) {
      const term& tm = terms[static_cast<std::size_t>(t)];
      double omega = 0;
      if (tm.l == 0) {
        omega = pop[static_cast<std::size_t>(tm.first)] * y00;
      } else if (r > small_r) {
        // At the nucleus the harmonics of l > 0 average to zero.
        for (int m = 0; m < tm.count; ++m)
          omega += pop[static_cast<std::size_t>(tm.first + m)] * fd::real_harmonic(tm.l, m - tm.l, u);
      }
      rho += tm.norm * std::pow(r, tm.n) * std::exp(-tm.zed * r) * omega;
    }
    return rho;
  });
}

namespace {

// The denominator q (1..48) of the fraction nearest to t, 0 when none is
// within 1e-4.
int denominator(float t) {
  // Searching upwards returns the denominator in lowest terms: 0.5 gives 2 and not 4, 0.75 gives
  // 4, and a whole number gives 1.
  for (int q = 1; q <= 48; ++q) {
    const double v = static_cast<double>(t) * q;
    if (std::fabs(v - std::nearbyint(v)) < 1.0e-4) return q;
  }
  return 0;
}

// What the operators ask of a grid: n - 1 must be a multiple of lcm on each axis, and axes with
// equal cls values need equal n.
struct group_constraints {
  std::array<int, 3> lcm{1, 1, 1};  // of the translations' denominators per axis
  std::array<int, 3> cls{0, 1, 2};  // axes exchanged by an operator share a class
};

group_constraints constraints_of(const crystallographic_symmetry::spacegroup_type& g) {
  group_constraints c;
  // The clamp keeps the loop inside the fixed operator array, whatever multiplicity holds.
  const int nops = std::clamp(g.multiplicity, 0, crystallographic_symmetry::max_operators);
  for (int s = 0; s < nops; ++s) {
    const crystallographic_symmetry::symop_type& op = g.operators[static_cast<std::size_t>(s)];
    for (int j = 0; j < 3; ++j) {
      const int q = denominator(op.tr[static_cast<std::size_t>(j)]);
      // A translation for which no denominator was found adds no constraint.
      if (q > 0) c.lcm[static_cast<std::size_t>(j)] = std::lcm(c.lcm[static_cast<std::size_t>(j)], q);
      for (int k = 0; k < 3; ++k)
        if (j != k && op.rot[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] != 0) {
          // Relabelling the whole class, not just one axis, keeps earlier links: from {0, 1, 2},
          // joining axes 0 and 1 gives {1, 1, 2}, and joining 1 and 2 then gives {2, 2, 2}. Both
          // labels are copied first because the loop changes cls.
          const int from = c.cls[static_cast<std::size_t>(j)], to = c.cls[static_cast<std::size_t>(k)];
          for (int& v : c.cls)
            if (v == from) v = to;
        }
    }
  }
  return c;
}

const crystallographic_symmetry::spacegroup_type& group_of(int phase) { return rs.phase[phase].phase_spacegroup; }

}  // namespace

// Aims at five points per cell length unit, truncated and held within 32..61, then moves each axis
// to a count the group allows. A cell edge of 8.5 gives 42 before that adjustment.
grid3 default_divisions(int phase) {
  const crystal_types::crystal_cell_type& cell = rs.phase[phase].phase_cell;
  grid3 base{};
  for (int a = 0; a < 3; ++a)
    base[static_cast<std::size_t>(a)] = std::clamp(static_cast<int>(cell.cell[static_cast<std::size_t>(a)] * 5.0f), 32, 61);
  const group_constraints c = constraints_of(group_of(phase));
  grid3 n{};
  for (int a = 0; a < 3; ++a) {
    // The class of the axis: its largest base value and the common multiple.
    int target = 0, step = 1;
    for (int b = 0; b < 3; ++b)
      if (c.cls[static_cast<std::size_t>(b)] == c.cls[static_cast<std::size_t>(a)]) {
        // All axes of a class see the same target and step and therefore end with the same count.
        target = std::max(target, base[static_cast<std::size_t>(b)]);
        step = std::lcm(step, c.lcm[static_cast<std::size_t>(b)]);
      }
    // The count within 32..61 nearest to the target whose n - 1 is a multiple
    // of step (the larger on a tie); beyond the range only when none fits.
    int best = 0;
    // With target 43 and step 4 the counts 41 and 45 are equally near, and <= lets the later one,
    // 45, win.
    for (int m = 32; m <= 61; ++m)
      if ((m - 1) % step == 0 && (best == 0 || std::abs(m - target) <= std::abs(best - target))) best = m;
    // Reached only for a step above 60, since a smaller one has a multiple within 31..60; a step
    // of 72 gives 73.
    if (best == 0) best = step * ((31 + step - 1) / step) + 1;
    n[static_cast<std::size_t>(a)] = best;
  }
  return n;
}

// Tests given divisions against every operator directly, without going through constraints_of.
// Fewer than two points on an axis leave no period and are refused; a group without operators
// accepts any other grid.
bool divisions_fit(int phase, const grid3& n) {
  if (n[0] < 2 || n[1] < 2 || n[2] < 2) return false;
  const crystallographic_symmetry::spacegroup_type& g = group_of(phase);
  const int nops = std::clamp(g.multiplicity, 0, crystallographic_symmetry::max_operators);
  for (int s = 0; s < nops; ++s) {
    const crystallographic_symmetry::symop_type& op = g.operators[static_cast<std::size_t>(s)];
    for (int j = 0; j < 3; ++j) {
      const double steps = static_cast<double>(op.tr[static_cast<std::size_t>(j)]) * (n[static_cast<std::size_t>(j)] - 1);
      // A translation must be a whole number of grid steps: 1/3 with n = 61 is 20 steps, but with
      // n = 62 it is 20.33 and fails. The tolerance is in steps and absorbs the rounding of stored
      // fractions.
      if (std::fabs(steps - std::nearbyint(steps)) > 1.0e-3) return false;
      // An operator that mixes two axes carries an index of one over to the other, which only
      // works when both have the same number of steps.
      for (int k = 0; k < 3; ++k)
        if (j != k && op.rot[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] != 0 &&
            n[static_cast<std::size_t>(j)] != n[static_cast<std::size_t>(k)])
          return false;
    }
  }
  return true;
}

namespace {

// densmap uses this one test both to count the atoms and to fill the list, so the two passes agree
// on its length.
bool is_model_atom(const std::string& typ) {
  for (const char* k : {"DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT", "MPOL"})
    if (fd::is_keyword(typ, k)) return true;
  return false;
}

// rho(i, j, k) += v at the image of every grid point below the last planes
// under every operator of the group; the grid fits the group.
void spread(const crystallographic_symmetry::spacegroup_type& g, density_map& rhoa, density_map& rho) {
  const grid3& n = rhoa.n;
  // n points span n - 1 distinct ones, since the last repeats the first; all wrapping uses this
  // period.
  const grid3 period = {n[0] - 1, n[1] - 1, n[2] - 1};
  crystallographic_symmetry::symop_type identity;
  identity.rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const int nops = std::clamp(g.multiplicity, 0, crystallographic_symmetry::max_operators);
  std::vector<crystallographic_symmetry::symop_type> ops(g.operators.begin(), g.operators.begin() + nops);
  // Without operators the identity still has to act, or rho would stay empty.
  if (ops.empty()) ops.push_back(identity);
  std::vector<std::array<int, 3>> shift(ops.size());
  for (std::size_t s = 0; s < ops.size(); ++s)
    for (int a = 0; a < 3; ++a)
      shift[s][static_cast<std::size_t>(a)] =
          static_cast<int>(std::lround(static_cast<double>(ops[s].tr[static_cast<std::size_t>(a)]) * period[static_cast<std::size_t>(a)]));
  for (int i = 1; i < n[0]; ++i)
    for (int j = 1; j < n[1]; ++j)
      for (int k = 1; k < n[2]; ++k) {
        const float v = rhoa(i, j, k);
        if (v == 0.0f) continue;
        // Indices from 0 put the origin at 0, so that the rotation acts about the cell origin.
        const int p[3] = {i - 1, j - 1, k - 1};
        for (std::size_t s = 0; s < ops.size(); ++s) {
          int t[3];
          for (int a = 0; a < 3; ++a) {
            const auto& row = ops[s].rot[static_cast<std::size_t>(a)];
            const int m = period[static_cast<std::size_t>(a)];
            const int x = row[0] * p[0] + row[1] * p[1] + row[2] * p[2] + shift[s][static_cast<std::size_t>(a)];
            // The remainder of a negative number is negative in C++, hence the second step: with m
            // = 40, x = -3 gives -3, then 37, and the index 38.
            t[a] = ((x % m) + m) % m + 1;
          }
          // Images add up, so an atom on a special position is added once per operator that leaves
          // it in place; one fixed by two operators counts twice unless its occupancy is halved.
          rho(t[0], t[1], t[2]) += v;
        }
      }
  // Periodic closure: the last planes, then their edges and the corner, repeat
  // the first ones.
  const int nx = n[0], ny = n[1], nz = n[2];
  for (int i = 1; i <= nx; ++i)
    for (int j = 1; j <= ny; ++j) rho(i, j, nz) = rho(i, j, 1);
  // k runs up to nz and so copies the z plane closed just before; the x pass below relies on both
  // earlier ones, so the order of the three matters.
  for (int i = 1; i <= nx; ++i)
    for (int k = 1; k <= nz; ++k) rho(i, ny, k) = rho(i, 1, k);
  for (int j = 1; j <= ny; ++j)
    for (int k = 1; k <= nz; ++k) rho(nx, j, k) = rho(1, j, k);
}

using record = std::vector<std::uint8_t>;

void put(std::ofstream& out, const record& r) { fortio::write_sequential_record(out, r); }

}  // namespace

// Handles the atoms atoms_before + 1 to atoms_before + n_atoms. Divisions given by the caller are
// used unchanged or refused with a warning, in which case no file is opened; without them
// default_divisions chooses.
void densmap(int phase, int atoms_before, int n_atoms, std::optional<grid3> divisions) {
  const pp::phase_state& ph = rs.phase[phase];
  grid3 n{};
  if (divisions) {
    n = *divisions;
    if (!divisions_fit(phase, n)) {
      warn(" Spin-density map of phase " + std::to_string(phase) + ": the divisions " + std::to_string(n[0]) + " " +
           std::to_string(n[1]) + " " + std::to_string(n[2]) +
           " are not mapped onto the grid by the symmetry operators; no map is written");
      return;
    }
  } else {
    n = default_divisions(phase);
  }
  const box_limits lim = {0.0f, 1.0f};

  // rhoa takes the listed atoms alone and rho the sum over their symmetry images; they must be
  // separate, as spread reads one while writing the other.
  density_map rhoa, rho;
  rhoa.allocate(n);
  rho.allocate(n);
  atom_module::atom_list_type atomos;
  int count = 0;
  // The list is allocated at its final size, so the atoms are counted before any is stored.
  for (int i = 1; i <= n_atoms; ++i)
    if (is_model_atom(rs.atom(atoms_before + i).Typ)) ++count;
  atom_module::allocate_atom_list(count, atomos);

  int listed = 0;
  for (int i = 1; i <= n_atoms; ++i) {
    const int iat = atoms_before + i;
    const pp::atom_state& at = rs.atom(iat);
    if (!is_model_atom(at.Typ)) continue;
    atom_module::atom_type& a = atomos.atom(++listed);
    atom_module::init_atom_type(a);
    a.lab = fortio::fixlen(fortio::fixlen(at.label, 4), 10);
    a.x = {at.atom_param[1].value, at.atom_param[2].value, at.atom_param[3].value};
    if (fd::is_keyword(at.Typ, "DIPO")) add_dipo(phase, iat, lim, lim, lim, n, rhoa);
    else if (fd::is_keyword(at.Typ, "DISP")) add_disp(phase, iat, lim, lim, lim, n, rhoa);
    else if (fd::is_keyword(at.Typ, "QUAD")) add_quad(phase, iat, lim, lim, lim, n, rhoa);
    else if (fd::is_keyword(at.Typ, "HXAP")) add_hxap(phase, iat, lim, lim, lim, n, rhoa);
    else if (fd::is_keyword(at.Typ, "MULT")) add_mult(phase, iat, lim, lim, lim, n, rhoa);
  }
  // Applied once to the summed density of all atoms, which is cheaper than repeating the symmetry
  // for each atom.
  spread(ph.phase_spacegroup, rhoa, rho);
  rhoa = density_map{};

  // Statistics of the points of one cell (the last planes repeat the first).
  std::vector<float> cell_points;
  cell_points.reserve(static_cast<std::size_t>(n[0] - 1) * static_cast<std::size_t>(n[1] - 1) * static_cast<std::size_t>(n[2] - 1));
  // x runs fastest here, unlike in the file, where z does. Leaving out the closing planes keeps
  // repeated points from weighting the average and sigma.
  for (int k = 1; k < n[2]; ++k)
    for (int j = 1; j < n[1]; ++j)
      for (int i = 1; i < n[0]; ++i) cell_points.push_back(rho(i, j, k));
  float rmax = 0, rmin = 0, average = 0, sigma = 0;
  maps_calculations::statistic_map(cell_points, {n[0] - 1, n[1] - 1, n[2] - 1}, rmax, rmin, average, sigma);
  cell_points = {};

  const std::string name = fortio::trim(pravon_inout::job_code) + "_dens_" + std::to_string(phase) + ".bin";
  // An earlier map of the same name is overwritten.
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) pravon_inout::stop_cond(" => Error opening file: " + name, 1);
  maps_calculations::map_file_grid head_grid;
  head_grid.grid = n;
  head_grid.rho_min = rmin;
  head_grid.rho_max = rmax;
  // Fractional step between points; both ways of settling n guarantee at least 2, so the divisor
  // is not zero.
  for (int a = 0; a < 3; ++a) head_grid.step[static_cast<std::size_t>(a)] = 1.0f / static_cast<float>(n[static_cast<std::size_t>(a)] - 1);
  head_grid.average = average;
  head_grid.sigma = sigma;
  // The head has to come before the density columns in the stream, and it needs atomos, which is
  // released only afterwards.
  maps_calculations::write_map_head(out, " Magnetization Density map", 80, "03.20", ph.phase_cell, ph.phase_spacegroup.hm_symbol,
                                    ph.phase_spacegroup, count, maps_calculations::atom_images(atomos), {}, {}, head_grid);
  atom_module::deallocate_atom_list(atomos);
  // One record holds a full column along z at four bytes a point, 164 bytes for n[2] = 41; the
  // size must match the number of values written below.
  record column(4 * static_cast<std::size_t>(n[2]));
  // These loops include the last planes, so the file holds the closed grid of n[0] n[1] n[2]
  // points, with y advancing faster than x from record to record.
  for (int i = 1; i <= n[0]; ++i)
    for (int j = 1; j <= n[1]; ++j) {
      fortio::le_writer w(column);
      for (int k = 1; k <= n[2]; ++k) w.f32(rho(i, j, k));
      put(out, column);
    }
}

}  // namespace magdens_mod
