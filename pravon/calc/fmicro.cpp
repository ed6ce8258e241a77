// micro_structure_mod: strain, size and hkl-dependent shift of a reflection.
#include "fmicro.h"

#include <cmath>
#include <cstdlib>

#include "TSLB_cryst_types.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace micro_structure_mod {

namespace {

namespace pp = pravon_params;
using pp::refinement_state;
using slot = pp::phase_pattern_state;

// Double precision is kept through the sums here, while indices, sq and metric arrive as float and
// results go back as float at the end of each routine.
constexpr double pi = 3.14159265358979323846;
constexpr double to_rad = pi / 180.0;

// The single way profile parameters are read in this unit. s is a slot number, and consecutive
// slots hold consecutive parameters of a model, so callers add an offset to the first slot.
double param(int phase, int pattern, int s) {
  return refinement_state.phase_pattern.at(phase).at(pattern).prof_param.at(s).value;
}

// The metric product <u, v> of two index vectors.
double dot(const std::array<double, 3>& u, const std::array<double, 3>& v, const metric_type& G) {
  // Each off-diagonal element enters once, for i < j, so the metric must hold the doubled products
  // there (F is the coefficient of hk). With A = B = F = 1, (1,1,0) with itself gives 1 + 1 + 1 =
  // 3, which is 1/d^2 in quadratic-form terms, and (1,0,0) with (0,1,0) gives 0.5.
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) sum += 0.5 * (u[i] * v[j] + v[i] * u[j]) * G[i][j];
  return sum;
}

// |cos| of the angle between h and an axis of squared length w2.
double cos_axis(const std::array<double, 3>& h, const std::array<float, 3>& axis, float w2,
                double sq, const metric_type& G) {
  // sq and w2 must be the squared lengths of h and of the axis in this same metric and nonzero,
  // otherwise the quotient is not a cosine. Rounding can still carry it slightly above 1, so
  // callers that need the sine take the absolute value of 1 - c^2 before the root.
  const std::array<double, 3> a{axis[0], axis[1], axis[2]};
  return std::abs(dot(h, a, G)) / std::sqrt(sq * w2);
}

// The pattern's X unit and the d-to-X constants the conversion factors need.
struct unit_data {
  int uni = 0;
  double dtt1_effective = 0.0;  // time of flight: refined plus instrumental
  double dtt1_refined = 0.0;    // energy: the refined constant; 1 for Q and 1/d
  double dtt1_shift = 0.0;      // energy-like shift constant: refined, 2 pi, 1
};

// Units 0 and 1 leave the energy-like constants at 0, which is harmless because the factor
// functions read them in their default branches alone. A unit code outside 0..4 reaches those
// branches with zeros, so its factors vanish.
unit_data unit_of(int pattern) {
  const auto& pat = refinement_state.pattern.at(pattern);
  unit_data u;
  u.uni = pat.Uni;
  u.dtt1_effective = pat.total_Dtt1;
  switch (pat.Uni) {
    case 2:
      u.dtt1_refined = pat.pattern_params[pp::glb_slot::Dtt1].value;
      u.dtt1_shift = u.dtt1_refined;
      break;
    case 3:
      u.dtt1_refined = 1.0;
      u.dtt1_shift = 2.0 * pi;
      break;
    case 4:
      u.dtt1_refined = 1.0;
      u.dtt1_shift = 1.0;
      break;
    default:
      break;
  }
  return u;
}

double wavelength(int pattern, int w) {
  const auto& pat = refinement_state.pattern.at(pattern);
  // An index other than 2 selects the first wavelength.
  return w == 2 ? pat.Lambda2 : pat.lambda1;
}

// Strain conversion factor.
double strain_factor(const unit_data& u) {
  switch (u.uni) {
    case 0:
      return 1.8203743e-4;  // 8 ln 2 (180/pi)^2 1e-8
    case 1:
      return 0.25 * u.dtt1_effective * u.dtt1_effective * 1.0e-8;
    default:
      return 1.0e-8 * u.dtt1_refined;
  }
}

// Size conversion factor.
double size_factor(const unit_data& u, int pattern, int w) {
  switch (u.uni) {
    case 0:
      // This is the (2/pi) 1e-3 of the other branches times 180/pi, since a 2theta width is in
      // degrees: 0.63662e-3 * 57.29578 = 0.036475626.
      return 0.036475626 * wavelength(pattern, w);  // 0.360/pi^2 lambda
    case 1:
      return (2.0 / pi) * u.dtt1_effective * 1.0e-3;
    default:
      return (2.0 / pi) * u.dtt1_refined * 1.0e-3;
  }
}

// Shift conversion factor, t as the caller gives it.
double shift_factor(const unit_data& u, double t, double sq) {
  switch (u.uni) {
    case 0:
      return 2.0 * t / sq * 0.01;
    case 1:
      return -t * u.dtt1_effective / sq * 0.01;
    default:
      return 0.5 * u.dtt1_shift / t * 0.01;
  }
}

// Clearing the vector up front lets the routines return early, or set a few elements, without
// leaving derivatives of an earlier reflection behind.
void clear(derivative_vector* d) {
  if (d) d->fill(0.0f);
}

