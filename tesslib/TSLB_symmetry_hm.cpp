// crystallographic_symmetry: space groups from Hermann-Mauguin symbols.
//
// The symbol is read into a grid of three symmetry directions of four
// characters each; the generators of the crystal family are then written
// from the axes and planes of the directions and closed by products.
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

namespace {

// Builds the operators of a space group from its Hermann-Mauguin symbol directly in the caller's
// arrays. get_so_from_hms splits the text, names the crystal system, lets check_symbol_hm refuse
// impossible directions, sets the lattice with latsym and then runs one family method of hm_build.
// That method fills operators 1 to nops and counts on operator 1 being the identity and the
// translations being zero beforehand. An inversion is not listed but kept in the flag acentric,
// which mod_trans turns into the centre code while it reduces the translations.
constexpr float eps_t = 0.0002f;
// Used for the membership test alone; the position of a letter is not its code. F stands before R
// here but has code 7 against 6.
constexpr std::string_view hm_lattices = "PABCFIR";
constexpr std::string_view hm_allowed = "123456ABCDMNP/- ";
// The longest list is the cubic one, 12 operators doubled to 24. The caller's arrays must have
// this room whatever the symbol.
constexpr int hm_capacity = 24;

// Lattice code (numbering of latsym) of a letter of "PABCFIR".
int lattice_code_of(char c) {
  switch (c) {
    case 'P': return 1;
    case 'A': return 2;
    case 'B': return 3;
    case 'C': return 4;
    case 'I': return 5;
    case 'R': return 6;
    case 'F': return 7;
    default: return 0;
  }
}

bool near(float a, float b) { return std::fabs(a - b) < eps_t; }

// Work state of one build: the grid, the operators and the flags.
struct hm_build {
  hm_grid g{};
  int ndir = 0;
  char lattice = ' ';
  // 1 while no inversion is known; 0 says that the listed operators are to be completed by the
  // inversion at the origin.
  int acentric = 1;
  int nops = 1;
  // Views of the caller's arrays, not owned: what the methods write is the result itself.
  std::span<imat3> ss;
  std::span<rvec3> ts;

  // g(d, p) with the crystallographic 1-based indices.
  char& G(int d, int p) { return g[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(p - 1)]; }
  imat3& R(int n) { return ss[static_cast<std::size_t>(n - 1)]; }
  // t(i, n): component i of the translation of operator n.
  float& t(int i, int n) { return ts[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i - 1)]; }

  bool dir_holds(int d, char c) {
    for (int p = 1; p <= 4; ++p)
      if (G(d, p) == c) return true;
    return false;
  }

  // Operator a = b * c (c applied first), translation not reduced.
  void product(int a, int b, int c) {
    // Both parts are computed before anything is stored, so a may be the same operator as b or c.
    const imat3 r = detail::matmul(R(b), R(c));
    const rvec3 v = detail::matvec(R(b), ts[static_cast<std::size_t>(c - 1)]);
    rvec3 w;
    for (int i = 0; i < 3; ++i) w[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)] + t(i + 1, b);
    R(a) = r;
    ts[static_cast<std::size_t>(a - 1)] = w;
  }

  // Operators h+1..2h = (R0, O) * operators 1..h.
  void double_list(int h, const imat3& r0, const rvec3& o) {
    // Operator 1 is the identity, so operator h+1 is (R0, O) itself. The first h must be complete:
    // the loop reads those and writes beyond them.
    for (int n = 1; n <= h; ++n) {
      const imat3 r = detail::matmul(r0, R(n));
      const rvec3 v = detail::matvec(r0, ts[static_cast<std::size_t>(n - 1)]);
      R(h + n) = r;
      for (int i = 0; i < 3; ++i)
        t(i + 1, h + n) = v[static_cast<std::size_t>(i)] + o[static_cast<std::size_t>(i)];
    }
  }

  // Glide translation of a letter in direction k (letters set components).
  void glide(char c, int k, int n) {
    switch (c) {
      case 'A': t(1, n) = 0.5f; break;
      case 'B': t(2, n) = 0.5f; break;
      case 'C': t(3, n) = 0.5f; break;
      case 'N': {
        // An n-glide shifts along the two axes other than k: f is the next in cyclic order and 6 -
        // k - f the third, since 1 + 2 + 3 = 6. For k = 2 these are 3 and 1.
        const int f = k == 3 ? 1 : k + 1;
        t(f, n) = 0.5f;
        t(6 - k - f, n) = 0.5f;
        break;
      }
      default: break;
    }
  }

  void triclinic();
  void monoclinic();
  void orthorhombic();
  void tetragonal();
  void trigonal_hexagonal();
  void cubic();
};

