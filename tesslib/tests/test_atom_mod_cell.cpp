// atom_module: the atoms-in-cell record, its allocation and copies, the
// expansion of an asymmetric unit, the atoms of the cell with their
// multiplicities, and the merging of atoms with density peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fortio.h"

namespace am = atom_module;
namespace ct = crystal_types;
namespace cs = crystallographic_symmetry;

namespace {

cs::spacegroup_type group(const char* symbol) {
  cs::spacegroup_type g;
  cs::set_spacegroup(symbol, g);
  EXPECT_FALSE(cs::err_symm) << symbol << ": " << cs::err_symm_mess;
  return g;
}

ct::crystal_cell_type cubic(float a) {
  ct::crystal_cell_type c;
  ct::set_crystal_cell({a, a, a}, {90.0f, 90.0f, 90.0f}, c);
  return c;
}

am::atom_type atom(const char* lab, cs::rvec3 x, float occ = 1.0f) {
  am::atom_type a;
  a.lab = fortio::fixlen(lab, 10);
  a.chem_symb = fortio::fixlen(std::string_view(lab).substr(0, 2), 2);
  a.x = x;
  a.occ = occ;
  return a;
}

am::atom_list_type list_of(const std::vector<am::atom_type>& atoms) {
  am::atom_list_type l;
  am::allocate_atom_list(static_cast<int>(atoms.size()), l);
  for (int i = 1; i <= l.natoms; ++i) l.atom(i) = atoms[static_cast<std::size_t>(i - 1)];
  return l;
}

void expect_near3(const cs::rvec3& a, const cs::rvec3& b, float tol = 1e-5f) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

}  // namespace

// ------------------------------------------------------------- allocation

TEST(AtomsCell, AllocationExtentsAndContents) {
  struct row {
    int na, m;
    float d;
    int nat, neighbours;
  };
  // 0.74048 (3.0/1.1)^3 = 15.02; at 1.0 angstrom the estimate 1 is below nat.
  for (const row& r : {row{2, 4, 3.0f, 8, 15}, row{2, 4, 1.0f, 8, 8}, row{1, 1, 3.3f, 1, 20},
                       row{3, 2, 0.0f, 6, 6}, row{2, 4, -5.0f, 8, 8}}) {
    am::init_err_atmd();
    am::atoms_cell_type ac;
    am::allocate_atoms_cell(r.na, r.m, r.d, ac);
    EXPECT_FALSE(am::err_atmd);
    EXPECT_EQ(ac.nat, r.nat);
    EXPECT_EQ(ac.max_neighbours(), r.neighbours) << r.d;
    EXPECT_EQ(ac.atom_capacity(), r.nat);
    EXPECT_EQ(ac.ddist.size(), r.nat * r.neighbours);
    EXPECT_EQ(ac.ddlab.size(), r.nat * r.neighbours);
    EXPECT_EQ(ac.noms(r.nat), std::string(10, ' '));
    EXPECT_EQ(ac.ddlab(1), std::string(8, ' '));
    EXPECT_EQ(ac.neighb_atom(r.nat, r.neighbours), 0);
    EXPECT_EQ(ac.ndist, 0);
  }
  // A negative count leaves empty arrays and the count as given.
  am::atoms_cell_type neg;
  am::allocate_atoms_cell(-2, 1, 3.0f, neg);
  EXPECT_FALSE(am::err_atmd);
  EXPECT_EQ(neg.nat, -2);
  EXPECT_TRUE(neg.noms.allocated());
  EXPECT_EQ(neg.noms.size(), 0);
}

