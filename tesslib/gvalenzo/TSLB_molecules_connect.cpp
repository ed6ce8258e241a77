// molecular_crystals::create_connectivity_cartesian of the bond-valence front
// end's library: the second and third reference atoms taken by lowest number.
#include "TSLB_molecules.h"

namespace molecular_crystals {

void create_connectivity_cartesian(molecule_type& Molecule, std::optional<float> Dmin,
                                   std::optional<float> Dmax) {
  detail::connectivity_cartesian(Molecule, Dmin, Dmax, false);
}

}  // namespace molecular_crystals
