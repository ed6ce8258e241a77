// crystallographic_symmetry: Laue class and point group of a reduced
// operator list, and the numbered Laue-class and point-group lists.
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

const std::array<std::string_view, 16> laue_class_symbols{{
    "-1   ", "2/m  ", "mmm  ", "4/m  ", "4/mmm", "-3 R ", "-3m R", "-3   ",
    "-3m1 ", "-31m ", "6/m  ", "6/mmm", "m-3  ", "m-3m ", "m3   ", "m3m  ",
}};

const std::array<std::string_view, 39> point_group_symbols{{
    "1    ", "-1   ", "2    ", "m    ", "2/m  ", "222  ", "mm2  ", "m2m  ", "2mm  ", "mmm  ",
    "4    ", "-4   ", "4/m  ", "422  ", "4mm  ", "-42m ", "-4m2 ", "4/mmm", "3    ", "-3   ",
    "32   ", "3m   ", "-3m  ", "312  ", "31m  ", "-31m ", "6    ", "-6   ", "6/m  ", "622  ",
    "6mm  ", "-62m ", "-6m2 ", "6/mmm", "23   ", "m-3  ", "432  ", "-43m ", "m-3m ",
}};

namespace {

// Index of the first five characters of the left-adjusted text in list
// (exact comparison), 0 when absent.
template <std::size_t N>
int list_number(std::string_view text, const std::array<std::string_view, N>& list) {
  const std::string key = detail::fixlen(detail::adjustl(text), 5);
  for (std::size_t k = 0; k < N; ++k)
    if (key == list[k]) return static_cast<int>(k) + 1;
  return 0;
}

enum class ref_range { cubic, cubic_tetragonal, hexagonal };

// Reference number of the first reduced operator whose rotation code is
// code; 0 when there is none (or when searchop does not find it). Minus
// reference k counts as k - 12 in the hexagonal range and as 24 + k in the
// tetragonal use of the cubic range.
int first_of_kind(const spacegroup_type& g, int code, ref_range range) {
  for (int i = 0; i < g.num_reduced_ops; ++i) {
    const imat3& r = g.operators[static_cast<std::size_t>(i)].rot;
    if (axes_rotation(r) != code) continue;
    int k = 0;
    if (range == ref_range::hexagonal) {
      searchop(r, 25, 36, k);
      if (k < 0) k = -k - 12;
    } else {
      searchop(r, 1, 24, k);
      if (k < 0 && range == ref_range::cubic_tetragonal) k = 24 - k;
    }
    // A rotation outside the reference list (a twofold axis along a
    // hexagonal direction in an orthorhombic subgroup) is answered by 0;
    // the miss is not an error of get_laue_pg.
    if (k == 0) init_err_symm();
    return k;
  }
  return 0;
}

// The orientation of a twofold axis or mirror of the trigonal, hexagonal
// and tetragonal classes is told by the set its reference number falls in,
// whatever the order of the reduced list: twofolds 31-33 lie along a, b,
// a+b and 34-36 along the other three directions of the hexagonal net;
// mirrors 19-21 and 22-24 are minus those (k - 12); tetragonal mirrors 27,
// 28 are perpendicular to b and a, 37, 38 to the diagonals.
bool in(int k, int lo, int hi) { return k >= lo && k <= hi; }

bool has_kind(const spacegroup_type& g, int code) {
  for (int i = 0; i < g.num_reduced_ops; ++i)
    if (axes_rotation(g.operators[static_cast<std::size_t>(i)].rot) == code) return true;
  return false;
}

}  // namespace

