// crystallographic_symmetry: internal helpers.
#include "TSLB_symmetry_support.h"

#include "TSLB_math_3D.h"
#include "TSLB_math_gen.h"
#include "TSLB_string_util.h"
#include "fortio_read.h"

#include <cstdlib>

namespace crystallographic_symmetry::detail {

// Only a count above the extent is refused: with an extent of 26, 26 returns false, while 27 sets
// the module's error pair and returns true.
bool count_exceeds(long count, std::size_t extent, std::string_view routine) {
  if (count <= static_cast<long>(extent)) return false;
  set_error(" Number of items exceeds the array extent in " + std::string(routine));
  return true;
}

// Applies the rotation alone, in single precision and without reducing to the cell; sym_prod_st
// adds the first translation and reduces afterwards.
rvec3 matvec(const imat3& a, const rvec3& v) {
  rvec3 r{};
  for (int i = 0; i < 3; ++i)
    r[i] = static_cast<float>(a[i][0]) * v[0] + static_cast<float>(a[i][1]) * v[1] +
           static_cast<float>(a[i][2]) * v[2];
  return r;
}

rvec3 modulo_lat(const rvec3& u) { return math_gen::modulo_lat(u); }

bool zbelongv(const rvec3& v) { return math_gen::zbelongv(v); }

int determ_a_i(const imat3& a) { return math_3d::determ_a_i(a); }

int traza_i(const imat3& a) { return math_gen::traza_i(a); }

bool matrix_inverse(const rmat3& a, rmat3& b) {
  std::int32_t ifail = 0;
  math_3d::matrix_inverse(a, b, ifail);
  return ifail == 0;
}

void get_fraction_2dig(float v, std::string& text) {
  string_utilities::get_fraction_2dig(v, text);
}
// The caller in make_symsymbr passes 12 blanks, then left-adjusts and trims what comes back.
void get_fraction_1dig(float v, std::string& text) {
  string_utilities::get_fraction_1dig(v, text);
}

bool read_free_int(std::string_view text, int& value) {
  // Reading into a copy seeded with value keeps the caller's number intact when the read fails, so
  // defaults set beforehand survive.
  int v = value;
  if (!fortio::read_list_str(text, v).ok()) return false;
  value = v;
  return true;
}

}  // namespace crystallographic_symmetry::detail
