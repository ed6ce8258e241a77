// The observed integrated intensity of every reflection of a powder pattern,
// shared out of the observed counts in proportion to the calculated
// contributions, and the Bragg R and RF factors of each phase. The stored
// intensity of each reflection of a profile-matching phase is rescaled by
// its observed/calculated ratio (the extraction step of that method).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "fcal1.h"
#include "frfact.h"
#include "fxtal_detail.h"
#include "reflections_mod.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;

namespace {

constexpr float deg = 0.0174532868f;  // degrees to radians, as the profile calculation has it

float slot(const pp::phase_pattern_state& q, int k) { return q.prof_param(k).value; }
float glb(const pp::pattern_state& pat, int k) { return pat.pattern_params(k).value; }

// A reflection's indices and propagation vector as one key.
std::int64_t equivalence_key(const reflections_mod::reflection_code& c, int ihkl) {
  const std::int64_t hkl = ((c.h + 128) << 16) | ((c.k + 128) << 8) | (c.l + 128);
  return (static_cast<std::int64_t>(ihkl) << 24) | hkl;
}

// For each reflection r of phase ph among the first n of pattern p, the
// latest earlier reflection of the phase with the same (h, k, l, IHKL), or
// 0: earlier[r]. The work lists are kept from call to call, so that a cycle
// finds them without a heap allocation once they have grown.
std::vector<std::pair<std::int64_t, int>> keyed;
std::vector<int> earlier;

void find_earlier(int p, int ph, int n) {
  keyed.clear();
  earlier.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int r = 1; r <= n; ++r) {
    const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(r, p));
    if (c.phase == ph) keyed.emplace_back(equivalence_key(c, pp::IHKL(r, p)), r);
  }
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t i = 1; i < keyed.size(); ++i)
    if (keyed[i].first == keyed[i - 1].first) earlier[static_cast<std::size_t>(keyed[i].second)] = keyed[i - 1].second;
}

// What the shares of pattern p read of each point i (from 1): whether a
// reflection reaches it, its net observed count Y - background and its
// calculated count floored at 1; kept from call to call.
struct point_values {
  std::vector<char> reached;
  std::vector<float> net, calc;
  void fill(int p) {
    const pp::refinement_state_type& rs = lsd::rs();
    const pp::pattern_state& pat = rs.pattern(p);
    const std::size_t n = static_cast<std::size_t>(std::max(pat.NPTS, 0)) + 1;
    reached.assign(n, 0);
    net.assign(n, 0.0f);
    calc.assign(n, 0.0f);
    for (int i = 1; i <= pat.NPTS; ++i) {
      const auto kr = pp::KR(i, p);
      const std::size_t j = static_cast<std::size_t>(i);
      reached[j] = kr != 0 && kr != rs.MaxREFLT;
      if (!reached[j]) continue;
      net[j] = pp::Y(i, p) - backa(i, p);
      calc[j] = std::max(pp::YC(i, p), 1.0f);
    }
  }
};
point_values points;

struct phase_sums {
  double io = 0.0, fo = 0.0, ri = 0.0, rf = 0.0;
};

// One reflection: its observed and calculated intensities into the sums and
// the rescaling of its FF; false when it lies in an excluded region.
bool share_out(int r, int p, int ph, phase_sums& s, float& ratio) {
  pp::refinement_state_type& rs = lsd::rs();
  const pp::pattern_state& pat = rs.pattern(p);
  const pp::phase_pattern_state& q = rs.phase_pattern(ph)(p);
  const int npr = q.Npr;
  const lsd::bragg_peak k = lsd::set_up_peak(r, p, ph);
  for (int e = 1; e <= pat.Nex && e <= pp::IEXCL; ++e) {
    const float lo = pat.LowT(e) - k.left * pat.excl_margin;
    const float hi = pat.HighT(e) + k.right * pat.excl_margin;
    if (k.x0 >= lo && k.x0 <= hi) return false;
  }
  int i1 = lsd::point_index(p, k.x0 - k.left), i2 = lsd::point_index(p, k.x0 + k.right);
  if (i1 < 2) i1 = 1;
  i1 = std::min(i1, pat.NPTS);
  i2 = std::min(i2, pat.NPTS);
  const float scale = slot(q, 1);
  const float L = pp::intensity_factor(r, p);
  const float fcalc = scale * L * pp::FF(r, p) * pp::CORR(r, p);
  const float wdt2 = pat.Wdt * pat.Wdt;
  const bool asym = pat.Uni == 0 && k.x0 <= pat.AsyLim;
  // The symmetric pseudo-Voigt of profiles 7 and 12 here, by its value
  // alone (what peak_profile gives).
  const bool pseudo_voigt = (npr == 7 || npr == 12) && !asym && (prfx.sl + prfx.dl < 1.0e-5f || prfx.asym_on == 0);
  const float eta = shape_value(ph)(p);
  double C = 0.0, O = 0.0;
  for (int i = i1; i <= i2; ++i) {
    const std::size_t j = static_cast<std::size_t>(i);
    if (!points.reached[j]) continue;
    const float x = pp::TXV(i, p);
    const float dx = x - k.x0;
    const float h = npr == 11 && dx > 0.0f ? k.H_right : k.H;
    if (dx * dx / (h * h) > wdt2) continue;
    float omega = 0.0f;
    if (pseudo_voigt) {
      prfx.delta = dx;
      prfx.x = x;
      omega = prof_finger::psvoigt_value_at(dx, eta, k.width);
    } else {
      omega = lsd::peak_profile(p, ph, k, x, asym);
    }
    const float step = pat.const_step == 1 ? pat.Step : pp::TXV(i + 1, p) - x;
    const double w = static_cast<double>(omega) * step;
    C += w;
    O += w * points.net[j] / points.calc[j];
  }
  float ic = static_cast<float>(fcalc * C), io = static_cast<float>(fcalc * O);
  if (io <= 1.0e-8f) io = 1.0e-8f;
  if (ic > 1.0e-8f) {
    ratio = io / ic;
  } else {
    ratio = 1.0f;
    ic = 1.0e-8f;
  }
  const float ls = L * scale;
  const float fo = ls != 0.0f ? std::sqrt(std::fabs(io / ls)) : 0.0f;
  const float fc = ls != 0.0f ? std::sqrt(std::fabs(ic / ls)) : 0.0f;
  s.io += io;
  s.ri += std::fabs(io - ic);
  s.fo += fo;
  s.rf += std::fabs(fo - fc);
  return true;
}

}  // namespace

