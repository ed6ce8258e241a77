// The X scales of the plotted patterns, the zero shift and time-of-flight inversion of
// the refinement-profile readers, and the shifts, offsets and difference-curve layout.
#include "pvu_xscale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "fortio.h"
#include "plotvue_params.h"

using plotvue_params::pv;

namespace pvu_xscale {

namespace {

constexpr double pi = std::numbers::pi;

// The value 2theta, Q or d takes where its formula has no finite image.
constexpr float no_image = 99.0f;

int last_pattern() { return pv.Npat + pv.sup; }

bool plotted(int i) { return i >= 1 && i <= pv.trace_pattern.size() && pv.trace_pattern(i); }

int first_plotted() {
  for (int i = 1; i <= last_pattern(); ++i)
    if (plotted(i)) return i;
  return 0;
}

int regions() {
  return std::min({pv.nombre_de_regions_exclues, pv.ALOW.size(), pv.AHIGH.size()});
}

float lambda(int i) { return pv.longueur_d_onde(i); }

// The wavelength a pattern's points convert with: its own, or pattern 1's for a pattern
// that has none (the curves of a single-crystal profile share pattern 1's).
float point_lambda(int i) { return lambda(i) >= pv.eps ? lambda(i) : lambda(1); }

// The smallest wavelength of the patterns held (pattern 1's when only one is loaded);
// a pattern without a wavelength does not count.
float lambda_min() {
  float best = lambda(1);
  if (pv.Npat > 1)
    for (int i = 1; i <= last_pattern(); ++i)
      if (lambda(i) >= pv.eps && (best < pv.eps || lambda(i) < best)) best = lambda(i);
  return best;
}

// Every plotted point through f(x, pattern), in storage order.
template <class F>
void convert_points(F f) {
  for (int i = 1; i <= last_pattern(); ++i) {
    if (!plotted(i)) continue;
    for (int j = 1; j <= pv.nombre_de_points(i); ++j) pv.X(j, i) = f(pv.X(j, i), i);
  }
}

// The excluded-region bounds through f; exchanged when the conversion reverses X.
template <class F>
void convert_regions(F f, bool exchanged) {
  for (int k = 1; k <= regions(); ++k) {
    const float lo = f(pv.ALOW(k)), hi = f(pv.AHIGH(k));
    pv.ALOW(k) = exchanged ? hi : lo;
    pv.AHIGH(k) = exchanged ? lo : hi;
    if (pv.ALOW(k) > pv.AHIGH(k)) std::swap(pv.ALOW(k), pv.AHIGH(k));
  }
}

// The plot limits through f (nullopt: no image, the data extreme is taken instead);
// exchanged when the conversion reverses X, then ordered; Xmini, Xmaxi follow.
template <class F>
void convert_limits(F f, bool exchanged) {
  std::optional<float> lo = f(pv.zoom_Xmin), hi = f(pv.zoom_Xmax);
  if (exchanged) std::swap(lo, hi);
  if (!lo || !hi) {
    float xmin = std::numeric_limits<float>::max(), xmax = -xmin;
    for (int i = 1; i <= last_pattern(); ++i)
      if (plotted(i))
        for (int j = 1; j <= pv.nombre_de_points(i); ++j) {
          xmin = std::min(xmin, pv.X(j, i));
          xmax = std::max(xmax, pv.X(j, i));
        }
    if (xmin > xmax) xmin = xmax = 0;
    if (!lo) lo = xmin;
    if (!hi) hi = xmax;
  }
  pv.zoom_Xmin = *lo;
  pv.zoom_Xmax = *hi;
  if (pv.zoom_Xmin > pv.zoom_Xmax) std::swap(pv.zoom_Xmin, pv.zoom_Xmax);
  pv.Xmini = pv.zoom_Xmin;
  pv.Xmaxi = pv.zoom_Xmax;
}

// ---- the rules of one value

float to_q(float two_theta, float lam) {
  if (std::fabs(two_theta) <= pv.eps) return 0;
  return static_cast<float>(4.0 * pi * std::sin(two_theta * pi / 360.0) / lam);
}

float sine_to_2theta(float s) {
  if (static_cast<double>(s) * s >= 1.0) return 180;
  return static_cast<float>(2.0 * std::atan(s / std::sqrt(1.0 - static_cast<double>(s) * s)) * 180.0 / pi);
}

float q_to_2theta(float q, float lam) {
  return sine_to_2theta(static_cast<float>(lam * q * (1.0 / (4.0 * pi))));
}

float to_d(float two_theta, float lam) {
  if (std::fabs(two_theta) <= 0.1f) return no_image;
  return static_cast<float>(lam / (2.0 * std::sin(two_theta * pi / 360.0)));
}

float d_to_2theta(float d, float lam) {
  if (std::fabs(d) <= pv.eps) return 180;
  return sine_to_2theta(static_cast<float>(lam / (2.0 * d)));
}

float reciprocal_2pi(float x) {
  if (std::fabs(x) <= pv.eps) return no_image;
  return static_cast<float>(2.0 * pi / x);
}

float half_reciprocal(float x) {
  if (std::fabs(x) <= pv.eps) return no_image;
  return static_cast<float>(1.0 / (2.0 * x));
}

float energy_d(float x, float p1) { return x > 0 ? p1 / x : x; }

// ---- confirmations

// The wavelength of every plotted pattern of 1 .. last: the dialog for one without;
// false when it is refused.
bool confirm_wavelengths(const dialogs& ask, int last) {
  for (int i = 1; i <= last; ++i) {
    if (!plotted(i)) continue;
    if (lambda(i) < pv.eps) {
      if (ask.wavelength) ask.wavelength(i);
      else pv.wl = false;
      if (!pv.wl) return false;
    } else {
      pv.wl = true;
    }
  }
  return true;
}

int confirm_range() { return pv.PN_Xtal ? 1 + pv.sup : last_pattern(); }

// One coefficient p1 for the energy conversions: asked while none is confirmed; a plotted
// pattern without its own coefficient takes the confirmed one.
bool confirm_coefficient(const dialogs& ask) {
  for (int i = 1; i <= confirm_range(); ++i) {
    if (!plotted(i) || pv.coef_p1) continue;
    if (ask.coefficient) ask.coefficient(i);
    else pv.coef_p1 = false;
    pv.GLB8 = pv.p1(i);
    if (!pv.coef_p1) return false;
  }
  float confirmed = pv.GLB8;
  for (int i = 1; i <= last_pattern() && confirmed < pv.eps; ++i)
    if (plotted(i) && pv.p1(i) >= pv.eps) confirmed = pv.p1(i);
  for (int i = 1; i <= last_pattern(); ++i)
    if (plotted(i) && pv.p1(i) < pv.eps && confirmed >= pv.eps) pv.p1(i) = confirmed;
  return true;
}

// The coefficient of pattern 1 for the regions and limits (the confirmed one when
// pattern 1 has none).
float p1_first() { return pv.p1(1) >= pv.eps ? pv.p1(1) : pv.GLB8; }

float lambda_ref_q = 0;  // 2theta -> Q: kept for a conversion with no plotted pattern

// t.o.f. <-> d, pattern by pattern.
template <class F>
bool tof_members(const dialogs& ask, F f) {
  for (int i = 1; i <= last_pattern(); ++i) {
    if (!plotted(i)) continue;
    if (std::fabs(pv.p1(i)) < pv.eps) {
      if (ask.coefficient) ask.coefficient(i);
      else pv.coef_p1 = false;
    }
    if (!pv.coef_p1) return false;
    for (int j = 1; j <= pv.nombre_de_points(i); ++j) pv.X(j, i) = f(pv.X(j, i), pv.p1(i));
  }
  const float p = p1_first();
  const int ref = first_plotted();
  const float pref = ref != 0 ? pv.p1(ref) : p;
  convert_regions([&](float b) { return p != 0 ? f(b, p) : b; }, false);
  convert_limits([&](float l) -> std::optional<float> {
    if (pref == 0) return std::nullopt;
    return f(l, pref);
  }, false);
  return true;
}

}  // namespace

bool passage_2theta_q(const dialogs& ask) {
  if (!confirm_wavelengths(ask, last_pattern())) return false;
  convert_points([](float x, int i) { return to_q(x, point_lambda(i)); });
  if (const int ref = first_plotted(); ref != 0) lambda_ref_q = lambda(ref);
  const float lam = lambda_ref_q;
  convert_regions([lam](float b) { return to_q(b, lam); }, false);
  convert_limits([lam](float l) -> std::optional<float> { return to_q(l, lam); }, false);
  return true;
}

bool passage_q_2theta(const dialogs& ask) {
  if (!confirm_wavelengths(ask, confirm_range())) return false;
  convert_points([](float x, int i) { return q_to_2theta(x, point_lambda(i)); });
  const float lam1 = lambda(1), lam = lambda_min();
  convert_regions([lam1](float b) { return q_to_2theta(b, lam1); }, false);
  convert_limits([lam](float l) -> std::optional<float> { return q_to_2theta(l, lam); }, false);
  return true;
}

bool passage_2theta_d(const dialogs& ask) {
  if (!confirm_wavelengths(ask, last_pattern())) return false;
  convert_points([](float x, int i) { return to_d(x, point_lambda(i)); });
  const float lam1 = lambda(1);
  const int ref = first_plotted();
  const float lam = ref != 0 ? lambda(ref) : lam1;
  convert_regions([lam1](float b) { return to_d(std::max(b, 0.1f), lam1); }, true);
  convert_limits([lam](float l) -> std::optional<float> { return to_d(std::max(l, 0.1f), lam); }, true);
  return true;
}

bool passage_d_2theta(const dialogs& ask) {
  if (!confirm_wavelengths(ask, last_pattern())) return false;
  float s = 1;  // the sine of the point before: a first point at d = 0 goes to 180
  convert_points([&s](float x, int i) {
    if (std::fabs(x) > pv.eps) s = static_cast<float>(point_lambda(i) / (2.0 * x));
    return sine_to_2theta(s);
  });
  const float lam1 = lambda(1), lam = lambda_min();
  convert_regions([lam1](float b) { return d_to_2theta(b, lam1); }, true);
  convert_limits([lam](float l) -> std::optional<float> { return d_to_2theta(l < pv.eps ? 0 : l, lam); }, true);
  return true;
}

bool passage_d_q_q_d() {
  convert_points([](float x, int) { return reciprocal_2pi(x); });
  convert_regions(reciprocal_2pi, true);
  convert_limits([](float l) -> std::optional<float> {
    if (l < pv.eps) return std::nullopt;
    return reciprocal_2pi(l);
  }, true);
  return true;
}

bool multiplication_x(float factor) {
  convert_points([factor](float x, int) { return factor * x; });
  convert_regions([factor](float b) { return factor * b; }, false);
  convert_limits([factor](float l) -> std::optional<float> { return factor * l; }, false);
  return true;
}

bool passage_q_s() { return multiplication_x(static_cast<float>(1.0 / (4.0 * pi))); }

bool passage_s_q() { return multiplication_x(static_cast<float>(4.0 * pi)); }

bool passage_s_d_d_s() {
  convert_points([](float x, int) { return half_reciprocal(x); });
  convert_regions(half_reciprocal, true);
  convert_limits([](float l) -> std::optional<float> {
    if (std::fabs(l) <= pv.eps) return std::nullopt;
    return half_reciprocal(l);
  }, true);
  return true;
}

bool passage_q_energy(const dialogs& ask) {
  if (!confirm_coefficient(ask)) return false;
  const auto f = [](float q, float p) { return static_cast<float>(p * q / (2.0 * pi)); };
  convert_points([&](float x, int i) { return f(x, pv.p1(i)); });
  const float p = p1_first();
  convert_regions([&](float b) { return f(b, p); }, false);
  convert_limits([&](float l) -> std::optional<float> { return f(l, p); }, false);
  return true;
}

bool passage_energy_q(const dialogs& ask) {
  if (!confirm_coefficient(ask)) return false;
  const auto f = [](float e, float p) { return p != 0 ? static_cast<float>(2.0 * pi * e / p) : e; };
  convert_points([&](float x, int i) { return f(x, pv.p1(i)); });
  const float p = p1_first();
  convert_regions([&](float b) { return f(b, p); }, false);
  convert_limits([&](float l) -> std::optional<float> {
    if (p == 0) return std::nullopt;
    return f(l, p);
  }, false);
  return true;
}

bool passage_energy_d_d_energy(const dialogs& ask) {
  if (!confirm_coefficient(ask)) return false;
  convert_points([](float x, int i) { return energy_d(x, pv.p1(i)); });
  const float p = p1_first();
  convert_regions([p](float b) { return energy_d(b, p); }, true);
  convert_limits([p](float l) -> std::optional<float> {
    if (l < pv.eps || p == 0) return std::nullopt;
    return energy_d(l, p);
  }, true);
  return true;
}

bool passage_d_tof(const dialogs& ask) {
  return tof_members(ask, [](float d, float p) { return p * d; });
}

bool passage_tof_d(const dialogs& ask) {
  return tof_members(ask, [](float t, float p) { return p != 0 ? t / p : t; });
}

snapshot::snapshot()
    : zoom_xmin_(pv.zoom_Xmin), zoom_xmax_(pv.zoom_Xmax), xmini_(pv.Xmini), xmaxi_(pv.Xmaxi) {
  for (int i = 1; i <= last_pattern(); ++i) {
    if (!plotted(i)) continue;
    pattern_x p{i, {}};
    for (int j = 1; j <= pv.nombre_de_points(i); ++j) p.x.push_back(pv.X(j, i));
    patterns_.push_back(std::move(p));
  }
  for (int k = 1; k <= regions(); ++k) {
    low_.push_back(pv.ALOW(k));
    high_.push_back(pv.AHIGH(k));
  }
}

void snapshot::restore() const {
  for (const auto& p : patterns_)
    for (std::size_t j = 0; j < p.x.size(); ++j) pv.X(static_cast<int>(j) + 1, p.pattern) = p.x[j];
  for (std::size_t k = 0; k < low_.size(); ++k) {
    pv.ALOW(static_cast<int>(k) + 1) = low_[k];
    pv.AHIGH(static_cast<int>(k) + 1) = high_[k];
  }
  pv.zoom_Xmin = zoom_xmin_;
  pv.zoom_Xmax = zoom_xmax_;
  pv.Xmini = xmini_;
  pv.Xmaxi = xmaxi_;
}

}  // namespace pvu_xscale