// Halves round away from zero, so a satellite index 0.5 counts as 1 and -0.5 as -1.
int nint(double x) { return static_cast<int>(std::lround(x)); }
// The remainder keeps the sign of its operand in C++ (-3 % 2 is -1), so the test needs the
// absolute value to treat hkl and -h-k-l alike.
bool odd(int i) { return std::abs(i) % 2 == 1; }
// Multiple of n (n = 0: never, as the divisibility test then has no answer).
bool multiple(int t, int n) { return n != 0 && t % n == 0; }

// The strain models of Str = 0 (Strain-Model 1..11). Parameters p[0..]
// are Strain1... Returns DST^2 and fills d with the exact partial derivatives.
double specific_strain(int model, double h, double k, double l, const double* p, double F,
                       double sq, const std::array<double, 3>& hv, const metric_type& G,
                       const pp::phase_state& phase, const std::array<float, 7>& cell,
                       double* d) {
  // The cell array is used from element 1: a, b, c in 1..3 and the angles in degrees after them,
  // beta in 5 and gamma in 6.
  const double a = cell[1], b = cell[2], c = cell[3];
  const double gamma = cell[6] * to_rad;
  const double sq2 = sq * sq;
  switch (model) {
    case 1: {  // orthorhombic strain in a tetragonal lattice
      // For (2 0 0), sq = 4/a^2 gives x = 2 * 4 / 4 = 2 and DST^2 = 4 F p0^2. For (1 1 0) the
      // difference h^2 - k^2 is zero, so neither the strain nor its derivative contributes.
      const double x = 2.0 * std::abs(h * h - k * k) / (a * a * sq);
      d[0] = F * 2.0 * p[0] * x * x;
      return F * p[0] * p[0] * x * x;
    }
    case 2: {  // strain along a
      const double x = 2.0 * h * h / (a * a * sq);
      d[0] = F * 2.0 * p[0] * x * x;
      return F * p[0] * p[0] * x * x;
    }
    case 3: {  // strain along [110] of a P112/m lattice
      const double x = std::abs(h + k) / (a * std::cos(gamma / 2.0));
      const double u = x * x / (2.0 * sq);
      d[0] = F * 2.0 * p[0] * u * u;
      return F * p[0] * p[0] * u * u;
    }
    case 4: {  // strain along [1,1,0] and [1,-1,0] of a P112/m lattice
      const double x1 = std::abs(h + k) / (a * std::cos(gamma / 2.0));
      const double x2 = std::abs(h - k) / (b * std::sin(gamma / 2.0));
      const double x14 = std::pow(x1, 4), x24 = std::pow(x2, 4);
      d[0] = 2.0 * F * p[0] * x14 / (16.0 * sq2);
      d[1] = 2.0 * F * p[1] * x24 / (16.0 * sq2);
      return F * (p[0] * p[0] * x14 + p[1] * p[1] * x24) / (16.0 * sq2);
    }
    case 5: {  // strain along a and b
      const double x2 = (h / a) * (h / a), y2 = (k / b) * (k / b);
      // The factor 4 keeps this model on the scale of case 2: for (h 0 0) on orthogonal axes x2
      // equals sq, which gives 4 F sx^2. cab weighs the cross term, and at cab = 1 the whole is
      // the perfect square f (sx x2 + sy y2)^2.
      const double sx = p[0], sy = p[1], cab = p[2], f = 4.0 * F / sq2;
      d[0] = f * (2.0 * sx * x2 * x2 + 2.0 * cab * sy * x2 * y2);
      d[1] = f * (2.0 * sy * y2 * y2 + 2.0 * cab * sx * x2 * y2);
      d[2] = f * 2.0 * sx * sy * x2 * y2;
      return f * (sx * sx * x2 * x2 + sy * sy * y2 * y2 + 2.0 * cab * sx * sy * x2 * y2);
    }
    case 6: {  // strain along a, b and c
      const double x2 = (h / a) * (h / a), y2 = (k / b) * (k / b), z2 = (l / c) * (l / c);
      const double sx = p[0], sy = p[1], sz = p[2], f = 4.0 * F / sq2;
      d[0] = f * (2.0 * sx * x2 * x2 - 2.0 * sy * x2 * y2 + 2.0 * sz * x2 * z2);
      d[1] = f * (2.0 * sy * y2 * y2 - 2.0 * sx * x2 * y2);
      d[2] = f * (2.0 * sz * z2 * z2 + 2.0 * sx * x2 * z2);
      return f * (sx * sx * x2 * x2 + sy * sy * y2 * y2 + sz * sz * z2 * z2 - 2.0 * sx * sy * x2 * y2 +
                  2.0 * sx * sz * x2 * z2);
    }
    case 7: {  // uniaxial strain along the strain axis
      // The axis and its squared length come from the phase and must match each other. The strain
      // coefficient itself goes with cos^2, hence the fourth power in DST^2: at 60 degrees to the
      // axis it falls to 1/16 of the value along it.
      const double cphi = cos_axis(hv, phase.strain_axis, phase.strain_axis_sq, sq, G);
      const double c4 = std::pow(cphi, 4);
      d[0] = 2.0 * F * p[0] * c4;
      return F * p[0] * p[0] * c4;
    }
    case 8: {  // hexagonal lattices
      const double m2 = h * h + k * k + h * k, l2 = l * l, f = F / sq2;
      // The first two parameters are amplitudes and the third is the correlation between them.
      // With cac = 1 the result becomes f (saa m2 + scc l2)^2, and with cac = 0 the two squares
      // simply add.
      const double saa = p[0], scc = p[1], cac = p[2];
      d[0] = f * (2.0 * saa * m2 * m2 + 2.0 * scc * cac * m2 * l2);
      d[1] = f * (2.0 * scc * l2 * l2 + 2.0 * saa * cac * m2 * l2);
      d[2] = f * 2.0 * saa * scc * m2 * l2;
      return f * (saa * saa * m2 * m2 + scc * scc * l2 * l2 + 2.0 * saa * scc * cac * m2 * l2);
    }
    case 9: {  // four-term model, no conversion factor
      const double q = h * h + k * k + l * l, q2 = q * q;
      d[0] = 1.0;
      d[1] = std::pow(l, 4) / q2;
      d[2] = k * k * l * l / q2 + h * h * k * k;
      d[3] = h * h * k * k / q2;
      return p[0] + p[1] * d[1] + p[2] * d[2] + p[3] * d[3];
    }
    case 10:
    case 11: {  // orthogonal lattices; monoclinic with the twofold axis along c
      const double h2 = h * h, k2 = k * k, l2 = l * l, f = F / sq2;
      const double saa = p[0], sbb = p[1], scc = p[2];
      if (model == 10) {
        // Here the parameters from p[3] on are the correlations ab, ac and bc. Setting the three
        // to 1 turns the sum into the square of saa h2 + sbb k2 + scc l2.
        const double cab = p[3], cac = p[4], cbc = p[5];
        d[0] = f * (2.0 * saa * h2 * h2 + 2.0 * sbb * cab * h2 * k2 + 2.0 * scc * cac * h2 * l2);
        d[1] = f * (2.0 * sbb * k2 * k2 + 2.0 * saa * cab * h2 * k2 + 2.0 * scc * cbc * k2 * l2);
        d[2] = f * (2.0 * scc * l2 * l2 + 2.0 * saa * cac * h2 * l2 + 2.0 * sbb * cbc * k2 * l2);
        d[3] = f * 2.0 * saa * sbb * h2 * k2;
        d[4] = f * 2.0 * saa * scc * h2 * l2;
        d[5] = f * 2.0 * sbb * scc * k2 * l2;
        return f * (saa * saa * h2 * h2 + sbb * sbb * k2 * k2 + scc * scc * l2 * l2 +
                    2.0 * saa * sbb * cab * h2 * k2 + 2.0 * saa * scc * cac * h2 * l2 +
                    2.0 * sbb * scc * cbc * k2 * l2);
      }
      // Unlike model 10, p[3] is a fourth amplitude, that of the hk term, so the correlations move
      // up by one place. The same slots therefore mean different things in the two models.
      const double sdd = p[3], cab = p[4], cac = p[5], cbc = p[6], ccd = p[7];
      // The product hk keeps its sign here, so (1 1 1) and (1 -1 1) can differ in width. The other
      // terms hold even powers and cannot tell the two apart.
      const double hkl2 = h * k * l2;
      d[0] = f * (2.0 * saa * h2 * h2 + 2.0 * sbb * cab * h2 * k2 + 2.0 * scc * cac * h2 * l2);
      d[1] = f * (2.0 * sbb * k2 * k2 + 2.0 * saa * cab * h2 * k2 + 2.0 * scc * cbc * k2 * l2);
      d[2] = f * (2.0 * scc * l2 * l2 + 2.0 * saa * cac * h2 * l2 + 2.0 * sbb * cbc * k2 * l2 +
                  2.0 * sdd * ccd * hkl2);
      d[3] = f * (2.0 * sdd * h2 * k2 + 2.0 * scc * ccd * hkl2);
      d[4] = f * 2.0 * saa * sbb * h2 * k2;
      d[5] = f * 2.0 * saa * scc * h2 * l2;
      d[6] = f * 2.0 * sbb * scc * k2 * l2;
      d[7] = f * 2.0 * scc * sdd * hkl2;
      return f * (saa * saa * h2 * h2 + sbb * sbb * k2 * k2 + scc * scc * l2 * l2 + sdd * sdd * h2 * k2 +
                  2.0 * saa * sbb * cab * h2 * k2 + 2.0 * saa * scc * cac * h2 * l2 +
                  2.0 * sbb * scc * cbc * k2 * l2 + 2.0 * scc * sdd * ccd * hkl2);
    }
    default:
      // An unlisted model, 0 included, gives no strain, and the derivatives stay at the zeros the
      // caller put in d.
      return 0.0;
  }
}

