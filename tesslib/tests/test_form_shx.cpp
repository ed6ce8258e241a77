// io_formats SHELX readers: the SHELX fixtures against cctbx's iotbx.shelx;
// records, instructions that look like atoms, codes, riding U, lattices.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "test_fixture.h"

namespace {

namespace io = io_formats;
namespace cs = crystallographic_symmetry;

using test_fixture::loaded_lines;
using test_fixture::text_lines;

std::string trimmed(const std::string& s) { return fortio::trim(s); }

struct shx_result {
  crystal_types::crystal_cell_type cell;
  cs::spacegroup_type group;
  atom_module::atom_list_type atoms;
};

shx_result read_shx(const std::vector<std::string>& lines) {
  shx_result r;
  io::init_err_form();
  io::readn_set_xtal_shx(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms);
  return r;
}

// ------------------------------------------------------------------ oracle

struct ref_atom {
  std::string label;
  std::vector<double> v;  // x y z occ mult U aniso [beta(6)]
};
struct ref_file {
  std::string name;
  std::vector<double> cell;
  int order = 0;
  std::vector<ref_atom> atoms;
};

std::vector<ref_file> load_reference() {
  std::vector<ref_file> files;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/form_shx/reference.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    double x;
    if (kind == "file") {
      files.emplace_back();
      is >> files.back().name;
    } else if (kind == "cell") {
      while (is >> x) files.back().cell.push_back(x);
    } else if (kind == "group") {
      is >> files.back().order;
    } else if (kind == "atom") {
      ref_atom a;
      is >> a.label;
      while (is >> x) a.v.push_back(x);
      files.back().atoms.push_back(a);
    }
  }
  return files;
}

TEST(FormShx, EveryFileAgreesWithCctbx) {
  const std::vector<ref_file> files = load_reference();
  ASSERT_EQ(files.size(), 7u);
  for (const ref_file& f : files) {
    SCOPED_TRACE(f.name);
    const shx_result r = read_shx(loaded_lines("form_shx/" + f.name));
    ASSERT_FALSE(io::err_form) << io::err_form_mess;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(r.cell.cell[k], f.cell[k], 1e-5 * f.cell[k]);
      EXPECT_NEAR(r.cell.ang[k], f.cell[k + 3], 1e-5 * f.cell[k + 3]);
    }
    EXPECT_EQ(r.group.multiplicity, f.order);
    ASSERT_EQ(r.atoms.natoms, static_cast<int>(f.atoms.size()));
    for (int i = 1; i <= r.atoms.natoms; ++i) {
      const atom_module::atom_type& a = r.atoms.atom(i);
      const ref_atom& e = f.atoms[static_cast<std::size_t>(i - 1)];
      SCOPED_TRACE(e.label);
      EXPECT_EQ(string_utilities::u_case(trimmed(a.lab)), string_utilities::u_case(e.label));
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a.x[k], e.v[k], 1e-6);
      const int mult = static_cast<int>(e.v[4]);
      EXPECT_EQ(a.mult, mult);
      // cctbx keeps the chemical occupancy; ours carries the site's share.
      EXPECT_NEAR(a.occ, e.v[3] * mult / f.order, 1e-6);
      EXPECT_NEAR(a.ueq, e.v[5], 2e-6);
      EXPECT_NEAR(a.biso, io::eight_pi2 * e.v[5], 2e-4);
      if (e.v[6] != 0.0) {
        EXPECT_EQ(trimmed(a.thtype), "aniso");
        EXPECT_EQ(trimmed(a.utype), "beta");
        for (std::size_t k = 0; k < 6; ++k)
          EXPECT_NEAR(a.u[k], e.v[7 + k], 2e-5 * std::fabs(e.v[7 + k]) + 1e-8) << "beta " << k;
      } else {
        EXPECT_EQ(trimmed(a.thtype), "isotr");
      }
    }
  }
}

