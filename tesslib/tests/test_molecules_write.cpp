// molecular_crystals: listings of molecules and free atoms.
#include "test_molecules_common.h"

using namespace mol_test;

namespace {

// The capture object must exist before the writer runs, and its lines are fetched before it goes
// out of scope.
std::vector<std::string> listing(const mc::molecule_type& m) {
  fortio::capture_output out;
  mc::write_molecule(m);
  return out.lines();
}

}  // namespace

TEST(WriteMolecule, PlacedCartesianMolecule) {
  // The "ZE" atom at x = 2 does not count towards the centre of a placed molecule: the listing
  // shows 0, where a mean over both atoms would be 1.
  mc::molecule_type m = make_molecule('C', {{0, 0, 0}, {2, 0, 0}}, {"C", "ZE"});
  fortio::assign_fixed(m.Molecule_Name, "benz");
  m.Placed = true;
  m.Rotation_Kind = 'P';
  // Only the tensor named here is listed, so no L or S lines are expected.
  m.TLS_Kind = "T  ";
  m.Orientation = {90, 0, 0};
  m.Centre = {0.25f, 0.5f, 0.75f};
  m.T_Tensor = {0.01f, 0.02f, 0.03f, 0, 0, 0};
  // One nonzero code is enough to give atom A2 a second line with its codes, even one as small as
  // the last printed decimal. A1 has none and gets no such line.
  m.mocc[1] = 2.0e-5f;
  m.Conn[1] = {1, 0, 0};
  // The writer prints the stored matrix, so it is set here to match the orientation given above.
  mc::set_euler_matrix('P', 90, 0, 0, m.Euler_Matrix);
  // Whole lines are compared, blanks included, so any change of width or label fails. The angles
  // appear in degrees and again in radians: 90 becomes 1.57080.
  const std::vector<std::string> want{
      "",
      "",
      " =>  MOLECULE of name :  benz",
      "            Type of Molecular description: CARTESIAN COORDINATES",
      "                          Number of atoms:   2",
      "         Fractional coordinates of centre:     0.25000    0.50000    0.75000",
      "                         Refinement codes:     0.00000    0.00000    0.00000",
      "   Orientation POLAR angles (PHI,THE,CHI):    90.00000    0.00000    0.00000 (radians:  1.57080  0.00000  0.00000)",
      "                         Refinement codes:     0.00000    0.00000    0.00000",
      "       T-tensor (T11,T22,T33,T12,T13,T23):     0.01000    0.02000    0.03000    0.00000    0.00000    0.00000",
      "                         Refinement codes:     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
      "                            Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ",
      "                            A1      C        0.00000     0.00000     0.00000   0   0   0     0.50000     1.00000",
      "                            A2      ZE       2.00000     0.00000     0.00000   1   0   0     0.50000     1.00000",
      "                                             0.00000     0.00000     0.00000                 0.00000     0.00002",
      "",
      "",
      "  => Geometrical centre of molecule ( benz ):   0.00000   0.00000   0.00000",
      "",
      "  => Euler Matrix of molecule ( benz ):",
      "                               0.00000  -1.00000   0.00000",
      "                               1.00000   0.00000   0.00000",
      "                              -0.00000   0.00000   1.00000",  // -sin(0) cos(0)
  };
  EXPECT_EQ(listing(m), want);
}

TEST(WriteMolecule, UnplacedAndOtherKinds) {
  // A lower-case type letter is recognised by the writer too.
  mc::molecule_type m = make_molecule('z', {{0, 0, 0}, {1.5f, 0, 0}}, {"C", "DU"});
  const auto l = listing(m);
  // Five heading lines, the column titles, two atoms, a blank, the matrix title and three rows
  // make 13. An unplaced molecule has no lines for centre, orientation or tensors.
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[3], "            Type of Molecular description: Z-MATRIX");
  EXPECT_EQ(l[5], "                            Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 ");
  EXPECT_EQ(l[7], "                            A2      DU       1.50000     0.00000     0.00000   0   0   0");
  EXPECT_EQ(l[9], "  => Euler Matrix of molecule ( test ):");  // no centre line for a Z-matrix

  // Not placed: "DU" is left out of the centre, still divided by all atoms.
  m.Coordinates_Type = 'F';
  auto f = listing(m);
  // Counted from the end: the centre line is followed by a blank, the matrix title and its three
  // rows. Leaving DU out gives 0 / 2 = 0.
  EXPECT_EQ(f[f.size() - 6], "  => Geometrical centre of molecule ( test ):   0.00000   0.00000   0.00000");
  m.AtSymb[1] = "ZE  ";
  f = listing(m);
  // Here ZE is an ordinary atom because the molecule is not placed, so the centre is 1.5 / 2 =
  // 0.75.
  EXPECT_EQ(f[f.size() - 6], "  => Geometrical centre of molecule ( test ):   0.75000   0.00000   0.00000");
  m.Coordinates_Type = 'Q';
  EXPECT_EQ(listing(m)[3], "            Type of Molecular description: UNKNOWN ");

  // A placed molecule with Euler angles, the whole TLS set and no codes.
  mc::molecule_type p = make_molecule('S', {{1, 90, 0}});
  p.Placed = true;
  p.Rotation_Kind = 'E';
  p.TLS_Kind = "TLS";
  p.S_Tensor[1] = {4, 5, 6};
  p.mS_Tensor[1] = {7, 8, 9};
  const auto s = listing(p);
  // The atom line is at index 17; a blank, the matrix title and three rows follow. That leaves no
  // room for a centre line, so type 'S' does not get one.
  ASSERT_EQ(s.size(), 23u);
  // Only the label is compared, up to where the numbers begin.
  EXPECT_EQ(s[7].substr(0, 43), "   Orientation EULER angles (alp,bet,gam): ");
  // Each row of S has a line of its own, with three values and then their three codes, unlike T,
  // whose codes follow on a separate line.
  EXPECT_EQ(s[14], "     + Refinement codes     (S21,S22,S23):     4.00000    5.00000    6.00000         7.00000    8.00000    9.00000");
  EXPECT_EQ(s[17], "                            A1      C        1.00000    90.00000     0.00000   0   0   0     0.50000     1.00000");

  // No atoms: no centre line.
  mc::molecule_type none;
  none.Coordinates_Type = 'C';
  const auto n = listing(none);
  // With no atoms a centre would mean dividing by zero. The matrix title directly after the blank
  // at index 6 shows that the line is left out.
  EXPECT_EQ(n[4], "                          Number of atoms:   0");
  EXPECT_EQ(n[7], "  => Euler Matrix of molecule (  ):");
}

