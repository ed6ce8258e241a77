// atom_module: the atom listing and the keyword structure file, against
// golden files (tests/data/atom_mod/, written by tools/make_atom_mod_write.py
// with tensor conversions from cctbx) and the principal axes of a triclinic
// tensor against cctbx and numpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "test_fixture.h"

namespace am = atom_module;
namespace ct = crystal_types;
namespace cs = crystallographic_symmetry;

namespace {

// A fixture of atom_mod/ after its header line.
std::vector<std::string> file_lines(const std::string& rel) {
  return test_fixture::lines_after_header("atom_mod/" + rel);
}

// The cell travels with the atoms because the listing, the structure file and the read-back
// comparison convert tensors with the same cell.
struct golden_input {
  ct::crystal_cell_type cell;
  am::atom_list_type atoms;
};

// Reads the fixture line by line and lets the first word choose the branch; a line of another kind
// is passed over. The atoms are gathered in a vector first because allocate_atom_list needs their
// number.
golden_input load_input() {
  golden_input g;
  std::vector<am::atom_type> atoms;
  for (const std::string& line : file_lines("atoms_input.txt")) {
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    if (kind == "cell") {
      // Read as lengths, angles, then the two triples that set_crystal_cell takes after its
      // orientation argument, here left as nullopt. The underscore in cs_ keeps it apart from the
      // namespace alias cs.
      ct::rvec3 c, a, cs_, as;
      is >> c[0] >> c[1] >> c[2] >> a[0] >> a[1] >> a[2] >> cs_[0] >> cs_[1] >> cs_[2] >> as[0] >> as[1] >> as[2];
      ct::set_crystal_cell(c, a, g.cell, std::nullopt, cs_, as);
    } else if (kind == "atom") {
      am::atom_type at;
      std::string lab, chem, utype, thtype;
      // Held as an integer because the fixture writes the flag as a number; it becomes a bool
      // below, where any nonzero value counts as active.
      int active = 1;
      is >> lab >> chem >> utype >> thtype >> active >> at.mult;
      // Labels and symbols are brought to their fixed widths of 10 and 2 here, so the read-back
      // test can compare them as whole strings, blanks included.
      at.lab = fortio::fixlen(lab, 10);
      at.chem_symb = fortio::fixlen(chem, 2);
      at.utype = utype;
      at.thtype = thtype;
      at.active = active != 0;
      // The extraction order is the column order of the fixture: coordinates, their deviations,
      // the scalars, then the six tensor components and theirs. A column added in the middle
      // shifts everything after it.
      for (float& v : at.x) is >> v;
      for (float& v : at.x_std) is >> v;
      is >> at.biso >> at.biso_std >> at.occ >> at.occ_std >> at.moment >> at.charge;
      for (float& v : at.u) is >> v;
      for (float& v : at.u_std) is >> v;
      // One check after the last extraction covers the whole line, since a failed stream stays
      // failed. It is an EXPECT because the ASSERT macros return without a value and cannot be
      // used in a function that returns one.
      EXPECT_FALSE(is.fail()) << line;
      atoms.push_back(at);
    }
  }
  am::allocate_atom_list(static_cast<int>(atoms.size()), g.atoms);
  // The list counts atoms from 1 and the vector from 0, hence i - 1.
  for (int i = 1; i <= g.atoms.natoms; ++i) g.atoms.atom(i) = atoms[static_cast<std::size_t>(i - 1)];
  return g;
}

// The atoms of the listings: those up to Odd.
am::atom_list_type listing_atoms(const golden_input& g) {
  // Works on a copy and changes only its count, so the atoms from Cr4 onward stay stored but lie
  // beyond natoms. The bound is tested before the next label is looked at, which ends the loop at
  // the last atom if Cr4 is absent.
  am::atom_list_type l = g.atoms;
  l.natoms = 0;
  while (l.natoms < g.atoms.natoms && fortio::trim(l.atom(l.natoms + 1).lab) != "Cr4") ++l.natoms;
  return l;
}

// Runs f while output to the unit is being captured. The capture object must exist before f is
// called, and its lines are taken before it goes out of scope.
template <class F>
std::vector<std::string> captured(int unit, F&& f) {
  fortio::capture_output out(unit);
  f();
  return out.lines();
}

// A difference in length is reported without stopping, and the common part is still compared, so
// the first line that went astray shows up too. The smaller size bounds the index for both
// vectors.
void expect_lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  EXPECT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

// A cubic cell keeps tensor conversions simple enough to check by hand: with a = 4 the reciprocal
// edge is 0.25 along each axis.
ct::crystal_cell_type cubic(float a) {
  ct::crystal_cell_type c;
  ct::set_crystal_cell({a, a, a}, {90.0f, 90.0f, 90.0f}, c);
  return c;
}

}  // namespace

