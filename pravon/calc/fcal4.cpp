// The energy-dispersive profile procedures: calcul_en and summat_en.
#include "fcal4.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fcal1.h"
#include "fcal1_detail.h"
#include "fcal3.h"
#include "fcal_detail.h"
#include "fmicro.h"
#include "fortio.h"
#include "pseudo_voigt_mod.h"
#include "rigid_body.h"
#include "structure_factors_mod.h"

namespace {

using namespace fcal_detail;
namespace ps = pp::prof_slot;
namespace gs = pp::glb_slot;

// Stands in for a width that comes out negative. It is positive, so the quotients by HG and H in
// summat_en stay defined and the tests HG > 0 still pass.
constexpr float tiny_width = 1.0e-10f;

// The size seeds of a reflection, kept in its ring slot for the eta path of
// profile 7 (the derivative of q = HL/H needs the size derivative z_i).
std::vector<std::array<float, 9>> size_terms;

// Ring slots run from 1 to MaxOVERL, so the vector needs MaxOVERL + 1 entries and entry 0 stays
// unused. With MaxOVERL = 100, reflection 250 takes slot 51 and overwrites what reflection 150
// left there. A later call may resize the vector, which invalidates references handed out earlier.
std::array<float, 9>& size_terms_at(int k) {
  const std::size_t need = static_cast<std::size_t>(state().MaxOVERL) + 1;
  if (size_terms.size() < need) size_terms.resize(need);
  return size_terms[static_cast<std::size_t>(k)];
}

// Asked both when the size seeds are made and when the size slots are classified. The two answers
// must agree, or a size parameter would meet a factor that does not fit its seed.
bool size_flag(int ph) {
  const pp::phase_state& phase = phase_of(ph);
  return phase.Size_Model != 0 || phase.Str > 1;
}

// --------------------------------------------- derivative kinds per phase
// The factor of the summation's table for every refined parameter (the last
// row that names it wins), and the kind of its term on the eta path of
// profile 7 with the multiplier that term needs.
enum factor_kind : unsigned char { k_int, k_w7g, k_w7l, k_wg, k_pos, k_eta5, n_kinds };
enum eta_kind : unsigned char { e_none, e_g, e_x, e_y, e_size };

// Cached classification of the refined parameters for one phase and pattern, so that the point sum
// looks up a factor by parameter number instead of searching the slots at every point.
struct kind_table {
  bool valid = false;
  int n = 0;
  std::vector<unsigned char> kind, eta;  // 1..n
  std::vector<unsigned char> size_index;  // e_size: 0..8
  std::vector<float> multiplier;          // e_x, e_y, e_size
};
fortio::one_based<fortio::one_based<kind_table, pp::NPATT>, pp::NPHT> kinds;
// The reflection last set up in each pattern, 0 before the first. note_set_up compares against it
// to recognise a new pass.
fortio::one_based<int, pp::NPATT> last_set_up{};

// Builds the table on first use and again when the number of refined parameters changes or
// note_set_up has marked it invalid. A parameter that no row names keeps k_int and e_none, so its
// term is plain intensity times seed. The blocks run in a fixed order because later rows overwrite
// earlier ones.
const kind_table& kinds_of(int ph, int p) {
  kind_table& t = kinds(ph)(p);
  const int n = state().n_refined;
  if (t.valid && t.n == n) return t;
  t.n = n;
  const std::size_t len = static_cast<std::size_t>(n) + 1;
  t.kind.assign(len, k_int);
  t.eta.assign(len, e_none);
  t.size_index.assign(len, 0);
  t.multiplier.assign(len, 0.0f);
  const int npr = phase_pattern_of(ph, p).Npr;
  const bool sized = size_flag(ph);
  auto name = [&](const pp::coded_value& c, factor_kind k) {
    // Numbers outside 1..n have no entry in the table and are passed over.
    if (c.number > 0 && c.number <= n) t.kind[static_cast<std::size_t>(c.number)] = k;
  };
  auto prof = [&](int s, factor_kind k) { name(slot(ph, p, s), k); };
  const std::array<int, 4> g_widths = {3, 4, 5, ps::GauSiz};
  if (npr == 7) {
    for (int s : g_widths) prof(s, k_w7g);
    for (int s = ps::U_Lam2; s < ps::U_Lam2 + 3; ++s) prof(s, k_w7g);
    for (int s = ps::Strain1; s < ps::Strain1 + 15; ++s) prof(s, k_w7g);
    prof(ps::X, k_w7l);
    prof(ps::Y, k_w7l);
    // Without size broadening calcul_en makes no size seeds, so these slots need no width factor.
    if (sized)
      for (int s = ps::Size1; s < ps::Size1 + 9; ++s) prof(s, k_w7l);
  } else {
    for (int s : g_widths) prof(s, k_wg);
    for (int s = ps::Strain1; s < ps::Strain1 + 15; ++s) prof(s, k_wg);
    for (int s = ps::U_Lam2; s < ps::U_Lam2 + 3; ++s) prof(s, k_wg);
  }
  for (int s = gs::Zero; s <= gs::StE2; ++s) name(global(p, s), k_pos);
  for (int s = ps::Shift1; s < ps::Shift1 + 3; ++s) prof(s, k_pos);
  for (int s = ps::Zero_ph; s < ps::Zero_ph + 3; ++s) prof(s, k_pos);
  const pp::phase_state& phase = phase_of(ph);
  // The slots of the shift models move the position as Shift1 does.
  if (phase.ModS != 0)
    for (int s = ps::D2_Shf; s <= 84; ++s) prof(s, k_pos);
  for (int s = ps::Cell; s < ps::Cell + 6; ++s) prof(s, k_pos);
  for (int v = 1; v <= std::min(phase.Nvk, pp::N_EQ); ++v)
    for (int c = 1; c <= 3; ++c) name(phase.phase_kvectors(v)[static_cast<std::size_t>(c)], k_pos);
  if (npr == 5) {
    prof(ps::Shape1, k_eta5);
    prof(ps::X, k_eta5);
  }
  // Under profile 7 a width parameter acts twice: through H at fixed eta, which its factor kind
  // covers, and through eta itself, which this second classification covers. The multiplier is
  // copied here because the eta terms apply it themselves.
  if (npr == 7) {
    auto eta_of = [&](int s, eta_kind e, int size_i = 0) {
      const pp::coded_value& c = slot(ph, p, s);
      if (c.number <= 0 || c.number > n) return;
      const std::size_t j = static_cast<std::size_t>(c.number);
      t.eta[j] = e;
      t.size_index[j] = static_cast<unsigned char>(size_i);
      t.multiplier[j] = c.multiplier;
    };
    for (int s : g_widths) eta_of(s, e_g);
    for (int s = ps::Strain1; s < ps::Strain1 + 15; ++s) eta_of(s, e_g);
    eta_of(ps::X, e_x);
    eta_of(ps::Y, e_y);
    if (sized)
      for (int i = 0; i < 9; ++i) eta_of(ps::Size1 + i, e_size, i);
  }
  t.valid = true;
  return t;
}

// Reflections are set up in increasing order within a pass, so a number that does not increase
// marks a new pass: after 1, 2, 3 a further 1 drops the tables of pattern p for all phases. They
// are then rebuilt with the current numbers and multipliers.
void note_set_up(int r, int p) {
  int& last = last_set_up(p);
  if (r <= last)
    for (auto& per_phase : kinds) per_phase[static_cast<std::size_t>(p)].valid = false;
  last = r;
}

}  // namespace

