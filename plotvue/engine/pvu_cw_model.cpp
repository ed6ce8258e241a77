/*
 * Computes the calculated intensity of a diffraction pattern at one point, and its derivatives by
 * the refined parameters, for a least-squares optimizer. The call for point 1 expands the free
 * parameters into a full vector and works out widths, mixings and positions per peak; calls for
 * other points reuse these values, so point 1 has to come first in each pass. The single-peak
 * curves rest on the same cache, while the background function reads only the stored fit state.
 * The cache lives in namespace-level variables, so two fits cannot run at the same time.
 */
#include "pvu_cw_model.h"

#include <algorithm>
#include <cmath>

#include "TSLB_Profile_Finger.h"
#include "plotvue_params.h"

namespace cw_peak_fit {

optimization_lsq::lsq_control_type c;
std::string title, filecode;
bool asymmetry_on = false;

float ratio = 1.0f;
std::array<float, max_peaks> fwhm1{}, fwhm2{}, eta1{}, eta2{};
std::array<float, max_peaks> der_u{}, der_v{}, der_w{}, der_z{}, der_x{};
std::array<float, max_peaks> der_u2{}, der_v2{}, der_w2{}, der_z2{}, der_x2{};
float hg = 0, eta = 0;

namespace {

constexpr float to_rad = 0.017453292519943295f;
std::size_t u(int i) { return static_cast<std::size_t>(i); }

// What the last refresh built: the full parameter vector, the free index of each
// parameter (-1 when fixed), and per peak the component intensities, the second
// position and d(2theta2)/d(2theta1).
std::array<float, max_parameters> p{};
std::array<int, max_parameters> free_of{};
std::array<float, max_peaks> int1{}, int2{}, pos2{}, dpos2{};
// Derivatives of the whole vector at one point (scattered to the free ones).
std::array<float, max_parameters> dfull{};
int peaks_refreshed = 0;
bool two_components() { return jobtyp != 2 && jobtyp != 4; }

int first_index(int k) { return 9 + n_ba + 4 * (k - 1); }  // 0-based position of peak k

// The Caglioti width at theta and its derivative factors.
void widths(float theta, float z, float shift, float& fwhm, float& du, float& dv, float& dw, float& dz,
            bool with_der) {
  const float t = std::tan(theta), co = std::cos(theta);
  // The max keeps a negative sum from giving NaN under the root. hg is shared and overwritten by
  // each call, so it ends up with the value of the last component computed.
  hg = std::sqrt(std::max(0.0f, p[3] * t * t + p[4] * t + p[5]));
  fwhm = z / co + hg + shift;
  if (!with_der) return;
  // The factors divide by hg, so they are set to 0 when it is close to zero. With U = V = 0 and W
  // = 0.04, hg is 0.2 and dw is 1 / 0.4 = 2.5.
  if (hg > 1.0e-4f) {
    du = t * t / (2.0f * hg);
    dv = t / (2.0f * hg);
    dw = 1.0f / (2.0f * hg);
  } else {
    du = dv = dw = 0.0f;
  }
  dz = z > 1.0e-6f ? 1.0f / co : 0.0f;
}

void refresh(std::span<const float> a, bool with_der) {
  p.fill(0.0f);
  // a holds just the free parameters, in the order of the nonzero codes. Codes 1, 0, 1 give
  // free_of 0, -1, 1, so a[1] is the third parameter. Where a is too short, the value in vs.pv is
  // used.
  for (int i = 0, j = 0; i < vs.np && i < max_parameters; ++i)
    if (vs.code[u(i)] != 0) {
      free_of[u(i)] = j;
      p[u(i)] = j < static_cast<int>(a.size()) ? a[u(j)] : vs.pv[u(i)];
      ++j;
    } else {
      free_of[u(i)] = -1;
      p[u(i)] = vs.pv[u(i)];
    }
  const float r = p[0];
  // The listed intensity is the sum of both components. With R = 0.5 and an intensity of 300 the
  // first gets 200 and the second 0.5 x 200 = 100.
  ratio = 1.0f / (1.0f + r);
  peaks_refreshed = std::min(peak_count(), max_peaks);
  for (int k = 1; k <= peaks_refreshed; ++k) {
    const int m = first_index(k);
    const auto q = u(k - 1);
    const float tt1 = p[u(m)];
    const float th1 = 0.5f * tt1 * to_rad;
    int1[q] = ratio * p[u(m + 1)];
    widths(th1, p[6], p[u(m + 2)], fwhm1[q], der_u[q], der_v[q], der_w[q], der_z[q], with_der);
    eta1[q] = p[7] + p[8] * tt1 + p[u(m + 3)];
    der_x[q] = tt1;
    if (two_components()) {
      // By Bragg's law sin(theta2) = rla sin(theta1) for the same lattice planes. The factor 360 /
      // pi turns theta in radians into 2theta in degrees, and the root below is cos(theta2), so
      // dpos2 is rla cos(theta1) / cos(theta2).
      const float s = rla * std::sin(th1);
      const float th2 = std::asin(s);
      pos2[q] = th2 * 360.0f / 3.14159265358979f;
      dpos2[q] = rla * std::cos(th1) / std::sqrt(1.0f - s * s);
      int2[q] = r * int1[q];
      widths(th2, p[6], p[u(m + 2)], fwhm2[q], der_u2[q], der_v2[q], der_w2[q], der_z2[q], with_der);
      eta2[q] = p[7] + p[8] * pos2[q] + p[u(m + 3)];
      der_x2[q] = pos2[q];
    } else {
      pos2[q] = tt1;
      int2[q] = 0.0f;
      dpos2[q] = 1.0f;
      fwhm2[q] = 0.0f;
    }
  }
}

// The background segment of x: the heights' indices (0-based) and the fraction u.
void segment(float x, const float* heights, float& bkg, int& j0, float& frac) {
  // heights is a whole parameter vector, p or vs.pv, with the background starting at index 9. The
  // first match wins, so an x on an inner background point belongs to the segment on its left.
  int j = -1;
  for (int k = 0; k + 1 < n_ba; ++k)
    if (bac_pos[u(k)] <= x && x <= bac_pos[u(k + 1)]) {
      j = k;
      break;
    }
  if (j >= 0) {
    // Positions 10 and 20 with heights 100 and 200 give a fraction of 0.5 and a background of 150
    // at x = 15.
    frac = (x - bac_pos[u(j)]) / (bac_pos[u(j + 1)] - bac_pos[u(j)]);
  } else {
    j = 0;
    frac = (x - bac_pos[0]) / (bac_pos[u(n_ba - 1)] - bac_pos[0]);
  }
  j0 = j;
  bkg = heights[u(9 + j)] + (heights[u(10 + j)] - heights[u(9 + j)]) * frac;
}

struct component {
  float value = 0, dpos = 0, dgam = 0, deta = 0, dsl = 0, ddl = 0;
  bool inside = false;
};

component profile(float mixing, float fwhm, float x, float pos, float window, bool strict) {
  component cp;
  // The distance in units of half the FWHM: with a FWHM of 0.1, a window of 80 reaches 4 degrees
  // to each side. Beyond it the component keeps its zeros.
  const float reach = std::fabs(x - pos) * 2.0f / fwhm;
  cp.inside = strict ? reach < window : reach <= window;
  if (cp.inside)
    prof_finger::prof_val(mixing, fwhm, p[1], p[2], x, pos, cp.dpos, cp.dgam, cp.deta, cp.dsl, cp.ddl, cp.value,
                          asymmetry_on);
  return cp;
}

}  // namespace

int peak_count() { return plotvue_params::pv.npeak; }

void set_nampar(int nba, int npeak) {
  for (auto& n : vs.nampar) n.assign(optimization_lsq::name_length, ' ');
  auto put = [](int i, std::string name) {
    if (i < 0 || i >= max_parameters) return;
    name.resize(optimization_lsq::name_length, ' ');
    vs.nampar[u(i)] = name;
  };
  const char* globals[] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                           "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
  for (int i = 0; i < 9; ++i) put(i, globals[i]);
  for (int j = 1; j <= nba; ++j) put(8 + j, "background_" + std::to_string(j));
  for (int k = 1; k <= npeak; ++k) {
    const int m = 9 + nba + 4 * (k - 1);
    const std::string n = std::to_string(k);
    put(m, "Bragg_Pos_" + n);
    put(m + 1, "Intensity_" + n);
    put(m + 2, "Shf_Gamma_" + n);
    put(m + 3, "Shf_EtaPV_" + n);
  }
}

void sum_pv_peaks(int i, float xi, float& yci, std::span<const float> a, std::span<float> der) {
  const bool with_der = !der.empty();
  // The width factors are rebuilt only if this call asks for derivatives, so a pass that needs
  // them must ask from point 1 on.
  if (i == 1) refresh(a, with_der);
  float bkg = 0, frac = 0;
  int j0 = 0;
  segment(xi, p.data(), bkg, j0, frac);
  const bool second = two_components();
  // The global entries below are summed over the peaks, and background heights outside the current
  // segment must come out as 0, so old values have to go first.
  if (with_der) std::fill_n(dfull.begin(), std::min(vs.np, max_parameters), 0.0f);
  float peaks = 0, sum_i1p2 = 0;
  for (int k = 1; k <= peaks_refreshed; ++k) {
    const auto q = u(k - 1);
    const int m = first_index(k);
    eta = std::max(eta1[q], 1.0e-6f);
    const component c1 = profile(eta, fwhm1[q], xi, p[u(m)], 80.0f, true);
    // Keeps its zeros for a single component, so the second terms below vanish whatever the second
    // set of width factors still holds.
    component c2;
    if (second) c2 = profile(eta2[q], fwhm2[q], xi, pos2[q], 80.0f, false);
    const float i1 = int1[q], i2 = int2[q];
    peaks += i1 * c1.value + i2 * c2.value;
    if (!with_der) continue;
    const float g1 = i1 * c1.dgam, g2 = i2 * c2.dgam;
    const float e1 = i1 * c1.deta, e2 = i2 * c2.deta;
    sum_i1p2 += i1 * c2.value;
    dfull[1] += i1 * c1.dsl + i2 * c2.dsl;
    dfull[2] += i1 * c1.ddl + i2 * c2.ddl;
    dfull[3] += der_u[q] * g1 + der_u2[q] * g2;
    dfull[4] += der_v[q] * g1 + der_v2[q] * g2;
    dfull[5] += der_w[q] * g1 + der_w2[q] * g2;
    dfull[6] += der_z[q] * g1 + der_z2[q] * g2;
    dfull[7] += e1 + e2;
    dfull[8] += der_x[q] * e1 + der_x2[q] * e2;
    dfull[u(m)] = i1 * c1.dpos + i2 * c2.dpos * dpos2[q];
    dfull[u(m + 1)] = (c1.value + p[0] * c2.value) / (1.0f + p[0]);
    dfull[u(m + 2)] = g1 + g2;
    dfull[u(m + 3)] = e1 + e2;
  }
  yci = bkg + peaks;
  if (!with_der) return;
  // peaks is the sum of I (P1 + R P2) / (1 + R). Its slope by R is the sum of I P2 / (1 + R),
  // collected in sum_i1p2, less peaks / (1 + R).
  dfull[0] = second ? sum_i1p2 - peaks / (1.0f + p[0]) : 0.0f;
  dfull[u(9 + j0)] = 1.0f - frac;
  dfull[u(10 + j0)] = frac;
  // Fixed parameters have index -1 and are left out; the others land at the place they have in a.
  for (int n = 0; n < vs.np && n < max_parameters; ++n)
    if (const int j = free_of[u(n)]; j >= 0 && j < static_cast<int>(der.size())) der[u(j)] = dfull[u(n)];
}

void cwl_sub_profile(int nobs, std::span<const float> x, int nmax, std::span<float> sub) {
  // Needs an earlier call of sum_pv_peaks for point 1. Without one the peak count is still 0 and
  // sub stays untouched.
  const int peaks = std::min(peaks_refreshed, nmax);
  const bool second = two_components();
  for (int k = 1; k <= peaks; ++k) {
    const auto q = u(k - 1);
    const int m = first_index(k);
    const float pos = vs.pv[u(m)];
    const float e1 = std::max(eta1[q], 1.0e-6f);
    for (int i = 0; i < nobs; ++i) {
      float bkg = 0, frac = 0;
      int j0 = 0;
      segment(x[u(i)], vs.pv.data(), bkg, j0, frac);
      float y = bkg + int1[q] * profile(e1, fwhm1[q], x[u(i)], pos, 25.0f, true).value;
      if (second) y += int2[q] * profile(eta2[q], fwhm2[q], x[u(i)], pos2[q], 25.0f, true).value;
      // One column per peak: with 100 points, peak 2 starts at sub[100]. sub must have room for
      // peaks x nobs values.
      sub[u(k - 1) * u(nobs) + u(i)] = y;
    }
  }
}

// Follows the stored parameters in vs.pv and not the trial values of the last refresh, so it needs
// no model call before it.
float backa_cwl(float x) {
  float bkg = 0, frac = 0;
  int j0 = 0;
  segment(x, vs.pv.data(), bkg, j0, frac);
  return bkg;
}

}  // namespace cw_peak_fit
