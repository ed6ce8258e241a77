// crystallographic_symmetry::read_msymm of the standard library: the text is
// lower-cased and left-adjusted, and its "msym" prefix skipped when present.
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

void read_msymm(std::string_view text, imat3& rot, int& phase) {
  const std::string work = detail::adjustl(string_utilities::l_case(text));
  detail::decode_msymm(work, work.compare(0, 4, "msym") == 0 ? 6 : 1, text, rot, phase);
}

}  // namespace crystallographic_symmetry
