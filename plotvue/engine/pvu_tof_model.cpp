#include "pvu_tof_model.h"

#include <algorithm>
#include <cmath>

#include "TSLB_Profile_TOF.h"
#include "fortio_text.h"

namespace tof_diffraction {

optimization_lsq::lsq_parameter_vector_type vs;
optimization_lsq::lsq_control_type c;
int nbac = 0;
std::array<float, max_background_points> bac_pos{};
float dtt = 0;
std::string title;
std::string filecode;
int npeakx = 0, jobtyp = 0, itype = 0, icont = 0;
float tof_init = 0, tof_fin = 0;

namespace {

using optimization_lsq::max_parameters;

// What the refresh keeps per peak: the intensity, the d-dependent variance and its three
// derivative factors (d^4, d^2, 1) for Sig-2, Sig-1 and Sig-0.
struct peak_cache {
  float intensity = 0, sigma2_d = 0;
  float f_sig2 = 0, f_sig1 = 0, f_sig0 = 0;
  // d sigma2_d / d position: the variance follows the peak's d-spacing.
  float f_pos = 0;
};
std::array<peak_cache, max_peaks> peaks{};
int n_peaks = 0;

// The full vector of the last refresh, and the free index (0-based, -1 when fixed) of each
// parameter of the vector.
std::array<float, max_parameters> p{};
std::array<int, max_parameters> free_index{};

constexpr float ln4 = 1.38629436f;

// The background at x from the heights b[0..nbac): the first segment holding x, else the
// line through the first two heights stretched over the whole range of the points.
// u is the weight of the upper height and j the 0-based index of the lower one.
float background(float x, const float* b, int& j, float& u) {
  for (int s = 0; s + 1 < nbac; ++s) {
    if (bac_pos[s] <= x && x <= bac_pos[s + 1]) {
      j = s;
      u = (x - bac_pos[s]) / (bac_pos[s + 1] - bac_pos[s]);
      return b[s] + (b[s + 1] - b[s]) * u;
    }
  }
  j = 0;
  u = (x - bac_pos[0]) / (bac_pos[nbac - 1] - bac_pos[0]);
  return b[0] + (b[1] - b[0]) * u;
}

// The shape of peak k (0-based) at x from the full vector q, its variance sigma2_d given.
// Returns false when x lies outside the peak's window (no contribution).
struct peak_shape {
  float value = 0;
  tof_profiles::deriv_tof_type d;
};
bool peak_at(const float* q, int k, float sigma2_d, float x, bool derivs, peak_shape& out) {
  const int m = 6 + nbac + 6 * k;  // 0-based index of the position
  const float pos = q[m];
  const float dt = x - pos;
  const float h = 2.35482f * std::sqrt(std::fabs(q[m + 2] + sigma2_d));
  const float alfa = q[0] + q[m + 3];
  const float beta = q[1] + q[m + 4];
  const float rate = x <= pos ? alfa : beta;
  if (std::fabs(dt) > 15.0f * (ln4 / rate + h)) return false;
  const float eta = q[5] + q[m + 5];
  tof_profiles::tof_jorgensen_vondreele(dt, alfa, beta, h, eta, out.value, derivs ? &out.d : nullptr);
  return true;
}

bool mixing_on(int i) { return std::fabs(p[i]) > 1.0e-5f || vs.code[i] == 1; }

void refresh(std::span<const float> a, bool derivs) {
  p.fill(0.0f);
  int j = 0;
  for (int i = 0; i < vs.np && i < max_parameters; ++i) {
    if (vs.code[i] != 0) {
      free_index[i] = j;
      p[i] = a[j++];
    } else {
      free_index[i] = -1;
      p[i] = vs.pv[i];
    }
  }
  tof_profiles::tof_lorentzian_on = mixing_on(5);
  n_peaks = (vs.np - nbac - 1) / 6;
  if (n_peaks > max_peaks) n_peaks = max_peaks;
  if (n_peaks < 0) n_peaks = 0;
  for (int k = 0; k < n_peaks; ++k) {
    const int m = 6 + nbac + 6 * k;
    peak_cache& pk = peaks[k];
    pk.intensity = p[m + 1];
    if (mixing_on(m + 5)) tof_profiles::tof_lorentzian_on = true;
    const float d = p[m] / dtt;
    const float d2 = d * d, d4 = d2 * d2;
    pk.sigma2_d = p[4] + p[3] * d2 + p[2] * d4;
    if (derivs) {
      pk.f_pos = (2.0f * p[3] * d + 4.0f * p[2] * d2 * d) / dtt;
      if (pk.sigma2_d > 1.0e-4f) {
        pk.f_sig2 = d4;
        pk.f_sig1 = d2;
        pk.f_sig0 = 1.0f;
      } else {
        pk.f_sig2 = pk.f_sig1 = pk.f_sig0 = 0.0f;
      }
    }
  }
}

// der of the vector's parameter i (0-based) += v, when that parameter is free.
inline void add(std::span<float> der, int i, float v) {
  const int j = free_index[i];
  if (j >= 0) der[j] += v;
}

// A name of the vector: the prefix followed by the number, blank-padded to 15 characters.
std::string numbered_name(std::string_view prefix, int n) {
  return fortio::fixlen(std::string(prefix) + std::to_string(n), 15);
}

}  // namespace

void set_nampar(int n_background, int n_peaks_named) {
  for (auto& name : vs.nampar) name = std::string(15, ' ');
  static const char* const globals[6] = {"Global-alpha", "Global-beta", "Global-Sig-2",
                                         "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  for (int i = 0; i < 6; ++i) vs.nampar[i] = fortio::fixlen(globals[i], 15);
  for (int j = 1; j <= n_background && 5 + j < max_parameters; ++j)
    vs.nampar[5 + j] = numbered_name("background_", j);
  static const char* const per_peak[6] = {"Bragg_Pos_", "Intensity_", "Shf_Sigma_",
                                          "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
  for (int k = 1; k <= n_peaks_named; ++k) {
    const int m = 6 + n_background + 6 * (k - 1);
    for (int l = 0; l < 6 && m + l < max_parameters; ++l) vs.nampar[m + l] = numbered_name(per_peak[l], k);
  }
}

void sum_jorgensen_vondreele_peaks(int i, float xi, float& yci, std::span<const float> a,
                                   std::span<float> der) {
  const bool derivs = !der.empty();
  if (i == 1) refresh(a, derivs);
  if (derivs) std::fill(der.begin(), der.end(), 0.0f);

  int jb = 0;
  float u = 0;
  float y = background(xi, &p[6], jb, u);
  if (derivs) {
    add(der, 6 + jb, 1.0f - u);
    add(der, 7 + jb, u);
  }
  peak_shape s;
  for (int k = 0; k < n_peaks; ++k) {
    const peak_cache& pk = peaks[k];
    if (!peak_at(p.data(), k, pk.sigma2_d, xi, derivs, s)) continue;
    y += pk.intensity * s.value;
    if (!derivs) continue;
    const int m = 6 + nbac + 6 * k;
    const float in = pk.intensity;
    const float d_alfa = in * s.d.alfa, d_beta = in * s.d.beta, d_var = in * s.d.sigma,
                d_eta = in * s.d.eta;
    add(der, 0, d_alfa);
    add(der, 1, d_beta);
    add(der, 2, d_var * pk.f_sig2);
    add(der, 3, d_var * pk.f_sig1);
    add(der, 4, d_var * pk.f_sig0);
    add(der, 5, d_eta);
    add(der, m, -in * s.d.dt + d_var * pk.f_pos);
    add(der, m + 1, s.value);
    add(der, m + 2, d_var);
    add(der, m + 3, d_alfa);
    add(der, m + 4, d_beta);
    add(der, m + 5, d_eta);
  }
  yci = y;
}

void tof_sub_profile_jorgensen_vondreele(int nobs, const float* x, int nmax,
                                         std::vector<std::vector<float>>& sub) {
  const int n = std::min(n_peaks, nmax);
  sub.assign(static_cast<std::size_t>(std::max(n, 0)), std::vector<float>(static_cast<std::size_t>(nobs), 0.0f));
  peak_shape s;
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < nobs; ++i) {
      int jb = 0;
      float u = 0;
      float y = background(x[i], &vs.pv[6], jb, u);
      if (peak_at(vs.pv.data(), k, peaks[k].sigma2_d, x[i], false, s)) y += peaks[k].intensity * s.value;
      sub[k][i] = y;
    }
  }
}

float backa_tof(float x) {
  int j = 0;
  float u = 0;
  return background(x, &vs.pv[6], j, u);
}

void reset() {
  vs = {};
  c = {};
  nbac = 0;
  bac_pos.fill(0.0f);
  dtt = 0;
  title.clear();
  filecode.clear();
  npeakx = jobtyp = itype = icont = 0;
  tof_init = tof_fin = 0;
  peaks.fill(peak_cache{});
  n_peaks = 0;
}

}  // namespace tof_diffraction
