// The general constant-wavelength sum of one profile point (summat), the
// derivative factors of its reflections, and the background, residual and
// normal-equation steps that every summation shares.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "TSLB_math_gen.h"
#include "fcal1_detail.h"
#include "fcal2.h"
#include "pseudo_voigt_mod.h"

namespace profile_calc {

// ------------------------------------------------------------------ kinds

namespace {

fortio::one_based<fortio::one_based<std::vector<role_entry>, pp::NPATT>, pp::NPHT> role_table;
// The kinds that the roles of each phase and pattern hold, each once.
fortio::one_based<fortio::one_based<std::vector<role>, pp::NPATT>, pp::NPHT> kind_table;
std::vector<role> work_roles;

void mark(std::vector<role>& kinds, const pp::coded_value& c, role k) {
  if (c.number > 0 && c.number < static_cast<int>(kinds.size())) kinds[static_cast<std::size_t>(c.number)] = k;
}

}  // namespace

const std::vector<role_entry>& roles(int ph, int p) { return role_table(ph)(p); }
const std::vector<role>& role_kinds(int ph, int p) { return kind_table(ph)(p); }

void prepare_roles(int p) {
  const auto& rs = state();
  const int n = rs.n_refined;
  for (int ph = 1; ph <= rs.Nph && ph <= pp::NPHT; ++ph) {
    auto& out = role_table(ph)(p);
    out.clear();
    kind_table(ph)(p).clear();
    if (n <= 0 || phase_pattern_of(ph, p).contrib == 0) continue;
    work_roles.assign(static_cast<std::size_t>(n) + 1, role::intensity);
    auto& k = work_roles;
    const auto slot = [&](int s) -> const pp::coded_value& { return slot_of(ph, p, s); };
    mark(k, slot(ps::Scale), role::scale);
    for (int s = ps::U; s <= ps::W; ++s) mark(k, slot(s), role::uvw);
    for (int s = 0; s < 15; ++s) mark(k, slot(ps::Strain1 + s), role::strain);
    mark(k, slot(ps::GauSiz), role::gausiz);
    for (int s = 0; s < 3; ++s) mark(k, slot(ps::U_Lam2 + s), role::lam2);
    for (int s = 0; s < 3; ++s) mark(k, slot(ps::Ur + s), role::right);
    mark(k, slot(ps::S_L), role::sl);
    mark(k, slot(ps::D_L), role::dl);
    for (int g : {gs::Zero, gs::SyCos, gs::SySin, gs::Lambda}) mark(k, global_of(p, g), role::position);
    for (int s = 0; s < 3; ++s) mark(k, slot(ps::Zero_ph + s), role::position);
    for (int s = 0; s < 3; ++s) mark(k, slot(ps::Shift1 + s), role::position);
    if (phase_of(ph).Sol != 0)
      for (int s = ps::D2_Shf; s <= 84; ++s) mark(k, slot(s), role::position);
    mark(k, slot(ps::Asy1), role::asy1);
    mark(k, slot(ps::Asy2), role::asy2);
    mark(k, slot(ps::Asy2 + 1), role::asy3);
    mark(k, slot(ps::Asy2 + 2), role::asy4);
    for (int s = 0; s < 6; ++s) mark(k, slot(ps::Cell + s), role::cell);
    const int nvk = std::clamp(phase_of(ph).Nvk, 0, pp::N_EQ);
    for (int v = 1; v <= nvk; ++v)
      for (int c = 1; c <= 3; ++c) mark(k, phase_of(ph).phase_kvectors(v)[static_cast<std::size_t>(c)], role::cell);
    mark(k, slot(ps::Shape1), role::shape1);
    mark(k, slot(ps::X), role::x);
    mark(k, slot(ps::Y), role::y);
    mark(k, slot(ps::LorStr), role::lorstr);
    mark(k, slot(ps::Ur + 3), role::eta_right0);
    mark(k, slot(ps::Ur + 4), role::x_right);
    for (int s = 0; s < 9; ++s) mark(k, slot(ps::Size1 + s), role::size);
    for (int i = 1; i <= n; ++i)
      if (k[static_cast<std::size_t>(i)] != role::intensity) out.push_back({i, k[static_cast<std::size_t>(i)]});
    auto& kinds = kind_table(ph)(p);
    for (const role_entry& e : out)
      if (std::find(kinds.begin(), kinds.end(), e.kind) == kinds.end()) kinds.push_back(e.kind);
  }
}

// -------------------------------------------------------------- asymmetry

asymmetry asymmetry_at(int ph, int p, float z, float tan_t, float tan_2t) {
  asymmetry a;
  fabzp(z, a.fa, a.fb);
  const float a1 = prof(ph, p, ps::Asy1), a2 = prof(ph, p, ps::Asy2);
  const float a3 = prof(ph, p, ps::Asy2 + 1), a4 = prof(ph, p, ps::Asy2 + 2);
  a.s_a = (a.fb * a4 + a.fa * a3) / tan_2t + (a.fb * a2 + a.fa * a1) / tan_t;
  if (a.s_a < 1.0f) {
    a.A = 1.0f - a.s_a;
    // dFa/dz = 2 exp(-z^2) (1 - 2 z^2); dFb/dz = 8 z Fa + (4 z^2 - 3) dFa/dz.
    const float dfa = 2.0f * std::exp(-z * z) * (1.0f - 2.0f * z * z);
    const float dfb = 8.0f * z * a.fa + (4.0f * z * z - 3.0f) * dfa;
    a.ds_dz = (dfb * a4 + dfa * a3) / tan_2t + (dfb * a2 + dfa * a1) / tan_t;
  } else {
    a.A = 0.0001f;
  }
  return a;
}

// ------------------------------------------------------------ the summation

void clear_derivatives() {
  const int n = state().n_refined;
  if (n > 0) std::fill_n(pp::DERIV.data(), n, 0.0f);
}

void add_row(const float* row, float yr) { add_scaled(pp::DERIV.data(), row, yr, state().n_refined); }

namespace {

// The three kinds of refined parameter a factor loop treats apart.
struct special_factors {
  float g = 1.0f, l = 1.0f, s = 1.0f;  // the special reflection's HG^2, HL and shift slots
};

// Adds f x yr x seed for every refined parameter: f = 1 for the intensity
// kind, factor(kind) for the others, the scale through the profile without
// its scale factor (yr0), and the special reflection's slots k, k+1, k+2.
template <class Factor>
void add_with_factors(int ph, int p, const float* row, float yr, float yr0, int k, const special_factors& sf,
                      Factor&& factor) {
  add_row(row, yr);
  // The multiplier of row(i) of each kind, found once: (factor - 1) yr, and
  // for the scale yr0 - yr.
  float g[static_cast<std::size_t>(role::size) + 1];
  for (const role kind : role_kinds(ph, p))
    g[static_cast<std::size_t>(kind)] = kind == role::scale ? yr0 - yr : (factor(kind) - 1.0f) * yr;
  float* d = pp::DERIV.data();
  for (const role_entry& e : roles(ph, p)) {
    const std::size_t i = static_cast<std::size_t>(e.n - 1);
    d[i] += g[static_cast<std::size_t>(e.kind)] * row[i];
  }
  if (k > 0) {
    const float f[3] = {sf.g, sf.l, sf.s};
    for (int j = 0; j < 3; ++j) {
      const int n = slot_of(ph, p, k + j).number;
      if (n > 0 && n <= state().n_refined) d[n - 1] += (f[j] - 1.0f) * yr * row[n - 1];
    }
  }
}

// What the factor tables of one reflection at one point need.
struct reflection_point {
  int ph = 0, p = 0, r = 0, slot = 0, k = 0, code = 0;
  float H = 0.0f;       // REFS(r, 1)
  float delta = 0.0f;
  float omega = 0.0f, yr = 0.0f, yr0 = 0.0f;
  bool asym_on = false;
  asymmetry a;
};

// The asymmetry parts of d ln(y)/d(pos) and d ln(y)/d(H^2), H = REFS(r, 1).
void asymmetry_parts(const reflection_point& c, float& g_pos, float& g_w) {
  g_pos = g_w = 0.0f;
  if (!c.asym_on || c.a.ds_dz == 0.0f) return;
  const float z = c.delta / c.H;
  g_pos = c.a.ds_dz / (c.H * c.a.A);
  g_w = c.a.ds_dz * z / (2.0f * c.H * c.H * c.a.A);
}

float asy_factor(const reflection_point& c, role kind) {
  if (!c.asym_on || c.a.s_a >= 1.0f) return 0.0f;
  return (kind == role::asy1 || kind == role::asy3 ? c.a.fa : c.a.fb) / c.a.A;
}

// Profiles 0..6, 8, 11 and the others through P.
void generic_derivatives(const reflection_point& c, float t, float H_side, float area_left, float area_right,
                         float N) {
  const int ph = c.ph, p = c.p, code = c.code;
  const float P = prfx.log_slope;
  float ga_pos = 0.0f, ga_w = 0.0f;
  asymmetry_parts(c, ga_pos, ga_w);
  const float fpos = P * 2.0f * c.delta / (H_side * H_side) + ga_pos;
  // d ln(y)/d(H^2) of the left width (REFS(r, 1)) and, for profile 11, of
  // the right width.
  float fl = 0.0f, fr = 0.0f;
  float geta = 0.0f, geta_r = 0.0f;
  if (code == 11) {
    const float HL = c.H, HR = pp::HALFL(c.r, p);
    const bool right = c.delta > 0.0f;
    const float wl = area_left / N, wr = area_right / N;
    fl = (right ? -wl : 2.0f * P * t - wl) / (2.0f * HL * HL) + ga_w;
    fr = (right ? 2.0f * P * t - wr : -wr) / (2.0f * HR * HR);
    const float denn = pseudo_voigt_mod::dpv_enn(t) / c.omega;
    geta = ((right ? 0.0f : denn) - 0.2531646f * HL) / N;
    geta_r = ((right ? denn : 0.0f) - 0.2531646f * HR) / N;
  } else {
    fl = (2.0f * P * t - 1.0f) / (2.0f * c.H * c.H) + ga_w;
    if (code == 5) geta = pseudo_voigt_mod::dpv_e(t) / (c.H * c.omega);
  }
  // eta = LorStr H + ...: the left width moves eta too.
  if (code == 5 || code == 11) fl += geta * prof(ph, p, ps::LorStr) / (2.0f * c.H);
  float gm = 0.0f;
  if (code == 6) {
    const auto& pc = pearson_vii[ph][p];
    gm = t * pc.K1 / (t * pc.c + 1.0f) - std::log(t * pc.c + 1.0f) + pc.K0;
  }
  float f4[5] = {1, 1, 1, 1, 1};  // eta, w1, w2, separation by S_L, by D_L
  if (code == 4) {
    const float oh = c.omega * c.H;
    const float tan_t = pp::TANN(c.slot);
    for (int m = 1; m <= 3; ++m) {
      dpr4(p, m, f4[m - 1]);
      f4[m - 1] /= oh;
    }
    float sep = 0.0f;
    dpr4(p, 4, sep);
    f4[3] = sep / oh * rad_to_deg * tan_t;
    f4[4] = f4[2] * tan_t;
  }
  const auto factor = [&](role kind) -> float {
    switch (kind) {
      case role::uvw:
      case role::lam2:
        return fl;
      case role::right:
        return code == 11 ? fr : 1.0f;
      case role::strain:
      case role::gausiz:
        return code == 11 ? fl + fr : fl;
      case role::sl:
        return code == 4 ? f4[3] : code == 11 ? fl : 1.0f;
      case role::dl:
        return code == 4 ? f4[4] : code == 11 ? fr : 1.0f;
      case role::position:
        return fpos;
      case role::cell:
        return 0.5f * fpos;
      case role::asy1:
      case role::asy2:
      case role::asy3:
      case role::asy4:
        return asy_factor(c, kind);
      case role::shape1:
        return code == 5 || code == 11 ? geta : code == 6 ? gm : code == 4 ? f4[0] : 1.0f;
      case role::x:
        return code == 5 || code == 11 ? geta : code == 6 ? gm : code == 4 ? f4[1] : 1.0f;
      case role::y:
        return code == 6 ? gm : code == 4 ? f4[2] : 1.0f;
      case role::lorstr:
        return code == 5 || code == 11 ? geta : 0.0f;
      case role::eta_right0:
      case role::x_right:
        return code == 11 ? geta_r : 1.0f;
      default:
        return 1.0f;
    }
  };
  special_factors sf;
  sf.g = fl;
  sf.l = 0.0f;
  sf.s = fpos;
  add_with_factors(ph, p, pp::DERSTO.row(c.slot), c.yr, c.yr0, c.k, sf, factor);
}

// The exact logarithmic derivatives of A Omega of profiles 7 and 12 from the
// derivative fields of the profile.
struct log_derivatives {
  float pos = 0.0f, H = 0.0f, eta = 0.0f, sl = 0.0f, dl = 0.0f;
};
[[gnu::always_inline]] inline log_derivatives log_derivatives_of(const reflection_point& c) {
  log_derivatives g;
  float ga_pos = 0.0f, ga_w = 0.0f;
  asymmetry_parts(c, ga_pos, ga_w);
  g.pos = prfx.d_pos / c.omega + ga_pos;
  g.H = prfx.d_fwhm / c.omega + ga_w * 2.0f * c.H;  // d/dH = 2H d/d(H^2)
  g.eta = prfx.d_eta / c.omega;
  // 0 / omega is 0 (omega > 0 here): the symmetric profile's zeros kept.
  g.sl = prfx.d_sl == 0.0f ? prfx.d_sl : prfx.d_sl / c.omega;
  g.dl = prfx.d_dl == 0.0f ? prfx.d_dl : prfx.d_dl / c.omega;
  return g;
}

// The factors that profiles 7 and 12 share: position, cell, axial
// divergence, asymmetry; 1 for the intensity kind.
[[gnu::always_inline]] inline float axial_profile_factor(const reflection_point& c, const log_derivatives& g,
                                                        role kind) {
  switch (kind) {
    case role::cell:
      return 0.5f * g.pos;
    case role::position:
      return g.pos;
    case role::sl:
      return g.sl;
    case role::dl:
      return g.dl;
    case role::asy1:
    case role::asy2:
    case role::asy3:
    case role::asy4:
      return asy_factor(c, kind);
    default:
      return 1.0f;
  }
}

}  // namespace


namespace {

// The slopes of the TCH width and shape of a reflection (dtch), kept for the
// ring slot with the widths they were found from (the same bytes: the same
// slopes).
struct tch_slopes {
  std::array<float, 3> widths{};
  float dh_dg = 0.0f, dh_dl = 0.0f, de_dg = 0.0f, de_dl = 0.0f;
  bool found = false;
};
std::vector<tch_slopes> slopes;

const tch_slopes& tch_slopes_of(int slot, float HG, float HL, float H) {
  if (static_cast<std::size_t>(slot) >= slopes.size()) slopes.resize(static_cast<std::size_t>(slot) + 1);
  tch_slopes& t = slopes[static_cast<std::size_t>(slot)];
  const std::array<float, 3> w = {HG, HL, H};
  if (!t.found || std::memcmp(t.widths.data(), w.data(), sizeof w) != 0) {
    t.widths = w;
    t.found = true;
    pseudo_voigt_mod::dtch(HG, HL, H, t.dh_dg, t.dh_dl, t.de_dg, t.de_dl);
  }
  return t;
}

// The reflection of the profile record (prfx) at the current point, with the
// values the two derivative routines receive.
reflection_point point_of_record(int p, int r, int slot, int k, int code, float yr, float omega, float fa, float fb,
                                 float s_a, float A) {
  reflection_point c;
  c.ph = prfx.phase;
  c.p = p;
  c.r = r;
  c.slot = slot;
  c.k = k;
  c.code = code;
  c.H = pp::refs(r, 1, p);
  c.delta = prfx.delta;
  c.omega = omega;
  c.yr = yr;
  c.yr0 = A * pp::refs(r, 3, p) * static_cast<float>(pp::MLT(r, p)) * omega;
  c.asym_on = prfx.asym_on != 0;
  if (c.asym_on) {
    c.a = asymmetry_at(c.ph, p, c.delta / c.H, pp::TANN(slot), pp::TANN2(slot));
    c.a.fa = fa;
    c.a.fb = fb;
    c.a.s_a = s_a;
    c.a.A = A;
  }
  return c;
}

}  // namespace
}  // namespace profile_calc

