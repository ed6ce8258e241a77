// crystallographic_symmetry: operator algebra and space groups from
// generators.
#include <array>
#include <cstdint>

#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"
#include "fortio.h"

namespace crystallographic_symmetry {

using detail::seitz_op;

// ------------------------------------------------------- operator algebra

symop_type product_symop(const symop_type& a, const symop_type& b) {
  // The product applies b first and then a: x goes to A(Bx + b) + a. The order of the arguments
  // matters, and the translation is left unreduced.
  symop_type c;
  c.rot = detail::matmul(a.rot, b.rot);
  c.tr = detail::matvec(a.rot, b.tr);
  for (std::size_t i = 0; i < 3; ++i) c.tr[i] += a.tr[i];
  return c;
}

// Leaving reduce out means reduction; only an explicit false keeps the raw sum of translations.
symop_type sym_prod(const symop_type& a, const symop_type& b, std::optional<bool> reduce) {
  symop_type c = product_symop(a, b);
  if (!reduce || *reduce) c.tr = detail::modulo_lat(c.tr);
  return c;
}

// Compares translations as they stand, so 0 and 1 along an axis count as different. Use
// equiv_symop where lattice translations should not matter.
bool equal_symop(const symop_type& a, const symop_type& b) {
  for (std::size_t i = 0; i < 3; ++i)
    if (std::fabs(a.tr[i] - b.tr[i]) > 0.0002f) return false;
  return a.rot == b.rot;
}

// Two operators match when their rotations are identical and their translations differ by a vector
// of the lattice lat.
bool equiv_symop(const symop_type& a, const symop_type& b, std::string_view lat) {
  const rvec3 d{a.tr[0] - b.tr[0], a.tr[1] - b.tr[1], a.tr[2] - b.tr[2]};
  return lattice_trans(d, lat) && a.rot == b.rot;
}

// Looks at the first n entries only, with n cut down to the length of the list. An n of zero or
// less makes any operator new.
bool is_new_op(const symop_type& a, int n, std::span<const symop_type> list) {
  if (detail::count_exceeds(n, list.size(), "IS_NEW_OP")) n = static_cast<int>(list.size());
  for (int k = 0; k < n; ++k)
    if (equal_symop(a, list[static_cast<std::size_t>(k)])) return false;
  return true;
}

// Solving y = R x + t for x gives the rotation R^-1 and the translation -R^-1 t. Both outputs are
// cleared before r and t are read, so they must not be the same objects as the inputs. They stay
// zero when the inversion fails.
void inverse_symm(const imat3& r, const rvec3& t, imat3& rinv, rvec3& tinv) {
  init_err_symm();
  rinv = imat3{};
  tinv = rvec3{};
  rmat3 a, b;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) a[i][j] = static_cast<float>(r[i][j]);
  if (!detail::matrix_inverse(a, b)) {
    detail::set_error("Inversion Matrix Failed");
    return;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (std::size_t j = 0; j < 3; ++j) {
      // An integer matrix with determinant +-1 has an integer inverse, so rounding only removes
      // float noise. The translation sum uses the unrounded elements.
      rinv[i][j] = detail::nint(b[i][j]);
      s += b[i][j] * t[j];
    }
    tinv[i] = -s;
  }
}

rvec3 applyso(const symop_type& a, const rvec3& x) {
  rvec3 y = detail::matvec(a.rot, x);
  for (std::size_t i = 0; i < 3; ++i) y[i] += a.tr[i];
  return y;
}