// The hand-written file: what each of its lines must give.
TEST(FormShx, InstructionsWithNumbersAreNoAtoms) {
  const shx_result r = read_shx(loaded_lines("form_shx/mixed_records.res"));
  ASSERT_FALSE(io::err_form) << io::err_form_mess;
  std::vector<std::string> labels;
  for (int i = 1; i <= r.atoms.natoms; ++i) labels.push_back(trimmed(r.atoms.atom(i).lab));
  EXPECT_EQ(labels, (std::vector<std::string>{"FE1", "O1", "C1", "H1", "H2", "C2", "C3", "C4"}));
  std::map<std::string, const atom_module::atom_type*> by;
  for (int i = 1; i <= r.atoms.natoms; ++i) by[labels[static_cast<std::size_t>(i - 1)]] = &r.atoms.atom(i);
  // Fe on the twofold axis keeps its factor 0.5; O fixed at the centre.
  EXPECT_FLOAT_EQ(by["FE1"]->occ, 0.5f);
  EXPECT_EQ(by["FE1"]->mult, 4);
  EXPECT_EQ(by["FE1"]->chem_symb, "Fe");
  EXPECT_EQ(by["O1"]->x, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(by["O1"]->occ, 0.5f);
  // Free variables 2 (0.7) and 3 (0.4).
  EXPECT_FLOAT_EQ(by["C2"]->occ, 0.7f);
  EXPECT_NEAR(by["C3"]->occ, 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(by["C4"]->occ, 0.4f);
  // H2 rides on C1, the nearest atom before it that is not hydrogen.
  EXPECT_NEAR(by["H1"]->ueq, 1.2f * by["C1"]->ueq, 1e-7);
  EXPECT_NEAR(by["H2"]->ueq, 1.5f * by["C1"]->ueq, 1e-7);
}

// ------------------------------------------------------------------ records

TEST(FormShx, CellZerrLattSymm) {
  const std::vector<std::string> lines = text_lines(
      "TITL  a title line\nCELL 0.71073 5.4307 5.4307 5.4307 90 90 90\n"
      "ZERR 8 0.0002 0.0002 0.0002 0 0 0\nLATT -4\nSYMM -X, -Y, Z\nsymm  -x,y,-z\n"
      "REM nothing\nSYMM Y, X, -Z\nSFAC SI\n");
  std::array<float, 6> v{}, s{};
  float lambda = 0.0f;
  int z = 0, first = 1;
  io::read_shx_cell(lines, first, 9, v, &s, &lambda, &z);
  EXPECT_FLOAT_EQ(lambda, 0.71073f);
  EXPECT_EQ(v, (std::array<float, 6>{5.4307f, 5.4307f, 5.4307f, 90, 90, 90}));
  EXPECT_EQ(z, 8);
  EXPECT_FLOAT_EQ(s[0], 0.0002f);
  EXPECT_EQ(first, 3);
  int latt = 0;
  io::read_shx_latt(lines, first, 9, latt);
  EXPECT_EQ(latt, -4);
  std::vector<std::string> ops(5, std::string(60, ' '));
  int n = 0;
  io::init_err_form();
  io::read_shx_symm(lines, first, 9, n, ops);
  EXPECT_FALSE(io::err_form);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(trimmed(ops[0]), "-X, -Y, Z");
  EXPECT_EQ(trimmed(ops[1]), "-x,y,-z");
  EXPECT_EQ(trimmed(ops[2]), "Y, X, -Z");
  EXPECT_EQ(first, 9);
  std::string title;
  first = 1;
  io::read_shx_titl(lines, first, 9, title);
  EXPECT_EQ(title, "a title line");

  // Too many SYMM records for the array.
  std::vector<std::string> two(2, std::string(60, ' '));
  first = 1;
  io::read_shx_symm(lines, first, 9, n, two);
  EXPECT_TRUE(io::err_form);
  EXPECT_EQ(n, 2);

  // A ZERR count beyond the integers leaves Z unread; its standard deviations are kept.
  for (const char* count : {"3.3e30", "-9.9e307", "3e9"}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> big =
        text_lines(std::string("CELL 0.71 5 5 5 90 90 90\nZERR ") + count + " 0.0001 0.0002 0.0001 0 0.001 0\n");
    first = 1;
    z = 7;
    io::read_shx_cell(big, first, 2, v, &s, &lambda, &z);
    EXPECT_EQ(z, 0);
    EXPECT_FLOAT_EQ(s[1], 0.0002f);
  }

  // A short CELL leaves zeros, and the driver reports the cell it cannot build.
  const std::vector<std::string> bad = text_lines("CELL 0.71 5 5 5 90 90\nLATT 1\nSFAC C\nC1 1 0 0 0\n");
  first = 1;
  io::read_shx_cell(bad, first, 4, v, &s, &lambda, &z);
  EXPECT_EQ(v, (std::array<float, 6>{}));
  read_shx(bad);
  EXPECT_TRUE(io::err_form);
  EXPECT_EQ(trimmed(io::err_form_mess), " Bad cell parameters");

  // An operator that is none: the group cannot be built, and that is said.
  read_shx(text_lines("CELL 0.71 5 6 7 90 90 90\nLATT 1\nSYMM A, B, C\nSFAC C\nC1 1 0 0 0\n"));
  EXPECT_TRUE(io::err_form);
  EXPECT_NE(trimmed(io::err_form_mess), "");
}

TEST(FormShx, LattAddsInversionAndCentring) {
  struct row {
    int latt;
    int order;  // operators with SYMM -X,-Y,Z (point group 2 or 2/m); R with a threefold
    int centre;
  };
  const row rows[] = {{1, 4, 2},  {-1, 2, 1}, {2, 8, 2},  {-2, 4, 1},  {3, 18, 2}, {-3, 9, 1},
                      {4, 16, 2}, {-4, 8, 1}, {5, 8, 2},  {-5, 4, 1},  {6, 8, 2},  {-6, 4, 1},
                      {7, 8, 2},  {-7, 4, 1}, {9, 4, 2},  {-9, 2, 1}};
  for (const row& c : rows) {
    SCOPED_TRACE(c.latt);
    // The R centring is kept by a threefold along c, not by a twofold.
    const char* symm = std::abs(c.latt) == 3 ? "SYMM -Y, X-Y, Z" : "SYMM -X, -Y, Z";
    const shx_result r = read_shx(text_lines("CELL 1 6 7 8 90 90 90\nLATT " + std::to_string(c.latt) + "\n" + symm +
                                             "\nSFAC C\nC1 1 0.1 0.2 0.3 11 0.02\n"));
    ASSERT_FALSE(io::err_form) << io::err_form_mess;
    EXPECT_EQ(r.group.multiplicity, c.order);
    EXPECT_EQ(r.group.centre_kind, c.centre);
  }
  // R centring with a twofold along c closes no space group.
  read_shx(text_lines("CELL 1 6 7 8 90 90 90\nLATT 3\nSYMM -X, -Y, Z\nSFAC C\nC1 1 0.1 0.2 0.3 11 0.02\n"));
  EXPECT_TRUE(io::err_form);
}

TEST(FormShx, LattBeyondTheIntegersIsAnError) {
  for (const char* latt : {"9.9e307", "-9.9e307", "3e9"}) {
    SCOPED_TRACE(latt);
    read_shx(text_lines(std::string("CELL 1 6 7 8 90 90 90\nLATT ") + latt + "\nSFAC C\nC1 1 0.1 0.2 0.3 11 0.02\n"));
    EXPECT_TRUE(io::err_form);
    EXPECT_EQ(io::err_form_mess.rfind(" => Wrong LATT value (no integer lattice number): ", 0), 0u) << io::err_form_mess;
    EXPECT_NE(io::err_form_mess.find(latt), std::string::npos) << io::err_form_mess;
  }
}

TEST(FormShx, ElementTypesUnitsAndFreeVariables) {
  const std::vector<std::string> lines = text_lines(
      "SFAC C H\nSFAC Fe 11.7695 4.7611 7.3573 0.3072 3.5222 15.3535 2.3045 76.8805 1.0369 0.3 0 1 1 56\n"
      "UNIT 12 20 2\nFVAR 1.5 0.25\nFVAR 0.75\n");
  int n = 0, first = 1;
  std::vector<std::string> types;
  std::vector<float> counts;
  io::read_shx_cont(lines, first, 5, n, types, &counts);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(types, (std::vector<std::string>{"C ", "H ", "Fe"}));
  EXPECT_EQ(counts, (std::vector<float>{12, 20, 2}));
  std::vector<float> fv;
  io::read_shx_fvar(lines, first, 5, n, fv);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(fv, (std::vector<float>{1.5f, 0.25f, 0.75f}));
  io::read_shx_fvar(lines, first, 3, n, fv);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(fv, (std::vector<float>{1.0f}));
}

// Codes 10m + p, riding U and the line shapes an atom may take.
TEST(FormShx, AtomLinesAndCodes) {
  crystal_types::crystal_cell_type cell;
  crystal_types::set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell, "A");
  const std::vector<std::string> types{"C ", "H ", "O "};
  const std::vector<float> fv{1.0f, 0.7f};
  struct row {
    const char* line;
    bool atom;
    float x, occ, u;
  };
  const row rows[] = {
      {"C1 1 10.25 0.5 0.3 11.0 0.05", true, 0.25f, 1.0f, 0.05f},
      {"C1 1 0.25 0.5 0.3 21.0 0.05", true, 0.25f, 0.7f, 0.05f},
      {"C1 1 0.25 0.5 0.3 -21.0 0.05", true, 0.25f, 0.3f, 0.05f},
      {"C1 1 0.25 0.5 0.3 20.5 0.05", true, 0.25f, 0.35f, 0.05f},
      {"C1 1 0.25 0.5 0.3 0.8 10.04", true, 0.25f, 0.8f, 0.04f},
      {"C1 1 0.25 0.5 0.3", true, 0.25f, 1.0f, 0.05f},  // SHELX defaults
      {"C1 1 0.25 0.5 0.3 10.5", true, 0.25f, 0.5f, 0.05f},
      {"FVAR 1 0.25 0.5 0.3 10.5", false, 0, 0, 0},
      {"UNIT 1 2 3 4", false, 0, 0, 0},
      {"SUMP 1 0.0001 1 2 1 3", false, 0, 0, 0},
      {"BASF 0.25 0.1 0.05 0.02", false, 0, 0, 0},
      {"wght 0.05 0.5 0 0 0 0.333", false, 0, 0, 0},
      {"REM 1 0.1 0.2 0.3 11 0.05", false, 0, 0, 0},
      {"Q1 1 0.1 0.2 0.3 11.0 0.05 1.23", true, 0.1f, 1.0f, 0.05f},  // and a peak height
      {"C1 1 0.25 0.5 0.3 11.0 0.05 ! ring", true, 0.25f, 1.0f, 0.05f},
      {"C1 1 0.25 0.5 0.3 11.0 0.05 !ring", true, 0.25f, 1.0f, 0.05f},
      {"C1 1 0.1 0.2", false, 0, 0, 0},
      {"C1 1 0.1 0.2 x", false, 0, 0, 0},
      {"C1 1 0.1 0.2 +0.3", false, 0, 0, 0},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> lines{c.line};
    atom_module::atom_list_type atoms;
    int first = 1;
    io::read_shx_atom(lines, first, 1, 2, fv, types, cell, atoms);
    ASSERT_EQ(atoms.natoms, c.atom ? 1 : 0);
    if (!c.atom) continue;
    const atom_module::atom_type& a = atoms.atom(1);
    EXPECT_NEAR(a.x[0], c.x, 1e-6);
    EXPECT_NEAR(a.occ, c.occ, 1e-5);
    EXPECT_NEAR(a.ueq, c.u, 1e-6);
    EXPECT_EQ(a.chem_symb, "C ");
  }

  // Riding: the parent is the nearest earlier atom that is not hydrogen;
  // without one the code stays as read.
  const std::vector<std::string> lines = text_lines(
      "H0 2 0.1 0.1 0.1 11 -1.2\nC1 1 0 0 0 11 0.02\nH1a 2 0.1 0.1 0.1 11 0.04\n"
      "C2 1 0 0 0 11 0.03\nH2 2 0.1 0.1 0.1 11 -1.2\nH3 2 0.1 0.1 0.1 11 -6.0\n");
  atom_module::atom_list_type atoms;
  int first = 1;
  io::read_shx_atom(lines, first, 6, 2, fv, types, cell, atoms);
  ASSERT_EQ(atoms.natoms, 6);
  EXPECT_FLOAT_EQ(atoms.atom(1).ueq, -1.2f);
  EXPECT_NEAR(atoms.atom(5).ueq, 0.036f, 1e-7);
  EXPECT_FLOAT_EQ(atoms.atom(6).ueq, -6.0f);
  EXPECT_EQ(first, 1);

  // Anisotropic atoms: both continuation layouts and one line, with the
  // tensor in our order 11 22 33 12 13 23.
  const std::vector<std::string> an = text_lines(
      "A1 1 0.1 0.2 0.3 11 0.011 0.022 =\n 0.033 0.023 0.013 0.012\n"
      "A2 1 0.1 0.2 0.3 11 0.011 0.022 0.033 =\n 0.023 0.013 0.012\n"
      "A3 1 0.1 0.2 0.3 11 0.011 0.022 0.033 0.023 0.013 0.012\n");
  io::read_shx_atom(an, first, static_cast<int>(an.size()), 2, fv, types, cell, atoms);
  ASSERT_EQ(atoms.natoms, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(trimmed(atoms.atom(i).thtype), "aniso");
    EXPECT_EQ(atoms.atom(i).u, (std::array<float, 6>{0.011f, 0.022f, 0.033f, 0.012f, 0.013f, 0.023f}));
    EXPECT_NEAR(atoms.atom(i).ueq, 0.022f, 1e-7);
    EXPECT_NEAR(atoms.atom(i).biso, io::eight_pi2 * 0.022f, 1e-5);
  }
}

}  // namespace