TEST(AtomsCell, ReallocationKeepsShapesAndRefusesWhatDoesNotFit) {
  am::init_err_atmd();
  am::atoms_cell_type ac;
  am::allocate_atoms_cell(2, 4, 3.0f, ac);
  ac.noms(3) = "Fe1_2     ";
  ac.xyz(3) = {0.5f, 0.5f, 0.5f};
  ac.neighb_atom(8, 15) = 7;
  ac.ddlab(120) = "Fe1 O2  ";
  ac.ndist = 4;
  // A smaller request keeps the first shapes and clears the contents.
  am::allocate_atoms_cell(1, 4, 1.0f, ac);
  EXPECT_FALSE(am::err_atmd);
  EXPECT_EQ(ac.nat, 4);
  EXPECT_EQ(ac.noms.size(), 8);
  EXPECT_EQ(ac.max_neighbours(), 15);
  EXPECT_EQ(ac.noms(3), std::string(10, ' '));
  expect_near3(ac.xyz(3), {0, 0, 0}, 0.0f);
  EXPECT_EQ(ac.neighb_atom(8, 15), 0);
  EXPECT_EQ(ac.ddlab(120), std::string(8, ' '));
  EXPECT_EQ(ac.ndist, 0);
  // A larger one would leave nat above the arrays: refused, record unchanged.
  ac.noms(1) = "kept      ";
  am::allocate_atoms_cell(3, 4, 3.0f, ac);
  EXPECT_TRUE(am::err_atmd);
  EXPECT_EQ(ac.nat, 4);
  EXPECT_EQ(ac.noms(1), "kept      ");
  // Released, the record takes the new shapes; nat survives the release.
  am::deallocate_atoms_cell(ac);
  EXPECT_EQ(ac.nat, 4);
  EXPECT_FALSE(ac.noms.allocated());
  EXPECT_FALSE(ac.neighb_atom.allocated());
  am::init_err_atmd();
  am::allocate_atoms_cell(3, 4, 3.0f, ac);
  EXPECT_FALSE(am::err_atmd);
  EXPECT_EQ(ac.nat, 12);
  EXPECT_EQ(ac.max_neighbours(), 15);
}

TEST(AtomsCell, SizesBeyondThirtyTwoBitCountsAreRefused) {
  struct row {
    int na, m;
    float d;
  };
  for (const row& r : {row{100000, 100000, 1.0f}, row{-100000, 100000, 1.0f}, row{1, 1, 1.0e4f},
                       row{1, 1, std::nanf("")}, row{1000, 1, 200.0f}}) {
    am::init_err_atmd();
    am::atoms_cell_type ac;
    am::allocate_atoms_cell(r.na, r.m, r.d, ac);
    EXPECT_TRUE(am::err_atmd) << r.na << " " << r.m << " " << r.d;
    EXPECT_FALSE(ac.noms.allocated());
    EXPECT_EQ(ac.nat, 0);
  }
}

TEST(AtomsCell, CopiesBetweenRecordAndList) {
  am::atom_list_type l = list_of({atom("Fe1", {0.1f, 0.2f, 0.3f}, 0.5f), atom("O2", {0.4f, 0.5f, 0.6f})});
  l.atom(1).varf[0] = 3.5f;
  l.atom(1).charge = 3.0f;
  am::atoms_cell_type ac;
  am::allocate_atoms_cell(2, 2, 1.0f, ac);
  ac.charge(1) = -2.0f;
  ac.moment(2) = 4.5f;
  am::init_err_atmd();
  am::atom_list_to_cell(l, ac);
  EXPECT_FALSE(am::err_atmd);
  EXPECT_EQ(ac.nat, 2);
  EXPECT_EQ(ac.noms(2), "O2        ");
  expect_near3(ac.xyz(1), {0.1f, 0.2f, 0.3f}, 0.0f);
  EXPECT_EQ(ac.var_free(1)[0], 3.5f);
  EXPECT_EQ(ac.charge(1), -2.0f);  // charges are not copied

  am::atom_list_type back;
  am::allocate_atom_list(3, back);
  back.atom(1).biso = 2.0f;
  back.atom(1).utype = "beta";
  am::atoms_cell_to_list(ac, back);
  EXPECT_FALSE(am::err_atmd);
  EXPECT_EQ(back.natoms, 2);
  EXPECT_EQ(back.atom(1).lab, "Fe1       ");
  EXPECT_EQ(back.atom(1).chem_symb, "Fe");
  EXPECT_EQ(back.atom(1).occ, 1.0f);
  EXPECT_EQ(back.atom(1).biso, 0.0f);
  EXPECT_EQ(back.atom(1).utype, "beta");  // left as it was
  EXPECT_EQ(back.atom(1).charge, -2.0f);
  EXPECT_EQ(back.atom(2).moment, 4.5f);
  EXPECT_EQ(back.atom(1).varf[0], 3.5f);

  // Counts above what the other side holds are refused without a write.
  am::atom_list_type small;
  am::allocate_atom_list(1, small);
  am::atoms_cell_to_list(ac, small);
  EXPECT_TRUE(am::err_atmd);
  EXPECT_EQ(small.natoms, 1);
  EXPECT_EQ(small.atom(1).lab, std::string(10, ' '));
  am::init_err_atmd();
  am::atoms_cell_type tiny;
  am::allocate_atoms_cell(1, 1, 1.0f, tiny);
  am::atom_list_to_cell(l, tiny);
  EXPECT_TRUE(am::err_atmd);
  EXPECT_EQ(tiny.nat, 1);
  am::init_err_atmd();
  l.natoms = 5;  // above the atoms the list holds
  am::atom_list_to_cell(l, ac);
  EXPECT_TRUE(am::err_atmd);
  EXPECT_EQ(ac.nat, 2);
}