// DERIV is scratch here: the seeds of one reflection are gathered in it and store_seeds keeps them
// for the ring slot. summat_en accumulates its point derivatives in the same array, so this set-up
// must not run in the middle of a point sum.
void calcul_en(int r, int p, int& hg_negative, int& hl_negative) {
  const pp::refinement_state_type& rs = state();
  const pp::pattern_state& pat = pattern_of(p);
  // Comes before the exit for phases that do not contribute, so a pass that opens with such a
  // reflection is still noticed.
  note_set_up(r, p);
  const int n = rs.n_refined;
  // 1. Clear the derivatives; a phase that does not contribute stops here.
  pp::DERIV.fill(0.0f);
  const reflection_frame f = frame_of(r, p);
  const int ph = f.phase;
  const pp::phase_pattern_state& pps = phase_pattern_of(ph, p);
  if (pps.contrib == 0) return;
  const pp::phase_state& phase = phase_of(ph);
  if (!ed_kind_supported(phase.Jbt)) refuse_kind(ph, p, phase.Jbt, "energy-dispersive");
  const auto& prm = pps.prof_param;
  const int k = ring_slot(r);
  // 2-3. The reflection and its energy.
  const float s = std::sqrt(f.Q);
  const float D1 = pat.total_Dtt1, D2 = pat.total_Dtt2;
  const float E0 = s * D1;
  // Kept for the eta path in summat_en, where E0 is the derivative of the Lorentzian width with
  // respect to X.
  pp::TANN(k) = E0;
  // 4. Microstructure.
  micro_structure_mod::derivative_vector g{}, z{}, w{};
  float S = 0.0f, Ls = 0.0f, delta = 0.0f;
  const float h1 = f.h[0], h2 = f.h[1], h3 = f.h[2];
  micro_structure_mod::strain(p, r, h1, h2, h3, ph, S, f.Q, f.M, &g);
  micro_structure_mod::sizef(p, r, f.w, h1, h2, h3, ph, Ls, f.Q, f.M, &z);
  micro_structure_mod::shifhkl(p, r, f.w, h1, h2, h3, ph, s, delta, f.Q, f.M, &w);
  // 5. Position and d.
  const float E = E0 + delta;
  // The stored position leaves out the zero shift and the D2 term, which summat_en adds. With D1 =
  // 40, d = 2, D2 = 0.8, zero = 0.1 and no shift, 20 is stored and the peak is summed at 20 + 0.1
  // + 0.8 * 0.25 = 20.3.
  pp::refs(r, 2, p) = E;
  pp::refs(r, 4, p) = 1.0f / s;
  // 6. Gaussian width.
  const float U = prm[ps::U].value, V = prm[ps::V].value, W = prm[ps::W].value;
  // This is the square of the Gaussian width. The strain term S shares the factor E0^2 with U,
  // which is why the strain seeds below carry E02. A result of exactly 0 is not replaced and gives
  // HG = 0, hence the HG > 0 tests in summat_en.
  const float hg2 = prm[ps::GauSiz].value + W + V * E0 + (U + S) * E0 * E0 + pp::GGI(r, p);
  if (hg2 < 0.0f) {
    fortio::write(listing_unit, "(a,f8.3,a,i4,a)", " => Square of FWHM(G) < 0 at Energy: ", E, " for phase no. ", ph,
                  " -> Fixing to HG=1.0e-10");
    hg_negative = 1;
    pp::HALFG(r, p) = tiny_width;
  } else {
    pp::HALFG(r, p) = std::sqrt(hg2);
  }
  // 7-8. Lorentzian width and the total width of profile 7.
  const int npr = pps.Npr;
  float H = pp::HALFG(r, p);
  float dh_dhg = 1.0f, dh_dhl = 0.0f;
  if (npr == 7) {
    const float hl = E0 * prm[ps::X].value + prm[ps::Y].value + Ls + pp::CCI(r, p);
    if (hl < 0.0f) {
      pp::HALFL(r, p) = tiny_width;
      hl_negative = 1;
      fortio::write(listing_unit, "(a,f8.3,a,i4,a)", " => Lorentzian FWHM < 0 at Energy: ", E, " for phase no. ", ph,
                    " -> Fixing to HL=1.0e-10");
    } else {
      pp::HALFL(r, p) = hl;
    }
    float hg = pp::HALFG(r, p), hlv = pp::HALFL(r, p), q = 0.0f, eta = 0.0f;
    // The first call yields H, q and eta, the second the derivatives of H with respect to both
    // widths, which the seeds below need.
    pseudo_voigt_mod::g_tch(0, hg, hlv, H, q, &eta);
    pp::GAM(r, p) = eta;
    pseudo_voigt_mod::g_tch(1, hg, hlv, H, q, nullptr, &dh_dhg, &dh_dhl);
  }
  pp::refs(r, 1, p) = H;
  // 9. F^2 and its corrections.
  float fsq = 0.0f;
  // Kinds 0 and 4 compute the value from a structural model. The other supported kinds take the
  // value already held in FF for this reflection.
  if (phase.Jbt == 0)
    structure_factors_mod::stfac(p, r, ph, f.nsym, f.nat, f.offset, f.cen, f.h, f.s2, fsq);
  else if (phase.Jbt == 4)
    rigid_body::strmod(p, r, ph, f.nsym, f.nat, f.offset, f.cen, f.h, f.s2, fsq);
  else
    fsq = pp::FF(r, p);
  pp::FF(r, p) = fsq;
  reflections_mod::correct_en(p, r, ph, f.Q, f.s2, f.h, f.M, fsq, n != 0 ? 1 : 0);
  if (n == 0) return;
  // 10. Seeds: position entries +I' dE/dp; width entries I' dH/dp (profile
  // 7) or I' d(HG^2)/dp.
  const float I = fsq;
  const bool p7 = npr == 7;
  // Profile 7 seeds hold dH/dHG times d(HG^2)/dp. The missing 1 / (2 HG) is supplied by the k_w7g
  // factor in summat_en.
  const float fg = p7 ? dh_dhg : 1.0f;
  const float E02 = E0 * E0;
  seed(prm[ps::U], I * E02 * fg);
  seed(prm[ps::V], I * E0 * fg);
  seed(prm[ps::W], I * fg);
  seed(prm[ps::GauSiz], I * fg);
  for (int i = 0; i < 15; ++i) seed(prm[static_cast<std::size_t>(ps::Strain1 + i)], I * E02 * g[static_cast<std::size_t>(i)] * fg);
  std::array<float, 9>& zk = size_terms_at(k);
  // The slot may still hold the terms of an earlier reflection.
  zk.fill(0.0f);
  if (p7) {
    // The 2 cancels the 0.5 in the k_w7l factor, so the product is the intensity times dH/dp.
    seed(prm[ps::X], 2.0f * I * E0 * dh_dhl);
    seed(prm[ps::Y], 2.0f * I * dh_dhl);
    if (size_flag(ph))
      for (int i = 0; i < 9; ++i) {
        // The seed has dH/dHL multiplied in, while the eta path needs the bare derivative of HL,
        // so that is kept separately.
        zk[static_cast<std::size_t>(i)] = z[static_cast<std::size_t>(i)];
        seed(prm[static_cast<std::size_t>(ps::Size1 + i)], 2.0f * I * z[static_cast<std::size_t>(i)] * dh_dhl);
      }
  } else if (npr == 5) {
    // eta = E X + Shape1 at the reflection's own position.
    seed(prm[ps::X], I * E);
    seed(prm[ps::Shape1], I);
  }
  seed(global(p, gs::Zero), I);
  seed(global(p, gs::StE1), I * s);
  seed(global(p, gs::StE2), I * f.Q);
  const float scale = prm[ps::Scale].value;
  // The sum multiplies the seed by scale again: with I = 50 and scale 0.02 the seed is 2500 and
  // the product 50. A zero scale cannot be divided out, and summat_en handles it at the end of its
  // loop.
  if (scale != 0.0f) seed(prm[ps::Scale], I / scale);
  seed_shifts(ph, p, w, I);
  // The last argument is dE/dQ of E = D1 sqrt(Q) + D2 Q. With D1 = 40, s = 0.5 and D2 = 0.8 it is
  // 40.8.
  seed_cell_and_vector(f, p, I * (0.5f * D1 / s + D2));
  // 11. Store.
  profile_calc::store_seeds(k);
}

