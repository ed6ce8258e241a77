// reflections_mod: the generated single-crystal list of a phase (sx_genera),
// for runs of kind Cry = 4 that calculate intensities without observations.
#include <cmath>
#include <vector>

#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"
#include "extinction_correction.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "reflections_mod_detail.h"

namespace reflections_mod {

using namespace detail;

namespace {

// One listed reflection before it is placed.
struct listed {
  // ivk is 0 for a reflection taken without a propagation vector, otherwise the one-based number
  // of the vector added to the indices.
  int code = 0, ivk = 0, mult = 0;
  float s = 0.0f, gam = 1.0f;
  rvec3 q{};
};

}  // namespace

// Candidates are gathered in a local list and then written twice into pattern 1: to rows 1 to
// count, and downwards from the top of the arrays. The second placement starts below the rows of
// lower-numbered phases, so phases have to be handled in increasing order. ub may be null, and gam
// then keeps its default of 1.
void sx_genera(int capacity, int ph, const std::array<std::array<float, 3>, 3>* ub) {
  pp::refinement_state_type& rs = state();
  pp::phase_state& phase = phase_of(ph);
  const pp::pattern_state& pat = pattern_of(1);
  const pp::phase_pattern_state& pps = phase_pattern_of(ph, 1);
  // The wavelength of a generated list is the single-crystal record's.
  phase.int_lambda = rs.Lambda;
  const float lambda = phase.int_lambda;
  constexpr double rad = 0.017453292519943295;
  // 1. Limits.
  const float sa = static_cast<float>(std::sin(0.5 * pat.Thmin * rad) / lambda);
  // Thmin and Thmax are full scattering angles in degrees, hence the half. With Thmax = 90 and
  // lambda = 1, sb is sin(45 degrees) = 0.7071.
  const float sb = static_cast<float>(std::sin(0.5 * pat.Thmax * rad) / lambda);
  // The floor keeps dmax = 0.5 / smin finite when the pattern starts at angle zero.
  const float smin = sa >= 0.001f ? sa : 0.001f;
  float smax = sb;
  if (pps.dlim > 0.001f) {
    fortio::write(listing_unit, "(a,f10.5,a)", " => Generation of reflections limited by user to d > dmin: ", pps.dlim,
                  " Angstroms");
    // Since s = 1/(2d), dlim = 1.0 gives a limit of 0.5. The minimum means the user's limit can
    // narrow the angular range but not widen it.
    smax = std::min(smax, 0.5f / pps.dlim);
  }
  const float dmax = 0.5f / smin, dmin = 0.5f / smax;
  // 2. Space group.
  crystallographic_symmetry::spacegroup_type own;
  const crystallographic_symmetry::spacegroup_type* sg = &phase.phase_spacegroup;
  // own is declared outside this block because sg may point to it for the rest of the function.
  if (phase.Isy != 0) {
    crystallographic_symmetry::set_spacegroup(fortio::trim(phase.spgr_symbol), own);
    sg = &own;
  }
  fortio::write(listing_unit, "(a,a,a,i2)", " => Laue symmetry ", fortio::fixlen(sg->laue_class, 5),
                " will be used to generate HKL for pattern# ", 1);
  // 3. Generation.
  std::vector<reflections_utilities::reflect_type> gen(static_cast<std::size_t>(std::max(capacity, 0)));
  int ngen = 0;
  reflections_utilities::hkl_gen(phase.phase_cell, *sg, true, smin, smax, ngen, gen);
  // This line prints 1/d, which is twice the s used in the code: smax = 0.5 appears here as 1.0
  // and as 0.5 in the sinTheta/Lambda line below.
  fortio::write(listing_unit, "(a,f10.5,a,f10.5,a)", " => Reflections generated between S(1/d)min:", 1.0f / dmax,
                " A-1 and S(1/d)max:", 1.0f / dmin, " A-1");
  fortio::write(listing_unit, "(a,f10.5,a,f10.5,a)", " =>                                    dmax:", dmax,
                " A   and      dmin:", dmin, " A");
  fortio::write(listing_unit, "(a,i8)", " => The number of primary reflections generated is: ", ngen);
  fortio::write(listing_unit, "(a,f10.5)", " => The maximum sinTheta/Lambda (gen.ref.) is: ", smax);
  fortio::write(listing_unit, "(a,f10.5)", " => The wavelength used for getting limits is: ", lambda);

  const int nvk = std::min(phase.Nvk, pp::N_EQ);
  const bool has_k = nvk != 0;
  // Candidates are accepted while the list holds no more than cap entries. With capacity 1000, cap
  // is 498 and the last one accepted becomes entry 499.
  const int cap = capacity / 2 - 2;
  std::vector<listed> list;
  auto enter = [&](int sign, const std::array<int, 3>& h, int ivk, const rvec3& q, float s, int mult) {
    // The pure propagation vectors do not pass the softer cap test in candidate, so this check is
    // what bounds them.
    if (has_k && static_cast<int>(list.size()) >= capacity) {
      pravon_inout::message_cons(" Too many reflections", capacity, 0.0f, 1);
      stop(" Too many reflections ");
    }
    listed e;
    // The code carries the integer indices with their sign; the propagation vector is told apart
    // by ivk alone, so a pure vector is stored as 0 0 0 with its ivk.
    e.code = pack_code(ph, 1, sign * h[0], sign * h[1], sign * h[2]);
    e.ivk = ivk;
    e.mult = mult;
    e.s = s;
    e.q = q;
    if (ub != nullptr) {
      std::array<double, 3> u{};
      for (int i = 0; i < 3; ++i)
        u[static_cast<std::size_t>(i)] = (*ub)[static_cast<std::size_t>(i)][0] * q[0] +
                                         (*ub)[static_cast<std::size_t>(i)][1] * q[1] +
                                         (*ub)[static_cast<std::size_t>(i)][2] * q[2];
      const double u2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
      // This is the squared sine of the angle between UB*q and the third axis. For u = (3, 0, 4)
      // it gives 1 - 16/25 = 0.36; a vector of zero length takes 1 and avoids the division.
      e.gam = u2 > 0.0 ? static_cast<float>(1.0 - u[2] * u[2] / u2) : 1.0f;
    }
    list.push_back(e);
  };
  // 4. The pure propagation vectors.
  for (int j = 1; j <= nvk; ++j) {
    const auto& kv = phase.phase_kvectors(j);
    const rvec3 q{kv[1].value, kv[2].value, kv[3].value};
    // A null vector would add an entry at the origin, where s is zero.
    if (std::abs(q[0]) + std::abs(q[1]) + std::abs(q[2]) < 1.0e-5f) continue;
    // Pure vectors are entered without the smin and smax test. They go in before the candidates,
    // so that later satellites equivalent to them are recognised as duplicates.
    enter(1, {0, 0, 0}, j, q, reflections_utilities::hs_r(q, phase.phase_cell), phase.nvk_negative == 'Y' ? 1 : 2);
  }
  // 5. Candidates of every generated reflection.
  for (int g = 0; g < ngen; ++g) {
    const auto& gr = gen[static_cast<std::size_t>(g)];
    const std::array<int, 3> h = gr.h;
    // Beyond the indices the reflection code holds, as in the powder list.
    if (std::abs(h[0]) > 127 || std::abs(h[1]) > 127 || std::abs(h[2]) > 127) continue;
    // False means that the list is full and ends the search; a candidate that is merely skipped
    // returns true so that the next vector is still tried.
    auto candidate = [&](int sign, int ivk) {
      if (static_cast<int>(list.size()) > cap) return false;
      if (ivk == 0 && pps.Irf == -1) return true;
      rvec3 q{static_cast<float>(sign * h[0]), static_cast<float>(sign * h[1]), static_cast<float>(sign * h[2])};
      if (ivk > 0) {
        const auto& kv = phase.phase_kvectors(ivk);
        for (int i = 0; i < 3; ++i) q[static_cast<std::size_t>(i)] += kv[static_cast<std::size_t>(i + 1)].value;
      }
      // Different pairs of indices and vector can give equivalent points, so with propagation
      // vectors a candidate is compared with the whole list so far. The work grows with the square
      // of the list length.
      if (has_k)
        for (const listed& e : list)
          if (reflections_utilities::hkl_equivr(q, e.q, *sg, false)) return true;
      const float s = reflections_utilities::hs_r(q, phase.phase_cell);
      // The limits are tested again after the vector is added, because a satellite can lie outside
      // the range its parent reflection was generated in.
      if (s > smax || s < smin) return true;
      enter(sign, h, ivk, q, s, gr.mult);
      return true;
    };
    bool room = candidate(1, 0);
    for (int j = 1; j <= nvk && room; ++j) room = candidate(1, j);
    // The opposite indices are tried just for reflections with a zero index: (1, 0, 2) also gives
    // (-1, 0, -2) + k.
    if (has_k && (h[0] == 0 || h[1] == 0 || h[2] == 0))
      for (int j = 1; j <= nvk && room; ++j) room = candidate(-1, j);
  }
  const int count = static_cast<int>(list.size());
  // 7. The build list in the low indices of pattern 1, in generator order.
  pp::phase_pattern_state& pps1 = phase_pattern_of(ph, 1);
  pps1.n_refl = count;
  for (int i = 1; i <= count; ++i) {
    const listed& e = list[static_cast<std::size_t>(i - 1)];
    pp::IREFS(i, 1) = e.code;
    pp::IHKL(i, 1) = e.ivk;
    pp::MLT(i, 1) = e.mult;
    pp::refs(i, 4, 1) = e.s;
    pp::GAM(i, 1) = e.gam;
  }
  // 8. Placement like an integrated-intensity file of the phase, with the
  // extinction pre-factor and the Becker-Coppens coefficients of the phase's
  // model at the signed cos(2 theta).
  int before = 0;
  // n_int_refl of the lower phases must already be final, since their sum fixes where this phase
  // begins.
  for (int j = 1; j < ph; ++j) before += phase_of(j).n_int_refl;
  const float volume = pps.cell_volume > 0.0f ? pps.cell_volume : phase.phase_cell.cell_vol;
  for (int i = 1; i <= count; ++i) {
    const listed& e = list[static_cast<std::size_t>(i - 1)];
    // Rows run downwards: with MaxREFLT = 1000 and 200 earlier reflections, the first goes to row
    // 800 and the second to 799. The maximum keeps the row index from falling below 1.
    const int r = std::max(1, rs.MaxREFLT - before - i + 1);
    pp::IREFS(r, 1) = e.code;
    pp::IHKL(r, 1) = e.ivk;
    pp::GAM(r, 1) = e.gam;
    pp::ICOD(r, 1) = 1;
    pp::SIGM(r, 1) = 0.1f;
    pp::refs(r, 4, 1) = e.s;
    // t is sin(theta). From 1 upwards no Bragg angle exists, and the three coefficients stay zero.
    const float t = lambda * e.s;
    float f1 = 0.0f, f2 = 0.0f, f3 = 0.0f;
    if (t < 1.0f && volume > 0.0f) {
      const float S = std::sin(2.0f * std::asin(t));
      // cos(2 theta) comes from 1 - 2 sin^2(theta), which keeps its sign beyond 90 degrees. For t
      // = 0.5, S is 0.866 and x is 0.5.
      const float x = 1.0f - 2.0f * t * t;
      f1 = 1000.0f * lambda * lambda * lambda * extinction_correction::get_tbar(0.0f, 0.0f) / (S * volume * volume);
      if (phase.Ext_Model == 2) {
        f2 = extinction_correction::ag_theta(x);
        f3 = extinction_correction::bg_theta(x);
      } else if (phase.Ext_Model == 3) {
        f2 = extinction_correction::al_theta(x);
        f3 = extinction_correction::bl_theta(x);
      }
    }
    pp::refs(r, 1, 1) = f1;
    pp::refs(r, 2, 1) = f2;
    pp::refs(r, 3, 1) = f3;
  }
  // 9. The count and the phase's sums.
  fortio::write(listing_unit, "(a,i8)", " => The final number of reflections is: ", count);
  // Set after the placement, this count is what a later phase adds to its own offset.
  phase.n_int_refl = count;
  phase.int_sum_f = phase.int_sum_f2 = phase.int_sum_f2w = 1.0f;
  phase.int_nobs = count;
}

}  // namespace reflections_mod
