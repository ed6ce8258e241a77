// crystallographic_symmetry: space groups from Hall symbols.
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

using detail::seitz_op;

namespace {

// Turns a Hall symbol into the reduced operator list of its space group and reports an inversion
// apart, through centre_code and centre. The upper-cased text is scanned from left to right:
// inversion, lattice letter, matrix symbols, change-of-basis vector. Each matrix symbol becomes a
// generator with its translation in whole twelfths, so the products stay exact integers, and
// floats are made when the result is copied out. A failing symbol sets the error and returns while
// n is still 0, before latsym is called. The generator and operator lists are static, so calls
// must not overlap.
constexpr std::string_view hall_lattices = "PABCIRF";
constexpr std::string_view hall_orders = "12346";
// The position of a letter here is the index of its vector in letter_vectors, so both must be
// changed together. Letters in a row add up: "BW" gives (0,6,0) + (0,0,3) = (0,6,3) twelfths,
// which is (0, 1/2, 1/4).
constexpr std::string_view hall_letters = "ABCNUVWD";
constexpr std::array<std::array<int, 3>, 8> letter_vectors{
    {{6, 0, 0}, {0, 6, 0}, {0, 0, 6}, {6, 6, 6}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {3, 3, 3}}};

// Closure capacity: the largest point group, so that a -1 read as an
// ordinary matrix symbol still closes; the reduced list holds at most 24.
constexpr std::size_t hall_capacity = 48;
constexpr int hall_reduced_capacity = 24;
constexpr int max_matrix_symbols = 4;

// The numeric order matters: x, y and z are 1 to 3, so axis - 1 indexes the translation component
// of a screw, and a comparison with ax_z separates the cell axes from the diagonal ones.
enum axis_code { undecided = 0, ax_x = 1, ax_y = 2, ax_z = 3, prime = 4, dprime = 5, body = 6 };

int axis_of(char c) {
  switch (c) {
    case 'X': return ax_x;
    case 'Y': return ax_y;
    case 'Z': return ax_z;
    case '\'': return prime;
    case '"': return dprime;
    case '*': return body;
    default: return undecided;
  }
}

// Matrix of an accepted (order, axis) pair given the axis of the first
// matrix symbol; false for a rejected pair.
bool hall_matrix(int order, int axis, int first_axis, imat3& m) {
  using M = imat3;
  switch (order) {
    case 1:
      if (axis > ax_z) return false;
      m = M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      return true;
    case 2:
      switch (axis) {
        case ax_x: m = M{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}; return true;
        case ax_y: m = M{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}; return true;
        case ax_z: m = M{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}; return true;
        // The diagonal is perpendicular to the axis of the first symbol, so that axis picks the
        // matrix; after z or * it is (-y, -x, -z). A first symbol cannot be a prime itself: its
        // own axis is then passed as first_axis, no branch fits, and the pair is rejected.
        case prime:
          if (first_axis == ax_x) m = M{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}};
          else if (first_axis == ax_y) m = M{{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}};
          else if (first_axis == ax_z || first_axis == body) m = M{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}};
          else return false;
          return true;
        case dprime:
          if (first_axis == ax_x) m = M{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}};
          else if (first_axis == ax_y) m = M{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}};
          else if (first_axis == ax_z) m = M{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
          else return false;
          return true;
        default: return false;
      }
    case 3:
      switch (axis) {
        case ax_x: m = M{{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}; return true;
        case ax_y: m = M{{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}; return true;
        case ax_z: m = M{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}; return true;
        case body: m = M{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}; return true;
        default: return false;
      }
    case 4:
      switch (axis) {
        case ax_x: m = M{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}; return true;
        case ax_y: m = M{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}; return true;
        case ax_z: m = M{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}; return true;
        default: return false;
      }
    case 6:
      switch (axis) {
        case ax_x: m = M{{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}; return true;
        case ax_y: m = M{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}; return true;
        case ax_z: m = M{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}; return true;
        default: return false;
      }
    default: return false;
  }
}

// One matrix symbol after reading. The sign of an improper symbol goes into op.r while order stays
// positive. Order and axis of the first generator also steer the default axis and the diagonal
// matrices of the later ones.
struct generator {
  seitz_op op;  // translation in twelfths, not yet reduced
  int order = 1;
  int axis = ax_z;
};

bool fail(std::string_view message, std::string_view symbol) {
  detail::set_error(std::string(message) + std::string(detail::trim_view(symbol)));
  return false;
}

}  // namespace