// Each contributing reflection from first to last must have been set up by calcul_en and still own
// its ring slot, so the span may not exceed MaxOVERL reflections.
void summat_en(int i, int p, float x) {
  const pp::pattern_state& pat = pattern_of(p);
  const int n = state().n_refined;
  const auto [refined, first, last] = profile_calc::start_point(pat);
  float sum = 0.0f;
  if (first != 0) {
    const float zero = pat.pattern_params[gs::Zero].value, D2 = pat.total_Dtt2;
    const float wdt2 = pat.Wdt * pat.Wdt;
    std::array<float, n_kinds> fk{};
    for (int r = first; r <= last; ++r) {
      const int ph = reflections_mod::unpack_code(pp::IREFS(r, p)).phase;
      const int k = ring_slot(r);
      const pp::phase_pattern_state& pps = phase_pattern_of(ph, p);
      const auto& prm = pps.prof_param;
      const int npr = pps.Npr;
      prfx.phase = ph;
      // One value is held per phase and pattern, so it must be set again for each reflection
      // before profil is called.
      if (npr == 5) shape_value(ph)(p) = pp::refs(r, 2, p) * prm[ps::X].value + prm[ps::Shape1].value;
      const float H = pp::refs(r, 1, p);
      prfx.fwhm = H;
      const float sd = 1.0f / pp::refs(r, 4, p);
      const float Ep = zero + pp::refs(r, 2, p) + D2 * sd * sd;
      const float delta = x - Ep;
      prfx.delta = delta;
      const float u = delta * delta / (H * H);
      float HG = 0.0f, q = 0.0f, eta = 0.0f;
      if (npr == 7) {
        eta = pp::GAM(r, p);
        shape_value(ph)(p) = eta;
        HG = pp::HALFG(r, p);
        q = pp::HALFL(r, p) / H;
        // The pseudo-Voigt of H and eta at the point, without axial divergence.
        prfx.x = x;
        prfx.pos = Ep;
        prfx.sl = prm[ps::S_L].value;
        prfx.dl = prm[ps::D_L].value;
        prfx.asym_on = 0;
      }
      // Compares squares to avoid a root. With Wdt = 5 and H = 0.2 a reflection reaches 1.0 to
      // either side of its peak.
      if (u > wdt2) continue;
      const float omega = profil(p, npr, u, Ep);
      const float scale = prm[ps::Scale].value;
      // The intensity factor times the multiplicity, as the other summations take it.
      const float mult = static_cast<float>(pp::MLT(r, p));
      const float V0 = omega * pp::refs(r, 3, p) * mult;
      const float V = V0 * scale;
      const float Iprime = pp::CORR(r, p) * pp::FF(r, p);
      sum += V * Iprime;
      if (!refined) continue;
      // The factors below take P as minus the slope of ln(omega) in u, positive where the profile
      // falls away from its peak.
      float P = prfx.log_slope;
      if (npr == 7) {
        const float pv = pseudo_voigt_mod::pv_w1(eta, u);
        P = pv > 0.0f ? pseudo_voigt_mod::dpv_x(eta, u) / pv : 0.0f;
      }
      // H times the derivative of ln(omega) with respect to H. At the centre u = 0 gives -1, as
      // broadening lowers the peak. For a Gaussian at half height, P = 2.773 and u = 0.25 give
      // about +0.39.
      const float Hf = 2.0f * P * u - 1.0f;
      fk.fill(0.0f);
      fk[k_int] = 1.0f;
      fk[k_w7g] = HG > 0.0f ? Hf / (H * HG) * 0.5f : 0.0f;
      fk[k_w7l] = Hf / H * 0.5f;
      fk[k_wg] = Hf / (H * H) * 0.5f;
      fk[k_pos] = 2.0f * P * delta / (H * H);
      // V already contains omega, so the derivative with respect to eta is divided by it; an omega
      // of 0 gives no term.
      fk[k_eta5] = omega > 0.0f ? (pseudo_voigt_mod::dpv_e(u) / H) / omega : 0.0f;
      const kind_table& t = kinds_of(ph, p);
      const float* seeds = pp::DERSTO.row(k);
      float* deriv = &pp::DERIV(1);
      // The tables count parameters from 1, while seeds and deriv are plain pointers counted from
      // 0, hence the j + 1.
      for (int j = 0; j < n; ++j) deriv[j] += V * fk[t.kind[static_cast<std::size_t>(j + 1)]] * seeds[j];
      if (npr == 7 && H > 0.0f) {
        // The path through eta = f(q), q = HL/H.
        const float vh = pp::refs(r, 3, p) * mult * scale / H;
        const float lg = pseudo_voigt_mod::dpv_e(u);
        float etap = 0.0f, hg = HG, hl = pp::HALFL(r, p), hh = H;
        pseudo_voigt_mod::g_tch(2, hg, hl, hh, q, nullptr, nullptr, nullptr, &etap);
        const std::array<float, 9>& zk = size_terms_at(k);
        for (int j = 1; j <= n; ++j) {
          const std::size_t js = static_cast<std::size_t>(j);
          const float sd_j = seeds[j - 1];
          switch (t.eta[js]) {
            case e_g:
              // A Gaussian parameter changes q = HL / H through H alone, so dq/dp = -q / H *
              // dH/dp. Here sd_j * 0.5 / HG is the intensity times dH/dp.
              if (HG > 0.0f) deriv[j - 1] -= lg * vh * sd_j * 0.5f * etap * q / (H * HG);
              break;
            case e_x:
              // X changes both HL and H, so dq/dp = (dHL/dp - q dH/dp) / H. The bracket is that
              // difference with its sign reversed, times the intensity, and dHL/dp is the stored
              // E0. The next two cases differ only in dHL/dp: 1 for Y and the kept size term for
              // the size parameters.
              deriv[j - 1] -= (q * sd_j * 0.5f - t.multiplier[js] * Iprime * pp::TANN(k)) * vh * lg * etap / H;
              break;
            case e_y:
              deriv[j - 1] -= (q * sd_j * 0.5f - t.multiplier[js] * Iprime) * vh * lg * etap / H;
              break;
            case e_size:
              deriv[j - 1] -= (q * sd_j * 0.5f - t.multiplier[js] * Iprime * zk[t.size_index[js]]) * vh * lg * etap / H;
              break;
            default:
              break;
          }
        }
      }
      // With scale 0, V and the terms built on it vanish, yet the derivative with respect to the
      // scale does not: it is V0 * Iprime, and calcul_en left that seed out.
      if (scale == 0.0f) seed(prm[ps::Scale], V0 * Iprime);
    }
  }
  // Runs even when no reflection reaches the point, with sum = 0, since the background terms still
  // apply. A zero D1 gives Q = 0 instead of a division by zero.
  sum_point_tail(i, p, x, sum, pat.total_Dtt1 != 0.0f ? 6.2831855f * x / pat.total_Dtt1 : 0.0f, 1.0f);
}