namespace profile_calc {
namespace {

// The derivative terms of profile 7 at the point of c with the TCH slopes of
// its reflection.
void derivatives_pr7(const reflection_point& c, float HG, float xi, float dh_dg, float dh_dl, float de_dg, float de_dl,
                     bool size_free) {
  const int p = c.p, slot = c.slot;
  const log_derivatives g = log_derivatives_of(c);
  const float fL = g.H * dh_dl + g.eta * de_dl;                                      // d ln(y)/d(HL)
  const float fG2 = HG > 0.0f ? (g.H * dh_dg + g.eta * de_dg) / (2.0f * HG) : 0.0f;  // d ln(y)/d(HG^2)
  const float tan_t = pp::TANN(slot), hss = pp::HSS(slot);
  const auto factor = [&](role kind) -> float {
    switch (kind) {
      case role::uvw:
      case role::lam2:
      case role::gausiz:
        return fG2;
      case role::strain:
        return (hss > 0.0f ? fL / hss : 0.0f) * xi + 2.0f * fG2 * (1.0f - xi) * (1.0f - xi) * tan_t;
      case role::x:
        return fL * tan_t;
      case role::y:
        return fL;
      case role::size:
        return size_free ? 1.0f : fL;
      case role::lorstr:
        return fL + 2.0f * fG2 * (xi - 1.0f) * tan_t * hss;
      default:
        return axial_profile_factor(c, g, kind);
    }
  };
  special_factors sf;
  sf.g = fG2;
  sf.l = fL;
  sf.s = g.pos;
  add_with_factors(c.ph, p, pp::DERSTO.row(slot), c.yr, c.yr0, c.k, sf, factor);
}

void derivatives_pr12(const reflection_point& c) {
  const log_derivatives g = log_derivatives_of(c);
  // d ln(y)/d(H^2), with eta = LorStr H + X 2theta + Shape1 moving with H.
  const float fw = (g.H + g.eta * prof(c.ph, c.p, ps::LorStr)) / (2.0f * c.H);
  const auto factor = [&](role kind) -> float {
    switch (kind) {
      case role::uvw:
      case role::lam2:
      case role::strain:
      case role::gausiz:
        return fw;
      case role::shape1:
      case role::x:
      case role::lorstr:
        return g.eta;
      default:
        return axial_profile_factor(c, g, kind);
    }
  };
  special_factors sf;
  sf.g = fw;
  sf.l = 0.0f;  // HL does not enter profile 12
  sf.s = g.pos;
  add_with_factors(c.ph, c.p, pp::DERSTO.row(c.slot), c.yr, c.yr0, c.k, sf, factor);
}

}  // namespace
}  // namespace profile_calc

