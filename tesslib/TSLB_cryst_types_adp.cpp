// crystal_types: displacement-parameter conversions, the equivalent
// isotropic U, the change of setting of a cell and its crystal family.
#include <cmath>

#include "TSLB_cryst_types.h"
#include "TSLB_math_gen.h"
#include "fortio.h"

namespace crystal_types {

namespace {

// The constants as 32-bit reals.
constexpr float quarter = 0.25f;
constexpr float four = 4.0f;
constexpr float two_pi2 = 19.739208f;        // 2 pi^2
constexpr float eight_pi2 = 78.956833f;      // 8 pi^2
// Rounded separately from eight_pi2, so B to U and back can differ from the start value in the
// last digit.
constexpr float inv_eight_pi2 = 0.012665148f;  // 1/(8 pi^2)
constexpr float one_third = 0.33333334f;
constexpr float family_tol = 1.0e-4f;
constexpr float right_angle = 90.0f;
constexpr float hex_angle = 120.0f;

// Products a_i* a_j* of a tensor term: the diagonal of GR for the diagonal
// terms, rcell products for the cross terms (11, 22, 33, 12, 13, 23).
std::array<double, 6> recip_products(const crystal_cell_type& cell) {
  const double r1 = cell.rcell[0], r2 = cell.rcell[1], r3 = cell.rcell[2];
  // The cross terms leave out the cosines of the reciprocal angles, which the off-diagonal
  // elements of GR contain. The cell must have both GR and rcell filled.
  return {cell.GR[0][0], cell.GR[1][1], cell.GR[2][2], r1 * r2, r1 * r3, r2 * r3};
}

// Multiplying leads to beta, dividing leads back. With a* = 0.1 and B11 = 2, beta11 = 0.25 * 2 *
// 0.01 = 0.005. The work is in double and rounded once per term; a zero reciprocal length makes
// the division give an infinity or NaN.
rvec6 scaled(const rvec6& t, const crystal_cell_type& cell, double factor, bool multiply) {
  const auto p = recip_products(cell);
  rvec6 r{};
  for (int k = 0; k < 6; ++k)
    r[k] = static_cast<float>(multiply ? factor * t[k] * p[k] : t[k] / (factor * p[k]));
  return r;
}

rvec6 times(const rvec6& t, float factor) {
  rvec6 r{};
  for (int k = 0; k < 6; ++k) r[k] = static_cast<float>(static_cast<double>(t[k]) * factor);
  return r;
}

// The difference is absolute, not relative, and a NaN compares as not near.
bool near(float x, float y) { return std::fabs(x - y) <= family_tol; }


}  // namespace

// ------------------------------------------------ displacement parameters

rvec6 convert_b_betas(const rvec6& b, const crystal_cell_type& cell) { return scaled(b, cell, quarter, true); }

rvec6 convert_betas_b(const rvec6& beta, const crystal_cell_type& cell) {
  const auto p = recip_products(cell);
  rvec6 r{};
  // Multiplying by 4 undoes the factor 0.25: beta11 = 0.005 with a* = 0.1 gives B11 = 2 again.
  for (int k = 0; k < 6; ++k) r[k] = static_cast<float>(static_cast<double>(four) * beta[k] / p[k]);
  return r;
}

rvec6 convert_u_betas(const rvec6& u, const crystal_cell_type& cell) { return scaled(u, cell, two_pi2, true); }

rvec6 convert_betas_u(const rvec6& beta, const crystal_cell_type& cell) {
  return scaled(beta, cell, two_pi2, false);
}

rvec6 convert_b_u(const rvec6& b) { return times(b, inv_eight_pi2); }

rvec6 convert_u_b(const rvec6& u) { return times(u, eight_pi2); }

// One third of the trace of the tensor in Cartesian axes. With right angles a a* = 1 and the
// cosines vanish, so U = (0.01, 0.02, 0.03, ...) gives the mean, 0.02.
float u_equiv(const crystal_cell_type& cell, const rvec6& th_u) {
  const double a = cell.cell[0], b = cell.cell[1], c = cell.cell[2];
  const double r1 = cell.rcell[0], r2 = cell.rcell[1], r3 = cell.rcell[2];
  const double ca = math_gen::cosd_sp(cell.ang[0]);
  const double cb = math_gen::cosd_sp(cell.ang[1]);
  const double cg = math_gen::cosd_sp(cell.ang[2]);
  // Each cross term counts twice because the tensor stores one of two symmetric elements. Term 12
  // goes with gamma, 13 with beta and 23 with alpha.
  const double sum = a * a * r1 * r1 * th_u[0] + b * b * r2 * r2 * th_u[1] + c * c * r3 * r3 * th_u[2] +
                     2.0 * a * b * r1 * r2 * cg * th_u[3] + 2.0 * a * c * r1 * r3 * cb * th_u[4] +
                     2.0 * b * c * r2 * r3 * ca * th_u[5];
  return static_cast<float>(static_cast<double>(one_third) * sum);
}

// ------------------------------------------------- settings and family

void change_setting_cell(const crystal_cell_type& cell, const rmat3& mat, crystal_cell_type& celln,
                         std::optional<std::string_view> matkind) {
  const bool it = matkind && matkind->size() >= 2 && (matkind->substr(0, 2) == "it" || matkind->substr(0, 2) == "IT");
  // G' = M^T G M (columns give the new axes) or M G M^T (rows do).
  double g[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) {
          // The transposition is done by swapping indices. For a cubic cell of edge 5, a new axis
          // (1, 1, 0) gives g = 25 + 25 = 50, a length of 7.071.
          const double mik = it ? mat[k][i] : mat[i][k];
          const double mjl = it ? mat[l][j] : mat[j][l];
          s += mik * static_cast<double>(cell.GD[k][l]) * mjl;
        }
      g[i][j] = s;
    }
  // Only the metric is carried on, so the handedness of mat is lost. An all-zero new axis has
  // length 0 and makes the cosines below 0/0.
  const rvec3 len{static_cast<float>(std::sqrt(g[0][0])), static_cast<float>(std::sqrt(g[1][1])),
                  static_cast<float>(std::sqrt(g[2][2]))};
  const rvec3 ang{
      math_gen::acosd_sp(static_cast<float>(g[1][2] / (static_cast<double>(len[1]) * len[2]))),
      math_gen::acosd_sp(static_cast<float>(g[0][2] / (static_cast<double>(len[0]) * len[2]))),
      math_gen::acosd_sp(static_cast<float>(g[0][1] / (static_cast<double>(len[0]) * len[1])))};
  // The old cell is not read after the metric loop, so celln may be the same object as cell.
  set_crystal_cell(len, ang, celln);
}

