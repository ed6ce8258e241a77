// The fast constant-wavelength paths: the general set-up and sum restricted
// to what plain phases (modes 1, 5) or TCH phases (modes 10 and above) need.
#include "fcal2.h"

#include "TSLB_Profile_Finger.h"
#include "fcal1_detail.h"
#include "pseudo_voigt_mod.h"

using namespace profile_calc;

void calcul_a(int r, int p, int& hg_negative, int& hl_negative) {
  setup_reflection(r, p, hg_negative, hl_negative, calc_path::fast);
}

void summat_a(int i, int p, float x) { sum_point(i, p, x, calc_path::fast); }

// The record prfx must already hold the reflection's phase and width, as t alone does not identify
// them.
float profil_a(int p, int function, float t) {
  prfx.log_slope = 0.0f;
  const float eta = shape_value[prfx.phase][p];
  const float H = prfx.fwhm;
  switch (function) {
    case 5: {
      const float v = pseudo_voigt_mod::pv_w1(eta, t);
      // A zero value would make this ratio undefined, so the log_slope of 0 set on entry stands.
      if (v != 0.0f) prfx.log_slope = pseudo_voigt_mod::dpv_x(eta, t) / v;
      // Since t is scaled by H, dividing by H keeps the area constant at fixed eta: twice the
      // width gives half the height.
      return v / H;
    }
    case 7:
    case 12: {
      float omega = 0.0f;
      // Works from prfx.x and prfx.pos instead of t, and log_slope stays 0.
      prof_finger::prof_val(eta, H, prfx.sl, prfx.dl, prfx.x, prfx.pos, prfx.d_pos, prfx.d_fwhm, prfx.d_eta,
                            prfx.d_sl, prfx.d_dl, omega, prfx.asym_on != 0);
      return omega;
    }
    default:
      stop(" Illegal profile function request");
  }
}

void calcul_pv(int r, int p, int& hg_negative, int& hl_negative) {
  setup_reflection(r, p, hg_negative, hl_negative, calc_path::pseudo_voigt);
}

// Uses the same path tag as calcul_pv.
void summat_pv(int i, int p, float x) { sum_point(i, p, x, calc_path::pseudo_voigt); }
