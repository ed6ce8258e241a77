// The time-of-flight profile procedures: calcul_tof, summat_tof, der_eta_sg,
// and the tail of a point's sum that the energy-dispersive sum shares.
#include "fcal3.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <vector>

#include "TSLB_Profile_TOF.h"
#include "fcal1.h"
#include "fcal1_detail.h"
#include "fcal_detail.h"
#include "fmicro.h"
#include "fortio.h"
#include "fout2.h"
#include "pn_mag.h"
#include "pnform.h"
#include "pravon_inout.h"
#include "pseudo_voigt_mod.h"
#include "rigid_body.h"
#include "structure_factors_mod.h"

namespace fcal_detail {

namespace ps = pp::prof_slot;

reflection_frame frame_of(int r, int p) {
  reflection_frame f;
  const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(r, p));
  f.phase = c.phase;
  f.w = c.w;
  f.hkl = {c.h, c.k, c.l};
  const pp::phase_state& ph = phase_of(f.phase);
  f.nsym = ph.Nsym;
  f.nat = ph.Nat;
  f.cen = ph.Cen;
  for (int j = 1; j < f.phase; ++j) f.offset += phase_of(j).Nat;
  f.h = {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
  f.ivk = pp::IHKL(r, p);
  if (f.ivk != 0) {
    const auto& kv = ph.phase_kvectors.at(static_cast<std::size_t>(f.ivk));
    for (int i = 0; i < 3; ++i) f.h[static_cast<std::size_t>(i)] += kv[static_cast<std::size_t>(i + 1)].value;
  }
  const auto& prm = phase_pattern_of(f.phase, p).prof_param;
  const float A = prm[ps::Cell].value, B = prm[ps::Cell + 1].value, C = prm[ps::Cell + 2].value;
  const float D = prm[ps::Cell + 3].value, E = prm[ps::Cell + 4].value, F = prm[ps::Cell + 5].value;
  f.M[0][0] = A;
  f.M[1][1] = B;
  f.M[2][2] = C;
  f.M[1][2] = D;
  f.M[0][2] = E;
  f.M[0][1] = F;
  const float h1 = f.h[0], h2 = f.h[1], h3 = f.h[2];
  f.Q = A * h1 * h1 + B * h2 * h2 + C * h3 * h3 + D * h2 * h3 + E * h1 * h3 + F * h1 * h2;
  f.s2 = 0.25f * f.Q;
  return f;
}

void seed_cell_and_vector(const reflection_frame& f, int p, float G) {
  const int ph = f.phase;
  const float h1 = f.h[0], h2 = f.h[1], h3 = f.h[2];
  seed(slot(ph, p, ps::Cell), G * h1 * h1);
  seed(slot(ph, p, ps::Cell + 1), G * h2 * h2);
  seed(slot(ph, p, ps::Cell + 2), G * h3 * h3);
  seed(slot(ph, p, ps::Cell + 3), G * h2 * h3);
  seed(slot(ph, p, ps::Cell + 4), G * h1 * h3);
  seed(slot(ph, p, ps::Cell + 5), G * h1 * h2);
  if (f.ivk == 0) return;
  const auto& kv = phase_of(ph).phase_kvectors.at(static_cast<std::size_t>(f.ivk));
  const float A = f.M[0][0], B = f.M[1][1], C = f.M[2][2], D = f.M[1][2], E = f.M[0][2], F = f.M[0][1];
  const std::array<float, 3> dq = {2.0f * A * h1 + F * h2 + E * h3, F * h1 + 2.0f * B * h2 + D * h3,
                                   E * h1 + D * h2 + 2.0f * C * h3};
  for (int i = 0; i < 3; ++i) {
    const pp::coded_value& c = kv[static_cast<std::size_t>(i + 1)];
    const float sigma = c.value < 0.0f ? -1.0f : 1.0f;
    seed(c, G * sigma * dq[static_cast<std::size_t>(i)]);
  }
}

int shift_slot(int phase, int i) {
  const int mods = phase_of(phase).ModS;
  if (mods == 1 || mods == -1 || mods == 2) return i == 1 ? ps::Shift1 : 0;
  if (mods >= -10 && mods <= -2) return ps::Shf1 + i - 1;
  if ((mods >= 101 && mods <= 114) || mods == -102) {
    // The quadratic coefficients first, then the quartic ones (the counts of
    // the phase's Laue code).
    std::array<double, 6> q{};
    const int nq = micro_structure_mod::quadratic_monomials(mods == -102 ? -2 : mods - 100, 1.0, 1.0, 1.0, q);
    return i <= nq ? ps::D2_Shf + i - 1 : ps::D4_Shf + (i - nq - 1);
  }
  return 0;
}

void seed_shifts(int phase, int p, const micro_structure_mod::derivative_vector& w, float factor) {
  if (phase_of(phase).ModS == 0) return;
  for (int i = 1; i <= micro_structure_mod::n_derivatives; ++i) {
    const float d = w[static_cast<std::size_t>(i - 1)];
    if (d == 0.0f) continue;
    const int s = shift_slot(phase, i);
    if (s > 0 && s <= pp::MPAR) seed(slot(phase, p, s), factor * d);
  }
}

bool tof_kind_supported(int jbt) {
  switch (std::abs(jbt)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
    case 10:
      return true;
    case 4:
      return jbt == 4;
    default:
      return false;
  }
}

bool ed_kind_supported(int jbt) {
  const int a = std::abs(jbt);
  return jbt == 0 || jbt == 4 || a == 2 || a == 3;
}

void refuse_kind(int phase, int p, int jbt, std::string_view unit) {
  const std::string text = " => Phase " + std::to_string(phase) + " of pattern " + std::to_string(p) +
                           ": the phase kind Jbt = " + std::to_string(jbt) + " has no structure factor in the " +
                           std::string(unit) + " calculation";
  pravon_inout::mess_cons(text);
  fortio::write_record(listing_unit, text);
  stop(" Phase kind not allowed for this kind of pattern ");
}

}  // namespace fcal_detail

