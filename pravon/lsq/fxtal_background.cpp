// The background of a pattern at the start of each least-squares cycle, from
// its current coefficients: refined interpolated points, a cosine series or
// a polynomial, then the Debye-like terms and the additional profiles. The
// pattern calculation takes each coefficient's derivative from the same
// basis functions.
#include <cmath>
#include <vector>

#include "TSLB_math_gen.h"
#include "fxtal.h"
#include "fxtal_detail.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;

namespace {

constexpr double pi = 3.14159265358979323846;

// The refined interpolated points: the nodes, with one node more at Thmax
// when the last point lies before it (the background is flat to the end).
void interpolated_points(int p) {
  pp::pattern_state& pat = pp::refinement_state.pattern(p);
  const int npts = pat.NPTS;
  int n = pat.Nba;
  if (n < 1 || npts < 1) return;
  // Kept from cycle to cycle: a refined background allocates nothing after
  // the first.
  static std::vector<float> X, V;
  X.assign(static_cast<std::size_t>(n) + 2, 0.0f);
  V.assign(static_cast<std::size_t>(n) + 2, 0.0f);
  for (int k = 1; k <= n; ++k) {
    X[static_cast<std::size_t>(k)] = pat.bkg_point_x(k);
    V[static_cast<std::size_t>(k)] = pat.pattern_params(12 + k).value;
  }
  int k1 = 1;
  if (pat.Thmin <= X[1]) {
    k1 = std::clamp(lsd::point_index(p, X[1]), 1, npts);
    for (int i = 1; i <= k1; ++i) pp::BK(i, p) = V[1];
  }
  if (X[static_cast<std::size_t>(n)] <= pat.Thmax) {
    // The closing node's position has its place after the points; its value
    // stays here, clear of the global slots that follow the heights.
    ++n;
    X[static_cast<std::size_t>(n)] = pat.Thmax;
    V[static_cast<std::size_t>(n)] = V[static_cast<std::size_t>(n - 1)];
    pat.bkg_point_x(n) = pat.Thmax;
  }
  int k = 2;
  for (int i = k1; i <= npts; ++i) {
    const float x = pp::TXV(i, p);
    while (k <= n && !(x < X[static_cast<std::size_t>(k)])) ++k;
    // Beyond the last node BK is kept; a point on it takes its value.
    if (k > n) {
      if (x != X[static_cast<std::size_t>(n)]) break;
      k = n;
    }
    const float dx = X[static_cast<std::size_t>(k)] - X[static_cast<std::size_t>(k - 1)];
    const float slope = std::fabs(dx) <= 1.0e-4f ? 0.0f : (V[static_cast<std::size_t>(k)] - V[static_cast<std::size_t>(k - 1)]) / dx;
    pp::BK(i, p) = (x - X[static_cast<std::size_t>(k - 1)]) * slope + V[static_cast<std::size_t>(k - 1)];
    // The next point's node search starts at node k - 1.
    k = std::max(2, k - 1);
  }
}

float glb(const pp::pattern_state& pat, int k) { return pat.pattern_params(k).value; }

// The scattering vector of abscissa x.
double scattering_q(const pp::pattern_state& pat, float x) {
  switch (pat.Uni) {
    case 0:
      return 4.0 * pi * std::sin(x * pi / 360.0) / pat.lambda1;
    case 1: {
      const double c = glb(pat, pp::glb_slot::Dtt1) + pat.Dtt1_i;
      return x > 0.0f ? 2.0 * pi * c / x : 0.0;
    }
    case 2:
      return 2.0 * pi * x / (glb(pat, pp::glb_slot::StE1) + pat.Dtt1_i);
    case 3:
      return x;
    case 4:
      return x / (4.0 * pi);
    default:
      return 0.0;
  }
}

}  // namespace

int background_recomputed(int p) {
  const pp::pattern_state& pat = pp::refinement_state.pattern(p);
  return pat.bkg_refined != 0 || pat.Nba == 0 ||
                 (pat.Nba_sign == -1 && (pat.Nba == 1 || pat.Nba == 3 || pat.Nba == 4))
             ? 1
             : 0;
}

void cycle_background(int p) {
  pp::pattern_state& pat = pp::refinement_state.pattern(p);
  if (pat.bkg_computed_in_cycle == 0) return;
  const int npts = pat.NPTS;
  if (pat.bkg_refined != 0) {
    interpolated_points(p);
  } else if (pat.Nba == 4 && pat.Nba_sign == -1) {
    for (int i = 1; i <= npts; ++i) {
      const float x = pp::TXV(i, p);
      const double u = pat.Uni == 1 ? 180.0 * x / pat.Thmax : x;
      double b = glb(pat, 13);
      for (int j = 1; j <= 11; ++j) b += glb(pat, 13 + j) * math_gen::cosd_dp(j * u);
      pp::BK(i, p) = static_cast<float>(b);
    }
  } else {
    if (pat.Bkpos == 0.0f)
      pravon_inout::stop_cond(fortio::write_str("(a,i3,a)", " => Background origin Bkpos = 0 for pattern #", p,
                                                ": the polynomial background needs Bkpos /= 0"),
                              1);
    const auto plus_zero = [&](int k) {
      const float c = pat.pattern_params(k).value;
      return c == 0.0f && !std::signbit(c);
    };
    const bool inverse_terms_zero = plus_zero(22) && plus_zero(23) && plus_zero(24);
    for (int i = 1; i <= npts; ++i) {
      const double x = pp::TXV(i, p);
      const double t = x / pat.Bkpos - 1.0;
      double b = glb(pat, 13), tj = 1.0;
      for (int j = 1; j <= 8; ++j) {
        tj *= t;
        b += glb(pat, 13 + j) * tj;
      }
      // The 1/x^n terms have no value at x = 0: they are left out there.
      // With coefficients of +0 their sum is +0 (no division needed).
      if (x != 0.0)
        b += inverse_terms_zero && !std::isnan(x) ? 0.0
                                                  : glb(pat, 22) / x + glb(pat, 23) / (x * x) + glb(pat, 24) / (x * x * x);
      pp::BK(i, p) = static_cast<float>(b);
    }
  }
  if (pat.bkg_refined == 0 && pat.Nba == 1 && pat.Nba_sign == -1) {
    for (int i = 1; i <= npts; ++i) {
      const double q = scattering_q(pat, pp::TXV(i, p));
      if (!(q > 0.0)) continue;
      double add = 0.0;
      for (int k = 1; k <= 6; ++k) {
        const double a = q * glb(pat, 30 + k);
        // sin(a)/a tends to 1 as the distance goes to 0.
        add += glb(pat, 24 + k) * (a != 0.0 ? std::sin(a) / a : 1.0);
      }
      pp::BK(i, p) += static_cast<float>(add);
    }
  }
  if ((pat.MORE == 2 || pat.MORE == 3) && pat.n_bkg_profiles > 0)
    for (int k = 1; k <= pat.n_bkg_profiles; ++k) {
      const float c = glb(pat, 212 + k);
      for (int i = 1; i <= npts; ++i) pp::BK(i, p) += c * pp::bk_pr(i, k, p);
    }
}
