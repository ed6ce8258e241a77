// molecular_crystals::create_connectivity_cartesian of the standard library:
// the second and third reference atoms chosen by distance.
#include "TSLB_molecules.h"

namespace molecular_crystals {

void create_connectivity_cartesian(molecule_type& Molecule, std::optional<float> Dmin,
                                   std::optional<float> Dmax) {
  detail::connectivity_cartesian(Molecule, Dmin, Dmax, true);
}

}  // namespace molecular_crystals