// The cell-variance strain model: DST^2 = F Var(SQ) / SQ^2.
double variance_strain(int laue, double h, double k, double l, const double* p, double F,
                       double sq, const std::array<float, 7>& cell, double* d) {
  const double a = cell[1], b = cell[2], c = cell[3];
  // The variance is propagated from the cell: g holds the derivatives of SQ = 1/d^2 with respect
  // to the cell parameters, and the sum over g_i g_j sigma_i sigma_j rho_ij is scaled by F / SQ^2.
  // sq must not be zero.
  const double f = F / (sq * sq);
  if (laue >= 6 && laue <= 12) {  // trigonal and hexagonal: a and c
    const double ga = -8.0 * (h * h + h * k + k * k) / (3.0 * a * a * a);
    const double gc = -2.0 * l * l / (c * c * c);
    // The correlation is refined as an angle in degrees, so it stays within -1..1 whatever value
    // the refinement reaches: 30 gives 0.5 and 90 gives 1. Its derivative needs the cosine and the
    // degree-to-radian factor.
    const double sa = p[0], sc = p[1], rho = std::sin(p[2] * to_rad);
    d[0] = f * (2.0 * ga * ga * sa + 2.0 * rho * ga * gc * sc);
    d[1] = f * (2.0 * gc * gc * sc + 2.0 * rho * ga * gc * sa);
    d[2] = f * 2.0 * ga * gc * sa * sc * std::cos(p[2] * to_rad) * to_rad;
    return f * (ga * ga * sa * sa + gc * gc * sc * sc + 2.0 * rho * ga * gc * sa * sc);
  }
  // Monoclinic form with unique axis b (beta = 90 for the orthogonal classes).
  const double beta = cell[5] * to_rad;
  // sin(beta) is a divisor below and must not vanish. At beta = 90 the terms in cb drop out and
  // the expressions reduce to those of an orthogonal cell.
  const double cb = std::cos(beta), sb = std::sin(beta), s2 = sb * sb;
  const double sqm_ac = (h * h / (a * a) + l * l / (c * c) - 2.0 * h * l * cb / (a * c)) / s2;
  std::array<double, 4> g{};
  g[0] = (2.0 * h * l * cb / (a * a * c) - 2.0 * h * h / (a * a * a)) / s2;
  g[1] = -2.0 * k * k / (b * b * b);
  g[2] = (2.0 * h * l * cb / (a * c * c) - 2.0 * l * l / (c * c * c)) / s2;
  // d SQ / d beta per degree: (2/tan(beta)) (hl/(ac cos(beta)) - (SQ - k^2/b^2)),
  // written without the division by cos(beta).
  g[3] = to_rad * (2.0 * h * l / (a * c * sb) - 2.0 * (cb / sb) * sqm_ac);
  const std::array<double, 4> sig{p[0], p[1], p[2], p[3]};
  // Correlation pairs in the order ab, ac, a-beta, bc, b-beta, c-beta.
  constexpr std::array<std::array<int, 2>, 6> pairs{{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};
  double var = 0.0;
  for (int i = 0; i < 4; ++i) {
    var += g[i] * g[i] * sig[i] * sig[i];
    // This assignment has to precede the correlation loop, which adds its cross terms to the same
    // elements.
    d[i] = 2.0 * g[i] * g[i] * sig[i];
  }
  for (int n = 0; n < 6; ++n) {
    const int i = pairs[n][0], j = pairs[n][1];
    // Parameters 4..9 are the correlation angles, in the order of the pairs table, so reordering
    // that table would change which parameter belongs to which pair.
    const double angle = p[4 + n] * to_rad, rho = std::sin(angle);
    var += 2.0 * rho * g[i] * g[j] * sig[i] * sig[j];
    d[i] += 2.0 * rho * g[i] * g[j] * sig[j];
    d[j] += 2.0 * rho * g[i] * g[j] * sig[i];
    d[4 + n] = f * 2.0 * g[i] * g[j] * sig[i] * sig[j] * std::cos(angle) * to_rad;
  }
  // The four sigma derivatives were gathered without f and get it here. The elements from d[4] on
  // already carry it, so the loop must stop at 4.
  for (int i = 0; i < 4; ++i) d[i] *= f;
  return f * var;
}

// Selective condition tests. Returns the number of the first condition that
// holds, 0 when none does (or when the search ends at an S = 0 condition).
template <class Row>
int selective_condition(int n_conditions, const Row* rows, bool with_restrictions, int ih, int ik,
                        int il, double h, double k, double l) {
  // Rows count from 1. With restrictions a row begins with three index restrictions and the
  // condition n1..n5 follows at element 3. Without them the condition starts at element 0.
  const int off = with_restrictions ? 3 : 0;
  int zero = 0;
  for (int j = 1; j <= n_conditions; ++j)
    if (rows[j][off] == 0 && rows[j][off + 1] == 0 && rows[j][off + 2] == 0) ++zero;
  // Rows with n1 = n2 = n3 = 0 are counted wherever they stand but dropped from the end, so blank
  // rows must come last in the table.
  for (int j = 1; j <= n_conditions - zero; ++j) {
    const auto& r = rows[j];
    if (with_restrictions && (r[0] != 0 || r[1] != 0 || r[2] != 0)) {
      const std::array<int, 3> idx{ih, ik, il};
      bool pass = true;
      for (int i = 0; i < 3 && pass; ++i) {
        // A positive restriction demands that exact index, a negative one a multiple of its size,
        // and zero leaves the index free: (0, 0, -2) accepts reflections with l even.
        if (r[i] > 0) pass = idx[i] == r[i];
        else if (r[i] < 0) pass = idx[i] % r[i] == 0;
      }
      if (!pass) continue;
    }
    const int n1 = r[off], n2 = r[off + 1], n3 = r[off + 2], n4 = r[off + 3], n5 = r[off + 4];
    // The sum uses the real indices and is rounded afterwards, so a satellite is judged by its
    // whole offset rather than by three separately rounded indices.
    const int s = nint(n1 * h + n2 * k + n3 * l);
    // A zero sum is settled at once: it matches when n4 equals n5, and otherwise ends the search,
    // so later rows are not tried.
    if (s == 0) {
      if (n4 == n5) return j;
      return 0;
    }
    // The condition is S = n4 n + n5. For n1 = n2 = n3 = 1, n4 = 2, n5 = 1, reflection (1 1 1)
    // gives S = 3, t = 2 and matches. (-1 -1 -1) gives t = -4, which is skipped when restrictions
    // are in use and matches when they are not.
    const int t = s - n5;
    if (with_restrictions && n5 > 0 && t < 0) continue;
    if (multiple(t, n4)) return j;
  }
  return 0;
}

// p2, p4 and p6 are the Legendre polynomials of even order. They equal 1 at t = 1 or -1, that is
// along the polar axis, and being even they give opposite directions the same value.
double p2(double t) { return (3.0 * t * t - 1.0) / 2.0; }
double p4(double t) {
  const double t2 = t * t;
  return (35.0 * t2 * t2 - 30.0 * t2 + 3.0) / 8.0;
}
double p6(double t) {
  const double t2 = t * t;
  return (231.0 * t2 * t2 * t2 - 315.0 * t2 * t2 + 105.0 * t2 - 5.0) / 16.0;
}

}  // namespace