namespace {

using namespace fcal_detail;
namespace ps = pp::prof_slot;
namespace gs = pp::glb_slot;

constexpr float sqrt_8ln2 = 2.35482f;
constexpr float inv_8ln2 = 0.18033688f;
constexpr float lorentz_threshold = 0.001f;
constexpr float tiny_width = 1.0e-10f;

[[noreturn]] void refuse_profile(int p, int npr) {
  const std::string text = " => Pattern " + std::to_string(p) + ": the time-of-flight profile function Npr = " +
                           std::to_string(npr) + " is not 9, 10 or 13 (phases";
  std::string phases;
  const auto& rs = state();
  for (int ph = 1; ph <= rs.Nph; ++ph)
    if (phase_pattern_of(ph, p).contrib != 0) phases += " " + std::to_string(ph);
  const std::string line = text + phases + ")";
  pravon_inout::mess_cons(line);
  fortio::write_record(listing_unit, line);
  stop(" Illegal profile function for time-of-flight data ");
}

bool tof_profile_supported(int npr) { return npr == 9 || npr == 10 || npr == 13; }

// --------------------------------------------------- per-slot work of a pass
// The cross-over terms of a reflection of profile 10, kept in its ring slot:
// T_epithermal - T_thermal and alpha^2, beta^2 times the differences of the
// two branches of 1/alpha and 1/beta (the position, rise and decay depend on
// the cross-over through n).
struct crossover_terms {
  float dT = 0.0f, dA = 0.0f, dB = 0.0f;
};
std::vector<crossover_terms> crossover;

crossover_terms& crossover_at(int k) {
  const std::size_t need = static_cast<std::size_t>(state().MaxOVERL) + 1;
  if (crossover.size() < need) crossover.resize(need);
  return crossover[static_cast<std::size_t>(k)];
}

// ------------------------------------------------ derivative kinds per phase
// How a stored seed becomes a profile derivative: the kind of every refined
// parameter for the reflections of a phase in a pattern (the first row of the
// summation's table that names it), worked out once per pass.
enum factor_kind : unsigned char { k_int, k_sig, k_gam, k_pos, k_alf, k_bet, k_str, k_xi, k_kap, k_cross, n_kinds };

struct kind_table {
  bool valid = false;
  int n = 0;
  std::vector<unsigned char> kind;  // 1..n
  std::vector<unsigned char> row;   // 1..n: the row that named it (0 none)
};
// A table for each phase and pattern the run computes, made on first use:
// the exit then frees those alone and leaves the rest of the table untouched.
fortio::one_based<fortio::one_based<kind_table*, pp::NPATT>, pp::NPHT> kinds{};
std::vector<std::unique_ptr<kind_table>> kind_store;
fortio::one_based<int, pp::NPATT> last_set_up{};

void name_kind(kind_table& t, const pp::coded_value& c, factor_kind k, int row) {
  const int j = c.number;
  if (j <= 0 || j > t.n || t.row[static_cast<std::size_t>(j)] != 0) return;
  t.kind[static_cast<std::size_t>(j)] = k;
  t.row[static_cast<std::size_t>(j)] = static_cast<unsigned char>(row);
}

const kind_table& kinds_of(int ph, int p) {
  kind_table*& made = kinds(ph)(p);
  if (!made) made = kind_store.emplace_back(std::make_unique<kind_table>()).get();
  kind_table& t = *made;
  const int n = state().n_refined;
  if (t.valid && t.n == n) return t;
  t.n = n;
  t.kind.assign(static_cast<std::size_t>(n) + 1, k_int);
  t.row.assign(static_cast<std::size_t>(n) + 1, 0);
  const int npr = pattern_of(p).Npr;
  auto prof = [&](int s, factor_kind k, int row) { name_kind(t, slot(ph, p, s), k, row); };
  auto glob = [&](int s, factor_kind k, int row) { name_kind(t, global(p, s), k, row); };
  for (int s = 3; s <= 5; ++s) prof(s, k_sig, 1);
  // Row 2 (special reflections) is applied per reflection.
  for (int s = ps::Strain1; s < ps::Strain1 + 15; ++s) prof(s, k_str, 3);
  prof(ps::GauSiz, k_sig, 4);
  for (int s = 46; s <= 49; ++s) prof(s, k_gam, 5);
  prof(ps::LorStr, k_xi, 6);
  for (int s = ps::Size1; s < ps::Size1 + 9; ++s) prof(s, k_gam, 7);
  for (int s = gs::Zero; s <= gs::Dtt2; ++s) glob(s, k_pos, 8);
  for (int s = ps::Shift1; s < ps::Shift1 + 3; ++s) prof(s, k_pos, 9);
  prof(14, k_alf, 10);
  prof(35, k_bet, 10);
  prof(36, k_alf, 10);
  prof(37, npr == 13 ? k_kap : k_bet, 11);
  if (npr == 10) {
    prof(60, k_alf, 12);
    prof(61, k_bet, 12);
    prof(62, k_alf, 12);
    prof(63, k_bet, 12);
    for (int s = gs::Zerot; s <= gs::Zerot + 2; ++s) glob(s, k_pos, 13);
    glob(gs::Wcross - 1, k_cross, 13);
    glob(gs::Wcross, k_cross, 13);
  }
  for (int s = ps::Cell; s < ps::Cell + 6; ++s) prof(s, k_pos, 14);
  const pp::phase_state& phase = phase_of(ph);
  for (int v = 1; v <= std::min(phase.Nvk, pp::N_EQ); ++v)
    for (int c = 1; c <= 3; ++c) name_kind(t, phase.phase_kvectors(v)[static_cast<std::size_t>(c)], k_pos, 15);
  if (phase.ModS != 0) {
    for (int s = ps::Shift1; s < ps::Shift1 + 3; ++s) prof(s, k_pos, 16);
    for (int s = ps::D2_Shf; s <= 84; ++s) prof(s, k_pos, 16);
  }
  t.valid = true;
  return t;
}

// A new pass over the reflections of a pattern (the driver starts again at a
// lower reflection): the kinds are worked out afresh.
void note_set_up(int r, int p) {
  int& last = last_set_up(p);
  if (r <= last)
    for (auto& per_phase : kinds)
      if (kind_table* t = per_phase[static_cast<std::size_t>(p)]) t->valid = false;
  last = r;
}

// ---------------------------------------------------- F^2 by the phase kind
// Also the magnetic part of a fundamental reflection of a kind +-10 phase.
float structure_factor_tof(const reflection_frame& f, int r, int p) {
  const pp::phase_state& phase = phase_of(f.phase);
  const int jbt = phase.Jbt;
  float f2 = 0.0f;
  auto magnetic = [&](bool helix_allowed) {
    float v = 0.0f;
    if (helix_allowed && phase.Hel == 2)
      calmag_helix(p, r, f.phase, f.nsym, f.nat, f.offset, f.cen, f.h, f.s2, v);
    else if (phase.Isy == -2)
      calmag_bas(p, r, f.phase, f.nsym, f.nat, f.offset, f.cen, f.h, f.s2, v);
    else
      calmag(p, r, f.phase, f.nsym, f.nat, f.offset, f.cen, f.h, f.s2, v);
    return v;
  };
  switch (jbt) {
    case 0:
      structure_factors_mod::stfac(p, r, f.phase, f.nsym, f.nat, f.offset, f.cen, f.h, f.s2, f2);
      break;
    case 4:
      rigid_body::strmod(p, r, f.phase, f.nsym, f.nat, f.offset, f.cen, f.h, f.s2, f2);
      break;
    case 1:
    case -1:
      f2 = magnetic(true);
      break;
    case 5:
    case -5:
      magmod(p, r, f.phase, f.nsym, f.nat, f.offset, f.cen, f.hkl, f.h, f.s2, f2);
      break;
    case 2:
    case -2:
    case 3:
    case -3:
      f2 = pp::FF(r, p);
      break;
    case 10:
    case -10:
      if (f.ivk != 0) {
        f2 = magnetic(true);
      } else {
        structure_factors_mod::stfac(p, r, f.phase, f.nsym, f.nat, f.offset, f.cen, f.h, f.s2, f2);
        if (phase.MagMat > 0 && phase.Nvk == 0) {
          const float fm = magnetic(false);
          pp::magnetic_part(r, p) = fm;
          f2 += fm;
        }
      }
      break;
    default:
      refuse_kind(f.phase, p, jbt, "time-of-flight");
  }
  return f2;
}

// --------------------------------------------- point-by-point background
struct background_cursor {
  int interval = 1, last_point = 0;
};
fortio::one_based<background_cursor, pp::NPATT> cursors{};

void add_global(int p, int s, float v) { seed(global(p, s), v); }

// The terms that a Jorgensen-Von Dreele reflection takes at the points of a
// block that starts at one of its points (its Gaussian terms, e^z E1 at p
// and q), made for the whole block when it is reached; dt the distances they
// were made for.
struct pair_block {
  int first = 0, n = 0;  // the points first .. first + n - 1 (n = 0: none)
  std::vector<float> dt;
  std::vector<tof_profiles::jvd_point_terms> terms;
};
std::vector<pair_block> blocks;
constexpr int block_points = 64;

// What every point of a reflection takes from it in summat_tof, kept in its
// ring slot from its first point on; calcul_tof empties the slot as it sets
// the reflection up (again).
struct point_terms {
  int r = 0, p = 0;  // the reflection and pattern held (r = 0: none)
  int ph = 0;
  const pp::phase_pattern_state* pps = nullptr;
  float d = 0, sig2 = 0, gam = 0, eta = 0, H = 0, alpha = 0, beta = 0;
  float pos = 0;         // the peak's place, subtracted from x
  float intensity = 0;   // REFS(r, 3) times the multiplicity
  float root_sig2 = 0;   // sqrt(sig2)
  bool lorentz = false;
  bool eta_made = false;  // whether the TCH terms below are made
  float dh_dhg = 1.0f, dh_dhl = 0.0f, deta_dhl = 0.0f, deta_dh = 0.0f;
};
std::vector<point_terms> terms_kept;

// The terms of reflection c (ring slot k) at point i of pattern p, where
// the distance of the point is dt: from the block that holds the point, made
// from it on when none does; null when the block's distance is not dt (then
// the point form makes them).
const tof_profiles::jvd_point_terms* terms_at(int k, const point_terms& c, int i, int p, float dt) {
  if (blocks.size() <= static_cast<std::size_t>(k)) blocks.resize(static_cast<std::size_t>(k) + 1);
  pair_block& b = blocks[static_cast<std::size_t>(k)];
  if (b.n == 0 || i < b.first || i >= b.first + b.n) {
    const int npts = pattern_of(p).NPTS;
    const int n = std::min(block_points, npts - i + 1);
    b.first = i;
    b.n = n;
    b.dt.resize(static_cast<std::size_t>(n));
    b.terms.resize(static_cast<std::size_t>(n));
    // The distances in single precision, as summat_tof forms them.
    for (int j = 0; j < n; ++j) b.dt[static_cast<std::size_t>(j)] = pp::TXV(i + j, p) - c.pos;
    tof_profiles::tof_jorgensen_vondreele_terms(b.dt, c.alpha, c.beta, c.H, b.terms);
  }
  const std::size_t j = static_cast<std::size_t>(i - b.first);
  if (std::memcmp(&b.dt[j], &dt, sizeof dt) != 0) return nullptr;
  return &b.terms[j];
}

void forget_point_terms(int k) {
  if (static_cast<std::size_t>(k) < terms_kept.size()) terms_kept[static_cast<std::size_t>(k)].r = 0;
  if (static_cast<std::size_t>(k) < blocks.size()) blocks[static_cast<std::size_t>(k)].n = 0;
}

// The interval of the background nodes that holds x, point i of pattern p
// (the last one for a point beyond the nodes), the cursor moved there.
int background_interval(int i, int p, float x) {
  const pp::pattern_state& pat = pattern_of(p);
  background_cursor& c = cursors(p);
  if (i < c.last_point) c.interval = 1;
  const int last_interval = std::max(1, pat.Nba - 1);
  c.interval = std::clamp(c.interval, 1, last_interval);
  while (c.interval < last_interval && x > pat.bkg_point_x(c.interval + 1)) ++c.interval;
  c.last_point = i;
  return c.interval;
}

// The last point the values of pattern p are summed at (as the driver visits
// them: not excluded, and with reflections unless every point is evaluated),
// found as its values are added; 0 for none.
fortio::one_based<int, pp::NPATT> last_summed_points{};
int& last_summed(int p) { return last_summed_points(p); }

void find_last_summed(int p) {
  const pp::pattern_state& pat = pattern_of(p);
  const std::int64_t maxr = state().MaxREFLT;
  int& last = last_summed(p);
  last = 0;
  for (int i = pat.NPTS; i >= 1 && last == 0; --i) {
    const std::int64_t c = pp::KR(i, p);
    if (c == maxr) continue;
    const bool with_peaks = c % maxr != 0 && (c / maxr) % maxr != 0;
    if (with_peaks || pat.eval_all_points != 0) last = i;
  }
}

}  // namespace

