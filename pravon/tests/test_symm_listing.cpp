// The symmetry section of a phase in the listing: its operator texts against
// python3-cctbx (tools/make_symm_listing_tables.py), and the section for a
// phase given by its symbol and for operators read from the control file.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_symmetry.h"
#include "setup_test_support.h"

namespace {

namespace pp = pravon_params;
namespace wo = write_out_mod;
namespace cs = crystallographic_symmetry;

using ivec = std::array<int, 3>;

// A location text "( x,-x, 0)", "(2x, x, 0)": for each letter used, its
// coefficients over the three components.
std::vector<ivec> location_directions(const std::string& text) {
  // Gives one vector per letter, in the order x, y, z, so an axis text yields one direction and a
  // plane text two. "(2x, x, 0)" gives (2,1,0); a text in x and y gives the x vector first, then
  // the y vector.
  std::vector<ivec> dirs;
  const std::string inner = text.substr(1, text.size() - 2);
  std::vector<std::string> comps;
  std::stringstream ss(inner);
  for (std::string c; std::getline(ss, c, ',');) comps.push_back(c);
  for (const char letter : {'x', 'y', 'z'}) {
    ivec d{};
    bool used = false;
    for (int i = 0; i < 3; ++i) {
      // The text must hold three components split by commas, since the index is not checked.
      const std::string& c = comps[static_cast<std::size_t>(i)];
      const std::size_t at = c.find(letter);
      if (at == std::string::npos) continue;
      used = true;
      // Only what stands before the letter counts: "-x" gives -1, "2x" gives 2, "-2x" gives -2.
      // This reading relies on one letter per component.
      const std::string coef = c.substr(0, at);
      int v = 1;
      if (coef.find('-') != std::string::npos) v = -1;
      if (coef.find('2') != std::string::npos) v *= 2;
      d[static_cast<std::size_t>(i)] = v;
    }
    if (used) dirs.push_back(d);
  }
  return dirs;
}

ivec cross(const ivec& a, const ivec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
int dot(const ivec& a, const ivec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Ignores length and sign, so (2,1,0) and (-2,-1,0) are parallel. The comparison is exact because
// the components are integers.
bool parallel(const ivec& a, const ivec& b) { return cross(a, b) == ivec{0, 0, 0}; }

// One reference operator. List 2 is the hexagonal table; kind is the rotation order, negative with
// inversion and -2 for a mirror; sense is +1 or -1 about ev. For a mirror, fixed holds two vectors
// spanning its plane.
struct cctbx_row {
  int list, entry, kind, sense;
  ivec ev;
  std::vector<ivec> fixed;
};

std::vector<cctbx_row> cctbx_rows() {
  std::vector<cctbx_row> rows;
  for (const auto& r : setup_test::refs("row")) {
    cctbx_row c{};
    c.list = static_cast<int>(r[0]);
    c.entry = static_cast<int>(r[1]);
    c.kind = static_cast<int>(r[2]);
    c.sense = static_cast<int>(r[3]);
    c.ev = {static_cast<int>(r[4]), static_cast<int>(r[5]), static_cast<int>(r[6])};
    // The row length varies: r[7] counts the fixed vectors and three numbers follow for each, so a
    // count of 2 reads r[8] to r[13].
    const int n = static_cast<int>(r[7]);
    for (int k = 0; k < n; ++k)
      c.fixed.push_back({static_cast<int>(r[8 + 3 * k]), static_cast<int>(r[9 + 3 * k]), static_cast<int>(r[10 + 3 * k])});
    rows.push_back(c);
  }
  return rows;
}

TEST(SymmetryTexts, RotationPartsAndMatrixTextsMatchCctbx) {
  int checked = 0;
  for (const std::string& line : test_fixture::lines_after_header("write_out/symm_tables.txt")) {
    if (line.rfind("text ", 0) != 0) continue;
    std::istringstream is(line.substr(5));
    int list = 0, entry = 0;
    is >> list >> entry;
    // Everything after the first bar is kept with its blanks, because the texts are compared
    // character by character.
    const std::size_t bar = line.find('|');
    std::vector<std::string> parts;
    std::stringstream rest(line.substr(bar + 1));
    for (std::string p; std::getline(rest, p, '|');) parts.push_back(p);
    ASSERT_EQ(parts.size(), 3u) << line;
    const bool hexa = list == 2;
    SCOPED_TRACE(line);
    EXPECT_EQ(wo::rotation_part(entry, hexa), parts[0]);
    // The two matrix texts are numbered through both tables, the hexagonal entries after the 48
    // cubic ones: hexagonal entry 2 is number 50. rotation_part takes the entry and the table flag
    // instead.
    const int text_entry = hexa ? 48 + entry : entry;
    EXPECT_EQ(wo::magnetic_matrix_text(text_entry), parts[1]);
    EXPECT_EQ(wo::displacement_matrix_text(text_entry), parts[2]);
    ++checked;
  }
  // Without this count an empty or shortened reference file would pass with nothing compared.
  EXPECT_EQ(checked, 72);
}

TEST(SymmetryTexts, SymbolsNameTheElementCctbxFinds) {
  for (const cctbx_row& c : cctbx_rows()) {
    const bool hexa = c.list == 2;
    const std::string sym(wo::symmetry_symbol(c.entry, hexa));
    SCOPED_TRACE(sym + " entry " + std::to_string(c.entry) + (hexa ? " hexagonal" : " cubic"));
    ASSERT_EQ(sym.size(), 14u);
    // The 14 characters are three for order and sense, a blank, and ten for the location. " 3+"
    // becomes order 3 with sense 1, "-3+" order -3 with sense 1.
    std::string kind = sym.substr(0, 3);
    // The blanks must go before the comparison with "m" below.
    kind.erase(0, kind.find_first_not_of(' '));
    int sense = 0;
    if (kind.back() == '+' || kind.back() == '-') {
      sense = kind.back() == '+' ? 1 : -1;
      kind.pop_back();
    }
    // A mirror is a twofold rotation times the inversion, hence -2; atoi would turn "m" into 0.
    const int k = kind == "m" ? -2 : std::atoi(kind.c_str());
    EXPECT_EQ(k, c.kind);
    // Identity and inversion have no axis or plane, so the rest of the symbol must be blank.
    if (c.kind == 1 || c.kind == -1) {
      EXPECT_EQ(sym.substr(3), std::string(11, ' '));
      continue;
    }
    const std::vector<ivec> loc = location_directions(sym.substr(4));
    if (c.kind == -2) {
      // A mirror: the two directions of its plane, the plane cctbx fixes.
      ASSERT_EQ(loc.size(), 2u);
      ASSERT_EQ(c.fixed.size(), 2u);
      // Both written directions must be perpendicular to the normal. That accepts any pair lying
      // in the plane, not just the pair cctbx chose.
      const ivec normal = cross(c.fixed[0], c.fixed[1]);
      EXPECT_EQ(dot(normal, loc[0]), 0);
      EXPECT_EQ(dot(normal, loc[1]), 0);
      continue;
    }
    ASSERT_EQ(loc.size(), 1u);
    EXPECT_TRUE(parallel(loc[0], c.ev));
    if (std::abs(c.kind) > 2) {
      // The sense about the written direction.
      const int same = dot(loc[0], c.ev) > 0 ? 1 : -1;
      // Reversing an axis reverses the sense of rotation: a sense of -1 about (0,0,-1) must be
      // written as + about (0,0,1).
      EXPECT_EQ(sense, c.sense * same);
    }
  }
}

TEST(SymmetryTexts, TellingRows) {
  EXPECT_EQ(wo::symmetry_symbol(1, false), "  1           ");
  EXPECT_EQ(wo::rotation_part(1, false), "( x, y, z)");
  EXPECT_EQ(wo::symmetry_symbol(5, false), " 3+ ( x, x, x)");
  EXPECT_EQ(wo::rotation_part(5, false), "( z, x, y)");
  EXPECT_EQ(wo::symmetry_symbol(25, false), " -1           ");
  EXPECT_EQ(wo::rotation_part(25, false), "(-x,-y,-z)");
  EXPECT_EQ(wo::symmetry_symbol(2, true), " 3+ ( 0, 0, z)");
  EXPECT_EQ(wo::rotation_part(2, true), "(  -y, x-y, z)");
  // Trailing blanks count: this text is padded to 19 characters, the width of the hexagonal one
  // below.
  EXPECT_EQ(wo::magnetic_matrix_text(1), "( Mx, My, Mz)      ");
  EXPECT_EQ(wo::displacement_matrix_text(50), "(   -Dy, Dx-Dy, Dz)");
  EXPECT_EQ(wo::lattice_text(1), fortio::fixlen("  P: { 000 }", 51));
  EXPECT_EQ(wo::lattice_text(7), "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+");
}

class SymmetrySection : public setup_test::setup_case {
 protected:
  // Returns a reference into the global refinement state, so what a test sets through it is what
  // write_symm_info sees for phase 1.
  static pp::phase_state& symbol_phase(const std::string& symbol) {
    pp::phase_state& f = pp::refinement_state.phase[1];
    // Clears whatever was in the phase before, so each test starts from default fields.
    f = pp::phase_state{};
    f.spgr_symbol = fortio::fixlen(symbol, 20);
    cs::set_spacegroup(symbol, f.phase_spacegroup);
    f.Nsym = 0;
    return f;
  }
  static std::vector<std::string> section() {
    std::remove("sym.txt");
    fortio::open(40, "sym.txt", fortio::file_status::replace);
    wo::write_symm_info(1, 40);
    // The unit has to be closed before the file is read back, or buffered lines could be missing.
    fortio::close(40);
    return pravon_test::file_lines("sym.txt");
  }
};

TEST_F(SymmetrySection, GroupFromItsSymbol) {
  pp::phase_state& f = symbol_phase("P 6/m m m");
  f.Nsym = 2;
  f.phase_symop[1] = {25, {0, 0, 0}};
  // The sign adds the inversion and hexagonal operators count from 25: 26 is entry 2, and with the
  // inversion 2 + 12 = 14, the IT number expected below.
  f.phase_symop[2] = {-26, {0, 0, 0.5f}};
  const std::vector<std::string> l = section();
  // symbol_phase leaves Laue at its default, so this value comes from writing the section.
  EXPECT_EQ(f.Laue, cs::get_laue_num("6/mmm"));
  EXPECT_EQ(l, (std::vector<std::string>{
                   "", " => Symmetry information on space group: P 6/m m m           ",
                   " -> The multiplicity of the general position is:  24",
                   " -> The space group is " + fortio::fixlen(f.phase_spacegroup.centrosymmetry, 25),
                   " -> Lattice type" + wo::lattice_text(1), " -> Reduced set of symmetry operators:", "",
                   "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
                   "   1: ( 1)   1            --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}",
                   "   2: (14) -3+ ( 0, 0, z) --> (   y,-x+y,-z) + {  0.0000  0.0000  0.5000}"}));
}

TEST_F(SymmetrySection, OperatorsReadFromTheFile) {
  // A cubic Laue class uses the cubic table, a trigonal one the hexagonal.
  pp::phase_state& f = symbol_phase("P 1");
  f.Isy = 1;
  f.Laue = 13;
  f.MagMat = 0;
  f.Cen = 1;
  f.Nsym = 1;
  // In the cubic table the inversion adds 24: -5 is printed as 5 + 24 = 29.
  f.phase_symop[1] = {-5, {0.5f, 0, 0}};
  std::vector<std::string> l = section();
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 5),
            (std::vector<std::string>{"", " => Symmetry operators read from file", "", "  => NUMSPG: 13 NMAGR:  0", ""}));
  EXPECT_EQ(l[6], " -> The structure is treated as non-centrosymmetric");
  EXPECT_EQ(l.back(), "   1: (29) -3+ ( x, x, x) --> (-z,-x,-y) + {  0.5000  0.0000  0.0000}");
  // Only the Laue number and the operator change here, so the second call shows the table
  // following the Laue class.
  f.Laue = 8;
  f.phase_symop[1] = {-26, {0, 0, 0}};
  l = section();
  EXPECT_EQ(l.back(), "   1: (14) -3+ ( 0, 0, z) --> (   y,-x+y,-z) + {  0.0000  0.0000  0.0000}");
}

TEST_F(SymmetrySection, MagneticMatricesAndTheCentre) {
  pp::phase_state& f = symbol_phase("P -1");
  f.Jbt = 1;
  f.MagMat = 1;
  f.Nsym = 1;
  f.phase_symop[1] = {1, {0, 0, 0}};
  // The factor -1 negates matrix 1 into (-Mx,-My,-Mz), and 0.25 is the phase printed after MPhas.
  f.mag_matrix[1][1] = {{}, -1, 0.25f};
  f.mag_symbol_flag = 1;
  f.Cen = 2;
  // With the centre reversing time, the magnetic structure is expected to be reported as
  // non-centrosymmetric although P -1 has a centre.
  f.time_reversal[2] = -1;
  const std::vector<std::string> l = section();
  const std::vector<std::string> want = {"   1: ( 1)   1            --> ( x, y, z) + {  0.0000  0.0000  0.0000}",
                                         "      ( 1): (-Mx,-My,-Mz)       MPhas:       0.2500",
                                         "",
                                         " => The magnetic structure is non-centrosymmetric",
                                         ""};
  EXPECT_EQ(std::vector<std::string>(l.end() - 5, l.end()), want);
}

TEST_F(SymmetrySection, UnrecognisedSymbolStops) {
  pp::phase_state& f = symbol_phase("P 1");
  f.spgr_symbol = "Q 9 z";
  f.phase_spacegroup = cs::spacegroup_type{};
  // Capturing must begin before the call, since the message is printed before the stop is thrown.
  fortio::capture_output out;
  EXPECT_THROW(section(), pravon_inout::program_stop);
  EXPECT_EQ(out.lines().back(), " => Space Group Symbol Q 9 z is illegal: reflections cannot be generated!");
}

}  // namespace