using namespace profile_calc;

void deriv_pr7(int p, int r, int slot, int k, float yr, float omega, float fa, float fb, float s_a, float A,
               bool size_free) {
  if (omega * A <= tiny_profile) return;
  const reflection_point c = point_of_record(p, r, slot, k, 7, yr, omega, fa, fb, s_a, A);
  const tch_slopes& ts = tch_slopes_of(slot, pp::HALFG(r, p), pp::HALFL(r, p), c.H);
  derivatives_pr7(c, pp::HALFG(r, p), prof(c.ph, p, ps::LorStr), ts.dh_dg, ts.dh_dl, ts.de_dg, ts.de_dl, size_free);
}

void deriv_pr12(int p, int r, int slot, int k, float yr, float omega, float fa, float fb, float s_a, float A) {
  if (omega * A <= tiny_profile) return;
  derivatives_pr12(point_of_record(p, r, slot, k, 12, yr, omega, fa, fb, s_a, A));
}

namespace profile_calc {

// ------------------------------------------------------------- background

void background_derivatives(int i, int p, float x) {
  auto& pat = pattern_of(p);
  const int n = state().n_refined;
  if (n <= 0) return;
  const auto add = [&](int k, double d) { add_seed(global_of(p, k), d); };
  if (pat.eval_all_points != 0) {
    if (pat.bkg_refined != 0) {
      // Point-by-point background: linear between the points around x.
      const int nb = std::clamp(pat.Nba, 0, pp::IBACP + 1);
      if (i < pat.bkg_last_point) pat.bkg_interval = 1;
      int j = std::clamp(pat.bkg_interval, 1, std::max(nb - 1, 1));
      if (j + 1 < nb && x > pat.bkg_point_x(j + 1)) ++j;
      pat.bkg_interval = j;
      pat.bkg_last_point = i;
      if (nb >= 2) {
        const float xl = pat.bkg_point_x(j), xh = pat.bkg_point_x(j + 1);
        const float u = (x - xl) / (xh - xl);
        add(gs::Bkg - 1 + j, 1.0f - u);
        add(gs::Bkg + j, u);
      }
    } else {
      add(gs::Bkg, 1.0);
      if (pat.Nba == 4 && pat.Nba_sign == -1) {
        const float g = pat.Uni == 1 ? 180.0f / pat.Thmax : 1.0f;
        for (int m = 1; m <= 11; ++m) add(gs::Bkg + m, math_gen::cosd_sp(static_cast<float>(m) * g * x));
      } else {
        const double t = x / pat.Bkpos - 1.0;
        double tm = 1.0;
        for (int m = 1; m <= 8; ++m) {
          tm *= t;
          add(gs::Bkg + m, tm);
        }
        // The 1/x^n terms found only for a refined coefficient (add_seed
        // drops the others).
        const auto refined = [&](int k) {
          const int m = global_of(p, k).number;
          return m > 0 && m <= n;
        };
        if (refined(gs::Bkg + 9)) add(gs::Bkg + 9, 1.0 / x);
        if (refined(gs::Bkg + 10)) add(gs::Bkg + 10, 1.0 / (double(x) * x));
        if (refined(gs::Bkg + 11)) add(gs::Bkg + 11, 1.0 / (double(x) * x * x));
      }
      if (pat.Nba == 1 && pat.Nba_sign == -1) {
        // Debye-like terms A_m sin(u)/u, u = Q R_m, with their limits at u -> 0.
        const double Q = 12.566371 * std::sin(0.0087266462 * x) / pat.lambda1;
        for (int m = 1; m <= 6; ++m) {
          const double A = global_of(p, 24 + m).value, R = global_of(p, 30 + m).value, u = Q * R;
          double sinc = 1.0, dsinc = 0.0;  // sin(u)/u and d/du of it
          if (std::abs(u) < 1.0e-3) {
            sinc = 1.0 - u * u / 6.0;
            dsinc = -u / 3.0;
          } else {
            sinc = std::sin(u) / u;
            dsinc = (u * std::cos(u) - std::sin(u)) / (u * u);
          }
          add(24 + m, sinc);
          add(30 + m, A * Q * dsinc);
        }
      }
    }
  }
  if (pat.scaled_bkg_file != 0) {
    // The background file read through a BK((1 + c3) x + c4) + c2.
    const int npts = pat.NPTS;
    const float b = backa(i, p);
    const float g13 = global_of(p, gs::Bkg).value, g14 = global_of(p, gs::Bkg + 1).value;
    int i0 = i, i1 = i + 1;
    if (i >= npts) {  // the last point: the difference to the point before it
      i0 = std::max(i - 1, 1);
      i1 = i;
    }
    float slope = 0.0f;
    if (i1 != i0) slope = (backa(i1, p) - backa(i0, p)) / (pp::TXV(i1, p) - pp::TXV(i0, p));
    if (g13 != 0.0f) add(gs::Bkg, (b - g14) / g13);
    add(gs::Bkg + 1, 1.0);
    add(gs::Bkg + 2, x * slope);
    add(gs::Bkg + 3, slope);
  }
  if ((pat.MORE == 2 || pat.MORE == 3) && pat.n_bkg_profiles > 0) {
    for (int m = 1; m <= std::min(pat.n_bkg_profiles, pp::MAX_BKG_PROFILES); ++m)
      add(gs::BkgProfiles - 1 + m, pp::bk_pr(i, m, p));
  }
}

namespace {

constexpr int batch = normal_batch::points;
constexpr int pad = 8;  // the rows and derivative vectors padded to a multiple of 8 floats

// The normal equations while a batch lives: the rows of the upper triangle
// of RJAC(1..n, 1..n), each padded to `width` floats (a multiple of 8) and
// VX(1..n), copied from RJAC and VX when the first point comes and back at
// the end; and the points whose terms wait for the rest of their batch,
// their derivatives padded with zeros to `width`.
struct held_points {
  bool active = false, loaded = false;
  int count = 0, n = 0, width = 0;
  std::vector<float> matrix, vx, d;
  float wfac[batch] = {}, rho[batch] = {};
};
held_points held;


// Point by point, each adding w DERIV(b) to RJAC(a, b >= a) and rho w to
// VX(a), w = wfac DERIV(a), for every a whose DERIV(a) is not 0; the
// matrix rows `ld` floats apart from rj (element (a, a) at rj + a (ld + 1)).
void add_point_by_point(float* rj, std::size_t ld, float* vx, const float* d, std::size_t stride, const float* wfac,
                        const float* rho, int m, int n) {
  for (int q = 0; q < m; ++q) {
    const float* dq = d + static_cast<std::size_t>(q) * stride;
    for (int a = 0; a < n; ++a) {
      const float da = dq[a];
      if (da == 0.0f) continue;
      const float w = wfac[q] * da;
      vx[a] += rho[q] * w;
      add_scaled(rj + static_cast<std::size_t>(a) * (ld + 1), dq + a, w, n - a);
    }
  }
}

// The same for M points of finite derivatives, weight factors and residuals
// into the padded rows: a point whose DERIV(a) is 0 adds w DERIV(b) = +-0,
// which leaves every sum as it is (no sum of these terms from +0 is -0), so
// that every point takes part in every row, L elements at a time in
// vectors V of L floats.
template <class V, int L, int M>
[[gnu::always_inline]] inline void add_dense_in(float* matrix, float* vx, const float* d, int width, int n) {
  for (int a = 0; a < n; ++a) {
    V w[M];
    float v = vx[a];
    for (int q = 0; q < M; ++q) {
      const float wq = held.wfac[q] * d[q * width + a];
      v += held.rho[q] * wq;
      for (int l = 0; l < L; ++l) w[q][l] = wq;
    }
    vx[a] = v;
    float* row = matrix + a * width;
    for (int c = a / L * L; c < width; c += L) {
      V acc, x;
      std::memcpy(&acc, row + c, sizeof acc);
#pragma GCC unroll 8
      for (int q = 0; q < M; ++q) {
        std::memcpy(&x, d + q * width + c, sizeof x);
        acc += w[q] * x;
      }
      std::memcpy(row + c, &acc, sizeof acc);
    }
  }
}

// Eight floats a step where the processor has them (separate multiplies
// and additions, as with four: the same roundings), else four.
using float4v = float __attribute__((vector_size(16)));
using float8v = float __attribute__((vector_size(32)));
[[gnu::target("avx")]] void add_dense_avx(float* matrix, float* vx, const float* d, int width, int n) {
  add_dense_in<float8v, 8, batch>(matrix, vx, d, width, n);
}
void add_dense_sse(float* matrix, float* vx, const float* d, int width, int n) {
  add_dense_in<float4v, 4, batch>(matrix, vx, d, width, n);
}
void add_dense(float* matrix, float* vx, const float* d, int width, int n) {
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) add_dense_avx(matrix, vx, d, width, n);
  else add_dense_sse(matrix, vx, d, width, n);
}

// Whether every x[0..count) is a number: no exponent of all ones (four at a
// time, count a multiple of 4).
bool all_finite(const float* x, std::size_t count) {
  using int4 = std::int32_t __attribute__((vector_size(16)));
  const int4 e = {0x7f800000, 0x7f800000, 0x7f800000, 0x7f800000};
  int4 bad = {0, 0, 0, 0}, v;
  for (std::size_t i = 0; i < count; i += 4) {
    std::memcpy(&v, x + i, sizeof v);
    bad |= (v & e) == e;
  }
  return (bad[0] | bad[1] | bad[2] | bad[3]) == 0;
}

void load_held(int n) {
  held.loaded = true;
  held.n = n;
  held.width = (n + pad - 1) / pad * pad;
  const std::size_t w = static_cast<std::size_t>(held.width);
  held.matrix.assign(static_cast<std::size_t>(n) * w, 0.0f);
  held.vx.assign(pp::VX.data(), pp::VX.data() + n);
  held.d.assign(w * batch, 0.0f);
  for (int a = 1; a <= n; ++a) {
    const float* row = pp::RJAC.row(a);
    std::copy(row + (a - 1), row + n, held.matrix.data() + static_cast<std::size_t>(a - 1) * (w + 1));
  }
}

void store_held() {
  if (!held.loaded) return;
  flush_normal_terms();
  held.loaded = false;
  const int n = held.n;
  const std::size_t w = static_cast<std::size_t>(held.width);
  for (int a = 1; a <= n; ++a)
    std::copy_n(held.matrix.data() + static_cast<std::size_t>(a - 1) * (w + 1), n - a + 1, pp::RJAC.row(a) + (a - 1));
  std::copy_n(held.vx.data(), n, pp::VX.data());
}

}  // namespace