// =====================================================================
void check_tof_phases(int p) {
  const auto& rs = state();
  const pp::pattern_state& pat = pattern_of(p);
  if (pat.Uni != 1 && pat.Uni != 2) return;
  bool any = false;
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    if (phase_pattern_of(ph, p).contrib == 0) continue;
    any = true;
    const int jbt = phase_of(ph).Jbt;
    if (pat.Uni == 1 && !tof_kind_supported(jbt)) refuse_kind(ph, p, jbt, "time-of-flight");
    if (pat.Uni == 2 && !ed_kind_supported(jbt)) refuse_kind(ph, p, jbt, "energy-dispersive");
  }
  if (any && pat.Uni == 1 && !tof_profile_supported(pat.Npr)) refuse_profile(p, pat.Npr);
}

void der_eta_sg(float sig2, float gam, float h, float& dh_dhg, float& dh_dhl, float& deta_dsig2, float& deta_dhl,
                float& deta_dh) {
  float hg = std::sqrt(5.545177f * sig2), hl = gam, hh = h, q = hl / h;
  pseudo_voigt_mod::g_tch(1, hg, hl, hh, q, nullptr, &dh_dhg, &dh_dhl);
  float etap = 0.0f;
  pseudo_voigt_mod::g_tch(2, hg, hl, hh, q, nullptr, nullptr, nullptr, &etap);
  deta_dh = -q * etap / h;
  deta_dsig2 = -q * etap * 2.7725887f * dh_dhg / (h * hg);
  deta_dhl = etap * (1.0f - q * dh_dhl) / h;
}

