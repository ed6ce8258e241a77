// The phase contribution files (.sub): one phase's share of the calculated
// profile of one pattern, from the reflections the last cycle left.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "TSLB_Profile_TOF.h"
#include "fcal1_detail.h"
#include "fortio.h"
#include "pravon_inout.h"

namespace profile_calc {
namespace {

// Rebuilds one phase's curve point by point and writes it out. sub_profile unpacks the reflection
// range of each point and sums phase_reflection over those of the requested phase;
// phase_reflection loads prfx and shape_value, then calls profil. Widths, intensities and ranges
// must already be in the reflection arrays. The run overwrites YC and leaves the shared record
// changed.
constexpr int sub_unit = 23;

// The value of reflection r of phase ph at X x (0 outside its window).
float phase_reflection(int p, int ph, int r, float x) {
  const auto& pat = pattern_of(p);
  const int c = phase_pattern_of(ph, p).Npr;
  const float P0 = pp::refs(r, 2, p), H = pp::refs(r, 1, p);
  prfx.phase = ph;
  prfx.fwhm = H;
  prfx.asym_on = P0 <= pat.AsyLim ? 1 : 0;
  const float two_t = P0 * 0.01745329f, th = 0.5f * two_t, tan_t = std::tan(th);
  // A reference into the shared table: assigning eta is what hands the shape to profil and prsvii.
  float& eta = shape_value[ph][p];
  switch (c) {
    case 5:
    case 11:
    case 12:
      // The shape of the summation, the strain term included.
      eta = H * prof(ph, p, ps::LorStr) + P0 * prof(ph, p, ps::X) + prof(ph, p, ps::Shape1);
      if (c == 11) {
        shape_right[ph][p] = P0 * prof(ph, p, ps::Ur + 4) + prof(ph, p, ps::Ur + 3);
        // For profile 11 HALFL holds the right-hand width, not a Lorentzian one.
        prfx.fwhm_right = pp::HALFL(r, p);
      }
      if (c == 12) {
        prfx.sl = pp::SL_I(r, p) + prof(ph, p, ps::S_L);
        prfx.dl = pp::DL_I(r, p) + prof(ph, p, ps::D_L);
      }
      break;
    case 6:
      eta = 10000.0f * prof(ph, p, ps::Y) / (P0 * P0) + 100.0f * prof(ph, p, ps::X) / P0 + prof(ph, p, ps::Shape1);
      // Must follow the eta assignment, since prsvii reads M from shape_value.
      prsvii(p);
      break;
    case 7:
      eta = pp::GAM(r, p);
      prfx.sl = pp::SL_I(r, p) + prof(ph, p, ps::S_L);
      prfx.dl = pp::DL_I(r, p) + prof(ph, p, ps::D_L);
      break;
    case 9:
    case 10:
    case 13:
      prfx.alpha = pp::refs(r, 5, p);
      prfx.beta = pp::refs(r, 6, p);
      prfx.tof_fwhm = H;
      prfx.tof_eta = pp::GAM(r, p);
      prfx.kappa = pat.Beta1_i + prof(ph, p, ps::Asy2 + 2);
      tof_profiles::tof_lorentzian_on = pp::HALFL(r, p) > 0.001f;
      break;
    case 4:
      eta = prof(ph, p, ps::Shape1);
      prfx.pv3_sep = tan_t * rad_to_deg * prof(ph, p, ps::S_L);
      prfx.pv3_w1 = prof(ph, p, ps::X);
      prfx.pv3_w2 = tan_t * prof(ph, p, ps::D_L) + prof(ph, p, ps::Y);
      break;
    default:
      break;
  }
  const float zero = global_of(p, gs::Zero).value;
  float shift = 0.0f;
  if (pat.Uni == 1) {
    // Switches off the asymmetry set from AsyLim above, so A stays 1 for these patterns.
    prfx.asym_on = 0;
    const float d = pp::refs(r, 4, p);
    prfx.d = d;
    // For profile 10 the shift cancels the zero added below, leaving pos = P0.
    shift = c == 10 ? -zero : pat.total_Dtt2 * d * d + pat.Zero_i;
  } else if (pat.Uni == 2) {
    const float s = 1.0f / pp::refs(r, 4, p);
    prfx.d = s;
    shift = pat.total_Dtt2 * s * s;
  } else {
    shift = (prof(ph, p, ps::Zero_ph + 2) + global_of(p, gs::SySin).value) * std::sin(two_t) +
            (prof(ph, p, ps::Zero_ph + 1) + global_of(p, gs::SyCos).value) * std::cos(th) + prof(ph, p, ps::Zero_ph);
  }
  const float pos = P0 + zero + shift;
  const float delta = x - pos;
  prfx.pos = pos;
  prfx.delta = delta;
  float H2 = H * H;
  // Right of the centre profile 11 is measured in its own width, for the window as well as the
  // shape.
  if (c == 11 && delta > 0.0f) H2 = pp::HALFL(r, p) * pp::HALFL(r, p);
  const float u = delta * delta / H2;
  // With H = 0.2, delta = 0.5 and Wdt = 2, u = 6.25 exceeds 4 and the reflection adds nothing.
  if (u > pat.Wdt * pat.Wdt) return 0.0f;
  float A = 1.0f;
  if (prfx.asym_on != 0) {
    float fa = 0.0f, fb = 0.0f;
    fabzp(delta / H, fa, fb);
    // tan(2theta) has a pole at 90 degrees; the huge value makes the second asymmetry term vanish
    // there.
    const float t2 = std::abs(P0 - 90.0f) < 1.0e-5f ? 1.0e37f : std::tan(two_t);
    const float sa = (fb * prof(ph, p, ps::Asy2) + fa * prof(ph, p, ps::Asy1)) / tan_t +
                     (fb * prof(ph, p, ps::Asy2 + 2) + fa * prof(ph, p, ps::Asy2 + 1)) / t2;
    // The floor keeps the factor positive: sa = 0.3 gives 0.7, sa = 1.2 gives 0.0001.
    A = sa < 1.0f ? 1.0f - sa : 0.0001f;
  }
  const float omega = profil(p, c, u, pos);
  return omega * A * pp::refs(r, 3, p) * static_cast<float>(pp::MLT(r, p)) * prof(ph, p, ps::Scale) * pp::FF(r, p) *
         pp::CORR(r, p);
}

}  // namespace
}  // namespace profile_calc

