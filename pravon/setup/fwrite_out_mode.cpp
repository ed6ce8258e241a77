// write_out_mod::set_calc_mode: the calculation mode of every pattern, which
// lets the constant-wavelength calculation of plain phases take a faster
// path.
#include <array>
#include <cstdlib>
#include <string>

#include "fwrite_out_detail.h"

namespace write_out_mod {

namespace {

using namespace detail;

// Indexed by the mode code, so the order matters: entries 1 to 7 follow the values of
// phase_calc_kind, and adding 10 leads to the PV_ name of the same kind, as 5 and 15 do for
// X-rays.
constexpr std::array<const char*, 19> mode_names = {
    "CM_GENERAL",      "CM_NEUTRONS_N",   "CM_NEUTRONS_NM", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
    "CM_XRAYS",        "CM_XRAYS_MIC",    "CM_XRAYS_RB",    "CM_PROFILEMATCH", "CM_GENERAL",
    "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N",   "PV_NEUTRONS_NM", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
    "PV_XRAYS",        "PV_XRAYS_MIC",    "PV_XRAYS_RB",    "PV_PROFILEMATCH"};

// The microstructure models must all be off and the profile function must be 5, 7 or 12.
// phase_calc_kind uses this to tell kinds 1 and 5 from 3 and 6.
bool plain_profile(int ph, int p) {
  const pp::phase_state& f = phase(ph);
  const int npr = phase_pattern(ph, p).Npr;
  return f.Size_Model == 0 && f.Str == 0 && f.Strain_Model == 0 && (npr == 5 || npr == 7 || npr == 12);
}

int phase_calc_kind(int ph, int p) {
  const int jbt = phase(ph).Jbt, jtyp = phase_pattern(ph, p).Jtyp;
  const int a = std::abs(jbt);
  if (jbt == 4) {
    if (jtyp == 0 || jtyp == 2) return 7;
    if (std::abs(jtyp) == 1 || std::abs(jtyp) == 3) return 4;
    return 0;
  }
  if (jbt == 0 || a == 2 || a == 3) {
    if (jtyp == 0 || jtyp == 2) return plain_profile(ph, p) ? 5 : 6;
    if (jtyp == 1 || jtyp == 3) return plain_profile(ph, p) ? 1 : 3;
    return 0;
  }
  if (a == 1) return 2;
  return 0;
}

// Features the pseudo-Voigt path leaves out: special reflections, layer
// broadening and the phase's own zero and displacement terms.
bool outside_pseudo_voigt(int ph, int p) {
  const pp::phase_pattern_state& pps = phase_pattern(ph, p);
  if (pps.Nsp_Ref != 0 || phase(ph).layer_axis != 0) return true;
  // Checks three consecutive profile slots from Zero_ph on. A nonzero code is enough to rule the
  // phase out even while the value is 0, since refinement could move it away from 0.
  for (int k = pp::prof_slot::Zero_ph; k <= pp::prof_slot::Zero_ph + 2; ++k) {
    const pp::coded_value& c = pps.prof_param(k);
    if (c.value != 0.0f || c.code != 0.0f) return true;
  }
  return false;
}

// The fast path leaves out those and also hkl-dependent shifts and
// propagation vectors.
bool outside_fast_path(int ph, int p) {
  const pp::phase_state& f = phase(ph);
  return outside_pseudo_voigt(ph, p) || f.ModS != 0 || f.Sol != 0 || f.Nvk != 0;
}

}  // namespace

// A code outside 0 to 18 gives a blank name, still padded to 15 characters.
std::string calc_mode_name(int code) {
  return fortio::fixlen(code >= 0 && code <= 18 ? mode_names[static_cast<std::size_t>(code)] : "", 15);
}

void set_calc_mode() {
  pp::refinement_state_type& rs = state();
  out(" ");
  pp::calc_mode_table.fill(0);
  for (int p = 1; p <= rs.NPATT; ++p) {
    int mode = 0;
    if (rs.Opt == 0) continue;
    // The flags start true and each contributing phase can only clear them, so one unsuitable
    // phase decides for the whole pattern. A pattern without contributing phases keeps them all
    // and gets mode 11.
    bool all_tch = true, pv_ok = true, fast_ok = true, all_1 = true, all_5 = true;
    for (int ph = 1; ph <= rs.Nph; ++ph) {
      if (phase_pattern(ph, p).contrib == 0) continue;
      all_tch = all_tch && phase_pattern(ph, p).Npr == 7;
      pv_ok = pv_ok && !outside_pseudo_voigt(ph, p);
      fast_ok = fast_ok && !outside_fast_path(ph, p);
      const int kind = phase_calc_kind(ph, p);
      all_1 = all_1 && kind == 1;
      all_5 = all_5 && kind == 5;
    }
    if (all_tch && pv_ok) mode = 10;
    // Plain neutron phases that all use Npr 7 give 10 + 1 = 11, plain X-ray phases with Npr 5 give
    // 0 + 5 = 5, and a mixture of kinds 1 and 5 adds nothing.
    if (fast_ok) mode += all_1 ? 1 : all_5 ? 5 : 0;
    pp::calc_mode_table(p) = mode;
  }
  if (rs.Opt == 0) {
    out(" => No optimization for routine tasks");
    return;
  }
  out(" => Optimizations for routine tasks applied:");
  for (int p = 1; p <= rs.NPATT; ++p)
    wout("(a,i3,2x,a)", " => Calculation mode for patter#: ", p,
         calc_mode_name(pp::calc_mode_table(p)));
  out(" ");
}

}  // namespace write_out_mod