void calcul_tof(int r, int p, int& hg_negative, int& hl_negative) {
  const pp::refinement_state_type& rs = state();
  const pp::pattern_state& pat = pattern_of(p);
  note_set_up(r, p);
  const int n = rs.n_refined;
  const bool want = n != 0;
  // 1-2. The reflection, and an empty derivative vector.
  pp::DERIV.fill(0.0f);
  const reflection_frame f = frame_of(r, p);
  const int ph = f.phase;
  const pp::phase_state& phase = phase_of(ph);
  const auto& prm = phase_pattern_of(ph, p).prof_param;
  if (!tof_profile_supported(pat.Npr)) refuse_profile(p, pat.Npr);
  if (!tof_kind_supported(phase.Jbt)) refuse_kind(ph, p, phase.Jbt, "time-of-flight");
  const int k = ring_slot(r);
  forget_point_terms(k);
  // 4. Special reflection.
  const int sp = pp::spec_ref(r, p) != 0 ? pp::ICOD(r, p) : 0;
  const float dG = sp > 0 ? prm[static_cast<std::size_t>(sp)].value : 0.0f;
  const float dL = sp > 0 ? prm[static_cast<std::size_t>(sp + 1)].value : 0.0f;
  const float dT = sp > 0 ? prm[static_cast<std::size_t>(sp + 2)].value : 0.0f;
  // 6. d-spacing.
  const float s = std::sqrt(f.Q), d = 1.0f / s;
  const float lambda = d * pat.pattern_params[gs::Lambda].value;
  const float h1 = f.h[0], h2 = f.h[1], h3 = f.h[2];
  const float D1 = pat.total_Dtt1, D2 = pat.total_Dtt2, D1t = pat.total_Dtt1t, D2t = pat.total_Dtt2t;
  // 7. Layer broadening.
  float L = 0.0f;
  const auto nint0 = [](float v) { return std::lround(v) != 0; };
  switch (phase.layer_axis) {
    case 1:
      if (nint0(h2) || nint0(h3)) L = phase.phase_cell.rcell[0] * phase.phase_cell.rcell[0] * h1 / s;
      break;
    case 2:
      if (nint0(h3) || nint0(h1)) L = phase.phase_cell.rcell[1] * phase.phase_cell.rcell[1] * h2 / s;
      break;
    case 3:
      if (nint0(h2) || nint0(h1)) L = phase.phase_cell.rcell[2] * phase.phase_cell.rcell[2] * h3 / s;
      break;
    default:
      break;
  }
  const float L_lay = L * D1 * d * d;
  // 8. Microstructure.
  micro_structure_mod::derivative_vector g{}, z{}, w{};
  float S = 0.0f, Ls = 0.0f, delta = 0.0f;
  micro_structure_mod::strain(p, r, h1, h2, h3, ph, S, f.Q, f.M, &g);
  micro_structure_mod::sizef(p, r, 1, h1, h2, h3, ph, Ls, f.Q, f.M, &z);
  micro_structure_mod::shifhkl(p, r, 1, h1, h2, h3, ph, d, delta, f.Q, f.M, &w);
  const float hss = sqrt_8ln2 * std::sqrt(std::abs(S));
  pp::HSS(k) = hss;
  // 9. Position, alpha and beta.
  const float a0 = prm[14].value + pat.Alpha0_i, b0 = prm[35].value + pat.Beta0_i;
  const float a1 = prm[36].value + pat.Alpha1_i, b1 = prm[37].value + pat.Beta1_i;
  float T = 0.0f, alpha = 0.0f, beta = 0.0f;
  float nx = 0.0f, ep = 0.0f, wc = 0.0f, u = 0.0f, Delta = 0.0f;
  if (pat.Npr == 10) {
    const float a0t = prm[60].value + pat.Alpha0t_i, b0t = prm[61].value + pat.Beta0t_i;
    const float a1t = prm[62].value + pat.Alpha1t_i, b1t = prm[63].value + pat.Beta1t_i;
    const float xc = pat.pattern_params[gs::Wcross - 1].value + pat.xcross_i;
    wc = pat.pattern_params[gs::Wcross].value + pat.wcross_i;
    u = xc - s;
    nx = 0.5f * tof_profiles::erfcc(wc * u);
    const float Te = pat.pattern_params[gs::Zero].value + D1 * d;
    const float Tt = pat.pattern_params[gs::Zerot].value + D1t * d - D2t * s;
    T = nx * Te + (1.0f - nx) * Tt + dT;
    const float Ae = a0 + a1 * d, At = a0t - a1t * s, Be = b0 + b1 * d, Bt = b0t - b1t * s;
    alpha = 1.0f / (nx * Ae + (1.0f - nx) * At);
    beta = 1.0f / (nx * Be + (1.0f - nx) * Bt);
    ep = tof_profiles::erfccp(wc * u);
    Delta = Te - Tt;
    crossover_terms& ct = crossover_at(k);
    ct.dT = Delta;
    ct.dA = alpha * alpha * (Ae - At);
    ct.dB = beta * beta * (Be - Bt);
  } else if (pat.Npr == 9) {
    alpha = a0 + a1 * s;
    beta = b0 + b1 * s * s * s * s;
    T = D1 * d + delta + dT;
  } else {  // 13
    alpha = 1.0f / (a0 + a1 * lambda);
    beta = 1.0f / b0;
    T = D1 * d + delta + dT;
  }
  pp::refs(r, 2, p) = T;
  pp::refs(r, 4, p) = d;
  pp::refs(r, 5, p) = alpha;
  pp::refs(r, 6, p) = beta;
  // 10. Widths.
  const float xi = prm[ps::LorStr].value;
  const float sig2t = prm[3].value + pat.Sig2_i, sig1t = prm[4].value + pat.Sig1_i, sig0t = prm[5].value + pat.Sig0_i;
  const float gam2t = prm[46].value + pat.Gamma2_i, gam1t = prm[47].value + pat.Gamma1_i;
  const float gam0t = prm[48].value + pat.Gamma0_i;
  const float sig2 = dG + sig0t + d * d * ((1.0f - xi) * (1.0f - xi) * S + sig1t + d * d * (sig2t + prm[ps::GauSiz].value)) +
                     inv_8ln2 * L_lay * L_lay;
  const float gam = dL + gam0t + d * (gam1t + prm[49].value + xi * hss) + d * d * (gam2t + Ls);
  // 11. Negative widths.
  if (!(sig2 >= 0.0f)) {
    hg_negative = 1;
    fortio::write(listing_unit, "(a,f8.3,a,i4,a,f14.4,a)", " => Square of Gaussian-FWHM <0 :", sig2, " for phase no. ",
                  ph, " at TOF:", T, " Fixing to HG=1.0e-10");
    pp::HALFG(r, p) = tiny_width;
  } else {
    pp::HALFG(r, p) = sig2;
  }
  if (!(gam >= 0.0f)) {
    hl_negative = 1;
    fortio::write(listing_unit, "(a,f8.3,a,i4,a,f14.4,a)", " => Lorentzian-FWHM <0 :", gam, " for phase no. ", ph,
                  " at TOF:", T, " Fixing to HL=1.0e-10");
    pp::HALFL(r, p) = tiny_width;
  } else {
    pp::HALFL(r, p) = gam;
  }
  // 12. Total width.
  const float HG = sqrt_8ln2 * std::sqrt(pp::HALFG(r, p));
  float H = HG, eta = 0.0f;
  if (gam > lorentz_threshold) pseudo_voigt_mod::tch(HG, pp::HALFL(r, p), H, eta);
  pp::GAM(r, p) = eta;
  pp::refs(r, 1, p) = H;
  // 13-14. F^2 and its corrections.
  float fsq = structure_factor_tof(f, r, p);
  pp::FF(r, p) = fsq;
  reflections_mod::correctof(p, r, ph, f.Q, f.s2, f.h, f.M, fsq, want ? 1 : 0);
  if (!want) return;
  // 15. Seeds.
  const float I = fsq;
  const float scale = prm[ps::Scale].value;
  if (scale != 0.0f) seed(prm[ps::Scale], I / scale);
  float G = 0.0f;
  if (pat.Npr == 10) {
    const float one_n = 1.0f - nx;
    seed(global(p, gs::Zero), -I * nx);
    seed(global(p, gs::Dtt1), -I * nx * d);
    seed(global(p, gs::Zerot), -I * one_n);
    seed(global(p, gs::Zerot + 1), -I * one_n * d);
    seed(global(p, gs::Zerot + 2), I * one_n / d);
    // Cross-over: I' dn/dp; the summation turns it into the derivative of the
    // position, the rise and the decay.
    seed(global(p, gs::Wcross - 1), I * 0.5f * ep * wc);
    seed(global(p, gs::Wcross), I * 0.5f * ep * u);
    const float a2 = alpha * alpha, bb2 = beta * beta;
    seed(prm[14], -I * nx * a2);
    seed(prm[36], -I * nx * a2 * d);
    seed(prm[35], -I * nx * bb2);
    seed(prm[37], -I * nx * bb2 * d);
    seed(prm[60], -I * one_n * a2);
    seed(prm[62], I * one_n * a2 / d);
    seed(prm[61], -I * one_n * bb2);
    seed(prm[63], I * one_n * bb2 / d);
    G = 0.5f * I * d * d * d * (nx * D1 + one_n * (D1t + D2t / (d * d)) + 0.5f * wc * Delta * ep / (d * d));
  } else {
    seed(global(p, gs::Zero), -I);
    seed(global(p, gs::Dtt1), -I * d);
    seed(global(p, gs::Dtt2), -I * d * d);
    if (pat.Npr == 9) {
      seed(prm[14], I);
      seed(prm[36], I / d);
      seed(prm[35], I);
      seed(prm[37], I / (d * d * d * d));
    } else {
      seed(prm[14], -I * alpha * alpha);
      seed(prm[36], -I * alpha * alpha * lambda);
      seed(prm[35], -I * beta * beta);
      seed(prm[37], I);
    }
    G = I * d * d * d * (0.5f * D1 + D2 * d);
  }
  if (sp > 0) {
    seed(prm[static_cast<std::size_t>(sp)], I);
    seed(prm[static_cast<std::size_t>(sp + 1)], I);
    seed(prm[static_cast<std::size_t>(sp + 2)], -I);
  }
  // The shift model moves the position of profiles 9 and 13 (10 ignores it).
  if (pat.Npr != 10) seed_shifts(ph, p, w, -I);
  seed_cell_and_vector(f, p, G);
  const float d2 = d * d;
  seed(prm[3], I * d2 * d2);
  seed(prm[4], I * d2);
  seed(prm[5], I);
  seed(prm[ps::GauSiz], I * d2 * d2);
  for (int i = 0; i < 15; ++i) seed(prm[static_cast<std::size_t>(ps::Strain1 + i)], I * d * g[static_cast<std::size_t>(i)]);
  seed(prm[46], I * d2);
  seed(prm[47], I * d);
  seed(prm[48], I);
  seed(prm[49], I * d);
  seed(prm[ps::LorStr], I * d);
  for (int i = 0; i < 9; ++i) seed(prm[static_cast<std::size_t>(ps::Size1 + i)], I * d2 * z[static_cast<std::size_t>(i)]);
  // 16. Store.
  profile_calc::store_seeds(k);
}