// ----------------------------------------------------------------- listing

TEST(AtomListing, GoldenListings) {
  const golden_input g = load_input();
  const am::atom_list_type l = listing_atoms(g);
  ASSERT_EQ(l.natoms, 6);
  // Clears the module's error flag, which outlives a single call, so that the check after the
  // three listings speaks for them alone.
  am::init_err_atmd();
  expect_lines(captured(41, [&] { am::write_atom_list(l, 1, 41, nullptr, &g.cell); }),
               file_lines("listing_level1_cell.txt"));
  // An absent level must give the same text as level 0, and without a cell argument.
  expect_lines(captured(41, [&] { am::write_atom_list(l, std::nullopt, 41); }), file_lines("listing_level0.txt"));
  expect_lines(captured(41, [&] { am::write_atom_list(l, 5, 41, nullptr, &g.cell); }),
               file_lines("listing_level5_cell.txt"));
  EXPECT_FALSE(am::err_atmd);
  // Unit 6 when none is given.
  expect_lines(captured(6, [&] { am::write_atom_list(l); }), file_lines("listing_level0.txt"));
}

TEST(AtomListing, IsotropicListEndsAfterTheAtomLines) {
  const golden_input g = load_input();
  // The copy keeps its other atoms but counts one. The wanted text is the first seven lines of the
  // full listing, so nothing may follow the line of Fe1 when no anisotropic atom is counted.
  am::atom_list_type l = g.atoms;
  l.natoms = 1;  // Fe1, isotropic
  const std::vector<std::string> full = file_lines("listing_level1_cell.txt");
  const std::vector<std::string> want(full.begin(), full.begin() + 7);
  expect_lines(captured(41, [&] { am::write_atom_list(l, 1, 41, nullptr, &g.cell); }), want);
}