int quartic_monomials(int code, double h, double k, double l, std::array<double, 15>& m) {
  const double h2 = h * h, k2 = k * k, l2 = l * l;
  const double h4 = h2 * h2, k4 = k2 * k2, l4 = l2 * l2;
  const double m2 = h2 + k2 + h * k;
  // Fills m from the front and returns how many elements were written. The rest keep their old
  // contents, so a caller must stop at the returned count.
  auto put = [&m](std::initializer_list<double> v) {
    int i = 0;
    for (double x : v) m[static_cast<std::size_t>(i++)] = x;
    return i;
  };
  switch (code) {
    case 1:
      // The position of a monomial is the index of its coefficient and derivative, so the order in
      // each list is part of the parameter layout and cannot be changed alone.
      return put({h4, k4, l4, h2 * k2, h2 * l2, k2 * l2, h2 * k * l, h * k2 * l, h * k * l2, h2 * h * k,
                  h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l});
    case 2:
      // Code 2 keeps the terms even in k (unique axis b), while code -2 below keeps those even in
      // l (unique axis c).
      return put({h4, k4, l4, h2 * k2, h2 * l2, k2 * l2, h * k2 * l, h2 * h * l, h * l2 * l});
    case -2:
      return put({h4, k4, l4, h2 * k2, h2 * l2, k2 * l2, h * k * l2, h2 * h * k, h * k2 * k});
    case 3:
      return put({h4, k4, l4, h2 * k2, h2 * l2, k2 * l2});
    case 4:
    case 5:
      // Joining h^4 with k^4, and h^2 l^2 with k^2 l^2, gives hkl and khl the same value from one
      // shared coefficient.
      return put({h4 + k4, l4, h2 * k2, h2 * l2 + k2 * l2});
    case 6:
    case 7:
      // R4 = (2/3)h^3 l + h^2 k l - h k^2 l - (2/3)k^3 l = l(h - k)(2h + k)(h + 2k)/3,
      // the threefold-invariant completion of the first three terms (the
      // rhombohedral quartic term of the anisotropic strain of J. Appl.
      // Cryst. 32 (1999) 281), invariant under every rotation of -3 R and
      // -3m R on hexagonal axes.
      return put({m2 * m2, l4, m2 * l2, l * (h - k) * (2.0 * h + k) * (h + 2.0 * k) / 3.0});
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return put({m2 * m2, l4, m2 * l2});
    case 13:
    case 14:
      return put({h4 + k4 + l4, h2 * k2 + h2 * l2 + k2 * l2});
    default:
      return 0;
  }
}

