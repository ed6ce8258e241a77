// TEMPORARY stand-in for structure_factors_mod::stfac and mod_stfac, until the
// structure-factor modules land: |sum of Occ exp(-Biso s2) exp(2 pi i h.x)|^2
// over the atoms of the phase, without derivatives.
#include <cmath>
#include <complex>

#include "pravon_params.h"
#include "structure_factors_mod.h"

namespace structure_factors_mod {

void stfac(int, int, int, int, int nat, int offset, int, const rvec3& h, float s2, float& value) {
  std::complex<double> f = 0.0;
  for (int i = offset + 1; i <= offset + nat; ++i) {
    const auto& prm = pravon_params::refinement_state.atom.at(static_cast<std::size_t>(i)).atom_param;
    const double arg = 6.283185307179586 * (h[0] * prm[1].value + h[1] * prm[2].value + h[2] * prm[3].value);
    f += static_cast<double>(prm[5].value) * std::exp(-static_cast<double>(prm[4].value) * s2) * std::polar(1.0, arg);
  }
  value = static_cast<float>(std::norm(f));
}

void mod_stfac(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
               float s2, float& value) {
  stfac(pattern, reflection, phase, nops, nat, offset, cen, h, s2, value);
}

}  // namespace structure_factors_mod
