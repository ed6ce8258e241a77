// TEMPORARY stand-in for the peak-shape functions of fcal1, until the
// constant-wavelength calculation lands: profil for the Gaussian, the
// Lorentzians, the pseudo-Voigt, the axial-divergence pseudo-Voigt and the
// time-of-flight codes.
#include <array>
#include <cmath>

#include "TSLB_Profile_Finger.h"
#include "TSLB_Profile_TOF.h"
#include "fcal1.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "pseudo_voigt_mod.h"

// Shared with the callers of profil: they fill in the phase, widths and shape inputs beforehand
// and read the derivatives back after the call.
profile_record prfx;

namespace {
namespace pp = pravon_params;
std::array<std::array<float, pp::NPATT + 1>, pp::NPHT + 1> shapes{}, shapes_right{};
}  // namespace

float& shape_value(int phase, int pattern) {
  return shapes.at(static_cast<std::size_t>(phase)).at(static_cast<std::size_t>(pattern));
}
float& shape_value_right(int phase, int pattern) {
  return shapes_right.at(static_cast<std::size_t>(phase)).at(static_cast<std::size_t>(pattern));
}

// For codes 0 and 1, t is the squared distance from the peak in units of H squared: t = 0.25 gives
// half the maximum. log_slope is minus the derivative of ln(profile) by t, and H must not be 0.
float profil(int pattern, int code, float t, float pos) {
  prfx.log_slope = 0.0f;
  const float H = prfx.fwhm;
  // Looked up before the switch, so the phase and pattern must be in range even for codes that
  // make no use of s.
  const float s = shape_value(prfx.phase, pattern);
  switch (code) {
    case 0:
      prfx.log_slope = 2.7725887f;
      return 0.93943727f * std::exp(-2.7725887f * t) / H;
    case 1: {
      const float u = 4.0f * t + 1.0f;
      prfx.log_slope = 4.0f / u;
      return 0.63661975f / u / H;
    }
    case 5: {
      const float v = pseudo_voigt_mod::pv_w1(s, t);
      prfx.log_slope = pseudo_voigt_mod::dpv_x(s, t) / v;
      return v / H;
    }
    case 7: {
      // The set-up runs on first use only, guarded by the ready flag.
      if (!prof_finger::prof_val_ready) prof_finger::init_prof_val();
      float dpos, dh, deta, dsl, ddl, value;
      prof_finger::prof_val(s, H, prfx.sl, prfx.dl, prfx.x, pos, dpos, dh, deta, dsl, ddl, value, prfx.asym_on != 0);
      // This shape hands back separate derivatives through prfx, while log_slope keeps the 0 set
      // on entry.
      prfx.d_pos = dpos;
      prfx.d_fwhm = dh;
      prfx.d_eta = deta;
      prfx.d_sl = dsl;
      prfx.d_dl = ddl;
      return value;
    }
    case 9:
    // Both codes share one shape, which takes its inputs from prfx and ignores t and pos.
    case 10: {
      float value;
      tof_profiles::tof_jorgensen_vondreele(prfx.delta, prfx.alpha, prfx.beta, prfx.H_t, prfx.eta_t, value);
      return value;
    }
    case 13: {
      float value;
      const float f = pp::refinement_state.pattern.at(static_cast<std::size_t>(pattern)).pattern_params[9].value;
      tof_profiles::tof_carpenter(prfx.delta, prfx.d, prfx.alpha, prfx.beta, prfx.H_t, prfx.eta_t, prfx.kappa, f,
                                  value);
      return value;
    }
    default:
      pravon_inout::stop_cond(" Illegal profile function request", 1);
      // Guarantees that an unknown code never returns a value, even if stop_cond comes back.
      throw pravon_inout::program_stop{1};
  }
}