namespace least_squares_detail {

bragg_peak set_up_peak(int r, int p, int ph) {
  const pp::pattern_state& pat = lsd::rs().pattern(p);
  const pp::phase_pattern_state& q = lsd::rs().phase_pattern(ph)(p);
  const int npr = q.Npr;
  bragg_peak k;
  k.H = pp::refs(r, 1, p);
  const float pos = pp::refs(r, 2, p);
  prfx.phase = ph;
  prfx.fwhm = k.H;
  float& eta = shape_value(ph)(p);
  switch (pat.Uni) {
    case 1: {  // time of flight
      const float d = pp::refs(r, 4, p);
      k.x0 = npr == 10 ? pos : glb(pat, 1) + pos + (glb(pat, 3) + pat.Dtt2_i) * d * d + pat.Zero_i;
      prfx.alpha = pp::refs(r, 5, p);
      prfx.beta = pp::refs(r, 6, p);
      prfx.tof_fwhm = k.H;
      prfx.tof_eta = pp::GAM(r, p);
      prfx.d = d;
      prfx.kappa = slot(q, 37) + pat.Beta1_i;
      const float ln4 = 1.3862944f;
      k.left = pat.Wdt * ((prfx.alpha > 0.0f ? ln4 / prfx.alpha : 0.0f) + k.H);
      k.right = pat.Wdt * ((prfx.beta > 0.0f ? ln4 / prfx.beta : 0.0f) + k.H);
      break;
    }
    case 2: {  // energy
      const float d = pp::refs(r, 4, p);
      const float s = d != 0.0f ? 1.0f / d : 0.0f;
      k.x0 = glb(pat, 1) + pos + (glb(pat, 3) + pat.Dtt2_i) * s * s;
      if (npr == 5) eta = pos * slot(q, 15) + slot(q, 17);
      if (npr == 7) eta = pp::GAM(r, p);
      k.left = k.right = pat.Wdt * k.H;
      break;
    }
    default: {  // 2theta
      const float tt = pos * deg, t = 0.5f * tt;
      k.tan_t = std::tan(t);
      k.tan_2t = std::tan(tt);
      k.x0 = glb(pat, 1) + pos + (slot(q, 97) + glb(pat, 3)) * std::sin(tt) + (slot(q, 96) + glb(pat, 2)) * std::cos(t) +
             slot(q, 95);
      k.left = k.right = pat.Wdt * k.H;
      switch (npr) {
        case 4:
          prfx.pv3_sep = 57.29578f * k.tan_t * slot(q, 41);
          prfx.pv3_w1 = slot(q, 15);
          prfx.pv3_w2 = k.tan_t * slot(q, 42) + slot(q, 16);
          eta = slot(q, 17);
          break;
        case 5:
        case 12:
          eta = k.H * slot(q, 33) + pos * slot(q, 15) + slot(q, 17);
          prfx.sl = pp::SL_I(r, p) + slot(q, 41);
          prfx.dl = pp::DL_I(r, p) + slot(q, 42);
          break;
        case 11:
          eta = k.H * slot(q, 33) + pos * slot(q, 15) + slot(q, 17);
          shape_right(ph)(p) = pos * slot(q, 50) + slot(q, 49);
          k.H_right = pp::HALFL(r, p);
          prfx.fwhm_right = k.H_right;
          k.right = pat.Wdt * k.H_right;
          break;
        case 6:
          eta = pos != 0.0f ? 10000.0f * slot(q, 16) / (pos * pos) + 100.0f * slot(q, 15) / pos + slot(q, 17) : slot(q, 17);
          prsvii(p);
          break;
        case 7:
          eta = pp::GAM(r, p);
          prfx.sl = pp::SL_I(r, p) + slot(q, 41);
          prfx.dl = pp::DL_I(r, p) + slot(q, 42);
          break;
        default:
          break;
      }
      prfx.asym_on = k.x0 <= pat.AsyLim ? 1 : 0;
      break;
    }
  }
  prfx.pos = k.x0;
  k.width = prof_finger::peak_width(k.H);
  return k;
}


float peak_profile(int p, int ph, const bragg_peak& k, float x, bool asym) {
  const pp::pattern_state& pat = rs().pattern(p);
  const pp::phase_pattern_state& q = rs().phase_pattern(ph)(p);
  const int npr = q.Npr;
  const float dx = x - k.x0;
  const float h = npr == 11 && dx > 0.0f ? k.H_right : k.H;
  const float u = dx * dx / (h * h);
  if (u > pat.Wdt * pat.Wdt) return 0.0f;
  prfx.delta = dx;
  prfx.x = x;
  // The symmetric pseudo-Voigt of profiles 7 and 12 by its value alone (the
  // value profil gives, without the derivatives that it also finds).
  float omega = (npr == 7 || npr == 12) && (prfx.sl + prfx.dl < 1.0e-5f || prfx.asym_on == 0)
                    ? prof_finger::psvoigt_value_at(dx, shape_value(ph)(p), k.width)
                    : profil(p, npr, u, k.x0);
  if (asym) {
    float fa = 0.0f, fb = 0.0f;
    fabzp(dx / k.H, fa, fb);
    const float sa = (fb * slot(q, 37) + fa * slot(q, 36)) / k.tan_2t + (fb * slot(q, 35) + fa * slot(q, 14)) / k.tan_t;
    omega *= sa < 1.0f ? 1.0f - sa : 1.0e-4f;
  }
  return omega;
}

}  // namespace least_squares_detail