constexpr imat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Twofold rotation along axis k (1..3), and the mirror perpendicular to it.
imat3 twofold(int k) {
  imat3 r = detail::negated(identity);
  r[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(k - 1)] = 1;
  return r;
}
imat3 mirror(int k) {
  imat3 r = identity;
  r[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(k - 1)] = -1;
  return r;
}

void hm_build::triclinic() {
  nops = 1;
  if (G(1, 1) == '-') acentric = 0;
}

void hm_build::monoclinic() {
  int k = 0;
  for (int d = 1; d <= 3; ++d)
    if (G(d, 1) != '1') k = d;
  if (k == 0) {  // no unique direction (P 1 1 1): the group of the lattice alone
    nops = 1;
    return;
  }
  nops = 2;
  const bool axis = G(k, 1) == '2';
  R(2) = axis ? twofold(k) : mirror(k);
  // In "P 21/C" the screw digit sets y to 1/2 and the glide letter below sets z to 1/2, giving
  // (-x, y+1/2, -z+1/2). The c-plane itself follows from this operator and the inversion announced
  // by "/".
  if (axis && G(k, 2) == '1') t(k, 2) = 0.5f;
  for (int d = 1; d <= 3; ++d)
    for (int p = 1; p <= 4; ++p) glide(G(d, p), d, 2);
}