namespace {

// The Thompson-Cox-Hastings terms of der_eta_sg for the reflection in a
// ring slot, kept from point to point: they depend on its sigma^2, gamma and
// H alone, which are the key (bit for bit).
struct eta_terms {
  bool valid = false;
  float sig2 = 0.0f, gam = 0.0f, H = 0.0f;
  float dh_dhg = 1.0f, dh_dhl = 0.0f, deta_dhl = 0.0f, deta_dh = 0.0f;
};
std::vector<eta_terms> eta_kept;

const eta_terms& eta_terms_of(int k, float sig2, float gam, float H) {
  if (eta_kept.size() <= static_cast<std::size_t>(k)) eta_kept.resize(static_cast<std::size_t>(k) + 1);
  eta_terms& e = eta_kept[static_cast<std::size_t>(k)];
  const float key[3] = {sig2, gam, H}, kept[3] = {e.sig2, e.gam, e.H};
  if (e.valid && std::memcmp(key, kept, sizeof key) == 0) return e;
  float deta_dsig2 = 0.0f;
  der_eta_sg(sig2, gam, H, e.dh_dhg, e.dh_dhl, deta_dsig2, e.deta_dhl, e.deta_dh);
  e.valid = true;
  e.sig2 = sig2;
  e.gam = gam;
  e.H = H;
  return e;
}

}  // namespace

