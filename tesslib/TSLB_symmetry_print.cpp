// crystallographic_symmetry: listings of a space group and of one operator.
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"
#include "fortio.h"

namespace crystallographic_symmetry {

namespace {

// Working buffer of two items per line: the odd item in columns 1-50, the
// even one in columns 51-100. An item longer than its half is cut.
class two_column_buffer {
 public:
  void add(std::string_view item) {
    if (lines_.size() <= count_ / 2) lines_.emplace_back(100, ' ');
    std::string& line = lines_[count_ / 2];
    const std::size_t at = (count_ % 2) * 50;
    // Swapping exactly 50 characters for 50 keeps the line at 100, so the right half stays at its
    // column.
    line.replace(at, 50, fortio::fixlen(item, 50));
    ++count_;
  }
  // 1 + items/2 lines of 100 characters, at most max_lines.
  void print(int unit, std::size_t max_lines) {
    // An even item count gives one blank line at the end: 3 items make 2 lines, 4 make 3, and none
    // make 1. The cap cuts that blank line first, so 48 items still print in full with max_lines =
    // 24.
    const std::size_t n = std::min(1 + count_ / 2, max_lines);
    while (lines_.size() < n) lines_.emplace_back(100, ' ');
    for (std::size_t k = 0; k < n; ++k) fortio::write(unit, "(a)", lines_[k]);
  }

