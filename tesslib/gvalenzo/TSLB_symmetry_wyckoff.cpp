// crystallographic_symmetry::write_wyckoff of the bond-valence front end's
// library: no ordering option, the positions always in their stored order.
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

void write_wyckoff(const wyckoff_type& wyckoff, std::string_view symbol, int unit) {
  detail::write_wyckoff_listing(wyckoff, symbol, unit, false);
}

}  // namespace crystallographic_symmetry