TEST(AtomListing, UijOnACubicCell) {
  am::atom_list_type l;
  am::allocate_atom_list(1, l);
  am::atom_type& a = l.atom(1);
  a.lab = "U1        ";
  a.chem_symb = "U ";
  a.utype = "u_ij";
  a.thtype = "aniso";
  // With U = 0.01 on the diagonal and a = 4, B = 8 pi^2 U = 0.789568 and beta = 2 pi^2 U / a^2 =
  // 19.7392 * 0.01 / 16 = 0.012337. The root mean square displacement is sqrt(0.01) = 0.1.
  a.u = {0.01f, 0.01f, 0.01f, 0.0f, 0.0f, 0.0f};
  const ct::crystal_cell_type cell = cubic(4.0f);
  const std::vector<std::string> lines = captured(41, [&] { am::write_atom_list(l, 0, 41, nullptr, &cell); });
  // The sum follows the blocks of the listing and fixes the indices used below: 7 + 4 = 11 lines
  // come before the three tensor lines (11 to 13), then one line, the axes at 15 to 17 and the
  // closing block from 18.
  ASSERT_EQ(lines.size(), 7u + 4u + 3u + 1u + 3u + 3u);
  EXPECT_EQ(lines[12], "               B_ij    0.789568    0.789568    0.789568    0.000000    0.000000    0.000000");
  EXPECT_EQ(lines[13], "               Beta    0.012337    0.012337    0.012337    0.000000    0.000000    0.000000");
  // Three equal eigenvalues leave the directions of the axes undetermined, so just the eigenvalue
  // column and the displacement at the end of the line are compared.
  for (int i = 15; i < 18; ++i) {
    EXPECT_EQ(lines[static_cast<std::size_t>(i)].substr(15, 10), "   0.01000");
    EXPECT_EQ(lines[static_cast<std::size_t>(i)].substr(lines[static_cast<std::size_t>(i)].size() - 14), "       0.10000");
  }
  EXPECT_EQ(lines[18], "               Isotropic temperature factor Uequiv(A**2):   0.0100");
  EXPECT_EQ(lines[19], "               Isotropic temperature factor Bequiv(A**2):   0.7896");
  // Without the cell: the first line and the B_ij line only.
  const std::vector<std::string> bare = captured(41, [&] { am::write_atom_list(l, 0, 41); });
  // B_ij follows from U_ij by a constant factor and can be listed without a cell; beta and the
  // principal axes need one, so the listing stops after index 12.
  ASSERT_EQ(bare.size(), 7u + 4u + 2u);
  EXPECT_EQ(bare[12], lines[12]);
}

TEST(AtomListing, PrincipalAxesOfATriclinicTensor) {
  // eigen_cctbx.txt: the Cartesian tensor in the frame x along a, z along c*
  // ("A"), its eigenvalues ascending and their eigenvectors.
  std::vector<double> cellv, beta, lambda, ueq;
  std::vector<std::vector<double>> vectors;
  for (const std::string& line : file_lines("eigen_cctbx.txt")) {
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    std::vector<double> v;
    // Takes numbers until the line runs out, so the same loop serves kinds with one, three or six
    // values.
    for (double x; is >> x;) v.push_back(x);
    if (kind == "cell") cellv = v;
    if (kind == "beta") beta = v;
    if (kind == "eigenvalues") lambda = v;
    if (kind == "ueq") ueq = v;
    if (kind == "vector") vectors.push_back(v);
  }
  ASSERT_EQ(cellv.size(), 6u);
  ASSERT_EQ(vectors.size(), 3u);
  ct::crystal_cell_type cell;
  // The orientation "A" must match the frame of the reference file, because the eigenvectors are
  // compared by their Cartesian components.
  ct::set_crystal_cell({float(cellv[0]), float(cellv[1]), float(cellv[2])},
                       {float(cellv[3]), float(cellv[4]), float(cellv[5])}, cell, "A");
  am::atom_list_type l;
  am::allocate_atom_list(1, l);
  l.atom(1).lab = "X1        ";
  l.atom(1).utype = "beta";
  l.atom(1).thtype = "aniso";
  for (int k = 0; k < 6; ++k) l.atom(1).u[static_cast<std::size_t>(k)] = float(beta[static_cast<std::size_t>(k)]);
  const std::vector<std::string> lines = captured(41, [&] { am::write_atom_list(l, 5, 41, nullptr, &cell); });
  // The head is three lines shorter at level 5 than at level 0, so the axes start at 4 + 4 + 3 + 1
  // = 12 and the equivalent U stands at 15.
  ASSERT_EQ(lines.size(), 4u + 4u + 3u + 1u + 3u + 3u);
  struct axis {
    double lambda;
    std::array<double, 3> e;
    double rms;
  };
  std::vector<axis> axes;
  for (int i = 12; i < 15; ++i) {
    // Blanks replace the parentheses so that the stream can read the numbers: eigenvalue, a word
    // of dashes, three components, displacement.
    std::string s = lines[static_cast<std::size_t>(i)];
    std::replace(s.begin(), s.end(), '(', ' ');
    std::replace(s.begin(), s.end(), ')', ' ');
    std::istringstream is(s);
    axis a{};
    std::string dashes;
    is >> a.lambda >> dashes >> a.e[0] >> a.e[1] >> a.e[2] >> a.rms;
    ASSERT_FALSE(is.fail()) << s;
    axes.push_back(a);
  }
  // The reference is ascending, so the listed axes are put in that order before they are paired by
  // index.
  std::sort(axes.begin(), axes.end(), [](const axis& a, const axis& b) { return a.lambda < b.lambda; });
  for (int i = 0; i < 3; ++i) {
    const axis& a = axes[static_cast<std::size_t>(i)];
    // The listing prints five decimals, which alone allows an error of 0.5e-5; the rest of the
    // tolerance leaves room for single precision.
    EXPECT_NEAR(a.lambda, lambda[static_cast<std::size_t>(i)], 1.5e-5);
    EXPECT_NEAR(a.rms, std::sqrt(lambda[static_cast<std::size_t>(i)]), 1.5e-5);
    const std::vector<double>& r = vectors[static_cast<std::size_t>(i)];
    // An eigenvector is defined up to its sign. For unit vectors along the same line the product
    // is +1 or -1, hence the absolute value.
    const double dot = a.e[0] * r[0] + a.e[1] * r[1] + a.e[2] * r[2];
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-4) << "axis " << i;
  }
  double u_listed = 0.0;
  std::istringstream(lines[15].substr(lines[15].find(':') + 1)) >> u_listed;
  EXPECT_NEAR(u_listed, ueq[0], 1.5e-4);
}

