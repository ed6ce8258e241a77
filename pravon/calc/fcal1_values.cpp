// The Bragg sums of a constant-wavelength pattern without derivatives,
// reflection by reflection: each reflection's terms are found once and its
// profile evaluated over the points of its window only, the shapes that
// most jobs use (pseudo-Voigt, TCH and the axial-divergence profile) without
// their derivatives.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "TSLB_Profile_Finger.h"
#include "fcal1_detail.h"
#include "fcal2.h"
#include "pseudo_voigt_mod.h"

namespace profile_calc {
namespace {

// The factor A of the asymmetry correction at z = delta/H (asymmetry_at
// without its derivative).
inline float asymmetry_factor(float z, float a1, float a2, float a3, float a4, float tan_t, float tan_2t) {
  float fa = 0.0f, fb = 0.0f;
  fabzp(z, fa, fb);
  const float s_a = (fb * a4 + fa * a3) / tan_2t + (fb * a2 + fa * a1) / tan_t;
  return s_a < 1.0f ? 1.0f - s_a : 0.0001f;
}

// The window's points of one reflection and what each needs.
struct window_points {
  std::vector<int> index;
  std::vector<float> x, delta, t, omega;
  void clear() {
    index.clear();
    x.clear();
    delta.clear();
    t.clear();
  }
  void add(int i, float xi, float d, float ti) {
    index.push_back(i);
    x.push_back(xi);
    delta.push_back(d);
    t.push_back(ti);
  }
};
window_points window;

}  // namespace

bool bragg_values_apply(int p, calc_path path) {
  for (int ph = 1; ph <= state().Nph && ph <= pp::NPHT; ++ph) {
    const int c = path == calc_path::pseudo_voigt ? 7 : phase_pattern_of(ph, p).Npr;
    if (path == calc_path::fast ? c != 5 && c != 7 && c != 12 : c == 6 || c < 0 || c > 13) return false;
  }
  return true;
}

void add_bragg_values(int p, calc_path path, int nr, const std::vector<std::array<int, 2>>& range,
                      std::vector<float>& sums) {
  const auto& pat = pattern_of(p);
  const int npts = pat.NPTS;
  const bool fast = path == calc_path::fast;
  const float wdt2 = pat.Wdt * pat.Wdt;
  const float* txv = &pp::TXV(1, p);  // the points' X, in increasing order
  for (int r = 1; r <= nr; ++r) {
    const reflection_terms q = reflection_terms_of(r, p, path);
    const float pos = q.pos;
    // The points whose t = (delta/H)^2 reaches no more than WDT^2: t grows
    // with |delta| on either side of the first point at or beyond pos (a t
    // that is no number ends no side: such a sum takes every point).
    window.clear();
    const int j0 = static_cast<int>(std::lower_bound(txv, txv + npts, pos) - txv) + 1;
    const auto in_range = [&](int i) {
      const auto& pr = range[static_cast<std::size_t>(i)];
      return pr[0] != 0 && pr[0] <= r && r <= pr[1];
    };
    int lo = j0;
    for (int i = j0 - 1; i >= 1; --i) {
      const float d = txv[i - 1] - pos;
      const bool right = q.c == 11 && d > 0.0f;
      if (d * d / (right ? q.H2_right : q.H2) > wdt2) break;
      lo = i;
    }
    for (int i = lo; i <= npts; ++i) {
      const float xi = txv[i - 1], d = xi - pos;
      const bool right = q.c == 11 && d > 0.0f;
      const float t = d * d / (right ? q.H2_right : q.H2);
      if (t > wdt2) {
        if (i >= j0) break;
        continue;
      }
      if (in_range(i)) window.add(i, xi, d, t);
    }
    const std::size_t n = window.index.size();
    if (n == 0) continue;
    window.omega.resize(n);
    const std::span<float> omega(window.omega);
    const int ph = q.ph;
    const float eta = shape_value[ph][p];
    if (q.c == 5) {
      for (std::size_t j = 0; j < n; ++j) omega[j] = pseudo_voigt_mod::pv_w1(eta, window.t[j]) / q.H;
    } else if (q.c == 7 || q.c == 12) {
      prof_finger::prof_val_values(eta, q.H, prfx.sl, prfx.dl, window.x, pos, omega, q.asym_on);
    } else {
      for (std::size_t j = 0; j < n; ++j) {
        prfx.x = window.x[j];
        prfx.delta = window.delta[j];
        omega[j] = fast ? profil_a(p, q.c, window.t[j]) : profil(p, q.c, window.t[j], pos);
      }
    }
    // The intensity as the point's sum forms it: CORR |F|^2 (A REFS(r, 3)
    // multiplicity Omega Scale).
    const float r3 = pp::refs(r, 3, p), mlt = static_cast<float>(pp::MLT(r, p));
    const float scale = prof(ph, p, ps::Scale), cf = pp::CORR(r, p) * pp::FF(r, p);
    if (q.asym_on) {
      const float a1 = prof(ph, p, ps::Asy1), a2 = prof(ph, p, ps::Asy2);
      const float a3 = prof(ph, p, ps::Asy2 + 1), a4 = prof(ph, p, ps::Asy2 + 2);
      const float tan_t = pp::TANN(q.slot), tan_2t = pp::TANN2(q.slot);
      for (std::size_t j = 0; j < n; ++j) {
        const float A = asymmetry_factor(window.delta[j] / q.H, a1, a2, a3, a4, tan_t, tan_2t);
        sums[static_cast<std::size_t>(window.index[j])] += cf * (A * r3 * mlt * omega[j] * scale);
      }
    } else {
      // A = 1: A REFS(r, 3) is REFS(r, 3).
      const float f = r3 * mlt;
      for (std::size_t j = 0; j < n; ++j)
        sums[static_cast<std::size_t>(window.index[j])] += cf * (f * omega[j] * scale);
    }
  }
}

}  // namespace profile_calc