void finish_point(int i, int p, float s) {
  auto& pat = pattern_of(p);
  pp::YC(i, p) = s;
  if (std::abs(pat.Job) >= 2) return;
  const float b = backa(i, p);
  const float rho = pp::Y(i, p) - b - s;
  prfx.delta = rho;
  if (pat.Iwg == 1) {
    // Weights from the calculated intensity, floored so that a point without
    // calculated intensity keeps a finite weight.
    const int iww = std::max(pp::IWW(i, p), 1);
    pp::VAR(i, p) = pat.var_ratio * std::max(std::abs(s + b), 1.0e-3f) / static_cast<float>(iww);
  }
  const int n = state().n_refined;
  if (n <= 0) return;
  const float var = pp::VAR(i, p);
  if (!(var > 0.0f)) return;
  const float wfac = pat.W_PAT / var;
  pp::RJAC.row(n);  // the rows reach n (else out_of_range, as row(a) would)
  if (!held.active) {
    add_point_by_point(pp::RJAC.row(1), static_cast<std::size_t>(pp::RJAC.cols()), pp::VX.data(), pp::DERIV.data(), 0,
                       &wfac, &rho, 1, n);
    return;
  }
  if (held.loaded && held.n != n) store_held();
  if (!held.loaded) load_held(n);
  std::copy_n(pp::DERIV.data(), n, held.d.data() + static_cast<std::size_t>(held.count * held.width));
  held.wfac[held.count] = wfac;
  held.rho[held.count] = rho;
  if (++held.count == batch) flush_normal_terms();
}

