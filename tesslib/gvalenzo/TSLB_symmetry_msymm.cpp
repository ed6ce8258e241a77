// crystallographic_symmetry::read_msymm of the bond-valence front end's
// library: an 80-character text used as written, its first five characters
// skipped whatever they hold.
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

void read_msymm(std::string_view text, imat3& rot, int& phase) {
  detail::decode_msymm(detail::fixlen(text, 80), 6, text, rot, phase);
}

}  // namespace crystallographic_symmetry