void summat_tof(int i, int p, float x) {
  const pp::pattern_state& pat = pattern_of(p);
  const int n = state().n_refined;
  const auto [refined, first, last] = profile_calc::start_point(pat);
  float sum = 0.0f;
  if (first != 0) {
    const float zero = pat.pattern_params[gs::Zero].value;
    const float glb9 = pat.pattern_params[gs::Lambda].value;
    std::array<float, n_kinds> fk{};
    for (int r = first; r <= last; ++r) {
      const int k = ring_slot(r);
      if (terms_kept.size() <= static_cast<std::size_t>(k)) terms_kept.resize(static_cast<std::size_t>(k) + 1);
      point_terms& c = terms_kept[static_cast<std::size_t>(k)];
      if (c.r != r || c.p != p) {
        forget_point_terms(k);
        c = point_terms{};
        c.r = r;
        c.p = p;
        c.ph = reflections_mod::unpack_code(pp::IREFS(r, p)).phase;
        c.pps = &phase_pattern_of(c.ph, p);
        c.d = pp::refs(r, 4, p), c.sig2 = pp::HALFG(r, p), c.gam = pp::HALFL(r, p), c.eta = pp::GAM(r, p);
        c.H = pp::refs(r, 1, p), c.alpha = pp::refs(r, 5, p), c.beta = pp::refs(r, 6, p);
        c.lorentz = c.gam > lorentz_threshold;
        c.pos = pat.Npr == 10 ? pp::refs(r, 2, p) : zero + pp::refs(r, 2, p) + pat.total_Dtt2 * c.d * c.d + pat.Zero_i;
        c.intensity = pp::refs(r, 3, p) * static_cast<float>(pp::MLT(r, p));
        c.root_sig2 = std::sqrt(c.sig2);
      }
      const int ph = c.ph;
      const auto& prm = c.pps->prof_param;
      const float d = c.d, sig2 = c.sig2, eta = c.eta;
      const float H = c.H, alpha = c.alpha, beta = c.beta;
      const bool lorentz = c.lorentz;
      tof_profiles::tof_lorentzian_on = lorentz;
      if (refined && lorentz && !c.eta_made) {
        const eta_terms& e = eta_terms_of(k, sig2, c.gam, H);
        c.dh_dhg = e.dh_dhg;
        c.dh_dhl = e.dh_dhl;
        c.deta_dhl = e.deta_dhl;
        c.deta_dh = e.deta_dh;
        c.eta_made = true;
      }
      float dh_dhg = 1.0f, dh_dhl = 0.0f, deta_dhl = 0.0f, deta_dh = 0.0f;
      if (refined && lorentz) {
        dh_dhg = c.dh_dhg;
        dh_dhl = c.dh_dhl;
        deta_dhl = c.deta_dhl;
        deta_dh = c.deta_dh;
      }
      const float dx = x - c.pos;
      float omega = 0.0f;
      tof_profiles::deriv_tof_type dv;
      tof_profiles::deriv_tof_type* dvp = refined ? &dv : nullptr;
      const tof_profiles::jvd_point_terms* terms = nullptr;
      if (pat.Npr == 13)
        tof_profiles::tof_carpenter(dx, d, alpha, beta, H, eta, prm[37].value + pat.Beta1_i, glb9, omega, dvp);
      else if ((terms = terms_at(k, c, i, p, dx)) != nullptr)
        tof_profiles::tof_jorgensen_vondreele(dx, alpha, beta, H, eta, *terms, omega, dvp);
      else
        tof_profiles::tof_jorgensen_vondreele(dx, alpha, beta, H, eta, omega, dvp);
      const float scale = prm[ps::Scale].value;
      // The intensity factor times the multiplicity, as the other summations take it.
      const float V0 = c.intensity * omega;
      const float V = V0 * scale;
      sum += V * pp::FF(r, p) * pp::CORR(r, p);
      if (!refined) continue;
      // Factors that turn a stored seed into the profile derivative.
      fk.fill(0.0f);
      fk[k_int] = 1.0f;
      if (omega > tiny_width) {
        const float inv = 1.0f / omega;
        fk[k_pos] = dv.dt * inv;
        fk[k_alf] = dv.alfa * inv;
        fk[k_bet] = dv.beta * inv;
        fk[k_sig] = (dv.gamma + dv.eta * deta_dh) * 1.17741f * dh_dhg / c.root_sig2 * inv;
        fk[k_gam] = (dv.gamma * dh_dhl + dv.eta * deta_dhl) * inv;
        fk[k_kap] = pat.Npr == 13 ? dv.kappa * inv : 0.0f;
        const float hss = pp::HSS(k);
        if (hss >= tiny_width) {
          const float xi = prm[ps::LorStr].value;
          fk[k_str] = fk[k_gam] * 2.7725887f * xi / hss + (1.0f - xi) * (1.0f - xi) * fk[k_sig] * d;
          fk[k_xi] = fk[k_gam] * hss + (0.42466f * hss) * (0.42466f * hss) * (xi - 1.0f) * 2.0f * fk[k_sig] * d;
        }
        if (pat.Npr == 10) {
          const crossover_terms& ct = crossover_at(k);
          fk[k_cross] = -(dv.dt * ct.dT + dv.alfa * ct.dA + dv.beta * ct.dB) * inv;
        }
      }
      const kind_table& t = kinds_of(ph, p);
      const float* seeds = pp::DERSTO.row(k);
      float* deriv = &pp::DERIV(1);
      for (int j = 0; j < n; ++j) deriv[j] += V * fk[t.kind[static_cast<std::size_t>(j + 1)]] * seeds[j];
      // A special reflection's own slots (the second row of the table).
      if (pp::spec_ref(r, p) != 0) {
        const int sp = pp::ICOD(r, p);
        const std::array<factor_kind, 3> special = {k_sig, k_gam, k_pos};
        std::array<int, 3> done{};
        for (int m = 0; m < 3; ++m) {
          const int j = prm[static_cast<std::size_t>(sp + m)].number;
          if (j <= 0 || j > n || t.row[static_cast<std::size_t>(j)] == 1) continue;
          if (std::find(done.begin(), done.begin() + m, j) != done.begin() + m) continue;
          done[static_cast<std::size_t>(m)] = j;
          deriv[j - 1] += V * (fk[special[static_cast<std::size_t>(m)]] - fk[t.kind[static_cast<std::size_t>(j)]]) * seeds[j - 1];
        }
      }
      // A zero scale: the derivative of the scale is the intensity without it.
      if (scale == 0.0f) seed(prm[ps::Scale], V0 * pp::FF(r, p) * pp::CORR(r, p));
    }
  }
  const float cos_factor = pat.Thmax != 0.0f ? 180.0f / pat.Thmax : 1.0f;
  sum_point_tail(i, p, x, sum, 6.2831855f * pat.total_Dtt1 / x, cos_factor);
}