// --------------------------------------------------------------- expansion

TEST(AtomsCellExpansion, CentreAtOriginLabelsOccupanciesAndInactiveAtoms) {
  const cs::spacegroup_type p1bar = group("P -1");
  ASSERT_EQ(p1bar.num_reduced_ops, 1);
  ASSERT_EQ(p1bar.centre_kind, 2);
  am::atom_list_type a = list_of({atom("Fe1", {0.1f, 0.2f, 0.3f}), atom("O1", {0.0f, 0.0f, 0.0f}, 0.5f),
                                  atom("Oxygen1234", {0.1f, 0.1f, 0.1f}), atom("Oxygen123", {0.2f, 0.1f, 0.1f}),
                                  atom("Skip", {0.3f, 0.3f, 0.3f})});
  a.atom(1).mult = 7;
  a.atom(5).active = false;
  for (bool conventional : {false, true}) {
    am::atom_list_type b;
    am::init_err_atmd();
    am::atlist1_extencell_atlist2(p1bar, a, b, conventional);
    EXPECT_FALSE(am::err_atmd);
    ASSERT_EQ(b.natoms, 7);
    EXPECT_EQ(b.atom(1).lab, "Fe1       ");
    EXPECT_EQ(b.atom(1).mult, 7);  // the first copy keeps its fields
    EXPECT_EQ(b.atom(2).lab, "Fe1_2     ");
    EXPECT_EQ(b.atom(2).mult, 1);
    expect_near3(b.atom(2).x, {0.9f, 0.8f, 0.7f});
    EXPECT_EQ(b.atom(3).lab, "O1        ");
    EXPECT_FLOAT_EQ(b.atom(3).occ, 1.0f);  // on the centre: the occupancy is summed
    EXPECT_EQ(b.atom(4).lab, "Oxygen1234");
    EXPECT_EQ(b.atom(5).lab, "Oxygen1234");
    EXPECT_EQ(b.atom(7).lab, "Oxygen123_");
  }
}

TEST(AtomsCellExpansion, ImagesEqualModuloTheLatticeAreOneAtom) {
  // (1/2, 1/2, 1 - 2e-6) lies on the centre at (1/2, 1/2, 0): its image
  // reduced into the cell is near 0, the atom itself near 1.
  const cs::spacegroup_type p1bar = group("P -1");
  am::atom_list_type a = list_of({atom("Cu1", {0.5f, 0.5f, 0.999998f}, 0.5f)});
  am::atom_list_type b;
  am::atlist1_extencell_atlist2(p1bar, a, b, true);
  ASSERT_EQ(b.natoms, 1);
  EXPECT_FLOAT_EQ(b.atom(1).occ, 1.0f);
  // In a C-centred cell, the primitive expansion takes copies related by a
  // centring vector as one atom; the conventional one keeps both.
  const cs::spacegroup_type c2m = group("C 1 2/m 1");
  am::atom_list_type s = list_of({atom("Na1", {0.25f, 0.25f, 0.0f})});  // 4e: -1 at 1/4,1/4,0
  am::atom_list_type prim, conv;
  am::atlist1_extencell_atlist2(c2m, s, prim, false);
  am::atlist1_extencell_atlist2(c2m, s, conv, true);
  EXPECT_EQ(prim.natoms, 2);
  EXPECT_EQ(conv.natoms, 4);
  EXPECT_EQ(cs::get_multip_pos(s.atom(1).x, c2m), 4);
}

TEST(AtomsCellExpansion, CentreAwayFromTheOriginGivesTheWholeOrbit) {
  // Origin choice 1 of P n n n: the inversion centre is at (1/4, 1/4, 1/4)
  // and the reduced set holds four operators.
  const cs::spacegroup_type g = group("P n n n:1");
  ASSERT_EQ(g.centre_kind, 0);
  ASSERT_EQ(g.num_reduced_ops, 4);
  am::atom_list_type a = list_of({atom("C1", {0.1f, 0.2f, 0.3f}), atom("C2", {0.25f, 0.25f, 0.25f})});
  for (bool conventional : {false, true}) {
    am::atom_list_type b;
    am::atlist1_extencell_atlist2(g, a, b, conventional);
    ASSERT_EQ(b.natoms, 8 + 4);
    EXPECT_EQ(b.atom(8).lab, "C1_8      ");
    EXPECT_EQ(b.atom(9).lab, "C2        ");
    EXPECT_FLOAT_EQ(b.atom(9).occ, 2.0f);
  }
}