void get_laue_pg(const spacegroup_type& group, std::string& laue, std::string& point_group) {
  std::string L, P;
  auto finish = [&] {
    detail::put_text(laue, L);
    detail::put_text(point_group, P);
  };
  init_err_symm();
  const int n = group.num_reduced_ops;
  if (n <= 0) {
    finish();
    detail::set_error(" No symmetry operators are given");
    return;
  }
  if (detail::count_exceeds(n, group.operators.size(), "GET_LAUE_PG")) {
    finish();
    return;
  }

  int c1 = 0, c2 = 0, c3 = 0, c4 = 0, c6 = 0, i1 = 0, i2 = 0, i3 = 0, i4 = 0, i6 = 0;
  for (int i = 0; i < n; ++i) {
    switch (axes_rotation(group.operators[static_cast<std::size_t>(i)].rot)) {
      case 1: ++c1; break;
      case 2: ++c2; break;
      case 3: ++c3; break;
      case 4: ++c4; break;
      case 6: ++c6; break;
      case -1: ++i1; break;
      case -2: ++i2; break;
      case -3: ++i3; break;
      case -4: ++i4; break;
      case -6: ++i6; break;
      default:
        finish();
        detail::set_error(" Rotation Not Determined");
        return;
    }
  }
  const int N = c1 + c2 + c3 + c4 + c6 + i1 + i2 + i3 + i4 + i6;
  const bool acentric = group.centre_kind == 1;

  if (c3 + i3 == 8) {  // cubic
    if (N == 12) {
      P = acentric ? "23" : "m-3";
      L = "m-3";
    } else if (N == 24) {
      if (acentric) {
        if (c4 == 6) P = "432";
        if (i4 == 6) P = "-43m";
      } else {
        P = "m-3m";
      }
      L = "m-3m";
    }
  } else if (c6 + i6 == 2) {  // hexagonal
    if (N == 6) {
      if (acentric) {
        if (c6 == 2) P = "6";
        if (i6 == 2) P = "-6";
      } else {
        P = "6/m";
      }
      L = "6/m";
    } else if (N == 12) {
      if (acentric) {
        if (i6 == 2) P = in(first_of_kind(group, 2, ref_range::hexagonal), 31, 33) ? "-62m" : "-6m2";
        if (c6 == 2) {
          if (c2 == 7) P = "622";
          if (i2 == 6) P = "6mm";
        }
      } else {
        P = "6/mmm";
      }
      L = "6/mmm";
    }
  } else if (c3 + i3 == 2) {  // trigonal
    // On rhombohedral axes the classes are those the settings table gives
    // to its ":R" entries ("-3 R", "-3m R"); on hexagonal axes "-3" and the
    // two orientations "-3m1" and "-31m".
    if (N == 3) {
      P = acentric ? "3" : "-3";
      L = group.hexagonal ? "-3" : "-3 R";
    } else if (N == 6 && !group.hexagonal) {
      if (acentric) {
        if (c2 == 3) P = "32";
        if (i2 == 3) P = "3m";
      } else {
        P = "-3m";
      }
      L = "-3m R";
    } else if (N == 6) {
      if (acentric) {
        if (c2 == 3) {
          const bool m31 = in(first_of_kind(group, 2, ref_range::hexagonal), 34, 36);
          P = m31 ? "312" : "32";
          L = m31 ? "-31m" : "-3m1";
        } else if (i2 == 3) {
          const bool m31 = in(first_of_kind(group, -2, ref_range::hexagonal), 22, 24);
          P = m31 ? "31m" : "3m";
          L = m31 ? "-31m" : "-3m1";
        }
      } else {
        // The reduced set of a centric group may hold the twofolds rather
        // than the mirrors: the twofold (-y,-x,-z) and the mirror (y,x,z)
        // both mark the -31m orientation.
        bool m31;
        if (has_kind(group, -2))
          m31 = in(first_of_kind(group, -2, ref_range::hexagonal), 22, 24);
        else
          m31 = in(first_of_kind(group, 2, ref_range::hexagonal), 34, 36);
        P = m31 ? "-31m" : "-3m";
        L = m31 ? "-31m" : "-3m1";
      }
    }
  } else if (c4 + i4 == 2) {  // tetragonal
    if (N == 4) {
      if (acentric) {
        if (c4 == 2) P = "4";
        if (i4 == 2) P = "-4";
      } else {
        P = "4/m";
      }
      L = "4/m";
    } else if (N == 8) {
      if (acentric) {
        if (i4 == 2)
          P = in(first_of_kind(group, -2, ref_range::cubic_tetragonal), 27, 28) ? "-4m2" : "-42m";
        if (c4 == 2) {
          if (c2 == 5) P = "422";
          if (i2 == 4) P = "4mm";
        }
      } else {
        P = "4/mmm";
      }
      L = "4/mmm";
    }
  } else if (c2 + i2 == 3) {  // orthorhombic
    if (acentric) {
      if (c2 == 3) P = "222";
      if (i2 == 2) {
        const int k = first_of_kind(group, 2, ref_range::cubic);
        P = k == 3 ? "m2m" : (k == 4 ? "2mm" : "mm2");
      }
    } else {
      P = "mmm";
    }
    L = "mmm";
  } else if (c2 + i2 == 1) {  // monoclinic
    if (acentric) {
      if (c2 == 1) P = "2";
      if (i2 == 1) P = "m";
    } else {
      P = "2/m";
    }
    L = "2/m";
  } else if (N == 1) {  // triclinic
    P = acentric ? "1" : "-1";
    L = "-1";
  }
  finish();
}

int get_laue_num(std::string_view laue) {
  const int k = list_number(laue, laue_class_symbols);
  if (k == 15) return 13;
  if (k == 16) return 14;
  return k;
}

void get_laue_str(int number, std::string& text) {
  init_err_symm();
  if (number < 1 || number > static_cast<int>(laue_class_symbols.size())) {
    detail::set_error(" Laue Number Incorrect");
    return;
  }
  detail::put_text(text, laue_class_symbols[static_cast<std::size_t>(number - 1)]);
}

int get_pointgroup_num(std::string_view point_group) {
  return list_number(point_group, point_group_symbols);
}

void get_pointgroup_str(int number, std::string& text) {
  init_err_symm();
  if (number < 1 || number > static_cast<int>(point_group_symbols.size())) {
    detail::set_error(" Point Group Number Incorrect");
    return;
  }
  detail::put_text(text, point_group_symbols[static_cast<std::size_t>(number - 1)]);
}

}  // namespace crystallographic_symmetry