using namespace profile_calc;

int sub_profile(int p, int ph) {
  auto& pat = pattern_of(p);
  pravon_inout::openfile(19, p, ph);
  // A failed open ends the run here, before YC is touched.
  if (pravon_inout::inout_error_state.flag != 0) stop(pravon_inout::inout_error_state.message);
  const std::string name = fortio::fixlen(phase_of(ph).phase_name, 30);
  const float zero = global_of(p, gs::Zero).value;
  if (pat.const_step == 1)
    fortio::write(sub_unit, "(f10.4,f10.6,f10.4,a,i3,1x,a30)", pat.Thmin - zero, pat.Step, pat.Thmax - zero,
                  "   ! Phase No: ", ph, name);
  else
    fortio::write(sub_unit, "(a,i3,1x,a30)", "! Phase No: ", ph, name);
  pravon_inout::message_cons(" Contribution to Yi for phase:  ", ph, 0.0f, 1);

  const std::int64_t maxr = state().MaxREFLT;
  for (int i = 1; i <= pat.NPTS; ++i) {
    float S = 0.0f;
    const float x = pp::TXV(i, p);
    prfx.x = x;
    const std::int64_t k = pp::KR(i, p);
    if (k != maxr) {
      // KR packs both ends as first + maxr * last: with maxr = 1000, k = 12010 gives 10 and 12. A
      // zero end means no reflections.
      const int first = static_cast<int>(k % maxr), last = static_cast<int>((k / maxr) % maxr);
      // The pattern's range fields are updated too, so after the loop they hold the last range
      // unpacked.
      pat.point_first_refl = first;
      pat.point_last_refl = last;
      if (first != 0 && last != 0)
        for (int r = first; r <= last; ++r)
          if (phase_of_code(pp::IREFS(r, p)) == ph) S += phase_reflection(p, ph, r, x);
    }
    // Points without a reflection of this phase are set to 0, so no earlier sum survives in YC.
    pp::YC(i, p) = S;
  }

  // The background is added only on output, when Ipr exceeds 2; YC keeps the bare phase sum.
  const auto value = [&](int i) { return pp::YC(i, p) + (pat.Ipr > 2 ? backa(i, p) : 0.0f); };
  if (pat.const_step == 1) {
    std::vector<long long> counts(static_cast<std::size_t>(std::max(pat.NPTS, 0)));
    // Equal-step files carry no x column and round to whole counts, halves away from zero: 12.5
    // becomes 13.
    for (int i = 1; i <= pat.NPTS; ++i) counts[static_cast<std::size_t>(i - 1)] = std::llround(value(i));
    if (!counts.empty()) fortio::write(sub_unit, "(10i8)", std::span<const long long>(counts));
  } else {
    for (int i = 1; i <= pat.NPTS; ++i) fortio::write(sub_unit, "(f14.6,f14.4)", pp::TXV(i, p), value(i));
  }
  // Closing comes after the last write. The result is 0 whenever the function returns, as a failed
  // open leaves through stop.
  fortio::close(sub_unit);
  return 0;
}