void get_cryst_family(const crystal_cell_type& cell, std::string& car_family, std::string& car_symbol,
                      std::string& car_system) {
  // Blanked first, so that the early return below leaves no old text behind.
  fortio::assign_out(car_family, "");
  fortio::assign_out(car_symbol, "");
  fortio::assign_out(car_system, "");
  for (int k = 0; k < 3; ++k) {
    const float len = cell.cell[k], ang = cell.ang[k];
    // The negated comparisons also reject NaN; isfinite is needed for an infinite length, which
    // would pass len > 0.
    if (!std::isfinite(len) || !std::isfinite(ang) || !(len > 0.0f) || !(ang > 0.0f) || !(ang < 180.0f)) {
      err_crys = true;
      err_crys_mess = fortio::fixlen(" Error obtaining Crystal Familiy", err_crys_mess_len);
      return;
    }
  }
  const float a = cell.cell[0], b = cell.cell[1], c = cell.cell[2];
  const float al = cell.ang[0], be = cell.ang[1], ga = cell.ang[2];
  const bool ab = near(a, b), ac = near(a, c);
  const int n90 = (near(al, right_angle) ? 1 : 0) + (near(be, right_angle) ? 1 : 0) + (near(ga, right_angle) ? 1 : 0);

  std::string_view family = "Triclinic", symbol = "a", system = "Triclinic";
  if (n90 == 3) {
    // Only a is compared with b and c. Lengths 5, 7, 5 with right angles have ac but not ab, so
    // they end as orthorhombic.
    if (ab && ac) {
      family = system = "Cubic";
      symbol = "c";
    } else if (ab) {
      family = system = "Tetragonal";
      symbol = "t";
    } else {
      family = system = "Orthorhombic";
      symbol = "o";
    }
  } else if (n90 == 2 && near(ga, hex_angle) && ab) {
    // As gamma is 120, the two right angles must be alpha and beta. This test has to precede the
    // plain n90 == 2 branch, which would call the cell monoclinic.
    family = system = "Hexagonal";
    symbol = "h";
  } else if (n90 == 0 && ab && ac && near(be, al) && near(ga, al)) {
    // Rhombohedral axes: the one case where family and system differ.
    family = "Hexagonal";
    symbol = "h";
    system = "Trigonal";
  } else if (n90 == 2) {
    family = system = "Monoclinic";
    symbol = "m";
  }
  fortio::assign_out(car_family, family);
  fortio::assign_out(car_symbol, symbol);
  fortio::assign_out(car_system, system);
}

}  // namespace crystal_types