TEST(WriteFreeAtoms, Table) {
  atom_module::atom_array<atom_module::atom_type> atm;
  // Two atoms are allocated but only one is passed as the count, so the second must not be listed.
  atm.allocate(2);
  atm(1).lab = "Fe1       ";
  atm(1).chem_symb = "Fe";
  atm(1).x = {0.1f, 0.2f, 0.3f};
  atm(1).occ = 1.0f;
  atm(1).biso = 0.7f;
  fortio::capture_output out;
  mc::write_free_atoms(atm, 1);
  // A count of zero still prints the headings. Both listings go into the same capture and are
  // compared as one.
  mc::write_free_atoms(atm, 0);
  // Occupancy is printed before B, the reverse of the order in which the free-atom reader takes
  // them.
  const std::vector<std::string> want{
      " ",
      " => Number of Free Atoms:    1",
      " ",
      "     Atom      Chem        x/a        y/b        z/c       Occ     Biso",
      "    ====================================================================",
      "    Fe1        Fe        0.1000     0.2000     0.3000     1.0000     0.7000",
      " ",
      " => Number of Free Atoms:    0",
      " ",
      "     Atom      Chem        x/a        y/b        z/c       Occ     Biso",
      "    ====================================================================",
  };
  EXPECT_EQ(out.lines(), want);
}

namespace {

// Does for any callable what listing does for one molecule. Each capture ends before the next
// begins, so captures are not nested.
template <class F>
std::vector<std::string> captured(F&& f) {
  fortio::capture_output out;
  f();
  return out.lines();
}

void append(std::vector<std::string>& a, const std::vector<std::string>& b) { a.insert(a.end(), b.begin(), b.end()); }

}  // namespace

// The expected text is put together from the output of the separate writers, so what is checked
// here is the order of the parts and the blank lines between them, not their contents.
TEST(WriteMolecularCrystal, CellGroupFreeAtomsAndMolecules) {
  mc::molecular_crystal_type mx;
  mx.Cell = make_cell({5.1f, 6.2f, 7.3f}, {90, 101, 90});
  crystallographic_symmetry::set_spacegroup("P 21/c", mx.SpG);
  // A group that failed to set would appear alike in both listings and go unnoticed, so the test
  // stops here.
  ASSERT_FALSE(crystallographic_symmetry::err_symm);
  const std::vector<std::string> head{"", "", "      Molecular Crystal Information  ", "      ----------------------------- ", " "};
  auto base = head;
  append(base, captured([&] { crystal_types::write_crystal_cell(mx.Cell, 6); }));
  append(base, {" ", " "});
  append(base, captured([&] { crystallographic_symmetry::write_spacegroup(mx.SpG, 6); }));
  base.push_back(" ");
  // Neither free atoms nor molecules: the listing ends after the group.
  EXPECT_EQ(captured([&] { mc::write_molecular_crystal(mx); }), base);

  mx.N_Free = 1;
  mx.Atm.allocate(1);
  mx.Atm(1).lab = "Na1       ";
  mx.Atm(1).chem_symb = "Na";
  mx.N_Mol = 2;
  mx.Mol.allocate(2);
  mx.Mol(1) = make_molecule('C', {{0, 0, 0}});
  mx.Mol(2) = make_molecule('Z', {{0, 0, 0}, {1, 0, 0}});
  // The full listing begins with the same lines, so a copy of base is extended instead of being
  // built again.
  auto want = base;
  want.push_back(" ");
  append(want, captured([&] { mc::write_free_atoms(mx.Atm, 1, 6); }));
  want.push_back(" ");
  // Each molecule has a blank line before and after it, which leaves two in a row between
  // neighbours.
  for (int k = 1; k <= 2; ++k) {
    want.push_back(" ");
    append(want, captured([&] { mc::write_molecule(mx.Mol(k), 6); }));
    want.push_back(" ");
  }
  EXPECT_EQ(captured([&] { mc::write_molecular_crystal(mx); }), want);
}