void bragg(int to_listing) {
  pp::refinement_state_type& rs = lsd::rs();
  // Each line to the listing and the console, formatted into a text kept
  // from call to call.
  static std::string text;
  auto line = [&](const char* fmt, const auto& a, const auto& b) {
    lsd::line_into(text, fmt, a, b);
    if (to_listing != 0) fortio::write_record(lsd::listing_unit, text);
    pravon_inout::mess_cons(text);
  };
  for (int p = 1; p <= rs.NPATT; ++p) {
    const pp::pattern_state& pat = rs.pattern(p);
    if (pat.Pat_Use == 0) continue;
    if (to_listing != 0) fortio::write_record(lsd::listing_unit, "");
    line("(a,i3)", " => ---------> Pattern#", p);
    points.fill(p);
    int n = 0;
    for (int ph = 1; ph <= rs.Nph; ++ph) n += rs.phase_pattern(ph)(p).n_refl;
    for (int ph = 1; ph <= rs.Nph; ++ph) {
      pp::phase_pattern_state& q = rs.phase_pattern(ph)(p);
      const pp::phase_state& phase = rs.phase(ph);
      if (std::abs(q.Irf) == 4 || rs.Cry == 4) {
        reflections_mod::integ_output(p, ph, 0);
        continue;
      }
      if (q.contrib == 0) continue;
      const bool matching_2theta = std::abs(phase.Jbt) == 2 && pat.Uni == 0;
      // Only a phase without a structure model keeps its intensities in FF:
      // the squared structure factors of a model stay as the pattern
      // calculation gave them (the end-of-run lists and files read them).
      const bool extracted = std::abs(phase.Jbt) == 2 || std::abs(phase.Jbt) == 3;
      if (matching_2theta) find_earlier(p, ph, n);
      phase_sums s;
      for (int r = 1; r <= n; ++r) {
        const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(r, p));
        if (c.phase != ph) continue;
        float ratio = 1.0f;
        if (!share_out(r, p, ph, s, ratio) || !extracted) continue;
        const int e = matching_2theta && c.w > 1 ? earlier[static_cast<std::size_t>(r)] : 0;
        if (e > 0)
          pp::FF(r, p) = pp::FF(e, p);
        else
          pp::FF(r, p) *= ratio;
      }
      const float rb = static_cast<float>(100.0 * s.ri / std::max(s.io, 1.0));
      const float rf = static_cast<float>(100.0 * s.rf / std::max(s.fo, 1.0));
      q.R_Bragg = rb;
      q.R_F = rf;
      line("(a,i3)", " => Phase:", ph);
      if (std::abs(phase.Jbt) == 1 || std::abs(phase.Jbt) == 5) {
        line("(a,g10.3)", " => Magnetic R-factor:", rb);
      } else {
        line("(a,g10.3)", " =>    Bragg R-factor:", rb);
        line("(a,g10.3)", " =>    RF-factor     :", rf);
      }
    }
  }
}