void decalage_angulaire(float two_theta, float& shift) {
  const long double t = two_theta;
  const long double pi_l = std::numbers::pi_v<long double>;
  shift = static_cast<float>(pv.GLB1 + pv.GLB8 * std::cos(t * pi_l / 360.0L) + pv.GLB9 * std::sin(t * pi_l / 180.0L));
}

void calcul_tof(float tof, float& t_lin, float& d) {
  if (tof < 0.1f) {
    t_lin = d = 0;
    return;
  }
  if (pv.GLB8 == 0) {  // no linear term: t_lin is 0 and d comes from the quadratic alone
    t_lin = 0;
    const double q = (static_cast<double>(tof) - pv.GLB1) / pv.GLB9;
    d = pv.GLB9 != 0 && q > 0 ? static_cast<float>(std::sqrt(q)) : 0;
    return;
  }
  // m x^2 + x + h = 0 for x = GLB8 d.  The quadratic term is dropped only where a 32-bit
  // real cannot see it: m itself is no measure (GLB9 / GLB8^2 is about 1e-8 for every
  // instrument, while m x reaches 1e-4 and more).
  const double m = static_cast<double>(pv.GLB9) / (static_cast<double>(pv.GLB8) * pv.GLB8);
  const double h = static_cast<double>(pv.GLB1) - tof;
  const double disc = 1.0 - 4.0 * m * h;
  if (std::fabs(4.0 * m * h) < 1.0e-7 || disc < 0) {
    t_lin = tof - pv.GLB1;  // linear (or no real root: the linear part)
  } else {
    const double r = std::sqrt(disc);
    const double u = (r - 1.0) / (2.0 * m), w = (-1.0 - r) / (2.0 * m);
    // the root of larger magnitude as computed, the other from the product of the roots
    double first, second;
    if (std::fabs(u) > std::fabs(w)) {
      first = u;
      second = h / (m * u);
    } else {
      first = h / (m * w);
      second = w;
    }
    t_lin = static_cast<float>(first > 0 ? first : second);
  }
  d = t_lin / pv.GLB8;
}