namespace {

// The runs of points of each reflection: reflection r is summed at the
// points lo..hi of its runs (range[i][0] <= r <= range[i][1]).
struct point_run {
  int lo = 0, hi = 0;
};
std::vector<point_run> runs;
std::vector<int> run_start;  // per reflection, its first run in runs (by r)
std::vector<float> window_dt, window_omega;

// The shape last evaluated over a window, with its distances (last_dt): a
// reflection of the same shape at the same distances (reflections of one
// d-spacing that are listed apart, each with its own intensity) takes its
// values again. Compared bit for bit; none before the first.
struct window_shape {  // (no padding: compared byte for byte)
  int npr = 0, lorentz = 0;
  float alpha = 0.0f, beta = 0.0f, H = 0.0f, eta = 0.0f, d = 0.0f, kappa = 0.0f, glb9 = 0.0f;
};
window_shape last_shape;
bool last_valid = false;
std::vector<float> last_dt;

bool same_window(const window_shape& s) {
  static_assert(sizeof(window_shape) == 9 * sizeof(float));
  return last_valid && std::memcmp(&s, &last_shape, sizeof s) == 0 && window_dt.size() == last_dt.size() &&
         std::memcmp(window_dt.data(), last_dt.data(), window_dt.size() * sizeof(float)) == 0;
}

// The distances t[q] - pos of m points, and the sums to[q] += f omega[q]
// scale ff corr, W points at a time in vectors (in 256-bit ones where the
// processor has them, else SSE2's), then one by one: lane by lane the same
// operations.
template <int W>
struct float_lanes;
template <>
struct float_lanes<4> {
  using type = float __attribute__((vector_size(16)));
};
template <>
struct float_lanes<8> {
  using type = float __attribute__((vector_size(32)));
};

template <int W>
[[gnu::always_inline]] inline void shift_lanes(const float* t, std::size_t m, float pos, float* out) {
  using vf = typename float_lanes<W>::type;
  std::size_t q = 0;
  for (; q + W <= m; q += W) {
    vf v;
    std::memcpy(&v, &t[q], sizeof v);
    v = v - pos;
    std::memcpy(&out[q], &v, sizeof v);
  }
  for (; q < m; ++q) out[q] = t[q] - pos;
}

template <int W>
[[gnu::always_inline]] inline void add_lanes(float* to, const float* omega, std::size_t m, float f, float scale,
                                             float ff, float corr) {
  using vf = typename float_lanes<W>::type;
  std::size_t q = 0;
  for (; q + W <= m; q += W) {
    vf a, o;
    std::memcpy(&a, &to[q], sizeof a);
    std::memcpy(&o, &omega[q], sizeof o);
    a = a + f * o * scale * ff * corr;
    std::memcpy(&to[q], &a, sizeof a);
  }
  for (; q < m; ++q) to[q] += f * omega[q] * scale * ff * corr;
}

[[gnu::target("avx")]] void shift_avx(const float* t, std::size_t m, float pos, float* out) {
  shift_lanes<8>(t, m, pos, out);
}
[[gnu::target("avx")]] void add_avx(float* to, const float* omega, std::size_t m, float f, float scale, float ff,
                                    float corr) {
  add_lanes<8>(to, omega, m, f, scale, ff, corr);
}

void shift_points(const float* t, std::size_t m, float pos, float* out) {
  if (tof_profiles::detail::rows_in_avx)
    shift_avx(t, m, pos, out);
  else
    shift_lanes<4>(t, m, pos, out);
}

void add_points(float* to, const float* omega, std::size_t m, float f, float scale, float ff, float corr) {
  if (tof_profiles::detail::rows_in_avx)
    add_avx(to, omega, m, f, scale, ff, corr);
  else
    add_lanes<4>(to, omega, m, f, scale, ff, corr);
}

// Finds the runs from the points' ranges in one pass: between neighbouring
// points a run starts for every reflection the second holds and the first
// does not, and ends for every one the first holds and the second does not.
void find_runs(int npts, int nr, const std::vector<std::array<int, 2>>& range) {
  struct run_of {
    int r, lo, hi;
  };
  static std::vector<run_of> found;
  static std::vector<int> open;  // per reflection: the start of its open run
  found.clear();
  open.assign(static_cast<std::size_t>(nr) + 2, 0);
  int pf = 1, pl = 0;  // the reflections of the previous point (none)
  const auto start = [&](int a, int b, int i) {
    for (int r = a; r <= b; ++r) open[static_cast<std::size_t>(r)] = i;
  };
  const auto end = [&](int a, int b, int i) {
    for (int r = a; r <= b; ++r) found.push_back({r, open[static_cast<std::size_t>(r)], i - 1});
  };
  for (int i = 1; i <= npts + 1; ++i) {
    int f = 1, l = 0;
    if (i <= npts) {
      const auto& pr = range[static_cast<std::size_t>(i)];
      if (pr[0] != 0) {
        f = pr[0];
        l = std::min(pr[1], nr);
      }
    }
    // previous \ current, then current \ previous.
    end(pf, std::min(pl, f - 1), i);
    end(std::max(pf, l + 1), pl, i);
    start(f, std::min(l, pf - 1), i);
    start(std::max(f, pl + 1), l, i);
    if (l < f) f = 1, l = 0;
    pf = f;
    pl = l;
  }
  // Bucketed by reflection, each reflection's runs in increasing points.
  run_start.assign(static_cast<std::size_t>(nr) + 2, 0);
  for (const run_of& e : found) ++run_start[static_cast<std::size_t>(e.r) + 1];
  for (int r = 1; r <= nr + 1; ++r) run_start[static_cast<std::size_t>(r)] += run_start[static_cast<std::size_t>(r) - 1];
  runs.resize(found.size());
  static std::vector<int> fill;
  fill.assign(run_start.begin(), run_start.end());
  for (const run_of& e : found) runs[static_cast<std::size_t>(fill[static_cast<std::size_t>(e.r)]++)] = {e.lo, e.hi};
}

}  // namespace