int quadratic_monomials(int code, double h, double k, double l, std::array<double, 6>& q) {
  auto put = [&q](std::initializer_list<double> v) {
    int i = 0;
    for (double x : v) q[static_cast<std::size_t>(i++)] = x;
    return i;
  };
  switch (code) {
    case 1:
      // The mixed terms run kl, hl, hk, which differs from the hk-first order of the quartic list.
      return put({h * h, k * k, l * l, k * l, h * l, h * k});
    case 2:
      return put({h * h, k * k, l * l, h * l});
    case -2:
      return put({h * h, k * k, l * l, h * k});
    case 3:
      return put({h * h, k * k, l * l});
    case 4:
    case 5:
      return put({h * h + k * k, l * l});
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return put({h * h + k * k + h * k, l * l});
    case 13:
    case 14:
      // The one cubic invariant: equivalent reflections keep equal shifts.
      return put({h * h + k * k + l * l});
    default:
      return 0;
  }
}

int harmonics(int model, double x, double y, double z, std::array<double, 9>& Y) {
  // The constant harmonic is stored first and is included in the returned count, so the first size
  // parameter is the isotropic part. Model 15 fills the nine elements completely, leaving no room
  // for a further term.
  auto put = [&Y](std::initializer_list<double> v) {
    Y[0] = 1.0;
    int i = 1;
    for (double t : v) Y[static_cast<std::size_t>(i++)] = t;
    return i;
  };
  const double x2 = x * x, y2 = y * y, z2 = z * z;
  switch (model) {
    case 15: {  // 2/m, unique axis b (polar axis y)
      // a and b are the cosine and sine parts of twice the azimuth about y, and a^2 - b^2 with 2ab
      // give four times it. The factor in f brings the peak of f a to 1: at y^2 = 4/7 it is
      // 0.77778 * 3 * 3/7 = 1.
      const double a = z2 - x2, b = 2.0 * z * x, f = 0.77778 * (7.0 * y2 - 1.0);
      return put({p2(y), a, b, p4(y), f * a, f * b, a * a - b * b, 2.0 * a * b});
    }
    case 16: {  // -3m, hexagonal setting
      const double t = y * z * (3.0 * x2 - y2);
      return put({p2(z), p4(z), 3.0792 * t, p6(z), 1.41685 * (11.0 * z2 - 3.0) * t,
                  (x2 - y2) * (x2 * x2 - 14.0 * x2 * y2 + y2 * y2)});
    }
    case 17: {  // cubic
      const double s4 = x2 * x2 + y2 * y2 + z2 * z2;
      const double s6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
      const double s8 = x2 * x2 * x2 * x2 + y2 * y2 * y2 * y2 + z2 * z2 * z2 * z2;
      // c changes sign when two axes are swapped, so with a nonzero coefficient hkl and khl get
      // different sizes. It vanishes when two of the squared cosines are equal.
      const double c = 6.0 * std::sqrt(3.0) *
                       (x2 * x2 * y2 - x2 * y2 * y2 + y2 * y2 * z2 - y2 * z2 * z2 + x2 * z2 * z2 - x2 * x2 * z2);
      return put({2.5 * s4 - 1.5, 21.65625 * s6 - 29.53125 * s4 + 8.4375, c,
                  (97.5 * s8 - 182.0 * s6 + 105.0 * s4 - 17.5) / 3.0});
    }
    case 18: {  // mmm
      const double a = x2 - y2;
      return put({p2(z), a, p4(z), 0.77778 * (7.0 * z2 - 1.0) * a, a * a - 4.0 * x2 * y2});
    }
    case 19:  // 6/m, 6/mmm
      // The last two terms are the real and imaginary parts of (x + iy)^6, which follow the
      // sixfold axis. Models 20 and 21 use the third and fourth powers in the same way.
      return put({p2(z), p4(z), p6(z), (x2 - y2) * (x2 * x2 - 14.0 * x2 * y2 + y2 * y2),
                  2.0 * x * y * (3.0 * x2 * x2 - 10.0 * x2 * y2 + 3.0 * y2 * y2)});
    case 20:  // -3, hexagonal setting
      return put({p2(z), p4(z), 3.0792 * z * x * (x2 - 3.0 * y2), 3.0792 * z * y * (3.0 * x2 - y2)});
    case 21: {  // 4/m, 4/mmm
      const double t44 = x2 * x2 - 6.0 * x2 * y2 + y2 * y2, s44 = 4.0 * x * y * (x2 - y2);
      const double f = 0.81675 * (11.0 * z2 - 1.0);
      return put({p2(z), p4(z), t44, s44, p6(z), f * t44, f * s44});
    }
    case 22:  // -1
      return put({p2(z), 2.0 * z * x, 2.0 * z * y, x2 - y2, 2.0 * x * y});
    default:
      return 0;
  }
}

