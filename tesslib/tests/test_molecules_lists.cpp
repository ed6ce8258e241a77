// molecular_crystals: molecules to atom lists, empirical formulas (weights
// against python3-periodictable, tests/data/molecules/weights_periodictable.txt
// from tools/make_molecules_weights.py) and Z-matrices against Open Babel
// (tests/data/molecules/zmatrix_obabel.txt from tools/make_molecules_zmatrix.py).
#include <fstream>
#include <sstream>

#include "TSLB_chem_scatt.h"
#include "test_molecules_common.h"

using namespace mol_test;
namespace sct = scattering_chemical_tables;

namespace {

// The cell is built once, on first use, and the reference stays valid for the whole run, so tests
// can take its address. Its 100 degree angle keeps it from being orthogonal, so a conversion that
// only divided by the edge lengths would not pass.
const crystal_types::crystal_cell_type& cell() {
  static const auto c = make_cell({6.0f, 7.0f, 8.0f}, {90.0f, 100.0f, 90.0f});
  return c;
}

}  // namespace

TEST(MolecToAtomlist, KindsAndCells) {
  mc::init_err_molec();
  atom_module::atom_list_type atm;
  mc::molecule_type empty;
  mc::molec_to_atomlist(empty, atm, "C", &cell());
  EXPECT_FALSE(mc::err_molec);
  EXPECT_EQ(atm.natoms, 0);

  // Molecule arrays count from 0 and the atom list from 1, so `mocc[1]` set below must turn up in
  // `atom(2)`.
  mc::molecule_type f = make_molecule('F', {{0.1f, 0.2f, 0.3f}, {0.2f, 0.2f, 0.3f}}, {"Fe2+", "O"});
  f.mocc[1] = 21.0f;
  f.lbiso[0] = 4;
  mc::molec_to_atomlist(f, atm);  // fractional to fractional: no cell needed
  ASSERT_FALSE(mc::err_molec);
  ASSERT_EQ(atm.natoms, 2);
  const auto& a = atm.atom(1);
  // Labels arrive padded with blanks to ten characters.
  EXPECT_EQ(a.lab, "A1        ");
  // The full species text is kept here, while `chem_symb` gets the bare element: "Fe2+" gives
  // "Fe".
  EXPECT_EQ(a.aux_symb, "Fe2+");
  EXPECT_EQ(a.chem_symb, "Fe");
  EXPECT_EQ(a.x, (rvec3{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(a.lbiso, 4);
  EXPECT_EQ(atm.atom(2).mocc, 21.0f);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(atm.atom(i).mult, 1);
    EXPECT_TRUE(atm.atom(i).active);
    EXPECT_EQ(atm.atom(i).utype, "none");
    EXPECT_EQ(atm.atom(i).thtype, "isotr");
  }

  mc::molecule_type c = make_molecule('C', {{0, 0, 0}, {1.4f, 0, 0}});
  // With no target given the result is fractional, so a Cartesian molecule needs a cell. The list
  // still held two atoms from the call before; the failure empties it.
  mc::molec_to_atomlist(c, atm);
  EXPECT_EQ(mess(), "You need the Cell_Type on this routine");
  EXPECT_EQ(atm.natoms, 0);
  mc::init_err_molec();
  mc::molec_to_atomlist(c, atm, "F", &cell());  // not placed: the conversion refuses
  EXPECT_EQ(mess(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
  EXPECT_EQ(atm.natoms, 0);

  mc::init_err_molec();
  // A leading blank in the target is accepted. In Cartesian output the first atom becomes the
  // origin, hence exact zeros for a molecule that starts at (0.1, 0.2, 0.3).
  mc::molec_to_atomlist(f, atm, " C", &cell());
  ASSERT_FALSE(mc::err_molec);
  EXPECT_EQ(atm.atom(1).x, (rvec3{0, 0, 0}));
  EXPECT_EQ(f.Coordinates_Type, 'F');  // the molecule itself is not changed
  // The target is case sensitive: "c" does not select Cartesian, and the coordinates come out
  // fractional as they went in.
  mc::molec_to_atomlist(f, atm, "c", &cell());
  EXPECT_EQ(atm.atom(1).x, (rvec3{0.1f, 0.2f, 0.3f}));

  mc::molecule_type z = make_molecule('Z', {{0, 0, 0}, {1.5f, 0, 0}, {1, 90, 0}});
  // The third atom hangs on atom 1, not on atom 2: length 1 at 90 degrees to the bond along x puts
  // it at (0, 1, 0). Hung on atom 2 it would have x = 1.5.
  z.Conn[2] = {1, 0, 0};
  mc::molec_to_atomlist(z, atm, "C");
  ASSERT_FALSE(mc::err_molec);
  EXPECT_VEC3_NEAR(atm.atom(3).x, 0, 1, 0, 1e-6);
}

TEST(MolcrysToAtomlist, FreeAtomsThenPlacedMolecules) {
  mc::init_err_molec();
  mc::molecular_crystal_type mx;
  mx.Cell = cell();
  mx.N_Free = 2;
  mx.Atm.allocate(2);
  mx.Atm(1).lab = "Na1";
  mx.Atm(2).lab = "Cl1";
  mx.N_Mol = 2;
  mx.Mol.allocate(2);
  mx.Mol(1) = make_molecule('C', {{0, 0, 0}, {1.2f, 0, 0}, {0, 1.1f, 0}});
  mx.Mol(1).Placed = true;
  mx.Mol(1).Rotation_Kind = 'P';
  mx.Mol(1).Centre = {0.5f, 0.5f, 0.5f};
  mx.Mol(2) = make_molecule('F', {{0.1f, 0.1f, 0.1f}});  // not placed: left out
  atom_module::atom_list_type atm;
  mc::molcrys_to_atomlist(mx, atm);
  ASSERT_FALSE(mc::err_molec) << mess();
  // Two free atoms plus the three of the placed molecule.
  ASSERT_EQ(atm.natoms, 5);
  EXPECT_EQ(atm.atom(1).lab, "Na1");
  EXPECT_EQ(atm.atom(2).lab, "Cl1");
  EXPECT_EQ(fortio::trim(atm.atom(3).lab), "A1");
  EXPECT_VEC3_NEAR(atm.atom(3).x, 0.5, 0.5, 0.5, 1e-6);
  // Atom 4 lies 1.2 along Cartesian x from the centre, so its fractional shift is 1.2 times the
  // first column of the Cartesian-to-crystal matrix.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(atm.atom(4).x[k], 0.5 + cell().Orth_Cr_cel[k][0] * 1.2, 1e-5);

  // A failing molecule stops the list after what was done.
  mx.Mol(2) = make_molecule('C', {{0, 0, 0}});
  mx.Mol(2).Placed = true;
  mx.Mol(1).Coordinates_Type = 'Q';  // no conversion: carried as it is
  mc::molcrys_to_atomlist(mx, atm);
  EXPECT_FALSE(mc::err_molec);
  // The list is rebuilt, not appended to: 2 free atoms, 3 from the molecule of type 'Q' and 1 from
  // the second molecule, now placed, with no error raised.
  EXPECT_EQ(atm.natoms, 6);
}

TEST(EmpiricFormula, TextsWeightsAndTheElementTable) {
  struct row {
    std::vector<std::string> symbols;
    const char* formula;
  };
  // Elements follow the order of the element table, not that of the input or the alphabet: O, H, H
  // gives "H2O1". Case is ignored, a count of 1 is written out, D is counted apart from H, and
  // unknown symbols add nothing.
  const row rows[] = {{{"O", "H", "H"}, "H2O1"},
                      {{"c", "C", "H", "h"}, "H2C2"},
                      {{"D", "O", "H"}, "H1O1D1"},
                      {{"Xx", "Qq"}, ""}};
  for (const auto& r : rows) {
    atom_module::atom_list_type atm;
    atom_module::allocate_atom_list(static_cast<int>(r.symbols.size()), atm);
    for (std::size_t i = 0; i < r.symbols.size(); ++i) atm.atom(static_cast<int>(i) + 1).chem_symb = fortio::fixlen(r.symbols[i], 2);
    std::string formula;
    // Starts at an impossible weight, so the 0 expected for unknown symbols shows that the routine
    // wrote it.
    float w = -1.0f;
    mc::empiric_formula_fatom(atm, formula, &w);
    EXPECT_EQ(formula, r.formula);
    if (std::string(r.formula).empty()) {
      EXPECT_EQ(w, 0.0f);
    }
  }
  // A fixed-length text keeps its length and cuts the formula.
  atom_module::atom_list_type atm;
  atom_module::allocate_atom_list(3, atm);
  for (int i = 1; i <= 3; ++i) atm.atom(i).chem_symb = i == 3 ? "O " : "H ";
  // The length on entry decides: an empty string grows to fit the formula, while a non-empty one
  // is treated as fixed. "H2O1" cut to three characters leaves "H2O".
  std::string f3(3, '#');
  mc::empiric_formula_fatom(atm, f3);
  EXPECT_EQ(f3, "H2O");
  // 100000 atoms do not fit the count field.
  atom_module::allocate_atom_list(100000, atm);
  for (auto& a : atm.atom) a.chem_symb = "C ";
  std::string big;
  mc::empiric_formula_fatom(atm, big);
  // The count field is five characters wide, so 99999 is the largest count that prints; a wider
  // one fills the field with asterisks, as Fortran does.
  EXPECT_EQ(big, "C*****");

  // The element table is left as the caller had it.
  sct::remove_chem_info();
  std::string f;
  mc::empiric_formula_fatom(atm, f);
  EXPECT_FALSE(sct::Chem_Info.allocated());
  sct::set_chem_info();
  mc::empiric_formula_fatom(atm, f);
  EXPECT_TRUE(sct::Chem_Info.allocated());
  // An empty list must still overwrite the weight and leave a loaded table in place.
  atom_module::atom_list_type none;
  float w = 5.0f;
  mc::empiric_formula_fatom(none, f, &w);
  EXPECT_EQ(w, 0.0f);
  EXPECT_TRUE(sct::Chem_Info.allocated());
}

TEST(EmpiricFormula, MoleculesAndCrystals) {
  mc::molecule_type m = make_molecule('C', {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {"O2-", "H", "H"});
  std::string f;
  float w = 0.0f;
  mc::empiric_formula_molec(m, f, &w);
  EXPECT_EQ(f, "H2O1");  // the chemical symbol drops the digit
  EXPECT_NEAR(w, 2 * 1.00797 + 15.9994, 1e-3);

  mc::molecular_crystal_type mx;
  mx.N_Mol = 1;
  mx.Mol.allocate(1);
  // Unlike `molcrys_to_atomlist`, which leaves out molecules that are not placed, the formula
  // needs no positions.
  mx.Mol(1) = m;  // not placed: counted all the same
  // Emptied because the old text would fix the length: the "H2" left by this call would otherwise
  // cut the next result, "H2Na1", back to "H2".
  f.clear();
  mc::empiric_formula_molcrys(mx, f);
  EXPECT_EQ(f, "H2");  // "O2" matches no element
  mx.N_Free = 1;
  mx.Atm.allocate(1);
  mx.Atm(1).chem_symb = "Na";
  f.clear();
  mc::empiric_formula_molcrys(mx, f, &w);
  EXPECT_EQ(f, "H2Na1");
  mc::molecular_crystal_type empty;
  std::string fixed(6, '#');
  mc::empiric_formula_molcrys(empty, fixed, &w);
  // A fixed-length text is blanked for an empty crystal, not shortened.
  EXPECT_EQ(fixed, "      ");
  EXPECT_EQ(w, 0.0f);
}

TEST(EmpiricFormula, WeightsAgreeWithPeriodictable) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/molecules/weights_periodictable.txt");
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name, sym;
    double mass = 0.0;
    s >> name >> mass;
    std::vector<std::string> symbols;
    while (s >> sym) symbols.push_back(sym);
    // Only the symbols matter for the weight, so all atoms sit at the origin.
    mc::molecule_type m = make_molecule('C', std::vector<rvec3>(symbols.size()), symbols);
    std::string f;
    float w = 0.0f;
    mc::empiric_formula_molec(m, f, &w);
    // The element table holds another compilation of standard weights; they
    // agree to a few parts in 10^5.
    EXPECT_NEAR(w, mass, 1e-4 * mass) << name << " " << f;
    ++cases;
  }
  // If the data file could not be opened the loop would run zero times; this count makes that a
  // failure.
  EXPECT_GE(cases, 10);
}

// ------------------------------------------------------- Z-matrices
namespace {

// The vectors run in parallel: entry i of each belongs to atom i + 1.
struct obabel_molecule {
  std::string name;
  std::vector<std::string> symbols;
  std::vector<rvec3> xyz;
  std::vector<mc::ivec3> refs;
  std::vector<rvec3> z;  // distance, angle, dihedral (IUPAC, [0, 360))
};

// Rows of "xyz" and "z" go to the molecule opened last, so a "molecule" line must come before
// them. The symbol on a "z" row is read only to step over it. An unreadable file gives an empty
// vector.
std::vector<obabel_molecule> obabel_molecules() {
  std::vector<obabel_molecule> r;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/molecules/zmatrix_obabel.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "molecule") {
      r.emplace_back();
      s >> r.back().name;
    } else if (tag == "xyz") {
      std::string sym;
      rvec3 x{};
      s >> sym >> x[0] >> x[1] >> x[2];
      r.back().symbols.push_back(sym);
      r.back().xyz.push_back(x);
    } else if (tag == "z") {
      std::string sym;
      mc::ivec3 c{};
      rvec3 z{};
      s >> sym >> c[0] >> c[1] >> c[2] >> z[0] >> z[1] >> z[2];
      r.back().refs.push_back(c);
      r.back().z.push_back(z);
    }
  }
  return r;
}

// Difference of two angles in degrees, brought into -180 to 180 so that whole turns do not count:
// 60 against -300 gives 360, which reduces to 0.
double angle_diff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

}  // namespace

TEST(ZmatrixAgainstOpenBabel, SameReferencesSameInternalCoordinates) {
  const auto mols = obabel_molecules();
  ASSERT_GE(mols.size(), 5u);
  for (const auto& ob : mols) {
    SCOPED_TRACE(ob.name);
    mc::init_err_molec();
    mc::molecule_type m = make_molecule('C', ob.xyz, ob.symbols);
    m.Conn = ob.refs;
    // Lengths, angles and torsions can be compared only when both sides measure from the same
    // reference atoms, so the connectivity is supplied, not left to the routine.
    m.Conn_Given = true;
    mc::molecule_type z;
    mc::cartesian_to_zmatrix(m, &z);
    ASSERT_FALSE(mc::err_molec) << mess();
    // The first atom has no internal coordinates, the second only a length, the third also an
    // angle; torsions start with the fourth.
    for (std::size_t i = 1; i < ob.xyz.size(); ++i) {
      EXPECT_NEAR(z.I_coor[i][0], ob.z[i][0], 1e-4) << "atom " << i + 1;
      if (i >= 2) {
        EXPECT_NEAR(z.I_coor[i][1], ob.z[i][1], 0.01) << "atom " << i + 1;
      }
      // The stored torsion is minus the IUPAC dihedral.
      if (i >= 3) {
        EXPECT_NEAR(angle_diff(z.I_coor[i][2], -ob.z[i][2]), 0.0, 0.01) << "atom " << i + 1;
      }
    }
  }
}

TEST(ZmatrixAgainstOpenBabel, TheirZmatricesRebuildTheMolecules) {
  for (const auto& ob : obabel_molecules()) {
    SCOPED_TRACE(ob.name);
    mc::init_err_molec();
    std::vector<rvec3> z = ob.z;
    // Turns the IUPAC dihedral into the stored sign: 300 becomes -300, the same torsion as 60.
    for (auto& row : z) row[2] = -row[2];
    mc::molecule_type m = make_molecule('Z', z, ob.symbols);
    m.Conn = ob.refs;
    // Converts in place: afterwards `I_coor` holds Cartesian positions, not internal coordinates.
    mc::zmatrix_to_cartesian(m);
    ASSERT_FALSE(mc::err_molec) << mess();
    // Open Babel prints 4 decimals of length and 2 of angle, and torsions in
    // [0, 360): taken as they are.
    for (std::size_t i = 0; i < ob.xyz.size(); ++i)
      for (std::size_t j = i + 1; j < ob.xyz.size(); ++j)
        EXPECT_NEAR(dist(m.I_coor[i], m.I_coor[j]), dist(ob.xyz[i], ob.xyz[j]), 2e-3) << i + 1 << "-" << j + 1;
  }
}