 private:
  std::vector<std::string> lines_;
  std::size_t count_ = 0;
};

std::string frac_text(const rvec3& v) {
  std::string s(40, ' ');
  string_utilities::frac_trans_1dig(std::span<const float, 3>(v.data(), 3), s);
  return s;
}

// Returns an owning string, so the result outlives a temporary argument such as the one from
// frac_text.
std::string trimmed(std::string_view s) { return std::string(detail::trim_view(s)); }

}  // namespace

void write_spacegroup(const spacegroup_type& group, int unit, bool full) {
  const auto& g = group;
  fortio::write(unit, "(/,/,a)", "        Information on Space Group: ");
  fortio::write(unit, "(a,/)", "        --------------------------- ");
  fortio::write(unit, "(a,i3)", " =>  Number of Space group: ", g.number);
  fortio::write(unit, "(a,a)", " => Hermann-Mauguin Symbol: ", fortio::fixlen(g.hm_symbol, 20));
  fortio::write(unit, "(a,a)", " =>            Hall Symbol: ", fortio::fixlen(g.hall_symbol, 16));
  fortio::write(unit, "(a,a)", " =>   Table Setting Choice: ", fortio::fixlen(g.setting_choice, 5));
  fortio::write(unit, "(a,a)", " =>           Setting Type: ", fortio::fixlen(g.setting_type, 80));
  fortio::write(unit, "(a,a)", " =>         Crystal System: ", fortio::fixlen(g.crystal_system, 12));
  fortio::write(unit, "(a,a)", " =>             Laue Class: ", fortio::fixlen(g.laue_class, 5));
  fortio::write(unit, "(a,a)", " =>            Point Group: ", fortio::fixlen(g.point_group, 5));
  fortio::write(unit, "(a,a)", " =>        Bravais Lattice: ", fortio::fixlen(g.lattice_letter, 1));
  fortio::write(unit, "(a,a)", " =>         Lattice Symbol: ", fortio::fixlen(g.lattice_symbol, 2));
  fortio::write(unit, "(a,i3)", " => Reduced Number of S.O.: ", g.num_reduced_ops);
  fortio::write(unit, "(a,i3)", " =>   General multiplicity: ", g.multiplicity);
  fortio::write(unit, "(a,a)", " =>         Centrosymmetry: ", fortio::fixlen(g.centrosymmetry, 80));
  fortio::write(unit, "(a,i3)", " => Generators (exc. -1&L): ", g.num_generators);
  const fortio::format bounds("(a,f6.3,a,f6.3)");
  // asym_unit[0] holds the lower bounds and asym_unit[1] the upper ones, each indexed x, y, z. The
  // 28 blanks on the next two lines equal the label's length and keep the bounds aligned.
  fortio::write(unit, bounds, " =>        Asymmetric unit: ", g.asym_unit[0][0], " <= x <= ",
                g.asym_unit[1][0]);
  fortio::write(unit, bounds, std::string(28, ' '), g.asym_unit[0][1], " <= y <= ", g.asym_unit[1][1]);
  fortio::write(unit, bounds, std::string(28, ' '), g.asym_unit[0][2], " <= z <= ", g.asym_unit[1][2]);

  if (g.centre_kind == 0)
    fortio::write(unit, "(a,a)", " =>              Centre at: ", trimmed(frac_text(g.centre_coords)));

  // The clamped count only limits the loop below; the headings print the stored number.
  const int L = std::clamp(g.num_lattice_points, 0, max_lattice_points);
  const bool z_lattice = fortio::equal(g.lattice_letter, "Z");
  if (z_lattice || full) {
    if (z_lattice)
      fortio::write(unit, "(a,i3)", " => Non-conventional Centring vectors:", g.num_lattice_points);
    else
      fortio::write(unit, "(a,i3)", " => Centring vectors:", g.num_lattice_points - 1);
    two_column_buffer buffer;
    // Entry 0 is skipped, which is why the conventional heading subtracts one: 4 lattice points
    // are announced as 3 vectors, entries 1 to 3.
    for (int i = 1; i < L; ++i)
      buffer.add(fortio::write_str("(a,i2,a,a)", " => Latt(", i, "): ",
                                   trimmed(frac_text(g.centring_vectors[static_cast<std::size_t>(i)]))));
    buffer.print(unit, static_cast<std::size_t>(max_lattice_points));
  }

  const int m = std::clamp(g.multiplicity, 0, max_operators);
  if (full) {
    fortio::write(unit, "(/,a,/)", " => List of all Symmetry Operators and Symmetry Symbols");
    // The operator text starts in column 16 and the symbol is tabbed to column 50, which leaves 34
    // columns for the text.
    const fortio::format line("(a,i3,a,a,t50,a,a)");
    for (int i = 0; i < m; ++i) {
      const std::string& text = g.operator_texts[static_cast<std::size_t>(i)];
      std::string symbol(100, ' ');
      symmetry_symbol_xyz(text, symbol);
      fortio::write(unit, line, " => SYMM(", i + 1, "): ", trimmed(text), "Symbol: ", trimmed(symbol));
    }
    write_wyckoff(g.wyckoff, g.hm_symbol, unit);
    // The full listing already holds every operator up to the clamp, so the reduced list below is
    // left out.
    return;
  }
  fortio::write(unit, "(a)", " => List of S.O. without inversion and lattice centring translations");
  two_column_buffer buffer;
  const int n = std::clamp(g.num_reduced_ops, 0, max_operators);
  for (int i = 0; i < n; ++i)
    buffer.add(fortio::write_str("(a,i2,a,a)", " => SYMM(", i + 1, "): ",
                                 trimmed(g.operator_texts[static_cast<std::size_t>(i)])));
  // 24 lines of two items hold 48 operators.
  buffer.print(unit, 24);
}

void write_sym(int unit, int op_number, const imat3& rot, const rvec3& tr, float phase,
               bool magnetic) {
  const bool hexa = hexa_reference;
  int k = 0;
  // Only the half of the reference list that matches the setting is searched. A failed search sets
  // an error message and leaves k at 0, yet the line is still written.
  searchop(rot, hexa ? 25 : 1, hexa ? 36 : 24, k);
  std::string x(35, ' ');
  get_symsymbi(rot, tr, x);
  int j = 0;
  // Turns the signed index into a text row, with negated rotations after the proper ones. Cubic k
  // = -5 gives 29; hexagonal k = 26 gives 2 and k = -26 gives 14.
  if (k != 0) j = hexa ? std::abs(k) - 24 + (k < 0 ? 12 : 0) : std::abs(k) + (k < 0 ? 24 : 0);
  // A rotation of no reference operator: its text only, the other fields blank.
  std::string element, kovalev, seitz(40, ' '), moment;
  if (j > 0) {
    const auto uj = static_cast<std::size_t>(j - 1);
    element = std::string(hexa ? element_texts_hexa[uj] : element_texts_cubic[uj]);
    kovalev = std::string(hexa ? kovalev_hexa[uj] : kovalev_cubic[uj]);
    // get_seitz reads hexa_reference itself, so j must come from the same setting.
    get_seitz(j, tr, seitz);
    // Hexagonal moment texts follow the 48 cubic ones. Cubic texts fill only 13 of their 19
    // characters, so the padding is cut.
    moment = hexa ? fortio::fixlen(magnetic_texts[uj + 48], 19) : fortio::fixlen(magnetic_texts[uj], 13);
  }
  const std::string sep = " :: ";
  fortio::write(unit, "(i4,a,a,a,a,a,a,a,a)", op_number, sep, trimmed(x), sep, trimmed(element), sep,
                trimmed(kovalev), sep, trimmed(seitz));
  if (magnetic)
    fortio::write(unit, "(a,i2,a,a,a,f12.4)", "      (", op_number, "): ", moment, " MPhas: ", phase);
}

}  // namespace crystallographic_symmetry