// Atom lines that cannot give an atom are errors naming the line, not
// atoms dropped or read with wrong values; nothing after END is read.
TEST(FormShx, AtomLinesThatCannotBeReadAreErrors) {
  const std::string head = "CELL 0.71 6 7 8 90 90 90\nLATT -1\nSFAC C H\nFVAR 1.0 0.7\n";
  struct bad_case {
    std::string atoms;
    std::string message;
  };
  const bad_case cases[] = {
      {"C1 1 0.1 0.2 0.3 31.0 0.05\n", " => Free variable 3 of atom C1 is not given by FVAR (line 5)"},
      {"C1 1 0.1 0.2 0.3 11.0 0.05\nC2 1 0.1 0.2 0.3 11.0 -41.05\n",
       " => Free variable 4 of atom C2 is not given by FVAR (line 6)"},
      {"C1 3 0.1 0.2 0.3 11.0 0.05\n", " => The scattering type 3 of atom C1 is not one of the 2 SFAC types (line 5)"},
      {"C1 0 0.1 0.2 0.3 11.0 0.05\n", " => The scattering type 0 of atom C1 is not one of the 2 SFAC types (line 5)"},
      {"C1 1 0.1 0.2 0.3 11 0.011 0.022 =\n", " => The atom line of C1 is continued on no line (line 5)"},
      {"C1 1 0.1 0.2 0.3 11 0.011 0.022 =\n 0.033 0.023 0.013\nC2 1 0 0 0\n",
       " => The continuation of the atom line of C1 does not give 4 numbers (line 6)"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.atoms);
    read_shx(text_lines(head + c.atoms));
    EXPECT_TRUE(io::err_form);
    EXPECT_EQ(trimmed(io::err_form_mess), c.message);
  }

  // Comments, REM lines and instructions: only the first word of a line is
  // an instruction, and "!" starts a comment (LATT 1 is centrosymmetric, not
  // a SYMM "centrosymmetric"; TITL is the title whatever it says); lines
  // after END are no atoms.
  const shx_result r = read_shx(text_lines(
      "TITL cell of the symmetric run\nCELL 0.71 6 7 8 90 90 90 ! cell\nLATT 1 ! centrosymmetric\n"
      "REM SYMM -X, 1/2+Y, -Z\nSFAC C H ! two\nC1 1 0.1 0.2 0.3 11.0 0.05 ! ring\nEND\n"
      "Q1 1 0.3 0.3 0.3 11.0 0.05 1.2\n"));
  ASSERT_FALSE(io::err_form) << io::err_form_mess;
  EXPECT_EQ(r.group.multiplicity, 2);
  EXPECT_EQ(r.cell.cell[0], 6.0f);
  ASSERT_EQ(r.atoms.natoms, 1);
  EXPECT_FLOAT_EQ(r.atoms.atom(1).occ, 1.0f);
}
