// TEMPORARY stand-in for the profile shapes and the point background of the
// profile calculation (see fcal1.h here): the shapes the agreement-factor
// tests use (Gaussian, Lorentzian, pseudo-Voigt, split pseudo-Voigt and the
// time-of-flight profile of codes 9 and 10), and the stored background.
#include "fcal1.h"

#include <cmath>

#include "TSLB_Profile_TOF.h"
#include "pravon_inout.h"
#include "pseudo_voigt_mod.h"

profile_record prfx;
phase_pattern_reals shape_value{}, shape_right{};

float profil(int pattern, int code, float t, float /*pos*/) {
  const float s = shape_value[static_cast<std::size_t>(prfx.phase)][static_cast<std::size_t>(pattern)];
  const float h = prfx.fwhm;
  prfx.log_slope = 0.0f;
  switch (code) {
    case 0:
      prfx.log_slope = 2.7725887f;
      return 0.93943727f * std::exp(-2.7725887f * t) / h;
    case 1: {
      const float u = 4.0f * t + 1.0f;
      prfx.log_slope = 4.0f / u;
      return 0.63661975f / u / h;
    }
    case 5:
      prfx.log_slope = pseudo_voigt_mod::dpv_x(s, t) / pseudo_voigt_mod::pv_w1(s, t);
      return pseudo_voigt_mod::pv_w1(s, t) / h;
    case 9:
    case 10: {
      float v = 0.0f;
      tof_profiles::tof_jorgensen_vondreele(prfx.delta, prfx.alpha, prfx.beta, prfx.tof_fwhm, prfx.tof_eta, v);
      return v;
    }
    case 11: {
      const float eta_r = shape_right[static_cast<std::size_t>(prfx.phase)][static_cast<std::size_t>(pattern)];
      const float side = prfx.delta <= 0.0f ? s : eta_r;
      const float v = (1.0f - side) * std::exp(-2.7725887f * t) + side / (4.0f * t + 1.0f);
      return v / ((1.0126586f * eta_r + 2.1289339f) * prfx.fwhm_right * 0.25f +
                  (1.0126586f * s + 2.1289339f) * h * 0.25f);
    }
    default:
      pravon_inout::stop_cond(" Illegal profile function request", 1);
      return 0.0f;
  }
}

void fabzp(float z, float& fa, float& fb) {
  fa = 2.0f * z * std::exp(-z * z);
  fb = (4.0f * z * z - 3.0f) * fa;
}

void prsvii(int /*pattern*/) {}

float backa(int i, int p) { return pravon_params::BK(i, p); }