void strain(int pattern, int nref, float h, float k, float l, int phase, float& dst2, float sq,
            const metric_type& G, derivative_vector* deriv) {
  // An oversized number stops the run before anything is computed. nref has no other use in this
  // routine.
  if (nref > refinement_state.MaxREFLT) pravon_inout::stop_cond("  Too many reflections passed to STRAIN!", 1);
  dst2 = 0.0f;
  clear(deriv);
  const auto& ph = refinement_state.phase.at(phase);
  const auto& pps = refinement_state.phase_pattern.at(phase).at(pattern);
  const unit_data u = unit_of(pattern);
  const double F = strain_factor(u);
  std::array<double, 15> p{}, d{};
  for (int i = 0; i < 15; ++i) p[i] = param(phase, pattern, pp::prof_slot::Strain1 + i);
  const std::array<double, 3> hv{h, k, l};
  const int model = ph.Strain_Model;
  double value = 0.0;
  int n = 0;
  // Strain_Model has two meanings: with Str = 0 it numbers a specific model, otherwise a value of
  // -2 or 1..14 is a Laue code for the quartic form, and what remains goes to the cell-variance
  // model.
  if (ph.Str == 0) {
    value = specific_strain(model, h, k, l, p.data(), F, sq, hv, G, ph, pps.cell_param, d.data());
    n = 15;
  } else if (model == -2 || (model >= 1 && model <= 14)) {
    std::array<double, 15> m{};
    n = quartic_monomials(model, h, k, l, m);
    // The quartic form is linear in its coefficients, so the derivative is the scaled monomial
    // itself. Nothing prevents a negative sum, and it is passed on unclamped.
    const double f = F / (static_cast<double>(sq) * sq);
    for (int i = 0; i < n; ++i) {
      d[i] = f * m[i];
      value += p[i] * d[i];
    }
  } else {
    value = variance_strain(ph.Laue, h, k, l, p.data(), F, sq, pps.cell_param, d.data());
    n = 10;
  }
  dst2 = static_cast<float>(value);
  if (deriv)
    for (int i = 0; i < n; ++i) (*deriv)[i] = static_cast<float>(d[i]);
}