void get_so_from_hall(int& crystal_system, int& centre_code, int& lattice_index, int& n,
                      std::span<imat3> rot, std::span<rvec3> tr, std::string& lattice_symbol,
                      rvec3& centre, int& num_generators, std::string_view symbol) {
  // Defaults for every output, so that a return on error leaves n at 0 and the arrays zeroed.
  // centre_code 1 means no inversion, 2 an inversion at the origin, and 0 one elsewhere, at
  // centre.
  crystal_system = 0;
  centre_code = 1;
  lattice_index = 0;
  n = 0;
  for (auto& r : rot) r = imat3{};
  for (auto& t : tr) t = rvec3{};
  detail::put_text(lattice_symbol, "  ");
  centre = rvec3{};
  num_generators = 1;
  init_err_symm();

  std::string text = detail::fixlen(symbol, 16);
  string_utilities::ucase(text);
  text = detail::adjustl(text);
  int L = detail::len_trim(text);
  int p = 1;
  // Gives a blank outside 1..L, so a look past the end needs no test. It refers to text and L
  // themselves and therefore follows their replacement when the -1 symbol is taken off.
  auto ch = [&](int pos) { return pos >= 1 && pos <= L ? text[static_cast<std::size_t>(pos - 1)] : ' '; };

  // Inversion of the symbol, kept with its translation so that a change of
  // basis moves it with the generators.
  std::array<int, 3> inv_t{0, 0, 0};
  if (ch(1) == '-') {
    centre_code = 2;
    p = 2;
  } else {
    // Without a leading minus, the last "-1" ahead of any "(" is taken as the inversion. The
    // search stops at the bracket because a vector such as "(0 0 -1)" holds the same characters.
    const std::string_view body_text(text.data(), static_cast<std::size_t>(L));
    const auto paren = body_text.find('(');
    const int q = paren == std::string_view::npos ? 0 : static_cast<int>(paren) + 1;
    const std::string_view head = body_text.substr(0, static_cast<std::size_t>(q > 0 ? q : L));
    const auto last = head.rfind("-1");
    const int r = last == std::string_view::npos ? 0 : static_cast<int>(last) + 1;
    if (r > 0) {
      std::array<int, 3> t{0, 0, 0};
      const int stop = q > 0 ? q - 1 : L;
      for (int k = r + 2; k <= stop; ++k) {
        const auto li = hall_letters.find(ch(k));
        if (li == std::string_view::npos) continue;
        for (std::size_t c = 0; c < 3; ++c) t[c] += letter_vectors[li][c];
      }
      for (auto& x : t) x %= 12;
      // An inversion (-1, t) has its fixed point at t/2, hence the extra factor 0.5. For "P 2 2
      // -1N" t is (6,6,6), the centre becomes (1/4, 1/4, 1/4), and the text is then cut to "P 2
      // 2".
      centre = rvec3{static_cast<float>(t[0]) * 0.083333336f * 0.5f,
                     static_cast<float>(t[1]) * 0.083333336f * 0.5f,
                     static_cast<float>(t[2]) * 0.083333336f * 0.5f};
      // With no translation left, also after letters that cancel as in "-1NN", the -1 stays in the
      // text and is read below as a matrix symbol of order 1.
      if (t == std::array<int, 3>{0, 0, 0}) {
        centre_code = 2;
      } else {
        centre_code = 0;
        inv_t = t;
        // The -1 symbol is taken off; a change-of-basis part after it stays.
        std::string kept = text.substr(0, static_cast<std::size_t>(std::max(r - 2, 0)));
        if (q > 0) kept += " " + text.substr(static_cast<std::size_t>(q - 1),
                                             static_cast<std::size_t>(L - q + 1));
        text = detail::fixlen(kept, std::max<std::size_t>(kept.size(), 16));
        L = detail::len_trim(text);
      }
    }
  }

  const auto li = hall_lattices.find(ch(p));
  if (li == std::string_view::npos) {
    // Whatever no table knows ends here: say which symbol, and why.
    detail::set_error(" IBRAVL is Equal Zero: \"" + std::string(detail::trim_view(symbol)) +
                      "\" is no space-group number, H-M or Hall symbol (" +
                      (ch(p) == ' ' ? std::string("no lattice letter") : std::string(1, ch(p)) + " is no lattice letter") +
                      ": P A B C I R F)");
    return;
  }
  lattice_index = static_cast<int>(li) + 1;
  const char lattice_letter = hall_lattices[li];

  // Work storage of the module, kept between calls (nothing here is
  // re-entrant).
  static std::vector<generator> gens;
  gens.clear();
  std::array<int, 3> shift{0, 0, 0};
  bool has_shift = false;
  // Steps over the lattice letter and one blank, as i = e + 2 does after each symbol. A second
  // blank would put i on a blank, which is refused as a wrong rotation order.
  int i = p + 2;
  while (i <= L) {
    int e = L;
    for (int k = i; k <= L; ++k)
      if (ch(k) == ' ') {
        e = k - 1;
        break;
      }
    if (ch(i) == '(') {
      // Change-of-basis vector in twelfths, up to the closing character.
      int comps = 0, sign = 1;
      // The vector may hold blanks, so this branch ignores e. A digit 1 to 5 takes the sign before
      // it, other characters make a component 0, and components not given stay 0: "(0 0 -1)" gives
      // (0, 0, -1) twelfths.
      for (int k = i + 1; k <= L - 1; ++k) {
        const char c = ch(k);
        if (c == ' ') continue;
        if (c == '-') {
          sign = -1;
          continue;
        }
        if (comps == 3) {
          fail(" Wrong change-of-basis vector in Hall symbol: ", symbol);
          return;
        }
        if (c >= '1' && c <= '5') {
          shift[static_cast<std::size_t>(comps)] = sign * (c - '0');
          sign = 1;
        } else {
          shift[static_cast<std::size_t>(comps)] = 0;
        }
        ++comps;
      }
      has_shift = true;
      break;
    }
    if (static_cast<int>(gens.size()) == max_matrix_symbols) {
      fail(" More than four matrix symbols in Hall symbol: ", symbol);
      return;
    }
    generator g;
    int sign = 1;
    int oc = i;
    if (ch(i) == '-') {
      sign = -1;
      oc = i + 1;
    }
    const auto oi = ch(oc) == ' ' ? std::string_view::npos : hall_orders.find(ch(oc));
    if (oi == std::string_view::npos || oc > L) {
      fail(" Wrong rotation order in Hall symbol: ", symbol);
      return;
    }
    g.order = hall_orders[oi] - '0';
    const int ng = static_cast<int>(gens.size());
    int axis = ng == 0 ? ax_z : undecided;
    std::array<int, 3> t{0, 0, 0};
    // A symbol of one digit, such as "2", still needs one pass through the loop, because the
    // default axis is chosen there. The pass runs on the order digit itself, and the continue
    // keeps that digit from being read as a screw component.
    const bool alone = oc >= e;
    const int from = alone ? oc : oc + 1;
    const int to = alone ? oc : e;
    for (int k = from; k <= to; ++k) {
      const char c = ch(k);
      if (const int a = axis_of(c); a != undecided) axis = a;
      if (axis == undecided) {
        switch (ng) {
          case 1:
            // In "P 3 2" the second axis defaults to the prime diagonal, in "P 4 2" to x, and the
            // last symbol of "P 4 2 3" gets the body diagonal. get_hallsymb_from_gener omits axes
            // by the same defaults, so both must agree.
            axis = (g.order == 2 && (gens[0].order == 3 || gens[0].order == 6)) ? prime : ax_x;
            break;
          case 2: axis = g.order == 3 ? body : ax_x; break;
          default: axis = ng == 0 ? ax_z : ax_x; break;
        }
      }
      if (alone) continue;
      if (const auto tl = hall_letters.find(c); tl != std::string_view::npos) {
        for (std::size_t d = 0; d < 3; ++d) t[d] += letter_vectors[tl][d];
      } else if (c >= '1' && c <= '5') {
        if (g.order != 3 && g.order != 4 && g.order != 6) {
          fail(" Screw component not allowed for this rotation order in Hall symbol: ", symbol);
          return;
        }
        // Guards the index below: a diagonal axis, 4 to 6, has no single translation component.
        if (axis < ax_x || axis > ax_z) {
          fail(" Screw component needs the x, y or z axis in Hall symbol: ", symbol);
          return;
        }
        t = {0, 0, 0};
        const int d = c - '0';
        // A screw moves by d/order of the axis, in twelfths 12d/order: "31" gives 4, "41" gives 3
        // and "61" gives 2. The digit replaces t, and letters after it are added to the screw
        // part.
        t[static_cast<std::size_t>(axis - 1)] = g.order == 3 ? 4 * d : g.order == 4 ? 3 * d : 2 * d;
      } else if (c >= '0' && c <= '9') {
        // A digit that is no screw component (the zeros of "P 1000000 2 1")
        // would leave another group than the one written; other characters
        // are ignored ("P 2q" is "P 2").
        fail(std::string(" Wrong character \"") + c + "\" in Hall symbol: ", symbol);
        return;
      }
    }
    const int first_axis = ng == 0 ? axis : gens[0].axis;
    imat3 m{};
    if (!hall_matrix(g.order, axis, first_axis, m)) {
      fail(" Wrong axis for this rotation order in Hall symbol: ", symbol);
      return;
    }
    g.op.r = sign < 0 ? detail::negated(m) : m;
    g.op.t = t;
    g.axis = axis;
    gens.push_back(g);
    i = e + 2;
  }

  if (has_shift) {
    for (generator& g : gens)
      for (std::size_t a = 0; a < 3; ++a) {
        // A shift v turns (R, t) into (R, t + v - Rv). For a twofold axis along z with t = 0 and v
        // = (3,0,0), x becomes 0 + 3 + 3 = 6, half a cell. The result may leave 0 to 11 and is
        // reduced before the closure.
        int s = g.op.t[a] + shift[a];
        for (std::size_t b = 0; b < 3; ++b) s -= g.op.r[a][b] * shift[b];
        g.op.t[a] = s;
      }
    if (centre_code != 1) {
      // The inversion (-1, t) becomes (-1, t + 2v).
      for (std::size_t a = 0; a < 3; ++a) inv_t[a] = detail::mod12(inv_t[a] + 2 * shift[a]);
      centre_code = inv_t == std::array<int, 3>{0, 0, 0} ? 2 : 0;
      // For "-P" with "(0 0 3)" the inversion gets (0,0,6), so centre_code goes from 2 to 0 and
      // the centre to z = 6/12 * 1/2 = 1/4.
      for (std::size_t a = 0; a < 3; ++a)
        centre[a] = centre_code == 0 ? static_cast<float>(inv_t[a]) * 0.083333336f * 0.5f : 0.0f;
    }
  }

  // Completion of the group.
  static std::vector<seitz_op> list;
  list.clear();
  list.reserve(hall_capacity);
  list.push_back(seitz_op{imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}});
  num_generators = static_cast<int>(gens.size());
  // "P 1" and "P -1" leave the identity alone in the list; the inversion of the latter already
  // stands in centre_code.
  if (!(gens.size() == 1 && gens[0].order == 1)) {
    for (generator g : gens) {
      for (auto& x : g.op.t) x = detail::mod12(x);
      if (detail::seitz_present(g.op, list, lattice_index)) continue;
      list.push_back(g.op);
    }
  }
  if (!detail::seitz_closure(list, lattice_index, hall_capacity)) {
    detail::set_error(" Dimension of Table exceeded (II)");
    return;
  }
  // A -1 reached by the closure (a -1 read as an ordinary matrix symbol):
  // keep one operator of each pair {g, -1 g}.
  const std::optional<seitz_op> minus_one = detail::first_minus_identity(list);
  int inv = -1;
  // The search for -1 has to come before this call, after which the operators to keep are the
  // first nred of the list.
  const int nred = detail::coset_representatives(list, lattice_index, inv);
  if (nred > hall_reduced_capacity) {
    detail::set_error(" Dimension of Table exceeded (II)");
    return;
  }
  // Both arrays must have room for nred operators; otherwise the routine ends with n still 0 and
  // nothing copied.
  if (detail::count_exceeds(nred, std::min(rot.size(), tr.size()), "GET_SO_FROM_HALL")) return;
  detail::centre_from_minus_identity(minus_one, centre_code, centre);

  n = nred;
  for (std::size_t k = 0; k < static_cast<std::size_t>(nred); ++k) {
    rot[k] = list[k].r;
    for (std::size_t c = 0; c < 3; ++c)
      tr[k][c] = static_cast<float>(list[k].t[c]) * 0.083333336f;
  }
  int cs = 0;
  std::string code(1, ' ');
  get_crystal_system_r_op(n, std::span<const imat3>(rot.data(), rot.size()), cs, code);
  crystal_system = cs;
  detail::put_text(lattice_symbol, std::string(1, code[0]) + lattice_letter);
  // Called after the last error return, so that a refused symbol does not switch the module to its
  // lattice.
  latsym(std::string(1, lattice_letter));
}

}  // namespace crystallographic_symmetry