// Entry (i, j) is the 1-based number of the operator equivalent to operator i times operator j,
// and 0 means not filled. A group of identity and -1 gives the rows 1 2 and 2 1.
void set_spg_mult_table(const spacegroup_type& group, std::vector<std::vector<int>>& table,
                        std::optional<bool> full) {
  // Clears the cells already present, including any beyond the size needed now, because the table
  // is only ever enlarged.
  for (auto& row : table) std::fill(row.begin(), row.end(), 0);
  std::string lat = group.lattice_letter;
  int n = group.num_reduced_ops;
  // With a centre of symmetry the operators that include the inversion are counted too, which
  // doubles the reduced set.
  if (group.centre_kind != 1) n *= 2;
  if (full && *full) {
    // The full list holds the centred copies as operators of their own. Comparing under "P" keeps
    // them apart; under the real lattice letter a product would match the first copy found.
    lat = "P";
    n = group.multiplicity;
  }
  n = std::max(n, 0);
  if (detail::count_exceeds(n, group.operators.size(), "SET_SPG_MULT_TABLE")) return;
  const auto un = static_cast<std::size_t>(n);
  if (table.size() < un) table.resize(un);
  for (auto& row : table)
    if (row.size() < un) row.resize(un, 0);
  for (std::size_t i = 0; i < un; ++i)
    for (std::size_t j = 0; j < un; ++j) {
      const symop_type p = product_symop(group.operators[i], group.operators[j]);
      int found = 0;
      for (std::size_t k = 0; k < un && found == 0; ++k)
        if (equiv_symop(p, group.operators[k], lat)) found = static_cast<int>(k) + 1;
      // A product outside the list means that the operators do not form a group. The rows filled
      // so far stay in the table next to the zeros.
      if (found == 0) {
        detail::set_error(
            " Problems constructing the multiplication Table of the space group: " +
            std::string(detail::trim_view(group.hm_symbol)));
        return;
      }
      table[i][j] = found;
    }
}

// ----------------------------------------------------- from generators