void hm_build::orthorhombic() {
  nops = 4;
  int s = 1;
  if (G(1, 1) != '2' && G(2, 1) != '2' && G(3, 1) != '2') {
    // No direction starting with 2 means class mmm. Each mirror is then replaced by its negative,
    // a twofold axis with the same translation, and the inversion is left to the flag.
    s = -1;
    acentric = 0;
  }
  bool dglide = false;
  for (int k = 1; k <= 3; ++k) {
    const int n = k + 1;
    imat3 r = G(k, 1) == '2' ? twofold(k) : mirror(k);
    if (s < 0) r = detail::negated(r);
    R(n) = r;
    if (G(k, 1) == '2' && G(k, 2) == '1') t(k, n) = 0.5f;
    for (int p = 1; p <= 4; ++p) {
      const char c = G(k, p);
      if (c == 'D') {
        dglide = true;
        // Without an inversion a d-plane gets a quarter along all three axes; with one, the
        // component perpendicular to the plane is left out.
        if (acentric == 1) {
          t(1, n) = t(2, n) = t(3, n) = 0.25f;
        } else {
          const int f = k == 3 ? 1 : k + 1;
          t(f, n) = 0.25f;
          t(6 - k - f, n) = 0.25f;
        }
      } else {
        glide(c, k, n);
      }
    }
  }
  if (dglide) return;

  // The determinant of a diagonal matrix, 1 for a rotation and -1 for a mirror; it tells the
  // direction w of the twofold axis from the two planes.
  auto diag_product = [&](int n) { return R(n)[0][0] * R(n)[1][1] * R(n)[2][2]; };
  if (acentric == 1) {
    bool has_mirror = false;
    int w = 0;
    for (int n = 2; n <= 4; ++n) {
      if (diag_product(n) == -1) has_mirror = true;
      if (diag_product(n) == 1) w = n - 1;
    }
    if (has_mirror) {  // mm2 class
      bool n_and_m = false;
      for (int dn = 1; dn <= 3; ++dn)
        for (int dm = 1; dm <= 3; ++dm)
          if (dn != dm && G(dn, 1) == 'N' && G(dm, 1) == 'M') n_and_m = true;
      for (int i = 1; i <= 3; ++i) {
        // The three operators multiply to a lattice translation, so their halves along i must add
        // up to a whole number. "P N A 21" has one half along x, from a; the n-plane gets the
        // missing one and becomes (1/2,1/2,1/2). Along y the a-plane gets it, and along z the sum
        // is already 1.
        const float S = t(i, 2) + t(i, 3) + t(i, 4);
        if (std::fabs(S) < eps_t || std::fabs(S - 1.0f) < eps_t) continue;
        if (n_and_m) {
          // An n-glide and a mirror: the twofold axis leaves the mirror,
          // in either order of the two planes in the symbol.
          t(i, w + 1) = 0.5f;
        } else {
          for (int d = 1; d <= 3; ++d)
            if (d != w && !near(t(i, d + 1), 0.5f)) t(i, d + 1) = 0.5f;
        }
      }
      return;
    }
    // 222 class: the screw components decide.
    const float S = t(1, 2) + t(2, 3) + t(3, 4);
    // S is half the number of screw axes. With none, the three axes meet at the origin and need no
    // shift.
    if (S < eps_t) return;
    if (S <= 0.5f + 1.0e-6f) {
      // One screw axis: one of the other two axes gets a half along the screw direction. "P 2 2
      // 21" has z = 1/2 in operator 4, and operator 3 gets the same.
      if (t(1, 2) > 0.25f) t(1, 4) = 0.5f;
      else if (t(2, 3) > 0.25f) t(2, 2) = 0.5f;
      else t(3, 3) = 0.5f;
    } else if (S <= 1.0f + 1.0e-6f) {
      // Two screw axes: the branch goes by which axis is the plain twofold one. For "P 21 21 2"
      // operators 2 and 3 both become (1/2,1/2,0).
      if (std::fabs(t(1, 2)) < 1.0e-6f) {
        t(3, 3) = t(2, 4) = 0.5f;
      } else if (std::fabs(t(2, 3)) < 1.0e-6f) {
        t(1, 4) = t(3, 2) = 0.5f;
      } else {
        t(2, 2) = t(1, 3) = 0.5f;
      }
    } else {
      // Three screw axes: the translations become (1/2,1/2,0), (0,1/2,1/2) and (1/2,0,1/2).
      t(2, 2) = t(3, 3) = t(1, 4) = 0.5f;
    }
    return;
  }

  // mmm class: the twofold translations from the glide components.
  auto folded = [](float v) { return std::fabs(v - 1.0f) < eps_t ? 0.0f : v; };
  // The component along each twofold axis is the sum of those of the other two operators, so that
  // the three multiply to the identity up to whole cells. "P N M A" ends with (1/2,1/2,1/2),
  // (0,1/2,0) and (1/2,0,1/2).
  t(1, 2) = folded(t(1, 3) + t(1, 4));
  t(2, 3) = folded(t(2, 2) + t(2, 4));
  t(3, 4) = folded(t(3, 2) + t(3, 3));
  if (lattice == 'P' || lattice == 'F' || lattice == 'R') return;
  std::array<int, 3> M{};
  for (int d = 1; d <= 3; ++d) M[static_cast<std::size_t>(d - 1)] = dir_holds(d, 'M') ? 1 : 0;
  const int m = M[0] + M[1] + M[2];
  rvec3 Q{0.25f, 0.25f, 0.25f};
  bool shift = false;
  if (lattice == 'I') {
    shift = m == 2;
  } else if (m == 1 || m == 2) {  // A, B or C
    const int d = lattice == 'A' ? 1 : (lattice == 'B' ? 2 : 3);
    // "C M C A" has one mirror direction and none in direction 3, so Q becomes (1/4,1/4,0).
    if (M[static_cast<std::size_t>(d - 1)] == 0) {
      Q[static_cast<std::size_t>(d - 1)] = 0.0f;
      shift = true;
    }
  }
  if (!shift) return;
  for (int n = 1; n <= nops; ++n) {
    const rvec3 rq = detail::matvec(R(n), Q);
    for (int i = 1; i <= 3; ++i) {
      // The translation becomes t + Q - RQ: a component that R reverses gains 1/4 + 1/4 = 1/2, one
      // that it keeps is unchanged.
      float v = t(i, n) + Q[static_cast<std::size_t>(i - 1)] - rq[static_cast<std::size_t>(i - 1)];
      if (v > 1.0f) v -= 1.0f;
      if (v < 0.0f) v += 1.0f;
      t(i, n) = v;
    }
  }
}

