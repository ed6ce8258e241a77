// The pattern of bench_profile_calc and of the driver time_profile_calc: 10^5
// points (2theta 5 to 145 degrees in steps of 0.0014, neutrons of 0.74 A) and
// about 10^3 reflections of three phases (corundum, silicon and a tetragonal
// phase) refined by profile matching, with about 100 refined parameters.
// Three shapes on the same reflections: the TCH profile with both asymmetry
// corrections below 40 degrees (axial divergence S_L = D_L = 0.01 and the
// four asymmetry parameters at 0.02), the TCH profile alone, and a plain
// pseudo-Voigt of eta 0.5 without asymmetry; every shape has the widths of
// U, V, W = 0.01, -0.005, 0.003 deg^2 (X = 0.005, Y = 0.01 for the TCH).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "TSLB_Profile_Finger.h"
#include "fcal1.h"
#include "pravon_bench_support.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace profile_calc_job {

namespace pp = pravon_params;
namespace ps = pp::prof_slot;
namespace gs = pp::glb_slot;
inline pp::refinement_state_type& rs = pp::refinement_state;

struct phase_setup {
  const char* symbol;
  std::array<float, 6> cell;
};
inline constexpr phase_setup phases[] = {{"R -3 c", {4.7602f, 4.7602f, 12.9933f, 90, 90, 120}},
                                        {"F d -3 m", {5.4309f, 5.4309f, 5.4309f, 90, 90, 90}},
                                        {"P 4/m m m", {3.905f, 3.905f, 4.15f, 90, 90, 90}}};

enum class shape { tch_asymmetric, tch, pseudo_voigt };

// The shape named by text ("tch_asym", "tch", "pv"); false for another text.
inline bool shape_named(std::string_view text, shape& s) {
  if (text == "tch_asym") s = shape::tch_asymmetric;
  else if (text == "tch") s = shape::tch;
  else if (text == "pv") s = shape::pseudo_voigt;
  else return false;
  return true;
}

// The pattern, its reflection lists and the refined parameters (once).
inline void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  pp::deallocate_all();
  rs.MaxPOINT = 100010;
  rs.MaxREFLT = 4000;
  rs.MaxPARAM = 120;
  rs.MaxOVERL = 1024;
  rs.NPATT = 1;
  rs.Nph = 3;
  pp::allocate_arrays();
  prof_finger::init_prof_val();
  auto& pat = rs.pattern[1];
  pat.Uni = 0;
  pat.Job = 0;
  pat.lambda1 = 0.74f;
  pat.Lambda2 = 0.74f;
  pat.Ratio[1] = 1.0f;
  pat.Thmin = 5.0f;
  pat.Step = 0.0014f;
  pat.Thmax = 145.0f;
  pat.Wdt = 8.0f;
  pat.AsyLim = 40.0f;
  pat.Bkpos = 70.0f;
  pat.W_PAT = 1.0f;
  pat.const_step = 1;
  pat.eval_all_points = 1;
  pat.NPTS = static_cast<int>((pat.Thmax - pat.Thmin) / pat.Step + 1.5f);
  for (int i = 1; i <= pat.NPTS; ++i) {
    pp::TXV(i, 1) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
    pp::Y(i, 1) = 100.0f;
    pp::VAR(i, 1) = 100.0f;
    pp::BK(i, 1) = 100.0f;
  }
  int n = 0;
  for (int ph = 1; ph <= 3; ++ph) {
    pravon_bench::profile_matching_phase(ph, phases[ph - 1].symbol, phases[ph - 1].cell, -3, n);
  }
  // About 100 refined parameters: 27 per phase and the pattern's own.
  int n_refined = 0;
  const auto refine = [&](pp::coded_value& c, float value) { pravon_bench::refine(c, value, n_refined); };
  for (int ph = 1; ph <= 3; ++ph) {
    auto& t = rs.phase_pattern[ph][1].prof_param;
    refine(t[ps::Scale], 1.0f);
    for (int s : {ps::U, ps::V, ps::W, ps::X, ps::Y}) refine(t[s], t[s].value);
    refine(t[ps::GauSiz], 0.001f);
    refine(t[ps::LorStr], 0.0f);
    refine(t[ps::Bov], 0.2f);
    for (int s : {ps::Asy1, ps::Asy2, ps::Asy2 + 1, ps::Asy2 + 2}) refine(t[s], 0.02f);
    refine(t[ps::S_L], 0.01f);
    refine(t[ps::D_L], 0.01f);
    for (int k = 0; k < 3; ++k) refine(t[ps::Cell + k], t[ps::Cell + k].value);
    for (int k = 0; k < 4; ++k) refine(t[ps::Strain1 + k], 0.0f);
    for (int k = 0; k < 4; ++k) refine(t[ps::Size1 + k], 0.0f);
  }
  for (int g : {gs::Zero, gs::SyCos, gs::SySin, gs::Lambda}) refine(pat.pattern_params[g], 0.0f);
  for (int k = 0; k < 12; ++k) refine(pat.pattern_params[gs::Bkg + k], k == 0 ? 100.0f : 0.0f);
  rs.n_refined = n_refined;
  assignk(1, pat.NPTS);
}

// The shape s with windows of wdt FWHM on either side of each peak; the
// reflections' windows are assigned again.
inline void select(shape s, float wdt = 8.0f) {
  set_up();
  auto& pat = rs.pattern[1];
  const bool asym = s == shape::tch_asymmetric;
  pat.Wdt = wdt;
  pat.AsyLim = asym ? 40.0f : 0.0f;
  for (int ph = 1; ph <= 3; ++ph) {
    auto& q = rs.phase_pattern[ph][1];
    auto& t = q.prof_param;
    q.Npr = s == shape::pseudo_voigt ? 5 : 7;
    // Without asymmetry its parameters are fixed at zero (a refined one
    // needs reflections below the limit).
    static std::array<std::array<pp::coded_value, 4>, 4> refined{};
    const int asy[4] = {ps::Asy1, ps::Asy2, ps::Asy2 + 1, ps::Asy2 + 2};
    for (int j = 0; j < 4; ++j) {
      auto& c = t[asy[j]];
      if (c.number > 0) refined[ph][j] = c;
      c = asym ? refined[ph][j] : pp::coded_value{};
    }
    t[ps::S_L].value = t[ps::D_L].value = asym ? 0.01f : 0.0f;
    t[ps::Shape1].value = s == shape::pseudo_voigt ? 0.5f : 0.0f;
    t[ps::X].value = s == shape::pseudo_voigt ? 0.0f : 0.005f;
    t[ps::Y].value = s == shape::pseudo_voigt ? 0.0f : 0.01f;
    t[ps::GauSiz].value = s == shape::pseudo_voigt ? 0.0f : 0.001f;
  }
  assignk(1, pat.NPTS);
}

}  // namespace profile_calc_job