void flush_normal_terms() {
  const int m = held.count;
  if (m == 0) return;
  held.count = 0;
  const int n = held.n, width = held.width;
  const float* d = held.d.data();
  if (m == batch && all_finite(d, static_cast<std::size_t>(batch * width)) && all_finite(held.wfac, batch) &&
      all_finite(held.rho, batch))
    add_dense(held.matrix.data(), held.vx.data(), d, width, n);
  else
    add_point_by_point(held.matrix.data(), static_cast<std::size_t>(width), held.vx.data(), d,
                       static_cast<std::size_t>(width), held.wfac, held.rho, m, n);
}

normal_batch::normal_batch() : outer(held.active) {
  if (!outer) held.loaded = false;
  held.active = true;
}
normal_batch::~normal_batch() {
  if (!outer) store_held();
  held.active = outer;
}

}  // namespace profile_calc

// ------------------------------------------------------------------ summat

namespace profile_calc {

reflection_terms reflection_terms_of(int r, int p, calc_path path) {
  const bool general = path == calc_path::general, fast = path == calc_path::fast;
  const auto& pat = pattern_of(p);
  reflection_terms q;
  q.r = r;
  q.ph = phase_of_code(pp::IREFS(r, p));
  const int ph = q.ph;
  const auto& phase = phase_of(ph);
  const int c = path == calc_path::pseudo_voigt ? 7 : phase_pattern_of(ph, p).Npr;
  q.c = c;
  q.k = general && pp::spec_ref(r, p) != 0 ? pp::ICOD(r, p) : 0;
  q.size_free = phase.Str < 2 && phase.Size_Model == 0;
  const float H = pp::refs(r, 1, p), tt = pp::refs(r, 2, p);
  q.H = H;
  prfx.phase = ph;
  float& eta = shape_value[ph][p];
  if (fast && (c == 5 || c == 12))
    eta = prof(ph, p, ps::Shape1) + prof(ph, p, ps::X) * tt;
  else if (c == 5 || c == 11 || c == 12)
    eta = H * prof(ph, p, ps::LorStr) + tt * prof(ph, p, ps::X) + prof(ph, p, ps::Shape1);
  if (c == 11) shape_right[ph][p] = tt * prof(ph, p, ps::Ur + 4) + prof(ph, p, ps::Ur + 3);
  if (c == 6) {
    eta = 10000.0f * prof(ph, p, ps::Y) / (tt * tt) + 100.0f * prof(ph, p, ps::X) / tt + prof(ph, p, ps::Shape1);
    prsvii(p);
  }
  q.slot = ring_slot(r);
  q.asym_on = tt <= pat.AsyLim;
  prfx.asym_on = q.asym_on ? 1 : 0;
  const float zero = global_of(p, gs::Zero).value, sycos = global_of(p, gs::SyCos).value;
  const float sysin = global_of(p, gs::SySin).value;
  const float th = 0.5f * tt * deg_to_rad;
  q.pos = general ? zero + tt + (prof(ph, p, ps::Zero_ph + 2) + sysin) * std::sin(2.0f * th) +
                        (prof(ph, p, ps::Zero_ph + 1) + sycos) * std::cos(th) + prof(ph, p, ps::Zero_ph)
                  : zero + tt + sysin * std::sin(2.0f * th) + sycos * std::cos(th);
  q.H2 = q.H2_right = H * H;
  q.H_right = H;
  prfx.fwhm = H;
  prfx.pos = q.pos;
  if (c == 7 || c == 12) {
    if (c == 7) eta = pp::GAM(r, p);
    prfx.sl = pp::SL_I(r, p) + prof(ph, p, ps::S_L);
    prfx.dl = pp::DL_I(r, p) + prof(ph, p, ps::D_L);
    q.refs_mlt = pp::refs(r, 3, p) * static_cast<float>(pp::MLT(r, p));
    q.corr_ff = pp::CORR(r, p) * pp::FF(r, p);
    q.scale = prof(ph, p, ps::Scale);
    q.lorstr = prof(ph, p, ps::LorStr);
    q.HG = pp::HALFG(r, p);
    q.width = prof_finger::peak_width(H);
    if (c == 7)
      pseudo_voigt_mod::dtch(pp::HALFG(r, p), pp::HALFL(r, p), H, q.dh_dg, q.dh_dl, q.de_dg, q.de_dl);
  } else if (c == 11) {
    const float hr = pp::HALFL(r, p);
    prfx.fwhm_right = hr;
    q.area_right = (1.0126586f * shape_right[ph][p] + 2.1289339f) * hr * 0.25f;
    q.area_left = (1.0126586f * eta + 2.1289339f) * H * 0.25f;
    q.N = q.area_left + q.area_right;
    q.H2_right = hr * hr;
    q.H_right = hr;
  } else if (c == 4) {
    const float tan_t = pp::TANN(q.slot);
    prfx.pv3_sep = rad_to_deg * tan_t * prof(ph, p, ps::S_L);
    prfx.pv3_w1 = prof(ph, p, ps::X);
    prfx.pv3_w2 = tan_t * prof(ph, p, ps::D_L) + prof(ph, p, ps::Y);
    eta = prof(ph, p, ps::Shape1);
  }
  return q;
}

namespace {

// The terms of the reflections, each found on its first use in a pattern
// calculation that holds its reflections fixed (terms_cache), with what
// reflection_terms_of sets beside them (the shape values, the widths and
// the fields of the profile record).
struct stored_terms {
  reflection_terms q;
  float eta = 0.0f, eta_right = 0.0f, fwhm_right = 0.0f;
  float sl = 0.0f, dl = 0.0f, pv3_sep = 0.0f, pv3_w1 = 0.0f, pv3_w2 = 0.0f;
  unsigned stamp = 0;
};
std::vector<stored_terms> stored;
unsigned stamp_now = 0;  // of the calculation under way; 0: none
unsigned stamp_last = 0;
bool with_windows = false;

// Profiles whose summation sets the phase's shape value.
bool sets_shape(int c) { return c == 4 || c == 5 || c == 7 || c == 11 || c == 12; }

// The terms of reflection r: the stored entry, or (no calculation under
// way) the terms found now, kept until the next call.
const reflection_terms& terms_of(int r, int p, calc_path path) {
  static reflection_terms found;
  if (stamp_now == 0 || r < 1) return found = reflection_terms_of(r, p, path);
  if (static_cast<std::size_t>(r) >= stored.size()) stored.resize(static_cast<std::size_t>(r) + 1);
  stored_terms& e = stored[static_cast<std::size_t>(r)];
  if (e.stamp != stamp_now) {
    e.q = reflection_terms_of(r, p, path);
    if (with_windows) {
      const auto [lo, hi] = window_of(e.q, p);
      e.q.first_point = lo;
      e.q.last_point = hi;
    }
    const int ph = e.q.ph;
    // Profile 6 sets its Pearson VII constants: it is found again each time.
    e.stamp = e.q.c == 6 ? 0 : stamp_now;
    e.eta = shape_value[ph][p];
    e.eta_right = shape_right[ph][p];
    e.fwhm_right = prfx.fwhm_right;
    e.sl = prfx.sl;
    e.dl = prfx.dl;
    e.pv3_sep = prfx.pv3_sep;
    e.pv3_w1 = prfx.pv3_w1;
    e.pv3_w2 = prfx.pv3_w2;
    return e.q;
  }
  const reflection_terms& q = e.q;
  const int c = q.c;
  prfx.phase = q.ph;
  prfx.asym_on = q.asym_on ? 1 : 0;
  prfx.fwhm = q.H;
  prfx.pos = q.pos;
  if (sets_shape(c)) shape_value[q.ph][p] = e.eta;
  if (c == 7 || c == 12) {
    prfx.sl = e.sl;
    prfx.dl = e.dl;
  } else if (c == 11) {
    shape_right[q.ph][p] = e.eta_right;
    prfx.fwhm_right = e.fwhm_right;
  } else if (c == 4) {
    prfx.pv3_sep = e.pv3_sep;
    prfx.pv3_w1 = e.pv3_w1;
    prfx.pv3_w2 = e.pv3_w2;
  }
  return q;
}

}  // namespace

terms_cache::terms_cache(bool windows) {
  with_windows = windows;
  stamp_now = ++stamp_last;
  if (stamp_now == 0) {  // the count wrapped: no entry may carry a stamp to come
    for (stored_terms& e : stored) e.stamp = 0;
    stamp_now = stamp_last = 1;
  }
}
terms_cache::~terms_cache() { stamp_now = 0; }

void sum_point(int i, int p, float x, calc_path path) {
  const bool fast = path == calc_path::fast;
  auto& pat = pattern_of(p);
  const auto [derivatives, first, last] = start_point(pat);
  float S = 0.0f;
  prfx.x = x;
  const float wdt2 = pat.Wdt * pat.Wdt;
  if (first != 0) {
    for (int r = first; r <= last; ++r) {
      const reflection_terms& q = terms_of(r, p, path);
      if (i < q.first_point || i > q.last_point) continue;  // outside its window: t > WDT^2
      const int ph = q.ph, c = q.c, slot = q.slot;
      const float H = q.H, pos = q.pos;
      const float delta = x - pos;
      const bool right = c == 11 && delta > 0.0f;
      const float H2 = right ? q.H2_right : q.H2, H_side = right ? q.H_right : H;
      prfx.delta = delta;
      const float t = delta * delta / H2;
      if (t > wdt2) continue;
      asymmetry a;
      if (q.asym_on) a = asymmetry_at(ph, p, delta / H, pp::TANN(slot), pp::TANN2(slot));
      if (c == 7 || c == 12) {
        // The profile of profil: the symmetric pseudo-Voigt at the
        // reflection's width, or the axial-divergence quadrature.
        float omega = 0.0f;
        prfx.log_slope = 0.0f;
        if (prfx.sl + prfx.dl < 1.0e-5f || !q.asym_on) {
          prof_finger::psvoigt_at(x - pos, shape_value[ph][p], q.width, prfx.d_pos, prfx.d_fwhm, prfx.d_eta, omega);
          prfx.d_sl = prfx.d_dl = 0.0f;
        } else {
          omega = fast ? profil_a(p, c, t) : profil(p, c, t, pos);
        }
        // Without the asymmetry correction its factor A is 1: 1 x REFS(r, 3)
        // is REFS(r, 3).
        const float yr0 = (q.asym_on ? a.A * pp::refs(r, 3, p) * static_cast<float>(pp::MLT(r, p)) : q.refs_mlt) * omega;
        const float yr = yr0 * q.scale;
        S += q.corr_ff * yr;
        if (!derivatives || omega * a.A <= tiny_profile) continue;
        reflection_point rp;
        rp.ph = ph;
        rp.p = p;
        rp.r = r;
        rp.slot = slot;
        rp.k = q.k;
        rp.code = c;
        rp.H = H;
        rp.delta = delta;
        rp.omega = omega;
        rp.yr = yr;
        rp.yr0 = yr0;
        rp.asym_on = q.asym_on;
        rp.a = a;
        if (c == 7) derivatives_pr7(rp, q.HG, q.lorstr, q.dh_dg, q.dh_dl, q.de_dg, q.de_dl, q.size_free);
        else derivatives_pr12(rp);
        continue;
      }
      const float omega = fast ? profil_a(p, c, t) : profil(p, c, t, pos);
      // The intensity of a reflection: Scale x multiplicity x REFS(r, 3) x
      // |F|^2 x CORR, shared out by the profile.
      const float yr0 = a.A * pp::refs(r, 3, p) * static_cast<float>(pp::MLT(r, p)) * omega;
      const float yr = yr0 * prof(ph, p, ps::Scale);
      S += pp::CORR(r, p) * pp::FF(r, p) * yr;
      if (!derivatives) continue;
      if (omega > tiny_profile) {
        reflection_point rp;
        rp.ph = ph;
        rp.p = p;
        rp.r = r;
        rp.slot = slot;
        rp.k = q.k;
        rp.code = c;
        rp.H = H;
        rp.delta = delta;
        rp.omega = omega;
        rp.yr = yr;
        rp.yr0 = yr0;
        rp.asym_on = q.asym_on;
        rp.a = a;
        generic_derivatives(rp, t, H_side, q.area_left, q.area_right, q.N);
      }
    }
  }
  if (derivatives) background_derivatives(i, p, x);
  finish_point(i, p, S);
}

}  // namespace profile_calc

void summat(int i, int p, float x) { sum_point(i, p, x, calc_path::general); }