void position_y3y4() {
  if (pv.X.extent2() < 4 || pv.nombre_de_points.size() < 4) return;
  const int n1 = pv.nombre_de_points(1);
  const int nreg = std::min({pv.nombre_de_regions_exclues, pv.ALOW.size(), pv.AHIGH.size()});
  const auto excluded = [nreg](float x) {
    for (int k = 1; k <= nreg; ++k)
      if (x >= pv.ALOW(k) && x <= pv.AHIGH(k)) return true;
    return false;
  };
  float ymin = 1.0e9f, ymax = -1.0e9f;
  for (int pass = 0; pass < 2 && ymin > ymax; ++pass) {
    // second pass, when nothing is visible: every point of the two curves
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= n1; ++i) {
        const float x = pv.X(i, j);
        if (pass == 0 && (excluded(x) || !(pv.zoom_Xmin < x && x < pv.zoom_Xmax))) continue;
        ymin = std::min(ymin, pv.Y(i, j));
        ymax = std::max(ymax, pv.Y(i, j));
      }
  }
  if (ymin > ymax) ymin = ymax = 0;
  const float range = ymax - ymin;
  pv.decalage_difference = ymin - (0.1875f * pv.NPHASE + 1.0f) * range * 0.2f;
  for (int i = 1; i <= n1; ++i) pv.Y(i, 3) = pv.Y(i, 1) - pv.Y(i, 2) + pv.decalage_difference;
  if (pv.prof_fit_type.Debvin || pv.PN_Xtal) return;
  for (int i = 1; i <= std::min(pv.nombre_de_points(4), pv.num_phase.size()); ++i)
    pv.Y(i, 4) = ymin - range * static_cast<float>(pv.num_phase(i)) * 0.05f;
}

namespace {
// X or Y of every point of pattern k moved by an amount; false for another axis.
bool move(std::string_view axis, int k, float amount) {
  const std::string a = fortio::trim(axis);
  if (a != "X" && a != "Y") return false;
  auto& values = a == "X" ? pv.X : pv.Y;
  for (int j = 1; j <= pv.nombre_de_points(k); ++j) values(j, k) += amount;
  return true;
}
}  // namespace

void shift_calc(std::string_view axis, float shift) {
  for (int k = 2; k <= pv.Npat + pv.sup; ++k)
    if (pv.trace_pattern(k) && !move(axis, k, static_cast<float>(k - 1) * shift)) return;
}

void offset_calc(std::string_view axis, float offset, int pattern) { move(axis, pattern, offset); }

void offset_calc(std::string_view axis, float offset) {
  for (int k = 1; k <= pv.Npat + pv.sup; ++k)
    if (pv.trace_pattern(k)) move(axis, k, offset);
}