TEST(AtomListing, CountAboveTheListIsRefused) {
  am::atom_list_type l;
  am::allocate_atom_list(1, l);
  // The count claims three atoms where one is allocated. Both writers must notice this before they
  // write a line, and raise the flag.
  l.natoms = 3;
  am::init_err_atmd();
  EXPECT_TRUE(captured(41, [&] { am::write_atom_list(l, 0, 41); }).empty());
  EXPECT_TRUE(am::err_atmd);
  // Without this reset the flag raised by write_atom_list would make the check of write_tsf pass
  // by itself.
  am::init_err_atmd();
  const ct::crystal_cell_type cell = cubic(4.0f);
  cs::spacegroup_type g;
  cs::set_spacegroup("P 1", g);
  EXPECT_TRUE(captured(42, [&] { am::write_tsf(42, cell, g, l); }).empty());
  EXPECT_TRUE(am::err_atmd);
  am::init_err_atmd();
}

// ---------------------------------------------------------- structure file

TEST(StructureFile, GoldenFile) {
  const golden_input g = load_input();
  cs::spacegroup_type spg;
  cs::set_spacegroup("P n m a", spg);
  ASSERT_FALSE(cs::err_symm);
  expect_lines(captured(42, [&] { am::write_tsf(42, g.cell, spg, g.atoms); }), file_lines("structure.tsf"));
}