TEST(AtomsCellExpansion, BadCountIsRefusedAndOutputLeftAlone) {
  const cs::spacegroup_type g = group("P -1");
  am::atom_list_type a = list_of({atom("Fe1", {0.1f, 0.2f, 0.3f})});
  a.natoms = 2;
  am::atom_list_type b = list_of({atom("Old", {0, 0, 0})});
  am::init_err_atmd();
  am::atlist1_extencell_atlist2(g, a, b, true);
  EXPECT_TRUE(am::err_atmd);
  ASSERT_EQ(b.natoms, 1);
  EXPECT_EQ(b.atom(1).lab, "Old       ");
  am::init_err_atmd();
}

// -------------------------------------------------------------------- multi

TEST(AtomsCellMulti, ListingOfThePrimitiveCell) {
  const cs::spacegroup_type g = group("P -1");
  am::atom_list_type a = list_of({atom("Fe1abcdef", {0.1f, 0.2f, 1.3f}), atom("O1", {0.0f, 0.5f, 0.0f})});
  a.atom(1).moment = 4.25f;
  a.atom(1).charge = 3.0f;
  am::atoms_cell_type ac;
  am::allocate_atoms_cell(2, g.multiplicity, 1.0f, ac);
  std::vector<std::string> lines;
  {
    fortio::capture_output out(31);
    am::multi(31, true, false, g, a, ac);
    lines = out.lines();
  }
  const std::vector<std::string> expected = {
      "",
      "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ",
      "     =========================================== ",
      "",
      "",
      " => Equivalent positions of atom: Fe1ab",
      "       Fe1ab     0.10000   0.20000   1.30000   M =  4.250 Q =  3.000",
      "       Fe1ab     0.90000   0.80000   0.70000   M =  4.250 Q =  3.000",
      "",
      " => Equivalent positions of atom: O1   ",
      "       O1_1      0.00000   0.50000   0.00000   M =  0.000 Q =  0.000",
      "",
      "",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(ac.nat, 3);
  EXPECT_EQ(ac.noms(1), "Fe1ab_1   ");
  EXPECT_EQ(ac.noms(2), "Fe1ab_2   ");
  EXPECT_EQ(ac.noms(3), "O1_1      ");
  expect_near3(ac.xyz(1), {0.1f, 0.2f, 1.3f}, 0.0f);  // the first position as given
  EXPECT_EQ(ac.moment(2), 4.25f);
  EXPECT_EQ(a.atom(1).mult, 2);
  EXPECT_EQ(a.atom(2).mult, 1);
}

TEST(AtomsCellMulti, ConventionalCellHoldsTheCentringCopies) {
  // F m -3 m: 4a has 4 positions, 8c 8 and the general position 192 in the
  // conventional cell; the primitive cell holds a quarter of them.
  const cs::spacegroup_type g = group("F m -3 m");
  am::atom_list_type a = list_of({atom("Na", {0, 0, 0}), atom("F", {0.25f, 0.25f, 0.25f}),
                                  atom("X", {0.11f, 0.23f, 0.37f})});
  for (bool conventional : {false, true}) {
    am::atoms_cell_type ac;
    am::allocate_atoms_cell(3, g.multiplicity, 1.0f, ac);
    {
      fortio::capture_output out(32);
      am::multi(32, false, conventional, g, a, ac);
      EXPECT_TRUE(out.text().empty());  // printing off writes nothing
    }
    const int f = conventional ? 4 : 1;
    EXPECT_EQ(a.atom(1).mult, 1 * f);
    EXPECT_EQ(a.atom(2).mult, 2 * f);
    EXPECT_EQ(a.atom(3).mult, 48 * f);
    EXPECT_EQ(ac.nat, 51 * f);
    EXPECT_EQ(ac.noms(f + 1), "F_1       ");
    EXPECT_EQ(ac.noms(f + 2), "F_2       ");
    EXPECT_EQ(ac.noms(3 * f + 10), "X_10      ");
    if (conventional) {
      EXPECT_EQ(ac.noms(12 + 100), "X_**      ");
    }
  }
}

TEST(AtomsCellMulti, NoRoomForEveryCopyIsRefused) {
  const cs::spacegroup_type g = group("P -1");
  am::atom_list_type a = list_of({atom("Fe1", {0.1f, 0.2f, 0.3f}), atom("Fe2", {0.3f, 0.2f, 0.1f})});
  am::atoms_cell_type ac;
  am::allocate_atoms_cell(3, 1, 1.0f, ac);  // room for 3 of the 4 copies
  am::init_err_atmd();
  {
    fortio::capture_output out(33);
    am::multi(33, true, true, g, a, ac);
    EXPECT_TRUE(out.text().empty());
  }
  EXPECT_TRUE(am::err_atmd);
  EXPECT_EQ(ac.nat, 3);
  EXPECT_EQ(ac.noms(1), std::string(10, ' '));
  EXPECT_EQ(a.atom(1).mult, 1);
  am::init_err_atmd();
}

// -------------------------------------------------------------------- peaks

TEST(AtomsCellPeaks, PeaksAloneBecomePseudoAtoms) {
  const cs::spacegroup_type g = group("P -1");
  const std::vector<am::peak_type> peaks = {{0.1f, 0.2f, 0.3f, 5.5f}, {0.0f, 0.0f, 0.0f, 4.0f}, {0.5f, 0.1f, 0.2f, 3.0f}};
  am::atom_list_type none;
  am::allocate_atom_list(0, none);
  am::atom_list_type b;
  am::merge_atoms_peaks(cubic(5.0f), none, 3, peaks, g, b);
  ASSERT_EQ(b.natoms, 3);
  const char* labels[] = {"Pk_1      ", "Pk_2      ", "Pk_3      "};
  const int mults[] = {2, 1, 2};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(b.atom(i).lab, labels[i - 1]);
    EXPECT_EQ(b.atom(i).chem_symb, "**");
    EXPECT_EQ(b.atom(i).occ, peaks[static_cast<std::size_t>(i - 1)][3]);
    EXPECT_EQ(b.atom(i).mult, mults[i - 1]);
    EXPECT_TRUE(b.atom(i).active);
  }
}

