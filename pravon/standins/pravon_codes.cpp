// TEMPORARY stand-ins for the symmetry constraints of the refinement codes
// (pravon_codes), until the least-squares subsystem builds them.
#include "pravon_params.h"
#include "pravon_standins.h"

namespace pravon_codes {

void set_symmetryconstraints(int /*mode*/) {
  pravon_params::refinement_state_type& rs = pravon_params::refinement_state;
  for (int ph = 1; ph <= rs.Nph && ph <= pravon_params::NPHT; ++ph) {
    pravon_params::phase_state& p = rs.phase[ph];
    if (p.nvk_negative != 'Y' || 2 * p.Nvk > pravon_params::N_EQ) continue;
    for (int v = 1; v <= p.Nvk; ++v) {
      for (int c = 1; c <= 3; ++c) {
        pravon_params::coded_value& opp = p.phase_kvectors[v + p.Nvk][c];
        opp = p.phase_kvectors[v][c];
        opp.value = -opp.value;
        opp.code = -opp.code;
      }
    }
    p.Nvk *= 2;
  }
}

void cell_const(int /*iph*/, int /*ipat*/, int /*highest*/) {}

}  // namespace pravon_codes