void sizef(int pattern, int nref, int w, float h, float k, float l, int phase, float& size, float sq,
           const metric_type& G, derivative_vector* deriv) {
  // Zero is the answer for a reflection the model does not select, so the branches below can
  // simply return.
  size = 0.0f;
  clear(deriv);
  const auto& ph = refinement_state.phase.at(phase);
  const unit_data u = unit_of(pattern);
  const double FS = size_factor(u, pattern, w);
  // sz and set_d count parameters from 1, as the models do, and convert to slots and array
  // elements here.
  auto sz = [&](int i) { return param(phase, pattern, pp::prof_slot::Size1 + i - 1); };
  auto set_d = [&](int i, double v) {
    if (deriv) (*deriv)[static_cast<std::size_t>(i - 1)] = static_cast<float>(v);
  };
  auto isotropic = [&] {
    size = static_cast<float>(FS * sz(1));
    set_d(1, FS);
  };
  if (ph.Str >= 2) {
    // With Str of 2 or more the size is a quadratic form in hkl and Size_Model is not consulted.
    // Dividing by sq leaves a dependence on direction alone: (1 0 0) and (2 0 0) get the same
    // value.
    const double f = FS / sq;
    const std::array<double, 6> m{h * h, k * k, l * l, 2.0 * k * l, 2.0 * h * l, 2.0 * h * k};
    double s = 0.0;
    for (int i = 0; i < 6; ++i) {
      s += sz(i + 1) * m[i];
      set_d(i + 1, f * m[i]);
    }
    size = static_cast<float>(f * s);
    return;
  }
  const int model = ph.Size_Model;
  if (model == 0) return;
  // The class tests below need integers, so a satellite is classed by its nearest integer indices.
  const int ih = nint(h), ik = nint(k), il = nint(l);
  const std::array<double, 3> hv{h, k, l};
  switch (model) {
    case 1:
    case -1: {
      const double c = cos_axis(hv, ph.size_axis, ph.size_axis_sq, sq, G);
      // Model 1 scales with the cosine to the axis and -1 with the sine, so a reflection along the
      // axis gets the full value in the first and nearly none in the second.
      const double f = model == 1 ? c : std::sqrt(std::abs(1.0 - c * c));
      size = static_cast<float>(FS * f * sz(1));
      set_d(1, FS * f);
      return;
    }
    case 2:
      if (il != 0 && ih == 0 && ik == 0) isotropic();
      return;
    case 3:
      if (ik != 0 && ih == 0 && il == 0) isotropic();
      return;
    case 4:
      if (ih != 0 && ik == 0 && il == 0) isotropic();
      return;
    case 5:
      if (il == 0 && ih != 0 && ik != 0) isotropic();
      return;
    case 6:
      if (ik == 0 && ih != 0 && il != 0) isotropic();
      return;
    case 7:
      if (ih == 0 && ik != 0 && il != 0) isotropic();
      return;
    case 8:
      if (pp::IHKL(nref, pattern) != 0) isotropic();
      return;
    case 9:
      if (odd(ih) && odd(ik)) isotropic();
      return;
    case 10:
      if (ik == 0 && !odd(ih + il)) isotropic();
      return;
    case 11:
      if (ih != ik) isotropic();
      return;
    case 12:
      if (odd(ih)) isotropic();
      return;
    case 13:
      if (!odd(ih) && odd(ik)) isotropic();
      return;
    case 14:
      if (odd(il) && (odd(ih) || odd(ik))) isotropic();
      return;
    case -14:
      if (odd(il)) isotropic();
      return;
    default:
      break;
  }
  if (model >= -9 && model <= -2) {
    // The negated model number is the number of condition rows, and the matching row j selects
    // size parameter j: model -3 tests up to three rows and uses Size1..Size3.
    const int j = selective_condition(-model, ph.size_cond.data(), true, ih, ik, il, h, k, l);
    if (j > 0) {
      size = static_cast<float>(FS * sz(j));
      set_d(j, FS);
    }
    return;
  }
  if (model >= 15 && model <= 22) {
    const double r = std::sqrt(static_cast<double>(sq));
    double x = 0.0, y = 0.0, z = 0.0;
    if (model == 19 || model == 20) {
      // These axes assume the hexagonal metric (A = B = F), for which x^2 + y^2 + z^2 is 1. For (1
      // 1 0), r = sqrt(3A) gives x = 1.5/1.732 = 0.866 and y = 0.5.
      x = (h + k / 2.0) * std::sqrt(G[0][0]) / r;
      y = (std::sqrt(3.0) / 2.0) * k * std::sqrt(G[1][1]) / r;
      z = l * std::sqrt(G[2][2]) / r;
    } else if (model == 21) {
      x = h * std::sqrt(G[0][0]) / r;
      y = k * std::sqrt(G[1][1]) / r;
      z = l * std::sqrt(G[2][2]) / r;
    } else {
      const auto c = crystal_types::cart_vector("r", {h, k, l}, ph.phase_cell);
      x = c[0] / r;
      y = c[1] / r;
      z = c[2] / r;
    }
    std::array<double, 9> Y{};
    const int n = harmonics(model, x, y, z, Y);
    double s = 0.0;
    for (int i = 1; i <= n; ++i) {
      // The size is linear in the coefficients and may come out negative in some directions, since
      // the harmonics change sign. It is returned as it is.
      s += sz(i) * Y[i - 1];
      set_d(i, FS * Y[i - 1]);
    }
    size = static_cast<float>(FS * s);
    return;
  }
  isotropic();  // -13 .. -10 and every value outside the table
}