void hm_build::tetragonal() {
  nops = ndir == 3 ? 8 : 4;
  imat3 r2{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  if (G(1, 1) == '-') r2 = detail::negated(r2);
  R(2) = r2;
  if (G(1, 1) != '-') {
    if (G(1, 2) == '1') t(3, 2) = 0.25f;
    if (G(1, 2) == '2') t(3, 2) = 0.5f;
    if (G(1, 2) == '3') t(3, 2) = 0.75f;
    // The in-plane half moves the fourfold axis away from the inversion at the origin: "P 4/N"
    // gives (-y+1/2, x, z), whose axis passes through (1/4, 1/4).
    if (G(1, 3) == 'N' || (ndir == 3 && G(1, 4) == 'N')) t(1, 2) = 0.5f;
    if ((lattice == 'I' && acentric == 1 && G(1, 2) == '1') || (ndir == 1 && G(1, 4) == 'N'))
      t(2, 2) = 0.5f;
    if (G(1, 2) == '1' && lattice == 'I' && acentric == 0) {
      // "I 41/A" gets (-y+3/4, x+1/4, z+1/4); with three directions the two in-plane values change
      // places.
      t(1, 2) = ndir == 1 ? 0.75f : 0.25f;
      t(2, 2) = ndir == 1 ? 0.25f : 0.75f;
    } else if (G(2, 2) == '1' || (G(3, 1) == 'M' && G(2, 1) == 'N' && G(1, 4) != 'N')) {
      t(1, 2) = t(2, 2) = 0.5f;
    } else if (G(3, 2) == '1' && lattice == 'C') {
      // 21 along the diagonals of a C cell (the a and b axes of its P cell):
      // the fourfold axis and the twofold axes along a, b leave the origin.
      t(2, 2) = 0.5f;
    }
  }
  product(3, 2, 2);
  if (lattice == 'I' && near(t(1, 3), 0.5f) && near(t(2, 3), 0.5f) && near(t(3, 3), 0.5f))
    t(1, 3) = t(2, 3) = t(3, 3) = 0.0f;
  product(4, 2, 3);
  if (ndir == 1) return;

  imat3 r0{};
  rvec3 o{};
  const imat3 mirror_x{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  auto mirror_origin = [&] {
    if (G(2, 1) == 'C' || G(2, 1) == 'N') o[2] = 0.5f;
    // A b- or n-plane perpendicular to a lies a quarter cell off the fourfold axis, so x gets 1/2
    // besides the glide along y: "P 4 B M" gives (-x+1/2, y+1/2, z).
    if (G(2, 1) == 'B' || G(2, 1) == 'N') o[0] = o[1] = 0.5f;
  };
  if (acentric == 0) {
    r0 = mirror_x;
    mirror_origin();
    if (G(1, 3) == 'N' || G(1, 4) == 'N') o[0] += 0.5f;
  } else if (G(2, 1) == '2' && G(3, 1) == '2') {
    r0 = imat3{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    if (G(3, 2) == '1' && lattice == 'C') o[1] = 0.5f;
    if (G(1, 2) != ' ' && lattice != 'I' && G(2, 2) == ' ') {
      // The z part completes the screw to a whole cell: 1/4 + 3/4 for 41, 1/2 + 1/2 for 42, 3/4 +
      // 1/4 for 43. This diagonal axis followed by the screw then gives a twofold axis along b at
      // z = 0.
      if (G(1, 2) == '1') o[2] = 0.75f;
      if (G(1, 2) == '2') o[2] = 0.5f;
      if (G(1, 2) == '3') o[2] = 0.25f;
    }
  } else if (G(2, 1) == '2') {
    r0 = twofold(1);
    if (G(3, 1) == 'C') o[2] = 0.5f;
    if (G(3, 1) == 'D') {
      o[2] = 0.25f;
      o[1] = 0.5f;
    }
    if (G(3, 1) == 'B' && lattice == 'C') o[1] = 0.5f;  // glide along the diagonal
    if (G(2, 2) == '1') o[0] = o[1] = 0.5f;
  } else {
    r0 = mirror_x;
    mirror_origin();
    if (G(2, 1) == 'D') o = {0.25f, 0.25f, 0.75f};  // d-glide of an F cell
  }
  double_list(4, r0, o);
}

void hm_build::trigonal_hexagonal() {
  nops = 3;
  // h counts the operators present before the doubling: 3 for axes 3 and -3, 6 for 6, 6/m and -6.
  int h = 6;
  if (G(1, 1) == '3') h = 3;
  if (G(1, 1) == '-' && G(1, 2) == '3') {
    h = 3;
    acentric = 0;
  }
  if (G(1, 1) == '6') {
    nops = 6;
    R(2) = imat3{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const char c = G(1, 2);
    if (c >= '1' && c <= '5') t(3, 2) = static_cast<float>(c - '0') / 6.0f;
    // Operator n is the sixfold rotation applied n - 1 times. With "65" z is 5/6 in operator 2 and
    // 10/6, reduced to 4/6, in operator 3.
    for (int n = 3; n <= 6; ++n) {
      product(n, 2, n - 1);
      if (t(3, n) > 1.0f) t(3, n) -= 1.0f;
    }
    if (ndir == 1) return;
  } else {
    R(2) = imat3{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
    if (G(1, 2) == '1') t(3, 2) = 1.0f / 3.0f;
    if (G(1, 2) == '2') t(3, 2) = 2.0f / 3.0f;
    R(3) = imat3{{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    t(3, 3) = 2.0f * t(3, 2);
    if (t(3, 3) >= 1.0f - eps_t) t(3, 3) -= 1.0f;
    if (ndir == 1 && G(1, 2) != '6') return;
    if (G(1, 2) == '6') {
      nops = 6;
      for (int n = 4; n <= 6; ++n) {
        // -6 contains the threefold rotations and a plane perpendicular to them, so operators 4 to
        // 6 are the first three with z reversed.
        R(n) = R(n - 3);
        R(n)[2][2] = -1;
        ts[static_cast<std::size_t>(n - 1)] = ts[static_cast<std::size_t>(n - 4)];
      }
      if (ndir == 1) return;
    }
    // With -6 this puts the plane at z = 1/4. With h = 3 places 4 to 6 are not in use yet, and
    // double_list overwrites them.
    if (G(3, 1) == 'C' || G(2, 1) == 'C')
      for (int n = 4; n <= 6; ++n) t(3, n) = 0.5f;
  }

  nops *= 2;
  imat3 r0{};
  rvec3 o{};
  if (G(2, 1) == '1' && G(3, 1) == '2') {
    r0 = imat3{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}};
    // "P 31 1 2" has z = 1/3 in operator 2, so this operator becomes (-y, -x, -z+2/3).
    o[2] = 2.0f * t(3, 2);
    if (o[2] > 1.0f) o[2] -= 1.0f;
  } else if (G(2, 1) == '1') {
    r0 = imat3{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
    if (G(3, 1) == 'C') o[2] = 0.5f;
  } else if (G(2, 1) == '2') {
    r0 = imat3{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    o[2] = 2.0f * t(3, 2);
    // In "P 31 2 1" the twofold axis passes through the origin, while "P 61 2 2" keeps 2 * 1/6 =
    // 1/3.
    if (G(1, 1) == '3' && (G(1, 2) == '1' || G(1, 2) == '2')) o[2] = 0.0f;
  } else {
    r0 = imat3{{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    if (G(2, 1) == 'C') o[2] = 0.5f;
  }
  double_list(h, r0, o);
}

void hm_build::cubic() {
  nops = ndir == 3 ? 24 : 12;
  // A first direction that names a plane stands for a centred class, so "P M 3 M" and "P M -3 M"
  // both get the inversion.
  if (G(1, 1) != '2' && G(1, 1) != '4' && G(1, 1) != '-') acentric = 0;
  for (int k = 1; k <= 3; ++k) {
    const int n = k + 1;
    R(n) = twofold(k);
    const int f = k == 3 ? 1 : k + 1;
    if (G(1, 1) == 'N') t(f, n) = t(6 - k - f, n) = 0.5f;
    if (G(1, 1) == 'D') t(f, n) = t(6 - k - f, n) = 0.25f;
  }
  if (lattice != 'F' &&
      (G(1, 2) == '1' || G(1, 2) == '3' || G(3, 1) == 'D' || G(1, 1) == 'A')) {
    // The same translations as orthorhombic() gives three 21 axes, in operators 2 to 4.
    t(1, 2) = t(2, 2) = t(2, 3) = t(3, 3) = t(3, 4) = t(1, 4) = 0.5f;
  }
  // Operators 4+b and 8+b: operator b followed by the cyclic permutations.
  for (int b = 1; b <= 4; ++b) {
    for (int i = 0; i < 3; ++i) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
      // Row i of the new matrix is row i+1 or i+2 of operator b, taken cyclically, and the
      // translation moves with the rows. From the identity come (y, z, x) and (z, x, y).
      R(4 + b)[static_cast<std::size_t>(i)] = R(b)[static_cast<std::size_t>(i1)];
      t(i + 1, 4 + b) = t(i1 + 1, b);
      R(8 + b)[static_cast<std::size_t>(i)] = R(b)[static_cast<std::size_t>(i2)];
      t(i + 1, 8 + b) = t(i2 + 1, b);
    }
  }
  if (nops == 12) return;
  const imat3 r0 = G(3, 1) == '2' ? imat3{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}
                                   : imat3{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  rvec3 o{};
  if (G(3, 1) == 'C') o[2] = 0.5f;
  if (G(3, 1) == 'N' || G(1, 2) == '2') o = {0.5f, 0.5f, 0.5f};
  // Later tests override earlier ones, so their order matters. "P 41 3 2" first gets 1/4
  // throughout and then x = 3/4; "P 43 3 2" ends with (1/4, 3/4, 3/4).
  if (G(3, 1) == 'D' || G(1, 2) == '1' || G(1, 2) == '3') o = {0.25f, 0.25f, 0.25f};
  if (G(1, 2) == '1' && lattice == 'P') o[0] = 0.75f;
  if ((lattice == 'P' && G(1, 2) == '3') || (lattice == 'I' && G(1, 2) == '1'))
    o[1] = o[2] = 0.75f;
  double_list(12, r0, o);
}

// Two settings that the settings table spells with their planes in other
// places than the symmetry directions of their cell: B A M B is the bca
// setting B b m b of C c c m, and C -4 B 2, the C cell of P -4 b 2, has its
// glide in the diagonal direction (C -4 2 b). The grid is read as the group
// the table names.
void read_table_spelling(char lattice, hm_grid& g) {
  using dir = std::array<char, 4>;
  if (lattice == 'B' && g[0] == dir{'A', ' ', ' ', ' '} && g[1] == dir{'M', ' ', ' ', ' '} &&
      g[2] == dir{'B', ' ', ' ', ' '}) {
    g[0][0] = 'B';
  } else if (lattice == 'C' && g[0] == dir{'-', '4', ' ', ' '} &&
             g[1] == dir{'B', ' ', ' ', ' '} && g[2] == dir{'2', ' ', ' ', ' '}) {
    std::swap(g[1], g[2]);
  }
}

}  // namespace

// 5 is included as the screw digit of a sixfold axis; check_symbol_hm refuses it as the first
// character of a direction.
bool is_axis(char c) { return c >= '1' && c <= '6'; }

bool is_plane(char c) {
  return c == 'A' || c == 'B' || c == 'C' || c == 'D' || c == 'M' || c == 'N';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void mod_trans(int n, int flag, std::span<rvec3> tr, int* code) {
  if (detail::count_exceeds(n, tr.size(), "MOD_TRANS")) return;
  for (int k = 0; k < n; ++k)
    tr[static_cast<std::size_t>(k)] = detail::modulo_lat(tr[static_cast<std::size_t>(k)]);
  // The flag 1 gives centre code 1 and the flag 0 gives 2. code may be null, and it is left
  // untouched when the array is too short for n.
  if (code) *code = 2 - flag;
}

void check_symbol_hm(const hm_grid& grid) {
  init_err_symm();
  // Zero-based indices, unlike hm_build::G.
  auto at = [&](int d, int p) { return grid[static_cast<std::size_t>(d)][static_cast<std::size_t>(p)]; };
  for (int d = 0; d < 3; ++d)
    for (int p = 0; p < 4; ++p) {
      const char c = at(d, p);
      if (hm_allowed.find(c) == std::string_view::npos) {
        detail::set_error(" The symbol: " + std::string(1, c) + " is not allowed");
        return;
      }
      if (p == 0 && c == '5') {
        detail::set_error(" The fivefold axis is not allowed");
        return;
      }
    }
  for (int d = 0; d < 3; ++d)
    for (int p = 0; p < 3; ++p) {
      const char c = at(d, p);
      if (c == ' ') continue;
      for (int q = p + 1; q < 4; ++q)
        if (at(d, q) == c) {
          detail::set_error(" The symbol: " + std::string(1, c) +
                            " has been repeated within the same symmetry direction");
          return;
        }
      const char next = at(d, p + 1);
      // Neighbours alone are compared, so "2/M" passes because the slash parts the axis from the
      // plane, while "2M" in one direction does not.
      if (is_axis(c) && is_plane(next)) {
        detail::set_error(
            " A rotation axis cannot be immediately followed by a plane\r"
            " within the same symmetry direction");
        return;
      }
      if (is_plane(c) && is_axis(next)) {
        detail::set_error(
            " A mirror plane cannot be immediately followed by a rotation axis\r"
            " within the same symmetry direction");
        return;
      }
    }
  for (int d = 0; d < 3; ++d) {
    int planes = 0;
    for (int p = 0; p < 4; ++p)
      if (is_plane(at(d, p))) ++planes;
    if (planes > 1) {
      detail::set_error(" There is more than one plane within the same symmetry direction");
      return;
    }
  }
  for (int d = 0; d < 3; ++d) {
    int digits = 0;
    for (int p = 0; p < 4; ++p)
      if (is_axis(at(d, p))) ++digits;
    // A screw digit must be smaller than its axis: "42" passes, "23" in one direction does not.
    // Equal digits were already caught by the repetition test.
    if (digits > 1 && at(d, 0) < at(d, 1)) {
      detail::set_error(" Screw axis: " + std::string(1, at(d, 0)) + " " +
                        std::string(1, at(d, 1)) + " not allowed");
      return;
    }
  }
}

void get_so_from_hms(int& crystal_system, int& centre_code, int& lattice_code, int& nops,
                     std::span<imat3> rot, std::span<rvec3> tr, std::string& lattice_symbol,
                     std::string_view symbol) {
  init_err_symm();
  lattice_code = 0;
  // nops stays 1 when the symbol is refused, so a caller has to test err_symm rather than the
  // count.
  nops = 1;
  const std::size_t room = std::min(rot.size(), tr.size());
  const std::size_t clear = std::min<std::size_t>(room, hm_capacity);
  // The family methods set mainly the translation parts that are not zero, so old contents of the
  // arrays must be cleared first.
  for (std::size_t k = 0; k < clear; ++k) {
    rot[k] = imat3{};
    tr[k] = rvec3{};
  }
  if (clear > 0) rot[0] = identity;
  if (detail::count_exceeds(hm_capacity, room, "GET_SO_FROM_HMS")) return;

  hm_build b;
  b.ss = rot;
  b.ts = tr;
  for (auto& row : b.g) row.fill(' ');

  std::string work = detail::fixlen(detail::adjustl(symbol), 20);
  string_utilities::ucase(work);
  const int last = detail::len_trim(work);
  bool letter_read = false;
  bool new_word = true;
  int d = 0, p = 0;
  for (int i = 0; i < last; ++i) {
    const char c = work[static_cast<std::size_t>(i)];
    if (c == ' ') {
      new_word = true;
      continue;
    }
    if (!letter_read) {
      if (hm_lattices.find(c) == std::string_view::npos) {
        const std::string given(symbol.substr(0, std::min<std::size_t>(symbol.size(), 123)));
        detail::set_error(" Wrong space-group symbol: " + given);
        return;
      }
      b.lattice = c;
      lattice_code = lattice_code_of(c);
      letter_read = true;
      // The next character opens direction 1 even without a blank, so "P21/C" and "P 21/C" read
      // alike.
      new_word = true;
      continue;
    }
    if (new_word) {
      // The limits keep d and p inside the grid when a symbol has more words or longer ones.
      d = std::min(d + 1, 3);
      p = 1;
      new_word = false;
    } else {
      p = std::min(p + 1, 4);
    }
    b.G(d, p) = c;
    if (c == '/') b.acentric = 0;
  }
  if (!letter_read) {
    detail::set_error(" Wrong space-group symbol: " +
                      std::string(symbol.substr(0, std::min<std::size_t>(symbol.size(), 123))));
    return;
  }
  b.ndir = d;
  read_table_spelling(b.lattice, b.g);

  // Crystal system from the first position that names a higher axis.
  int system = 0;
  char family = ' ';
  // Direction 2 is tested first: "P 4 3 2" has a 3 there and is cubic, not tetragonal. Going
  // position by position, "P 43 2 2" is settled by its 4 before the screw digit 3 could make it
  // trigonal.
  for (int q = 1; q <= 4 && system == 0; ++q) {
    if (b.G(2, q) == '3') {
      system = 7;
      family = 'c';
    } else if (b.G(1, q) == '3') {
      system = 5;
      family = 'h';
    } else if (b.G(1, q) == '6') {
      system = 6;
      family = 'h';
    } else if (b.G(1, q) == '4') {
      system = 4;
      family = 't';
    }
  }
  if (system == 0) {
    if (b.ndir < 2) {
      if (b.G(1, 1) == '1' || b.G(1, 1) == '-') {
        system = 1;
        family = 'a';
      } else {
        system = 2;
        family = 'm';
        // Short monoclinic symbol: b unique.
        b.g[1] = b.g[0];
        // Direction 1 must have been copied to direction 2 before it is overwritten here: "P 21/C"
        // becomes 1 21/C 1.
        b.g[0] = {'1', ' ', ' ', ' '};
        b.g[2] = {'1', ' ', ' ', ' '};
      }
    } else if (b.G(1, 1) == '1' || b.G(2, 1) == '1') {
      system = 2;
      family = 'm';
    } else {
      system = 3;
      family = 'o';
    }
  }
  crystal_system = system;
  detail::put_text(lattice_symbol,
                   system == 6 ? std::string("hP") : std::string{family, b.lattice});

  // Runs on the completed grid and before latsym, so a refused symbol does not reach the lattice
  // state.
  check_symbol_hm(b.g);
  if (err_symm) return;
  latsym(std::string(1, b.lattice));
  if (err_symm) return;

  switch (system) {
    case 1: b.triclinic(); break;
    case 2: b.monoclinic(); break;
    case 3: b.orthorhombic(); break;
    case 4: b.tetragonal(); break;
    case 5:
    case 6: b.trigonal_hexagonal(); break;
    default: b.cubic(); break;
  }
  if (system == 2 && b.nops == 1) {  // monoclinic symbol without a unique direction
    crystal_system = 1;
    detail::put_text(lattice_symbol, std::string{'a', b.lattice});
  }
  nops = b.nops;
  // The family methods may leave translations that are negative or 1 and more; they are reduced
  // here, once for all systems.
  mod_trans(nops, b.acentric, tr, &centre_code);
}

}  // namespace crystallographic_symmetry
