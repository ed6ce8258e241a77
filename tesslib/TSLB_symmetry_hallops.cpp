// crystallographic_symmetry: the Hall symbol of a group given by its
// operators, and its look-up in the settings table.
#include "TSLB_math_gen.h"
#include "TSLB_string_util.h"
#include "TSLB_sym_table.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

namespace {

using M = imat3;

// Axis symbols of the matrix symbols.
enum : char { ax_blank = ' ', ax_x = 'x', ax_y = 'y', ax_z = 'z', ax_prime = '\'', ax_dprime = '"',
              ax_body = '*' };

// One generator matrix with the axis character written for it. The matrices equal those that
// hall_matrix uses for reading, so a change on one side needs the same change on the other. One
// sense of rotation is listed: the inverse of the z threefold matrix, for example, matches nothing
// and is not used as a generator.
struct reference_matrix {
  M m;
  char axis;
  char ref;  // reference axis of the face-diagonal twofold axes (x, y, z or blank)
};

// Hall's generator matrices other than the identity, in the order of trial.
const std::array<reference_matrix, 9> order2{{
    {M{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, ax_x, 'x'},
    {M{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, ax_y, 'y'},
    {M{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, ax_z, 'z'},
    {M{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}, ax_prime, 'x'},
    {M{{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}, ax_prime, 'y'},
    {M{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}, ax_prime, 'z'},
    {M{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}, ax_dprime, 'x'},
    {M{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}, ax_dprime, 'y'},
    {M{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}, ax_dprime, 'z'},
}};
const std::array<reference_matrix, 4> order3{{
    {M{{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}, ax_x, 'x'},
    {M{{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, ax_y, 'y'},
    {M{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, ax_z, 'z'},
    {M{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, ax_body, ' '},
}};
const std::array<reference_matrix, 3> order4{{
    {M{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}, ax_x, 'x'},
    {M{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, ax_y, 'y'},
    {M{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, ax_z, 'z'},
}};
const std::array<reference_matrix, 3> order6{{
    {M{{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}, ax_x, 'x'},
    {M{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}, ax_y, 'y'},
    {M{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, ax_z, 'z'},
}};

std::span<const reference_matrix> references(int order) {
  switch (order) {
    case 2: return order2;
    case 3: return order3;
    case 4: return order4;
    case 6: return order6;
    // An order without references, such as 1, gives an empty span, so match ends with nullptr.
    default: return {};
  }
}

bool same(const M& a, const M& b) { return math_gen::equal_matrix_i(a, b, 3); }

// The reference matrix that a rotation (its negative for an improper code)
// equals, or nullptr.
const reference_matrix* match(const M& rot, int code) {
  // An improper operator is compared through its proper part: a -4 operator is negated and then
  // found among the order 4 matrices. The pointer returned refers to a static table and stays
  // valid.
  const M r = code < 0 ? detail::negated(rot) : rot;
  for (const reference_matrix& ref : references(std::abs(code)))
    if (same(r, ref.m)) return &ref;
  return nullptr;
}

struct entry {
  int code = 1;
  char axis = ax_z;
  char ref = ' ';
  std::string tr;  // up to three characters
};

// Translation letters in twelfths, in the order of trial.
constexpr std::array<std::pair<char, std::array<int, 3>>, 8> letters{{
    {'n', {6, 6, 6}}, {'a', {6, 0, 0}}, {'b', {0, 6, 0}}, {'c', {0, 0, 6}},
    {'d', {3, 3, 3}}, {'u', {3, 0, 0}}, {'v', {0, 3, 0}}, {'w', {0, 0, 3}},
}};

// Up to three letters whose vectors add up to t, taken greedily.
std::string letters_of(std::array<int, 3> t) {
  std::string s;
  for (int rep = 0; rep < 3; ++rep) {
    if (t == std::array<int, 3>{0, 0, 0}) break;
    for (const auto& [c, v] : letters) {
      // A letter is taken when it leaves no component negative, and each round starts again at n.
      // (6,6,0) fails n, takes a, then b, and gives "ab"; (9,9,9) takes n, then d. A rest that
      // fits no letter is dropped: (0,0,4) gives "w".
      if (t[0] - v[0] < 0 || t[1] - v[1] < 0 || t[2] - v[2] < 0) continue;
      s += c;
      for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)] -= v[static_cast<std::size_t>(i)];
      break;
    }
  }
  return s;
}

// The entry at position k moves to position last (0-based); those between move up.
void move_to(std::vector<entry>& e, std::size_t k, std::size_t last) {
  // A left rotation by one place. It needs k <= last < e.size(); with k equal to last nothing
  // changes.
  std::rotate(e.begin() + static_cast<std::ptrdiff_t>(k), e.begin() + static_cast<std::ptrdiff_t>(k) + 1,
              e.begin() + static_cast<std::ptrdiff_t>(last) + 1);
}

void order_two(std::vector<entry>& e) {
  const int a = std::abs(e[0].code), b = std::abs(e[1].code);
  // Higher order first, and z first among equal orders: {2x, 2z} becomes {2z, 2x}, where both axes
  // are defaults of the reader. The list must hold at least two entries.
  if (a < b || (a == b && e[1].axis == ax_z)) std::swap(e[0], e[1]);
}

}  // namespace

namespace detail {

// Expands the symbol to its full operator list, with inversion and lattice translations, and looks
// up each operator of g in it; translations may differ by whole cells.
bool hall_symbol_describes(const spacegroup_type& g, std::string_view symbol) {
  // The reader changes the lattice state and the error pair: both are kept.
  const kept_module_state kept;
  std::array<imat3, 48> rot{};
  std::array<rvec3, 48> tr{};
  int cs = 0, centre = 1, lat = 0, n = 0, ngen = 0;
  std::string lsym(2, ' ');
  rvec3 at{};
  get_so_from_hall(cs, centre, lat, n, rot, tr, lsym, at, ngen, symbol);
  bool same = !err_symm;
  std::vector<symop_type> ops;
  if (same) {
    for (int i = 0; i < n; ++i) ops.push_back({rot[static_cast<std::size_t>(i)], tr[static_cast<std::size_t>(i)]});
    // With the inversion (-1, 2c) each (R, t) gets the partner (-R, 2c - t); for a centre at the
    // origin, code 2, that is (-R, -t).
    if (centre != 1)
      for (int i = 0; i < n; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        rvec3 t;
        for (std::size_t c = 0; c < 3; ++c) t[c] = (centre == 0 ? 2.0f * at[c] : 0.0f) - tr[ui][c];
        ops.push_back({negated(rot[ui]), t});
      }
    // The size is taken before the loop because the loop appends to ops, and each operator is
    // copied first because push_back may move the storage. k starts at 1, as the operators already
    // listed stand for the first lattice point.
    const std::size_t m0 = ops.size();
    for (int k = 1; k < std::min(lattice_count, max_lattice_points); ++k)
      for (std::size_t i = 0; i < m0; ++i) {
        symop_type op = ops[i];
        for (std::size_t c = 0; c < 3; ++c) op.tr[c] += lattice_vectors[static_cast<std::size_t>(k)][c];
        ops.push_back(op);
      }
    // With equal counts it is enough to find each operator of g among ops, provided g lists none
    // twice; no search is made the other way.
    same = static_cast<int>(ops.size()) == g.multiplicity;
    for (int j = 0; same && j < g.multiplicity; ++j) {
      const symop_type& a = g.operators[static_cast<std::size_t>(j)];
      bool found = false;
      for (const symop_type& b : ops) {
        if (a.rot != b.rot) continue;
        const rvec3 d{a.tr[0] - b.tr[0], a.tr[1] - b.tr[1], a.tr[2] - b.tr[2]};
        bool whole = true;
        // A difference near any whole number counts as equal, so 0.75 matches -0.25. The tolerance
        // takes up the rounding of thirds.
        for (float v : d) whole = whole && std::fabs(v - std::nearbyint(v)) < 1.0e-3f;
        if (whole) {
          found = true;
          break;
        }
      }
      same = found;
    }
  }
  return same;
}

}  // namespace detail

// Matches the group's operators with the reference matrices, picks generators by crystal family,
// puts them in the order the reader expects and leaves out the axes it fills in itself. The group
// is changed at the very end, so the error return leaves its symbol as it was. symbol may be null.
void get_hallsymb_from_gener(spacegroup_type& group, std::string* symbol) {
  const int N = std::clamp(group.num_reduced_ops, 0, max_reduced_ops);
  std::string head;
  switch (group.centre_kind) {
    case 0: case 1: head = std::string(detail::trim_view(group.lattice_letter)); break;
    case 2: head = "-" + std::string(detail::trim_view(group.lattice_letter)); break;
    default: break;
  }

  std::vector<entry> entries;
  if (group.centre_kind == 0) {
    std::array<int, 3> t{};
    // The translation of an inversion is twice its centre: a centre at 1/4 gives 24 * 0.25 = 6
    // twelfths, the inverse of the halving in get_so_from_hall.
    for (std::size_t i = 0; i < 3; ++i) t[i] = detail::nint(24.0 * group.centre_coords[i]);
    entries.push_back({-1, ax_z, ' ', letters_of(t)});
  }

  // Recognised operators, higher rotation orders first.
  struct work_op {
    symop_type op;
    int code;
    bool known;
  };
  std::vector<work_op> ops;
  for (int k = 0; k < N; ++k) {
    const symop_type& op = group.operators[static_cast<std::size_t>(k)];
    const int code = axes_rotation(op.rot);
    const bool set_aside = detail::is_identity(op.rot) || detail::is_minus_identity(op.rot);
    ops.push_back({op, code, !set_aside && match(op.rot, code) != nullptr});
  }
  std::array<int, 7> by_order{};
  for (const work_op& w : ops)
    if (w.known) ++by_order[static_cast<std::size_t>(std::abs(w.code))];
  int m = 0;
  for (int n = 6; n >= 1; --n) {
    if (by_order[static_cast<std::size_t>(n)] == 0) continue;
    // Swaps the known operators into the first m places, highest order first. While order n is
    // treated, the places below m hold higher orders, so a match is found at or after m and
    // nothing already placed is moved away.
    for (int k = 0; k < N; ++k)
      if (ops[static_cast<std::size_t>(k)].known && std::abs(ops[static_cast<std::size_t>(k)].code) == n)
        std::swap(ops[static_cast<std::size_t>(k)], ops[static_cast<std::size_t>(m++)]);
  }
  if (m == 0) entries.push_back({1, ax_z, ' ', ""});

  std::array<int, 7> count{};
  for (int k = 0; k < m; ++k) ++count[static_cast<std::size_t>(std::abs(ops[static_cast<std::size_t>(k)].code))];
  // Threefold rotations beside a sixfold axis are its powers and add nothing. With their count at
  // 0 their axis stays blank, and none of the picks below takes them.
  if (count[6] > 0) count[3] = 0;
  const int c2 = count[2], c3 = count[3], c4 = count[4], c6 = count[6];

  for (int k = 0; k < m; ++k) {
    const work_op& w = ops[static_cast<std::size_t>(k)];
    const int n = std::abs(w.code);
    char axis = ax_blank, ref = ' ';
    if (count[static_cast<std::size_t>(n)] > 0)
      if (const reference_matrix* r = match(w.op.rot, w.code)) {
        axis = r->axis;
        ref = r->ref;
      }
    std::array<int, 3> t{};
    // The 48 keeps the remainder from going negative for translations down to -4: -0.25 gives -3 +
    // 48 = 45, and 9 after the modulo.
    for (std::size_t i = 0; i < 3; ++i) t[i] = (detail::nint(12.0 * w.op.tr[i]) + 48) % 12;
    std::string tr;
    if (axis == ax_x || axis == ax_y || axis == ax_z) {
      const std::size_t a = static_cast<std::size_t>(axis - 'x');
      bool off = false;
      for (std::size_t i = 0; i < 3; ++i)
        if (i != a && t[i] != 0) off = true;
      if (!off) {
        char digit = 0;
        // Thirds and sixths of a cell cannot be made from the letters, so they become screw
        // digits: 4 twelfths on a threefold axis give "31". Other screws go through the letters, a
        // 41 axis along z becoming "4w" and a 63 axis "6c".
        if (n == 3) digit = t[a] == 4 ? '1' : t[a] == 8 ? '2' : 0;
        if (n == 6) digit = t[a] == 2 ? '1' : t[a] == 4 ? '2' : t[a] == 8 ? '4' : t[a] == 10 ? '5' : 0;
        if (digit != 0) {
          tr = std::string(1, digit);
          t[a] = 0;
        }
      }
    }
    tr += letters_of(t);
    auto add = [&](bool keep_ref) -> bool {
      // The reader accepts at most four matrix symbols as well. A refusal here ends the whole
      // function.
      if (entries.size() >= 4) {
        detail::set_error(" Error in generators");
        return false;
      }
      entries.push_back({w.code, axis, keep_ref ? ref : ' ', tr});
      return true;
    };
    if (m == 1) {
      if (!add(false)) return;
      continue;
    }
    const bool prime = axis == ax_prime || axis == ax_dprime;
    // At most one of these picks takes a given operator, since their conditions on family, order
    // and axis exclude one another. ref is passed on where a prime and a double prime may both
    // turn up and one has to be chosen later.
    if (c6 > 0 && n == 6 && axis == ax_z && !add(false)) return;
    if (c6 > 0 && n == 2 && prime && ref == 'z' && !add(true)) return;
    if (c4 > 0 && n == 4 && axis == ax_z && !add(false)) return;
    if (c4 > 0 && n == 3 && axis == ax_body && !add(false)) return;
    if (c4 > 0 && n == 2 && axis == ax_x && !add(false)) return;
    if (c3 > 0 && c4 == 0 && n == 3 && (axis == ax_body || axis == ax_z) && !add(false)) return;
    if (c3 > 0 && c4 == 0 && n == 2 &&
        (axis == ax_dprime || axis == ax_x || axis == ax_z || axis == ax_prime) && !add(true))
      return;
    if (c2 > 0 && c3 == 0 && c4 == 0 && c6 == 0 && n == 2 && axis == ax_z && !add(false)) return;
    if (c2 > 0 && c3 == 0 && c4 == 0 && c6 == 0 && n == 2 && axis == ax_x && !add(false)) return;
  }

  // One of a prime and a double-prime pair goes.
  int last_prime = -1, last_dprime = -1;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (entries[k].axis == ax_prime) last_prime = static_cast<int>(k);
    if (entries[k].axis == ax_dprime) last_dprime = static_cast<int>(k);
  }
  if (last_prime >= 0 && last_dprime >= 0) {
    // The prime referred to z is the reader's default after 3 or 6 and can be written without its
    // mark, so it is kept and the double prime goes; any other prime gives way.
    const int gone = entries[static_cast<std::size_t>(last_prime)].ref == 'z' ? last_dprime : last_prime;
    entries.erase(entries.begin() + gone);
  }

  // Order of the entries.
  if (entries.size() == 2) {
    order_two(entries);
  } else if (entries.size() == 3) {
    for (std::size_t k = 0; k < 3; ++k) {
      // {3*, 2z, 2x} becomes {2z, 2x, 3*}, written "2 2 3". {3z, 2', -1} turns into {2', -1, 3z},
      // then {2', 3z, -1}, and order_two brings the threefold axis to the front.
      const int a = std::abs(entries[k].code);
      if (a == 1 || a == 3) move_to(entries, k, 2);
    }
    order_two(entries);
  } else if (entries.size() == 4) {
    // Order 1 goes to the last place before order 3 goes to the third, so {-1, 4, 3*, 2x} ends as
    // {4, 2x, 3*, -1}.
    for (std::size_t k = 0; k < 4; ++k)
      if (std::abs(entries[k].code) == 1) move_to(entries, k, 3);
    for (std::size_t k = 0; k < 3; ++k)
      if (std::abs(entries[k].code) == 3) move_to(entries, k, 2);
    order_two(entries);
  }

  // Writing.
  std::string s = head;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const entry& e = entries[k];
    s += ' ';
    s += e.code < 0 ? "-" + std::to_string(-e.code) : std::to_string(e.code);
    bool write_axis = false;
    const int a = std::abs(e.code);
    const int first = std::abs(entries[0].code);
    // An axis is written where it differs from what the reader assumes in that place: z first,
    // then for a twofold axis x after 2 or 4 and the prime after 3 or 6, and * for a threefold
    // axis in third place.
    switch (k) {
      case 0: write_axis = e.axis != ax_z; break;
      case 1:
        if (a == 2)
          write_axis = ((first == 2 || first == 4) && e.axis != ax_x) ||
                       ((first == 3 || first == 6) && e.axis != ax_prime);
        else
          write_axis = a != 1;
        break;
      case 2: write_axis = a != 3 && a != 1; break;
      default: break;
    }
    if (write_axis && e.axis != ax_blank) s += e.axis;
    s += std::string(detail::trim_view(e.tr));
  }
  // Only a symbol that starts with "-" loses its last minus sign.
  if (!s.empty() && s[0] == '-') {
    const auto last = s.rfind('-');
    if (last != 0) s.erase(last, 1);
  }
  s = detail::fixlen(s, 20);
  // The table's fields go with the symbol only when it gives the group's
  // operators: operators that no reference matrix recognises can leave a
  // symbol of a smaller group (a cubic group in a primitive cell written
  // " P 3*"), which must not name the group.
  int found = detail::spgr_entry_of_hall(s);
  if (found > 0 && !detail::hall_symbol_describes(group, s)) found = 0;
  // The blank goes in after the table look-up, which takes the symbol without it, and lines the
  // lattice letter up with that of symbols starting with "-".
  if (s[0] != '-') s = detail::fixlen(" " + s, 20);

  group.hall_symbol = s.substr(0, 16);
  if (found > 0) detail::fill_from_spgr_entry(group, found, false);
  if (symbol) detail::put_text(*symbol, s);
}

}  // namespace crystallographic_symmetry