TEST(StructureFile, AtomLinesAndTensorsOfEachKind) {
  am::atom_list_type l;
  am::allocate_atom_list(3, l);
  const char* labels[] = {"Fe12345678", "B1", "C1"};
  const char* kinds[] = {"b_ij", "u_ij", "beta"};
  for (int i = 1; i <= 3; ++i) {
    // The first label fills its ten characters and the other two are short, so both column layouts
    // occur. The symbol is simply the first two characters, which is why B1 is written as a symbol
    // too.
    am::atom_type& a = l.atom(i);
    a.lab = fortio::fixlen(labels[i - 1], 10);
    a.chem_symb = fortio::fixlen(std::string(labels[i - 1]).substr(0, 2), 2);
    a.x = {0.5f, 0.25f, 0.125f};
    a.occ = 1.0f;
    a.utype = kinds[i - 1];
    a.thtype = "aniso";
    // The same six numbers go in under all three kinds, so a conversion on the way out would show
    // as a difference. They are exact in binary and print without rounding.
    a.u = {0.5f, 0.75f, 1.25f, 0.0f, 0.0f, 0.0f};
  }
  // Without a cell there is no comment line; B_ij values are written as
  // they are held, for the reader to take back with their kind.
  const std::vector<std::string> lines = captured(43, [&] { am::write_atoms_tsf(l, 43); });
  // One leading line and two per atom: atom i has its atom line at 2i - 1 and its tensor at 2i.
  ASSERT_EQ(lines.size(), 7u);
  // A label as long as its 7 columns or longer is written whole, followed by
  // a blank before the symbol.
  EXPECT_EQ(lines[1], "Atom   Fe12345678 Fe      0.50000       0.25000       0.12500       0.00000       1.00000      ");
  EXPECT_EQ(lines[2], "B_ij   0.50000       0.75000       1.25000       0.00000       0.00000       0.00000      ");
  EXPECT_EQ(lines[3], "Atom   B1     B1      0.50000       0.25000       0.12500       0.00000       1.00000      ");
  EXPECT_EQ(lines[4], "U_ij   0.50000       0.75000       1.25000       0.00000       0.00000       0.00000      ");
  EXPECT_EQ(lines[6], "Beta    0.50000       0.75000       1.25000       0.00000       0.00000       0.00000      ");
  // Unit 6 when none is given.
  EXPECT_EQ(captured(6, [&] { am::write_atoms_tsf(l); }), lines);
}

TEST(StructureFile, ReadsBackWithTheKeywordFileReader) {
  // The golden atoms written and read again: cell, group, atoms, and every
  // anisotropic atom (B_ij ones included) back as its beta tensor.
  const golden_input g = load_input();
  cs::spacegroup_type spg;
  cs::set_spacegroup("P n m a", spg);
  std::vector<std::string> lines = captured(44, [&] { am::write_tsf(44, g.cell, spg, g.atoms); });
  // The captured lines differ in length; the reader is handed lines of a uniform 132 characters.
  for (std::string& l : lines) l = fortio::fixlen(l, 132);
  ct::crystal_cell_type cell;
  cs::spacegroup_type group;
  am::atom_list_type list;
  io_formats::readn_set_xtal_tsf(lines, static_cast<int>(lines.size()), cell, group, list);
  ASSERT_FALSE(io_formats::err_form) << io_formats::err_form_mess;
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(cell.cell[k], g.cell.cell[k], 1e-3f);
    EXPECT_NEAR(cell.ang[k], g.cell.ang[k], 1e-4f);
  }
  EXPECT_EQ(group.number, 62);
  ASSERT_EQ(list.natoms, g.atoms.natoms);
  for (int i = 1; i <= list.natoms; ++i) {
    const am::atom_type& a = g.atoms.atom(i);
    const am::atom_type& b = list.atom(i);
    SCOPED_TRACE(a.lab);
    EXPECT_EQ(b.lab, a.lab);
    EXPECT_EQ(b.chem_symb, a.chem_symb);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.x[k], a.x[k], 1e-4f);
    EXPECT_NEAR(b.occ, a.occ, 1e-4f);
    // An atom counts as anisotropic after the round trip if it was marked so and its tensor had a
    // kind; "aniso" with the kind "none" comes back as "isotr".
    EXPECT_EQ(b.thtype, a.thtype == "aniso" && a.utype != "none" ? "aniso" : "isotr");
    if (b.thtype != "aniso") continue;
    EXPECT_EQ(b.utype, "beta");
    // The expected tensor is converted with the cell that was written, not the one read back, so
    // errors of the reader's cell cannot cancel out.
    const ct::rvec6 beta = a.utype == "b_ij"   ? ct::convert_b_betas(a.u, g.cell)
                           : a.utype == "u_ij" ? ct::convert_u_betas(a.u, g.cell)
                                               : a.u;
    // The relative part allows for the digits lost in the text, the absolute part for components
    // that are zero or nearly so.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(b.u[k], beta[k], 2e-3f * std::fabs(beta[k]) + 2e-6f) << k;
  }
}