void shifhkl(int pattern, int nref, int w, float h, float k, float l, int phase, float t, float& shift,
             float sq, const metric_type& G, derivative_vector* deriv) {
  shift = 0.0f;
  clear(deriv);
  const auto& ph = refinement_state.phase.at(phase);
  const int mods = ph.ModS;
  if (mods == 0) return;
  const unit_data u = unit_of(pattern);
  // The factor serves the selective and generalized models alone. For ModS 1, -1 and 2 the
  // parameter is multiplied by a pure number and so is already in the X unit.
  const double fsh = shift_factor(u, t, sq);
  auto par_at = [&](int s) { return param(phase, pattern, s); };
  auto set_d = [&](int i, double v) {
    if (deriv) (*deriv)[static_cast<std::size_t>(i - 1)] = static_cast<float>(v);
  };
  const std::array<double, 3> hv{h, k, l};
  if (mods == 1 || mods == -1) {
    const double c = cos_axis(hv, ph.shift_axis, ph.shift_axis_sq, sq, G);
    const double f = mods == 1 ? c : std::sqrt(std::abs(1.0 - c * c));
    shift = static_cast<float>(f * par_at(pp::prof_slot::Shift1));
    set_d(1, f);
    return;
  }
  if (mods == 2) {
    const double c = pp::PHASEN(nref, pattern);
    const double lam = wavelength(pattern, w);
    // By Bragg's law this is sin^2(theta). The tangent is formed from it rather than from t, which
    // is tan(theta) for 2theta patterns only. With lambda = 2 and sq = 0.5, s2 = 0.5 and the
    // tangent is 1.
    const double s2 = lam * lam * sq / 4.0;
    const double tant = std::sqrt(std::abs(s2 / (1.0 - s2)));
    shift = static_cast<float>(c * tant * par_at(pp::prof_slot::Shift1));
    set_d(1, c * tant);
    return;
  }
  if (mods >= -10 && mods <= -2) {
    // The shift table has no index restrictions, so the integer indices are passed as zeros and
    // not looked at.
    const int j = selective_condition(-mods, ph.shift_cond.data(), false, 0, 0, 0, h, k, l);
    if (j > 0) {
      shift = static_cast<float>(fsh * par_at(pp::prof_slot::Shf1 + j - 1));
      set_d(j, fsh);
    }
    return;
  }
  if ((mods >= 101 && mods <= 114) || mods == -102) {
    // The Laue code is ModS - 100, so 104 uses the lists of code 4, and -102 stands for code -2.
    // Other values of ModS that reach this point leave the shift at zero.
    const int code = mods == -102 ? -2 : mods - 100;
    std::array<double, 6> q{};
    std::array<double, 15> m{};
    const int nq = quadratic_monomials(code, h, k, l, q);
    const int nm = quartic_monomials(code, h, k, l, m);
    double s = 0.0;
    for (int i = 0; i < nq; ++i) {
      s += par_at(pp::prof_slot::D2_Shf + i) * q[i];
      set_d(i + 1, fsh * q[i]);
    }
    for (int i = 0; i < nm; ++i) {
      s += par_at(pp::prof_slot::D4_Shf + i) * m[i];
      // Quartic derivatives follow directly after the nq quadratic ones. The triclinic code needs
      // 6 + 15 = 21 elements, exactly the length of the derivative vector, while the parameters
      // come from two separate slot ranges.
      set_d(nq + i + 1, fsh * m[i]);
    }
    shift = static_cast<float>(fsh * s);
  }
}

}  // namespace micro_structure_mod
