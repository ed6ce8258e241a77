// crystallographic_symmetry: rotation kind and crystal system.
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

// Classifies each rotation matrix by determinant and trace, then counts the kinds over an operator
// list to choose a crystal system number and its letter. The text variant parses its strings into
// matrices and hands them to the matrix variant, so both follow the same decision order.
int axes_rotation(const imat3& r) {
  // Determinant and trace written out: this runs for every operator of
  // every group built.
  const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                  r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                  r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  const int tr = r[0][0] + r[1][1] + r[2][2];
  if (det == 1) {
    switch (tr) {
      case 3: return 1;
      case 2: return 6;
      case 1: return 4;
      case 0: return 3;
      case -1: return 2;
      default: return 0;
    }
  }
  // An improper rotation is -1 times a proper one, so the traces change sign: a mirror
  // diag(-1,1,1) has trace 1 and gives -2.
  if (det == -1) {
    switch (tr) {
      case 1: return -2;
      case 0: return -3;
      case -1: return -4;
      case -2: return -6;
      case -3: return -1;
      default: return 0;
    }
  }
  return 0;
}

void get_crystal_system_r_op(int n, std::span<const imat3> rot, int& crystal_system,
                             std::string& code) {
  if (detail::count_exceeds(n, rot.size(), "GET_CRYSTAL_SYSTEM_R_OP")) return;
  int c2 = 0, c3 = 0, c4 = 0, c6 = 0;
  for (int k = 0; k < n; ++k) {
    switch (axes_rotation(rot[static_cast<std::size_t>(k)])) {
      // One unclassifiable matrix ends the call with both outputs untouched.
      case 0: detail::set_error(" Axes rotation wrong"); return;
      case 2: case -2: ++c2; break;
      case 3: case -3: ++c3; break;
      case 4: case -4: ++c4; break;
      case 6: case -6: ++c6; break;
      default: break;
    }
  }
  char c;
  // The counts assume one operator from each pair related by -1; all eight operators of mmm would
  // give c2 = 6 and miss the test for 3.
  if (c3 == 8) {
    crystal_system = 7;
    c = 'c';
  } else if (c6 == 2) {
    // Must precede the c3 test: a sixfold group also holds two threefold rotations.
    crystal_system = 6;
    c = 'h';
  } else if (c3 == 2) {
    crystal_system = 5;
    c = 'h';
  } else if (c4 == 2) {
    crystal_system = 4;
    c = 't';
  } else if (c2 == 3) {
    crystal_system = 3;
    c = 'o';
  } else if (c2 != 1) {
    // Reached with c2 = 0, but also with any other count not matched above.
    crystal_system = 1;
    c = 'a';
  } else {
    crystal_system = 2;
    c = 'm';
  }
  detail::put_text(code, std::string(1, c));
}

void get_crystal_system_r_st(int n, std::span<const std::string> texts, int& crystal_system,
                             std::string& code) {
  if (detail::count_exceeds(n, texts.size(), "GET_CRYSTAL_SYSTEM_R_ST")) return;
  // A negative n becomes an empty list instead of a huge size.
  std::vector<imat3> work(static_cast<std::size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k) read_xsym(texts[static_cast<std::size_t>(k)], 1, work[static_cast<std::size_t>(k)]);
  get_crystal_system_r_op(n, work, crystal_system, code);
}

}  // namespace crystallographic_symmetry
