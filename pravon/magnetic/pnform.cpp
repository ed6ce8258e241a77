// pnform: the helical magnetic structure factor (calmag_helix).
#include "pnform.h"

#include <cmath>

#include "pn_mag_detail.h"

namespace {

namespace pp = pravon_params;
namespace md = magnetic_detail;
// Computes the magnetic intensity of one reflection for a helical structure. helix_setup turns
// each atom's two moment lengths and three angles into vectors and their derivatives, kept in the
// phase's cache while phase_cycle_flags is nonzero. calmag_helix then copies the cached vectors
// into the work array, picks the derivatives of refined columns, and leaves the summation to the
// shared commensurate routine.
pp::refinement_state_type& rs = pp::refinement_state;

void helix_setup(int p, int ph, int nat, int offset) {
  pp::phase_state& phase = rs.phase[ph];
  md::check_magnetic_matrices(ph, nat, offset);
  // Atoms are counted from 1, so slot 0 stays unused and nat atoms need nat + 1 slots.
  if (static_cast<int>(phase.helix_moment_cache.size()) < nat + 1)
    phase.helix_moment_cache.resize(static_cast<std::size_t>(nat + 1));
  const auto& cell = rs.phase_pattern[ph][p].cell_param;
  const md::dvec3 len = {cell[1], cell[2], cell[3]};
  const auto& O = phase.phase_cell.Orth_Cr_cel;
  for (int i = 1; i <= nat; ++i) {
    auto& prm = rs.atom[offset + i].atom_param;
    md::reduce_refined_phase(prm[12]);
    const double mr = prm[6].value, mi = prm[7].value;
    const md::euler_pair e = md::euler_vectors(prm[8].value, prm[9].value, prm[10].value);
    pp::helix_moment_type& h = phase.helix_moment_cache[static_cast<std::size_t>(i)];
    h.mR = md::crystal_components(len, O, md::scaled(e.e1[0], mr));
    h.mI = md::crystal_components(len, O, md::scaled(e.e2[0], mi));
    // The moment is linear in its length, so the derivative by length is the unscaled vector.
    // Slots 1 to 3 take the derivatives by angle, which do carry the length.
    h.dR[0] = md::crystal_components(len, O, e.e1[0]);
    h.dI[0] = md::crystal_components(len, O, e.e2[0]);
    for (int k = 1; k <= 3; ++k) {
      h.dR[static_cast<std::size_t>(k)] = md::crystal_components(len, O, md::scaled(e.e1[static_cast<std::size_t>(k)], mr));
      h.dI[static_cast<std::size_t>(k)] = md::crystal_components(len, O, md::scaled(e.e2[static_cast<std::size_t>(k)], mi));
    }
  }
  // Set last, once the cache is complete; later calls skip the set-up until the flag is zero
  // again.
  phase.phase_cycle_flags = 1;
}

}  // namespace

void calmag_helix(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
                  const std::array<float, 3>& h, float s2, float& value) {
  pp::phase_state& ph = rs.phase[phase];
  if (ph.phase_cycle_flags == 0) helix_setup(pattern, phase, nat, offset);
  const md::commensurate_call call{pattern, reflection, phase, nops, nat, offset, false, md::derivatives_wanted()};
  const md::reflection_terms t = md::reflection_terms_of(pattern, reflection, phase, cen, h, s2, false, true);
  std::span<md::atom_moments> moments = md::moment_work(nat);
  for (int i = 1; i <= nat; ++i) {
    const pp::helix_moment_type& hm = ph.helix_moment_cache[static_cast<std::size_t>(i)];
    const auto& prm = rs.atom[offset + i].atom_param;
    md::atom_moments& a = moments[static_cast<std::size_t>(i - 1)];
    a.Mr = hm.mR;
    a.Mi = hm.mI;
    a.ncol = 0;
    if (!call.derivatives) continue;
    // Mr (6), Mi (7), Chi (8), Phi (9), Theta (10); column 11 takes no part.
    for (int col = 6; col <= 10; ++col) {
      // Unrefined columns take no slot, so the list is packed: with columns 6 and 9 refined, slot
      // 0 holds 6 and slot 1 holds 9.
      if (prm[static_cast<std::size_t>(col)].number == 0) continue;
      md::moment_column& c = a.cols[static_cast<std::size_t>(a.ncol++)];
      // Clears the slot first, because columns 6 and 7 set just one of the two parts.
      c = md::moment_column{};
      c.column = col;
      if (col == 6) {
        c.dMr = hm.dR[0];
      } else if (col == 7) {
        c.dMi = hm.dI[0];
      } else {
        // Columns 8, 9 and 10 map to cache slots 1, 2 and 3. An angle turns both vectors, so both
        // parts get a derivative.
        c.dMr = hm.dR[static_cast<std::size_t>(col - 7)];
        c.dMi = hm.dI[static_cast<std::size_t>(col - 7)];
      }
    }
  }
  value = md::commensurate_intensity(call, t, moments);
}