TEST(AtomsCellPeaks, PeaksCloseToAtomsThroughSymmetryAndAcrossCellEdges) {
  // Cubic 10 angstrom cell, P -1. A peak 0.2 angstrom from the inverted image
  // of O1 is O1's; 0.3 angstrom from Fe1 it stays a peak; a peak at 0.005
  // beside an atom at 0.99 (0.15 angstrom across the cell edge) is Mn1's.
  const cs::spacegroup_type g = group("P -1");
  am::atom_list_type a = list_of({atom("Fe1", {0.2f, 0.2f, 0.2f}), atom("O1", {0.1f, 0.3f, 0.4f}),
                                  atom("Mn1", {0.99f, 0.3f, 0.4f}), atom("Zn1", {0.6f, 0.7f, 0.8f})});
  const std::vector<am::peak_type> peaks = {{0.23f, 0.2f, 0.2f, 9.0f},  {0.92f, 0.7f, 0.6f, 8.0f},
                                            {0.005f, 0.3f, 0.4f, 7.0f}, {0.5f, 0.5f, 0.0f, 1.0f},
                                            {0.6f, 0.7f, 0.8f, 6.0f},   {0.6f, 0.7f, 0.81f, 5.0f}};
  am::atom_list_type b;
  am::init_err_atmd();
  am::merge_atoms_peaks(cubic(10.0f), a, 6, peaks, g, b);
  EXPECT_FALSE(am::err_atmd);
  ASSERT_EQ(b.natoms, 4 + 2);
  // Matched atoms first, the last matching peak winning (Zn1: peaks 5 and 6).
  EXPECT_EQ(b.atom(1).lab, "O1        ");
  EXPECT_EQ(b.atom(1).chem_symb, " 2");
  EXPECT_EQ(b.atom(2).lab, "Mn1       ");
  EXPECT_EQ(b.atom(2).chem_symb, " 3");
  EXPECT_EQ(b.atom(3).lab, "Zn1       ");
  EXPECT_EQ(b.atom(3).chem_symb, " 6");
  EXPECT_EQ(b.atom(4).lab, "Fe1       ");
  EXPECT_EQ(b.atom(4).chem_symb, "Fe");
  // Peaks that match no atom follow, named by their place in the list.
  EXPECT_EQ(b.atom(5).lab, "Pk_5      ");
  expect_near3(b.atom(5).x, {0.23f, 0.2f, 0.2f}, 0.0f);
  EXPECT_EQ(b.atom(6).lab, "Pk_6      ");
  EXPECT_EQ(b.atom(6).mult, 1);
  EXPECT_EQ(b.atom(6).occ, 1.0f);

  // More peaks than given: refused, the output left alone.
  am::merge_atoms_peaks(cubic(10.0f), a, 7, peaks, g, b);
  EXPECT_TRUE(am::err_atmd);
  EXPECT_EQ(b.natoms, 6);
  am::init_err_atmd();
}