void add_tof_values(int p, int nr, const std::vector<std::array<int, 2>>& range, std::vector<float>& sums) {
  const pp::pattern_state& pat = pattern_of(p);
  find_last_summed(p);
  const int npts = std::min(pat.NPTS, static_cast<int>(range.size()) - 1);
  find_runs(npts, nr, range);
  const float zero = pat.pattern_params[gs::Zero].value;
  const float glb9 = pat.pattern_params[gs::Lambda].value;
  const float* txv = &pp::TXV(1, p);
  last_valid = false;
  for (int r = 1; r <= nr; ++r) {
    const int r0 = run_start[static_cast<std::size_t>(r)], r1 = run_start[static_cast<std::size_t>(r) + 1];
    if (r0 == r1) continue;
    const int ph = reflections_mod::unpack_code(pp::IREFS(r, p)).phase;
    const auto& prm = phase_pattern_of(ph, p).prof_param;
    const float d = pp::refs(r, 4, p), gam = pp::HALFL(r, p), eta = pp::GAM(r, p);
    const float H = pp::refs(r, 1, p), alpha = pp::refs(r, 5, p), beta = pp::refs(r, 6, p);
    tof_profiles::tof_lorentzian_on = gam > lorentz_threshold;
    // The peak's place, as summat_tof subtracts it from x.
    const float pos = pat.Npr == 10 ? pp::refs(r, 2, p) : zero + pp::refs(r, 2, p) + pat.total_Dtt2 * d * d + pat.Zero_i;
    std::size_t n = 0;
    for (int k = r0; k < r1; ++k) n += static_cast<std::size_t>(runs[static_cast<std::size_t>(k)].hi - runs[static_cast<std::size_t>(k)].lo + 1);
    window_dt.resize(n);
    std::size_t j = 0;
    for (int k = r0; k < r1; ++k) {
      const point_run& run = runs[static_cast<std::size_t>(k)];
      const std::size_t m = static_cast<std::size_t>(run.hi - run.lo + 1);
      shift_points(&txv[static_cast<std::size_t>(run.lo - 1)], m, pos, &window_dt[j]);
      j += m;
    }
    window_shape shape;
    shape.npr = pat.Npr;
    shape.lorentz = tof_profiles::tof_lorentzian_on ? 1 : 0;
    shape.alpha = alpha, shape.beta = beta, shape.H = H, shape.eta = eta;
    if (pat.Npr == 13) shape.d = d, shape.kappa = prm[37].value + pat.Beta1_i, shape.glb9 = glb9;
    if (!same_window(shape)) {
      window_omega.resize(n);
      if (pat.Npr == 13)
        tof_profiles::tof_carpenter_values(window_dt, d, alpha, beta, H, eta, shape.kappa, glb9, window_omega);
      else
        tof_profiles::tof_jorgensen_vondreele_values(window_dt, alpha, beta, H, eta, window_omega);
      last_shape = shape;
      last_valid = true;
      last_dt.swap(window_dt);
    }
    // V FF CORR with V = REFS(r, 3) multiplicity Omega Scale, as summat_tof forms it.
    const float f = pp::refs(r, 3, p) * static_cast<float>(pp::MLT(r, p));
    const float scale = prm[ps::Scale].value, ff = pp::FF(r, p), corr = pp::CORR(r, p);
    j = 0;
    for (int k = r0; k < r1; ++k) {
      const point_run& run = runs[static_cast<std::size_t>(k)];
      const std::size_t m = static_cast<std::size_t>(run.hi - run.lo + 1);
      add_points(&sums[static_cast<std::size_t>(run.lo)], &window_omega[j], m, f, scale, ff, corr);
      j += m;
    }
  }
  // The switch of the last reflection of the last point summed.
  for (int i = npts; i >= 1; --i) {
    const auto& pr = range[static_cast<std::size_t>(i)];
    if (pr[0] == 0 || pr[0] > pr[1]) continue;
    tof_profiles::tof_lorentzian_on = pp::HALFL(pr[1], p) > lorentz_threshold;
    break;
  }
}

void finish_tof_point(int i, int p, float sum) {
  const pp::pattern_state& pat = pattern_of(p);
  // Without derivatives (|Job| >= 2) the seeds of a point's background are
  // summed into nothing: every point but the last summed takes its value and
  // moves the background cursor alone, and the last leaves the seeds as
  // before.
  if (std::abs(pat.Job) >= 2 && i != last_summed(p)) {
    if (pat.eval_all_points != 0 && state().n_refined > 0 && pat.bkg_refined != 0 && pat.Nba >= 2)
      background_interval(i, p, pp::TXV(i, p));
    profile_calc::finish_point(i, p, sum);
    return;
  }
  profile_calc::clear_derivatives();
  const float x = pp::TXV(i, p);
  const float cos_factor = pat.Thmax != 0.0f ? 180.0f / pat.Thmax : 1.0f;
  sum_point_tail(i, p, x, sum, 6.2831855f * pat.total_Dtt1 / x, cos_factor);
}

// =====================================================================
void sum_point_tail(int i, int p, float x, float sum, float debye_q, float cos_factor) {
  const pp::refinement_state_type& rs = state();
  const pp::pattern_state& pat = pattern_of(p);
  const int n = rs.n_refined;
  const auto& g = pat.pattern_params;
  // Background derivatives.
  if (pat.eval_all_points != 0 && n > 0) {
    if (pat.bkg_refined != 0 && pat.Nba >= 2) {
      const int interval = background_interval(i, p, x);
      const float xlo = pat.bkg_point_x(interval);
      const float xhi = pat.bkg_point_x(interval + 1);
      const float t = xhi != xlo ? std::clamp((x - xlo) / (xhi - xlo), 0.0f, 1.0f) : 0.0f;
      add_global(p, 12 + interval, 1.0f - t);
      add_global(p, 13 + interval, t);
    } else {
      add_global(p, 13, 1.0f);
      if (pat.Nba == 4 && pat.Nba_sign < 0) {
        for (int m = 1; m <= 11; ++m) add_global(p, 13 + m, std::cos(0.0174532925f * m * cos_factor * x));
      } else {
        if (pat.Bkpos != 0.0f) {
          const float t = x / pat.Bkpos - 1.0f;
          float tm = 1.0f;
          for (int m = 1; m <= 8; ++m) {
            tm *= t;
            add_global(p, 13 + m, tm);
          }
        }
        // The last three coefficients multiply 1/x, 1/x^2 and 1/x^3.
        if (x != 0.0f) {
          const float ix = 1.0f / x;
          add_global(p, 22, ix);
          add_global(p, 23, ix * ix);
          add_global(p, 24, ix * ix * ix);
        }
      }
      if (pat.Nba == 1 && pat.Nba_sign < 0) {
        for (int m = 1; m <= 6; ++m) {
          const float A = g[static_cast<std::size_t>(24 + m)].value, R = g[static_cast<std::size_t>(30 + m)].value;
          const float v = debye_q * R;
          float da = 1.0f, dr = 0.0f;
          if (std::abs(v) >= 1.0e-4f) {
            da = std::sin(v) / v;
            dr = A * debye_q * (std::cos(v) - da) / v;
          } else {
            dr = -A * debye_q * v / 3.0f;  // the limit of A d(sin v / v)/dR at v -> 0
          }
          add_global(p, 24 + m, da);
          add_global(p, 30 + m, dr);
        }
      }
    }
  }
  if (pat.scaled_bkg_file != 0 && n > 0) {
    // The slope of the scaled background at the point, one-sided at the last one.
    const int a = i < pat.NPTS ? i : std::max(1, i - 1), b = i < pat.NPTS ? i + 1 : i;
    const float dxp = pp::TXV(b, p) - pp::TXV(a, p);
    const float slope = dxp != 0.0f ? (backa(b, p) - backa(a, p)) / dxp : 0.0f;
    const float g13 = g[13].value, g14 = g[14].value;
    if (g13 != 0.0f) add_global(p, 13, (backa(i, p) - g14) / g13);
    add_global(p, 14, 1.0f);
    add_global(p, 15, x * g13 * slope);
    add_global(p, 16, g13 * slope);
  }
  if ((pat.MORE == 2 || pat.MORE == 3) && pat.n_bkg_profiles > 0 && n > 0 && pp::BK_pr.allocated())
    for (int m = 1; m <= pat.n_bkg_profiles; ++m) add_global(p, 212 + m, pp::bk_pr(i, m, p));
  // YC, the residual, the weights and the normal equations, as every summation.
  profile_calc::finish_point(i, p, sum);
}
