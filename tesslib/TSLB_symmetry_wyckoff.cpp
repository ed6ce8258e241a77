// crystallographic_symmetry::write_wyckoff of the standard library, with and
// without its ordering option.
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

void write_wyckoff(const wyckoff_type& wyckoff, std::string_view symbol, int unit) {
  detail::write_wyckoff_listing(wyckoff, symbol, unit, false);
}

void write_wyckoff(const wyckoff_type& wyckoff, std::string_view symbol, int unit, bool sort) {
  detail::write_wyckoff_listing(wyckoff, symbol, unit, sort);
}

}  // namespace crystallographic_symmetry