namespace {

// Capacity of the closure table: the largest point group (m-3m) has 48
// operators, so generators that do not include -1 still close.
constexpr std::size_t seitz_capacity = 48;
// Pure translations (centring vectors) a generator list may hold.
constexpr int centring_capacity = max_lattice_points - 1;

// Differences are taken modulo 12 twelfths, so translations a whole cell apart, such as 0 and 12,
// are the same.
bool same_twelfths(const std::array<int, 3>& a, const std::array<int, 3>& b) {
  for (std::size_t i = 0; i < 3; ++i)
    if (detail::mod12(a[i] - b[i]) != 0) return false;
  return true;
}

// Only the first count entries of store are valid. The flags record which kinds of centring were
// met, and lattice_code_of turns them into one code.
struct lattice_scan {
  int count = 0;
  std::array<rvec3, centring_capacity> store{};
  std::array<bool, 6> flags{};  // A B C I R Z
};

// Records one pure translation, each distinct vector once (a complete
// operator list of a centred group repeats every centring vector once per
// rotation); false when the store is full.
bool add_centring(lattice_scan& ls, const rvec3& t) {
  const auto k = detail::twelfths(t);
  // A repeat is a success and needs no flag, since its first occurrence already set one.
  for (int e = 0; e < ls.count; ++e)
    if (same_twelfths(detail::twelfths(ls.store[static_cast<std::size_t>(e)]), k)) return true;
  if (ls.count >= centring_capacity) {
    detail::set_error(" Too many lattice translations among the operators (at most 11)");
    return false;
  }
  ls.store[static_cast<std::size_t>(ls.count++)] = t;
  // Vectors in twelfths, in the order of the flags: (0,1/2,1/2) for A and so on. The last two rows
  // are the pair (2/3,1/3,1/3) and (1/3,2/3,2/3).
  static constexpr std::array<std::array<int, 3>, 6> table{
      {{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};
  for (std::size_t e = 0; e < table.size(); ++e)
    if (k == table[e]) {
      // Both vectors of the rhombohedral pair set the same flag, so either one is enough for R.
      ls.flags[e < 5 ? e : 4] = true;
      return true;
    }
  // A vector outside the table sets the last flag, which overrides the others in lattice_code_of.
  ls.flags[5] = true;
  return true;
}

// Lattice code 1..8 of the flags.
int lattice_code_of(std::array<bool, 6> f) {
  // Any two face centrings imply the third: (0,1/2,1/2) + (1/2,0,1/2) is (1/2,1/2,0) plus a cell
  // translation. Two flags thus already mean F, and the single flags are cleared.
  bool fc = (f[0] ? 1 : 0) + (f[1] ? 1 : 0) + (f[2] ? 1 : 0) >= 2;
  if (fc) f[0] = f[1] = f[2] = f[3] = false;
  int code = 0;
  // Later assignments win, so the order of these lines is the priority: code 8 beats everything,
  // then 7, and 1 remains only when no flag is set.
  if (!fc) code = 1;
  if (f[0]) code = 2;
  if (f[1]) code = 3;
  if (f[2]) code = 4;
  if (f[3]) code = 5;
  if (f[4]) code = 6;
  if (fc) code = 7;
  if (f[5]) code = 8;
  return code;
}

// True when r has determinant +-1 and r^m is the identity for m = 1, 2, 3, 4
// or 6. The powers are taken in 64 bits, and a matrix whose powers grow
// large is no rotation.
bool is_crystal_rotation(const imat3& r) {
  using m64 = std::array<std::array<std::int64_t, 3>, 3>;
  const int det = detail::determ_a_i(r);
  if (det != 1 && det != -1) return false;
  m64 a{}, p{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) a[i][j] = p[i][j] = r[i][j];
  const m64 ident{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // At the top of each pass p holds r to the power m. The order 5 is passed over because no
  // lattice rotation has it.
  for (int m = 1; m <= 6; ++m) {
    if (m != 5 && p == ident) return true;
    m64 q{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        for (std::size_t k = 0; k < 3; ++k) q[i][j] += p[i][k] * a[k][j];
        if (q[i][j] > 1000000 || q[i][j] < -1000000) return false;
      }
    p = q;
  }
  // A shear such as x+y,y,z ends here: its determinant is 1, but its m-th power carries m off the
  // diagonal and never returns to the identity.
  return false;
}

// Hands latsym the letter and just the valid part of the store. Callers test err_symm afterwards.
void set_lattice(const lattice_scan& ls, char letter) {
  latsym(std::string(1, letter), ls.count,
         std::span<const rvec3>(ls.store.data(), static_cast<std::size_t>(ls.count)));
}

}  // namespace

// The arrays rot and tr are input and output: generators go in and the closed operator list comes
// out, with n reduced to the number of representatives at its front. On the way the generators are
// taken apart into centring, inversion and remaining rotations. An error return can leave the
// arrays partly rewritten and the results incomplete.
void get_so_from_gener(int& crystal_system, int& centre_code, int& lattice_code, int& n,
                       std::span<imat3> rot, std::span<rvec3> tr, std::string& lattice_symbol,
                       rvec3& centre, int& num_generators, std::string& lattice_letter) {
  lattice_code = 0;
  centre_code = 1;
  crystal_system = 0;
  centre = rvec3{};
  detail::put_text(lattice_symbol, "");
  detail::put_text(lattice_letter, "");
  if (detail::count_exceeds(n, std::min(rot.size(), tr.size()), "GET_SO_FROM_GENER")) return;
  const int ng = std::max(n, 0);
  // Only rotations of a crystal (determinant +-1, order 1, 2, 3, 4 or 6)
  // close into a group; any other matrix, "2x,y,z" say, would be multiplied
  // without end. Zero matrices are empty slots.
  for (int k = 0; k < ng; ++k) {
    const imat3& r = rot[static_cast<std::size_t>(k)];
    if (detail::is_zero(r) || is_crystal_rotation(r)) continue;
    detail::set_error(" Generator " + std::to_string(k + 1) +
                      " is not a rotation of a crystal (GET_SO_FROM_GENER)");
    return;
  }
  // A zero matrix marks a used-up slot. No rotation has determinant 0, so the mark cannot be
  // confused with a generator.
  auto empty_slot = [&](int k) {
    rot[static_cast<std::size_t>(k)] = imat3{};
    tr[static_cast<std::size_t>(k)] = rvec3{};
  };
  // Identities and -1 are left to the later passes, and a generator rewritten as one of them below
  // drops out of further pairing.
  auto skipped = [&](int k) {
    const imat3& r = rot[static_cast<std::size_t>(k)];
    return detail::is_zero(r) || detail::is_identity(r) || detail::is_minus_identity(r);
  };
  const imat3 ident{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

  // Pairs of generators with equal or opposite rotations: their quotient is
  // a pure translation or an inversion.
  for (int i = 0; i < ng; ++i) {
    if (skipped(i)) continue;
    for (int j = i + 1; j < ng; ++j) {
      if (skipped(i)) break;
      if (skipped(j)) continue;
      const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
      const auto a = detail::twelfths(tr[ui]);
      const auto b = detail::twelfths(tr[uj]);
      if (rot[ui] == rot[uj]) {
        // (R, b)(R, a)^-1 = (I, b - a)
        if (same_twelfths(a, b)) {
          // Same rotation and same translation modulo the cell: the second generator adds nothing.
          empty_slot(j);
        } else {
          // The group stays the same, because generator j is this translation times generator i. A
          // pair x+1/2,y+1/2,z apart thus reveals a C centring that was never listed by itself.
          rot[uj] = ident;
          for (std::size_t c = 0; c < 3; ++c)
            tr[uj][c] = static_cast<float>(detail::mod12(b[c] - a[c])) / 12.0f;
        }
      } else if (rot[ui] == detail::negated(rot[uj])) {
        // (-R, b)(R, a)^-1 = (-I, a + b): an inversion through (a + b)/2
        rot[uj] = detail::negated(ident);
        // For -x,y,-z+1/2 with x,-y,z+1/2 the z sum is 6 + 6 = 12, which wraps to 0 and puts the
        // inversion at the origin.
        for (std::size_t c = 0; c < 3; ++c)
          tr[uj][c] = static_cast<float>(detail::mod12(a[c] + b[c])) / 12.0f;
      }
    }
  }

  // Pure translations: the centring of the lattice.
  lattice_scan ls;
  // Has to follow the pairing, which may have turned generators into pure translations. The plain
  // identity is dropped without being recorded.
  for (int k = 0; k < ng; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    if (!detail::is_identity(rot[uk])) continue;
    const auto t = detail::twelfths(tr[uk]);
    if (t != std::array<int, 3>{0, 0, 0}) {
      if (!add_centring(ls, tr[uk])) return;
    }
    // The translation leaves the generator list; the closure gets the centring through
    // lattice_code instead.
    empty_slot(k);
  }
  lattice_code = lattice_code_of(ls.flags);
  const char letter = lattice_letter_of(lattice_code);
  detail::put_text(lattice_letter, std::string(1, letter));
  if (lattice_code == 8) {
    int count = ls.count;
    // Clears the error state so that the test after the call reflects get_centring_vectors alone.
    // The call may alter both the vectors and their number, hence the copy back to ls.count.
    init_err_symm();
    get_centring_vectors(count, ls.store);
    if (err_symm) return;
    ls.count = count;
  }
  set_lattice(ls, letter);
  if (err_symm) return;

  // Centre of symmetry.
  for (int k = 0; k < ng; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    if (!detail::is_minus_identity(rot[uk])) continue;
    const auto t = detail::twelfths(tr[uk]);
    // centre_code is 2 for an inversion at the origin, 0 for one elsewhere, and keeps its preset 1
    // when there is none. Off the origin, the centre lies at half the translation.
    if (t == std::array<int, 3>{0, 0, 0}) {
      centre_code = 2;
    } else {
      centre_code = 0;
      centre = rvec3{0.5f * tr[uk][0], 0.5f * tr[uk][1], 0.5f * tr[uk][2]};
    }
    empty_slot(k);
  }

  // Compaction and closure.
  std::vector<seitz_op> list;
  list.reserve(seitz_capacity);
  // The identity takes the first of the 48 places, which leaves 47 for generators.
  list.push_back(seitz_op{ident, {0, 0, 0}});
  int kept = 0;
  for (int k = 0; k < ng; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    if (detail::is_zero(rot[uk])) continue;
    ++kept;
    if (list.size() >= seitz_capacity) {
      detail::set_error(" Dimension of Table exceeded (II)");
      return;
    }
    // Working in whole twelfths keeps translations exact through repeated products, where floats
    // would gather rounding errors.
    seitz_op s{rot[uk], detail::twelfths(tr[uk])};
    for (auto& x : s.t) x = detail::mod12(x);
    list.push_back(s);
  }
  // Counts what is left after duplicates, centring translations and inversions have been taken
  // out, so it can be smaller than the n passed in.
  num_generators = kept;
  if (!detail::seitz_closure(list, lattice_code, seitz_capacity)) {
    detail::set_error(" Dimension of Table exceeded (II)");
    return;
  }
  // The spans must hold the whole closed list, not just the generators: a single fourfold rotation
  // needs four entries.
  if (detail::count_exceeds(static_cast<long>(list.size()), std::min(rot.size(), tr.size()),
                            "GET_SO_FROM_GENER"))
    return;
  // The rotations must carry each centring translation into the lattice:
  // "-y,x,z" with "x+1/3,y,z" would need (0,1/3,0) too, a group the
  // generators do not close.
  for (const seitz_op& s : list)
    for (int k = 0; k < ls.count; ++k) {
      const rvec3 moved = detail::matvec(s.r, ls.store[static_cast<std::size_t>(k)]);
      if (lattice_trans(moved, std::string(1, letter))) continue;
      detail::set_error(" The generators close no space group: a rotation moves the centring translation " +
                        fortio::write_str("(3f8.4)", ls.store[static_cast<std::size_t>(k)]) +
                        " out of the lattice (GET_SO_FROM_GENER)");
      return;
    }

  // The first -1 of the closed list decides the centre when no generator did.
  const std::optional<seitz_op> minus_one = detail::first_minus_identity(list);
  // Reduced set: one representative of each pair {g, -1 g}, the rest after it.
  int inv = -1;
  // The list comes back reordered, which is why the first -1 was picked out before this call.
  const int nred = detail::coset_representatives(list, lattice_code, inv);
  // The whole closed list is written back, with twelfths turned into fractions (6 becomes 0.5),
  // though n then covers only the representatives at the front.
  for (std::size_t k = 0; k < list.size(); ++k) {
    rot[k] = list[k].r;
    for (std::size_t c = 0; c < 3; ++c)
      tr[k][c] = static_cast<float>(list[k].t[c]) * 0.083333336f;
  }
  n = nred;
  detail::centre_from_minus_identity(minus_one, centre_code, centre);

  int cs = 0;
  std::string code(1, ' ');
  get_crystal_system_r_op(n, std::span<const imat3>(rot.data(), rot.size()), cs, code);
  crystal_system = cs;
  detail::put_text(lattice_symbol, std::string(1, code[0]) + letter);
}

// Reads a finished operator list without changing or closing it, so centring translations and -1
// are found only if they are listed explicitly. An n of zero or less finds neither.
void get_so_from_fix(int& crystal_system, int& centre_code, int& lattice_code, int n,
                     std::span<const imat3> rot, std::span<const rvec3> tr,
                     std::string& lattice_symbol, rvec3& centre, std::string& lattice_letter) {
  lattice_code = 0;
  centre_code = 1;
  crystal_system = 0;
  centre = rvec3{};
  detail::put_text(lattice_symbol, "");
  detail::put_text(lattice_letter, "");
  if (detail::count_exceeds(n, std::min(rot.size(), tr.size()), "GET_SO_FROM_FIX")) return;
  lattice_scan ls;
  for (int k = 0; k < n; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    if (!detail::is_identity(rot[uk])) continue;
    // An identity without translation is the unit operator and says nothing about centring.
    if (detail::twelfths(tr[uk]) == std::array<int, 3>{0, 0, 0}) continue;
    if (!add_centring(ls, tr[uk])) return;
  }
  lattice_code = lattice_code_of(ls.flags);
  const char letter = lattice_letter_of(lattice_code);
  detail::put_text(lattice_letter, std::string(1, letter));
  // The vectors go to latsym as found in the list, with no completing step for code 8 as in
  // get_so_from_gener.
  set_lattice(ls, letter);
  if (err_symm) return;
  for (int k = 0; k < n; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    if (!detail::is_minus_identity(rot[uk])) continue;
    if (detail::twelfths(tr[uk]) == std::array<int, 3>{0, 0, 0}) {
      centre_code = 2;
    } else {
      centre_code = 0;
      centre = rvec3{0.5f * tr[uk][0], 0.5f * tr[uk][1], 0.5f * tr[uk][2]};
    }
  }
  int cs = 0;
  std::string code(1, ' ');
  get_crystal_system_r_op(std::max(n, 0), rot, cs, code);
  crystal_system = cs;
  detail::put_text(lattice_symbol, std::string(1, code[0]) + letter);
}

}  // namespace crystallographic_symmetry
