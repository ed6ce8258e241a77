// io_formats CIF readers: every block of the CIF fixtures against gemmi,
// PyCifRW and cctbx; the item readers, quoting, loops and the failures.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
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

struct cif_result {
  crystal_types::crystal_cell_type cell;
  cs::spacegroup_type group;
  atom_module::atom_list_type atoms;
};

cif_result read_cif(const std::vector<std::string>& lines, const int* phase = nullptr) {
  cif_result r;
  io::init_err_form();
  io::readn_set_xtal_cif(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms, phase);
  return r;
}

void expect_rel(double expected, double actual, double rel, const std::string& what) {
  EXPECT_NEAR(actual, expected, rel * std::max(1.0, std::fabs(expected))) << what;
}

// ------------------------------------------------------------------ oracle

struct ref_site {
  std::string label, element;
  std::vector<double> v;  // x y z sx sy sz occ socc U sU mult
};
struct ref_aniso {
  std::string label;
  std::vector<double> v;  // U(6) sU(6) Ueq beta(6)
};
struct ref_block {
  std::string file;
  int number = 0;
  std::string name;
  std::vector<double> cell;
  int order = 0;
  std::vector<ref_site> sites;
  std::map<std::string, ref_aniso> aniso;
};

std::vector<ref_block> load_reference() {
  std::vector<ref_block> blocks;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/form_cif/reference.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    if (kind == "block") {
      blocks.emplace_back();
      is >> blocks.back().file >> blocks.back().number >> blocks.back().name;
      continue;
    }
    ref_block& b = blocks.back();
    double x;
    if (kind == "cell") {
      while (is >> x) b.cell.push_back(x);
    } else if (kind == "group") {
      is >> b.order;
    } else if (kind == "site") {
      ref_site s;
      is >> s.label >> s.element;
      while (is >> x) s.v.push_back(x);
      b.sites.push_back(s);
    } else if (kind == "aniso") {
      ref_aniso a;
      is >> a.label;
      while (is >> x) a.v.push_back(x);
      b.aniso[a.label] = a;
    }
  }
  return blocks;
}

TEST(FormCif, EveryBlockAgreesWithGemmiPycifrwAndCctbx) {
  const std::vector<ref_block> blocks = load_reference();
  ASSERT_GE(blocks.size(), 30u);
  std::map<std::string, std::vector<std::string>> files;
  for (const ref_block& b : blocks) {
    SCOPED_TRACE(b.file + " block " + std::to_string(b.number) + " " + b.name);
    auto it = files.find(b.file);
    if (it == files.end()) it = files.emplace(b.file, loaded_lines("form_cif/" + b.file)).first;
    const cif_result r = read_cif(it->second, &b.number);
    ASSERT_FALSE(io::err_form) << io::err_form_mess;

    for (std::size_t k = 0; k < 3; ++k) {
      expect_rel(b.cell[k], r.cell.cell[k], 1e-6, "cell length");
      expect_rel(b.cell[k + 3], r.cell.ang[k], 1e-6, "cell angle");
      expect_rel(b.cell[k + 6], r.cell.cell_std[k], 1e-5, "length su");
      expect_rel(b.cell[k + 9], r.cell.ang_std[k], 1e-5, "angle su");
    }
    EXPECT_EQ(r.group.multiplicity, b.order);

    ASSERT_EQ(r.atoms.natoms, static_cast<int>(b.sites.size()));
    for (int i = 1; i <= r.atoms.natoms; ++i) {
      const atom_module::atom_type& a = r.atoms.atom(i);
      const ref_site& s = b.sites[static_cast<std::size_t>(i - 1)];
      SCOPED_TRACE(s.label);
      EXPECT_EQ(trimmed(a.lab), s.label.substr(0, 10));
      if (s.element != "-") {
        EXPECT_EQ(string_utilities::u_case(trimmed(a.chem_symb)), string_utilities::u_case(s.element));
      }
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.x[k], s.v[k], 1e-6);
        EXPECT_NEAR(a.x_std[k], s.v[k + 3], 1e-7);
      }
      const int mult = static_cast<int>(s.v[10]);
      EXPECT_EQ(a.mult, mult);
      expect_rel(s.v[6] * mult / b.order, a.occ, 1e-6, "occupancy");
      EXPECT_NEAR(a.occ_std, s.v[7], 1e-7);
      const auto an = b.aniso.find(s.label);
      if (an == b.aniso.end()) {
        EXPECT_EQ(trimmed(a.thtype), "isotr");
        EXPECT_EQ(trimmed(a.utype), "u_ij");
        EXPECT_NEAR(a.ueq, s.v[8], 1e-7);
        EXPECT_NEAR(a.biso, io::eight_pi2 * s.v[8], 1e-5);
        EXPECT_NEAR(a.biso_std, io::eight_pi2 * s.v[9], 1e-5);
        continue;
      }
      // Anisotropic: the tensor as betas, its uncertainties as read, and the
      // equivalent B of the file's Ueq (or of the tensor when none is given).
      const std::vector<double>& v = an->second.v;
      EXPECT_EQ(trimmed(a.thtype), "aniso");
      EXPECT_EQ(trimmed(a.utype), "beta");
      for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(a.u[k], v[13 + k], 2e-5 * std::fabs(v[13 + k]) + 1e-8) << "beta " << k;
        EXPECT_NEAR(a.u_std[k], v[6 + k], 1e-7) << "sigma " << k;
      }
      const double ueq = s.v[8] != 0.0 ? s.v[8] : v[12];
      EXPECT_NEAR(a.ueq, ueq, 2e-6);
      EXPECT_NEAR(a.biso, io::eight_pi2 * ueq, 2e-4);
      EXPECT_GT(a.biso, 0.0f);
    }
  }
}

// Whole labels: C10 does not take C101's tensor (the rows come C101, C10,
// C1); a tensor's uncertainties and a wide row's later columns are kept.
TEST(FormCif, AnisotropicRowsMatchWholeLabels) {
  const cif_result r = read_cif(loaded_lines("form_cif/naphthalene_labels.cif"));
  ASSERT_FALSE(io::err_form) << io::err_form_mess;
  ASSERT_EQ(r.atoms.natoms, 7);
  std::map<std::string, const atom_module::atom_type*> by;
  for (int i = 1; i <= r.atoms.natoms; ++i) by[trimmed(r.atoms.atom(i).lab)] = &r.atoms.atom(i);
  EXPECT_FLOAT_EQ(by["C101"]->u_std[0], 0.0014f);
  EXPECT_FLOAT_EQ(by["C10"]->u_std[0], 0.0016f);
  EXPECT_FLOAT_EQ(by["C10"]->u_std[3], 0.0012f);
  EXPECT_FLOAT_EQ(by["C1"]->u_std[2], 0.0015f);
  EXPECT_EQ(trimmed(by["H1"]->thtype), "isotr");
  // "?" occupancy: the default 1; "." U: 0.
  EXPECT_FLOAT_EQ(by["C3"]->occ, 1.0f);
  EXPECT_FLOAT_EQ(by["H10"]->ueq, 0.0f);
  // The compact unquoted symbol, read as no group of its own, gives way to the
  // four operators of the file.
  EXPECT_EQ(r.group.multiplicity, 4);
  EXPECT_EQ(r.group.centre_kind, 2);
}

// ------------------------------------------------------------ item readers

TEST(FormCif, SymbolsInEitherQuoteBareOrOnTheNextLine) {
  struct row {
    const char* text;
    const char* hm;
    const char* hall;
  };
  const row rows[] = {
      {"_symmetry_space_group_name_H-M 'P 21/c'", "P 21/c", ""},
      {"_symmetry_space_group_name_H-M \"P 21/c\"", "P 21/c", ""},
      {"_symmetry_space_group_name_H-M P21/c  # compact", "P21/c", ""},
      {"_space_group_name_H-M_alt 'P n m a'\n_space_group_name_Hall '-P 2ac 2n'", "P n m a", "-P 2ac 2n"},
      {"_symmetry_space_group_name_H-M\n  'F d -3 m'", "F d -3 m", ""},
      {"_symmetry_space_group_name_H-M ?\n_space_group_name_H-M_alt 'C 2/c'", "C 2/c", ""},
      {"_symmetry_space_group_name_H-M .\n_cell_length_a 5", "", ""},
      {"_symmetry_space_group_name_H-M\n_symmetry_space_group_name_Hall 'P 2yb'", "", "P 2yb"},
      {"_space_group_name_Hall 'R 3 -2\"c'", "", "R 3 -2\"c"},
      {"_symmetry_space_group_name_Hall \"-P 2ac 2n\"", "", "-P 2ac 2n"},
      {"_symmetry_space_group_name_H-M 'F d -3 m Z'", "F d -3 m", ""},
      {"_symmetry_space_group_name_H-M 'F d -3 m S1'", "F d -3 m :1", ""},
      {"_symmetry_space_group_name_H-M 'R -3 m R'", "R -3 m :R", ""},
      {"_symmetry_space_group_name_H-M 'R -3 m HR'", "R -3 m", ""},
      {"_symmetry_space_group_name_H-M 'R -3 c RS'", "R -3 c :R", ""},
      {"_symmetry_space_group_name_H-M 'R -3 c HZ'", "R -3 c", ""},
      {"_symmetry_space_group_name_H-M 'P 1 21/c 1'", "P 1 21/c 1", ""},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> lines = text_lines(c.text);
    std::string hm, hall;
    int first = 1;
    io::read_cif_hm(lines, first, static_cast<int>(lines.size()), hm);
    first = 1;
    io::read_cif_hall(lines, first, static_cast<int>(lines.size()), hall);
    EXPECT_EQ(hm, c.hm);
    EXPECT_EQ(hall, c.hall);
  }
  // A fixed-length result is padded or cut.
  const std::vector<std::string> lines = text_lines("_symmetry_space_group_name_H-M 'P 21/c'");
  std::string fixed(4, '*');
  int first = 1;
  io::read_cif_hm(lines, first, 1, fixed);
  EXPECT_EQ(fixed, "P 21");
}

TEST(FormCif, OperatorLoopsEndWhereCifEndsThem) {
  const std::string text =
      "loop_\n"
      "_space_group_symop_id\n"
      "_space_group_symop_operation_xyz\n"
      "1 x,y,z\n"
      "\n"
      "# the screw axis\n"
      "2 '-x, y+1/2, -z+1/2'\n"
      "3 \"-x,-y,-z\" 4\n"
      "'x, -y+1/2, z+1/2'\n"
      "_cell_length_a 5.0\n"
      "5 x+1/2,y,z\n";
  const std::vector<std::string> lines = text_lines(text);
  std::vector<std::string> ops(192, std::string(60, ' '));
  int n = 0, first = 1;
  io::init_err_form();
  io::read_cif_symm(lines, first, static_cast<int>(lines.size()), n, ops);
  EXPECT_FALSE(io::err_form);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(trimmed(ops[0]), "x,y,z");
  EXPECT_EQ(trimmed(ops[1]), "-x, y+1/2, -z+1/2");
  EXPECT_EQ(trimmed(ops[2]), "-x,-y,-z");
  EXPECT_EQ(trimmed(ops[3]), "x, -y+1/2, z+1/2");
  EXPECT_EQ(ops[3].size(), 60u);
  EXPECT_EQ(first, 10);  // the line after the loop's last value

  // The old name, then "loop_" straight after the last operator.
  const std::vector<std::string> old = text_lines(
      "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x,-y,-z'\nloop_\n_atom_site_label\n");
  first = 1;
  io::read_cif_symm(old, first, static_cast<int>(old.size()), n, ops);
  EXPECT_EQ(n, 2);

  // One operator as a single item.
  const std::vector<std::string> single = text_lines("_symmetry_equiv_pos_as_xyz 'x,y,z'\n");
  first = 1;
  io::read_cif_symm(single, first, 1, n, ops);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(trimmed(ops[0]), "x,y,z");
}

TEST(FormCif, MoreOperatorsThanSlotsIsAnError) {
  std::string text = "loop_\n_symmetry_equiv_pos_as_xyz\n";
  for (int k = 0; k < 200; ++k) text += "x,y,z\n";
  const std::vector<std::string> lines = text_lines(text);
  std::vector<std::string> ops(192, std::string(60, ' '));
  int n = 0, first = 1;
  io::init_err_form();
  io::read_cif_symm(lines, first, static_cast<int>(lines.size()), n, ops);
  EXPECT_TRUE(io::err_form);
  EXPECT_EQ(trimmed(io::err_form_mess), " => Too many symmetry operators in this file");
  EXPECT_EQ(n, 192);

  // The structure reader reports it too.
  const cif_result r = read_cif(text_lines("data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                                           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                           "_atom_site_fract_z\nA 0 0 0\n" + text));
  EXPECT_TRUE(io::err_form);
  EXPECT_EQ(trimmed(io::err_form_mess), " => Too many symmetry operators in this file");
}

TEST(FormCif, CellWavelengthAndZ) {
  const std::vector<std::string> lines = text_lines(
      "_cell_length_a 5.4321(12)\n_cell_length_b 6.0 7.0\n_cell_angle_beta 90(1)\n"
      "_cell_angle_gamma 120.00\n_diffrn_radiation_wavelength 1.5406(1)\n_cell_formula_units_Z 4\n");
  std::array<float, 6> v{}, s{};
  int first = 1;
  io::read_cif_cell(lines, first, static_cast<int>(lines.size()), v, &s);
  EXPECT_FLOAT_EQ(v[0], 5.4321f);
  EXPECT_FLOAT_EQ(s[0], 0.0012f);
  EXPECT_FLOAT_EQ(v[1], 1.0f);  // two numbers: the preset
  EXPECT_FLOAT_EQ(v[2], 1.0f);  // absent
  EXPECT_FLOAT_EQ(v[3], 90.0f);
  EXPECT_FLOAT_EQ(v[4], 90.0f);
  EXPECT_FLOAT_EQ(s[4], 1.0f);
  EXPECT_FLOAT_EQ(v[5], 120.0f);
  EXPECT_EQ(first, 4);
  float lambda = 0.0f;
  first = 1;
  io::read_cif_lambda(lines, first, 6, lambda);
  EXPECT_FLOAT_EQ(lambda, 0.71073f);  // a value with an uncertainty is no plain number
  int z = -1;
  first = 1;
  io::read_cif_z(lines, first, 6, z);
  EXPECT_EQ(z, 4);
  first = 1;
  io::read_cif_z(lines, first, 3, z);
  EXPECT_EQ(z, 0);
}

TEST(FormCif, TitleAndFormula) {
  const std::vector<std::string> lines = loaded_lines("form_cif/quartz_current.cif");
  std::string title;
  int first = 1;
  io::read_cif_title(lines, first, static_cast<int>(lines.size()), title);
  EXPECT_EQ(title, "Structure and elastic properties of quartz at pressure");
  // The templates' empty text field.
  const std::vector<std::string> blank_field = text_lines("_publ_section_title\n; ?\n;\n");
  std::string none = "x";
  first = 1;
  io::read_cif_title(blank_field, first, 3, none);
  EXPECT_EQ(none, " ");
  std::string cut(12, ' ');
  first = 1;
  io::read_cif_title(lines, first, static_cast<int>(lines.size()), cut);
  EXPECT_EQ(cut, "Structure an");

  struct row {
    const char* text;
    std::vector<std::string> types;
    std::vector<float> counts;
  };
  const row rows[] = {
      {"_chemical_formula_sum 'C6 H12 O6'", {"C ", "H ", "O "}, {6, 12, 6}},
      {"_chemical_formula_sum \"Fe2.5 O4\"", {"Fe", "O "}, {2.5f, 4}},
      {"_chemical_formula_sum\n;\nBa O3 Ti\n;", {"Ba", "O ", "Ti"}, {1, 3, 1}},
      {"_chemical_formula_sum 'Cl2 K'", {"Cl", "K "}, {2, 1}},
      {"_chemical_formula_sum ?", {}, {}},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> l = text_lines(c.text);
    int n = -1;
    std::vector<std::string> types;
    std::vector<float> counts;
    first = 1;
    io::read_cif_cont(l, first, static_cast<int>(l.size()), n, types, &counts);
    EXPECT_EQ(n, static_cast<int>(c.types.size()));
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(counts, c.counts);
  }
}

// ------------------------------------------------------------- atom sites

TEST(FormCif, AtomLoopRequirements) {
  // No fractional z: an error, no atoms.
  std::vector<std::string> lines = text_lines(
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\nO1 0.1 0.2\n");
  atom_module::atom_list_type atoms;
  int n = -1, first = 1;
  io::init_err_form();
  io::read_cif_atom(lines, first, static_cast<int>(lines.size()), n, atoms);
  EXPECT_TRUE(io::err_form);
  EXPECT_EQ(trimmed(io::err_form_mess), " Error reading atoms");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(atoms.natoms, 0);

  // No atom loop at all.
  lines = text_lines("_cell_length_a 5\n");
  first = 1;
  io::init_err_form();
  io::read_cif_atom(lines, first, 1, n, atoms);
  EXPECT_TRUE(io::err_form);

  // A header without rows: no atoms, no error.
  lines = text_lines("loop_\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nloop_\n_x\n1\n");
  first = 1;
  io::init_err_form();
  io::read_cif_atom(lines, first, static_cast<int>(lines.size()), n, atoms);
  EXPECT_FALSE(io::err_form);
  EXPECT_EQ(n, 0);

  // Data names in any case; no label column: the type symbol stands for it;
  // the symbol of "O-2" is its first two characters, O- (a second character
  // other than a digit is kept); a long label is kept to the ten characters the
  // atom holds; the last row before the next data name is kept.
  lines = text_lines(
      "loop_\n_ATOM_SITE_TYPE_SYMBOL\n_atom_site_fract_x\n_Atom_Site_Fract_Y\n_atom_site_fract_z\n"
      "_atom_site_u_iso_or_equiv\n"
      "O-2 0.1 0.2 0.3 0.0123(4)\nFe3+ 0 0 0 0.01\n_cell_length_a 5\n");
  first = 1;
  io::init_err_form();
  io::read_cif_atom(lines, first, static_cast<int>(lines.size()), n, atoms);
  EXPECT_FALSE(io::err_form);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(trimmed(atoms.atom(1).lab), "O-2");
  EXPECT_EQ(atoms.atom(1).chem_symb, "O-");
  EXPECT_EQ(atoms.atom(2).chem_symb, "Fe");
  EXPECT_FLOAT_EQ(atoms.atom(1).ueq, 0.0123f);
  EXPECT_NEAR(atoms.atom(1).biso, 0.97117f, 1e-5);
  EXPECT_NEAR(atoms.atom(1).biso_std, 0.03158f, 1e-5);
  EXPECT_FLOAT_EQ(atoms.atom(2).occ, 1.0f);
  EXPECT_EQ(first, 8);  // the loop's last line

  lines = text_lines(
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Oxygen_site_12345 0.1 0.2 0.3\n");
  first = 1;
  io::read_cif_atom(lines, first, static_cast<int>(lines.size()), n, atoms);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atoms.atom(1).lab, "Oxygen_sit");
}

// ------------------------------------------------------------- the driver

std::string cubic_block(const std::string& a, const std::string& symmetry) {
  return "data_t\n_cell_length_a " + a + "\n_cell_length_b " + a + "\n_cell_length_c " + a + "\n" +
         symmetry +
         "\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_occupancy\nNa 0 0 0 1\nX 0.1 0.2 0.3 0.5\n";
}

TEST(FormCif, BadCellOrGroupIsReported) {
  // A zero length: the cell cannot be built.
  cif_result r = read_cif(text_lines(cubic_block("0.0", "_symmetry_space_group_name_H-M 'P 1'")));
  EXPECT_TRUE(io::err_form);
  EXPECT_EQ(trimmed(io::err_form_mess), " Bad cell parameters");

  // Angles that close no cell.
  r = read_cif(text_lines(cubic_block("5.0", "_cell_angle_alpha 150\n_cell_angle_beta 150\n"
                                             "_cell_angle_gamma 150\n_symmetry_space_group_name_H-M 'P 1'")));
  EXPECT_TRUE(io::err_form);

  // A symbol that builds no group, and nothing else to build it from.
  r = read_cif(text_lines(cubic_block("5.0", "_symmetry_space_group_name_H-M 'Q 9 9'")));
  EXPECT_TRUE(io::err_form);
  EXPECT_NE(trimmed(io::err_form_mess), " ");

  // Operators that are not operators.
  r = read_cif(text_lines(cubic_block("5.0", "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'a,b,c'")));
  EXPECT_TRUE(io::err_form);

  // No symmetry at all.
  r = read_cif(text_lines(cubic_block("5.0", "")));
  EXPECT_TRUE(io::err_form);
  EXPECT_EQ(trimmed(io::err_form_mess), " => No Space Group/No Symmetry information in this file");

  // A bad symbol with good operators: the operators build the group.
  r = read_cif(text_lines(cubic_block("5.0", "_symmetry_space_group_name_H-M 'Q 9 9'\nloop_\n"
                                             "_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z")));
  EXPECT_FALSE(io::err_form) << io::err_form_mess;
  EXPECT_EQ(r.group.multiplicity, 2);
  ASSERT_EQ(r.atoms.natoms, 2);
  EXPECT_EQ(r.atoms.atom(1).mult, 1);
  EXPECT_FLOAT_EQ(r.atoms.atom(1).occ, 0.5f);
  EXPECT_FLOAT_EQ(r.atoms.atom(2).occ, 0.5f);
}

// Operators and coordinates that would otherwise be read as something else:
// each is an error naming what is wrong, never a group or a position made of
// zeros and half-read texts.
TEST(FormCif, MalformedOperatorsAndCoordinatesAreErrors) {
  const std::string group = "_symmetry_space_group_name_H-M 'P -1'\n";
  auto atoms = [](const std::string& x) {
    return "data_t\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
           "_symmetry_space_group_name_H-M 'P -1'\n"
           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
           "Na 0 0 0\nCl " + x + " 0.5 0.5\n";
  };
  const struct {
    std::string text;
    const char* message;  // start of the message, or nullptr for a good file
  } cases[] = {
      {cubic_block("5.0", group + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'-x,-y,-z,x'"),
       " => Malformed symmetry operator \"-x,-y,-z,x\" in line"},
      {cubic_block("5.0", group + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'-x+x,-y,-z'"),
       " => Malformed symmetry operator \"-x+x,-y,-z\""},
      {cubic_block("5.0", group + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'-x -y -z'"),
       " => Malformed symmetry operator"},
      {cubic_block("5.0", "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'-x,-y,-z+1/0'"),
       " Malformed translation in field 3"},
      {cubic_block("5.0", group + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'-x, -y, -z'"), nullptr},
      {atoms("nan"), " Error reading atoms: the coordinate \"nan\" of atom Cl in line"},
      {atoms("inf"), " Error reading atoms: the coordinate \"inf\""},
      {atoms("?"), nullptr},
      {atoms("0.25(3)"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const cif_result r = read_cif(text_lines(c.text));
    if (!c.message) {
      EXPECT_FALSE(io::err_form) << io::err_form_mess;
      EXPECT_EQ(r.group.multiplicity, 2);
      continue;
    }
    EXPECT_TRUE(io::err_form);
    EXPECT_EQ(io::err_form_mess.rfind(c.message, 0), 0u) << io::err_form_mess;
  }
}

TEST(FormCif, DataBlocksAndPhases) {
  const std::vector<std::string> lines = loaded_lines("form_cif/multi_block.cif");
  for (int phase : {3, 4, 20}) {
    const cif_result r = read_cif(lines, &phase);
    // Past the last block the range is the last line alone: no atoms.
    if (phase == 3) {
      EXPECT_FALSE(io::err_form);
      EXPECT_EQ(r.atoms.natoms, 3);
    } else {
      EXPECT_TRUE(io::err_form);
      EXPECT_EQ(trimmed(io::err_form_mess), " Error reading atoms");
    }
  }
  for (int phase : {0, 21, -3}) {
    read_cif(lines, &phase);
    EXPECT_TRUE(io::err_form);
    EXPECT_EQ(trimmed(io::err_form_mess), " => The data block asked for is out of range (1 to 20)");
  }
  // Without a phase, the first block after data_global.
  const cif_result r = read_cif(lines);
  EXPECT_FALSE(io::err_form);
  EXPECT_FLOAT_EQ(r.cell.cell[0], 5.6402f);

  // Twenty blocks after data_global are read; a twenty-first is refused.
  std::vector<std::string> many = loaded_lines("form_cif/hashizume.cif");
  int twenty = 20;
  const cif_result last = read_cif(many, &twenty);
  EXPECT_FALSE(io::err_form) << io::err_form_mess;
  many.push_back("data_extra");
  read_cif(many);
  EXPECT_TRUE(io::err_form);
  EXPECT_EQ(trimmed(io::err_form_mess), " => Too many phases in this file");
}

// Nothing is read past a text: unclosed quotes and text fields, a loop ending
// the file, names without values.
TEST(FormCif, TruncatedInputIsHarmless) {
  const char* texts[] = {
      "_symmetry_space_group_name_H-M 'P 21",
      "_symmetry_space_group_name_H-M\n;\nP 1",
      "loop_\n_symmetry_equiv_pos_as_xyz",
      "loop_\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n0.1 0.2",
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n",
      "_publ_section_title\n;",
      "_chemical_formula_sum",
      "data_",
      "",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const std::vector<std::string> lines = text_lines(t);
    read_cif(lines);
    std::string s;
    int first = 1;
    io::read_cif_hm(lines, first, 5, s);
    first = 1;
    io::read_cif_title(lines, first, 5, s);
    int n = 0;
    std::vector<std::string> types;
    first = 1;
    io::read_cif_cont(lines, first, 5, n, types);
  }
  SUCCEED();
}

}  // namespace

// Values that do not fill whole rows of a loop (a row one value short, a
// file cut in the middle of a row) are an error naming the loop and the line
// of its loop_, as gemmi reports them; nothing is read as an atom.
TEST(FormCif, LoopsThatDoNotFillRowsAreErrors) {
  const std::string head =
      "data_t\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
      "_symmetry_space_group_name_H-M 'P 1'\n";
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  struct bad_case {
    std::string text;
    std::string message;
  };
  const bad_case cases[] = {
      {head + atoms + "C1 0.1 0.2 0.3\nC2 0.1 0.2\nC3 0.9020 0.5 0.5\n",
       " => Wrong number of values in the loop of _atom_site_label (line 6)"},
      {head + atoms + "C1 0.1 0.2 0.3\nC2 0.1", " => Wrong number of values in the loop of _atom_site_label (line 6)"},
      {head + atoms + "C1 0.1 0.2 0.3\nloop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n"
                      "_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n"
                      "_atom_site_aniso_U_13\n_atom_site_aniso_U_23\nC1 0.01 0.01 0.01 0 0\n",
       " => Wrong number of values in the loop of _atom_site_aniso_label (line 12)"},
      {"data_t\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\nloop_\n_symmetry_equiv_pos_site_id\n"
       "_symmetry_equiv_pos_as_xyz\n1 x,y,z\n2\n" + atoms + "C1 0.1 0.2 0.3\n",
       " => Wrong number of values in the loop of _symmetry_equiv_pos_site_id (line 5)"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.message);
    const cif_result r = read_cif(text_lines(c.text));
    EXPECT_TRUE(io::err_form);
    EXPECT_EQ(trimmed(io::err_form_mess), c.message);
  }
}

// A Hall symbol alone is read as a Hall symbol: 'P 2' and 'C 2' have their
// twofold axis along c (the same texts as Hermann-Mauguin symbols are the
// b-axis groups).
TEST(FormCif, HallSymbolIsReadAsOne) {
  for (const char* hall : {"P 2", "C 2"}) {
    SCOPED_TRACE(hall);
    const cif_result r = read_cif(text_lines(
        cubic_block("5", std::string("_symmetry_space_group_name_Hall '") + hall + "'")));
    ASSERT_FALSE(io::err_form) << io::err_form_mess;
    EXPECT_EQ(r.group.operators[1].rot, (cs::imat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  }
}

// Labels longer than the record's ten characters that would repeat another
// once cut are kept distinct, each change named in the warnings; the
// anisotropic rows still find their atoms by the whole label.
TEST(FormCif, CutLabelsStayDistinct) {
  const std::vector<std::string> lines = text_lines(
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Oxygen_site_1 0.1 0.2 0.3\nOxygen_site_2 0.2 0.2 0.3\nOxygen_site_3 0.3 0.2 0.3\nO2 0 0 0\n"
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
      "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
      "Oxygen_site_2 0.02 0.03 0.04 0 0 0\n");
  atom_module::atom_list_type atoms;
  int n = 0, first = 1;
  io::init_err_form();
  io::read_cif_atom(lines, first, static_cast<int>(lines.size()), n, atoms);
  ASSERT_FALSE(io::err_form) << io::err_form_mess;
  ASSERT_EQ(n, 4);
  EXPECT_EQ(trimmed(atoms.atom(1).lab), "Oxygen_sit");
  EXPECT_EQ(trimmed(atoms.atom(2).lab), "Oxygen_si1");
  EXPECT_EQ(trimmed(atoms.atom(3).lab), "Oxygen_si2");
  EXPECT_EQ(trimmed(atoms.atom(4).lab), "O2");
  EXPECT_EQ(trimmed(atoms.atom(2).thtype), "aniso");
  EXPECT_FLOAT_EQ(atoms.atom(2).u[2], 0.04f);
  EXPECT_EQ(trimmed(atoms.atom(1).thtype), "isotr");
  ASSERT_EQ(io::form_warnings.size(), 2u);
  EXPECT_EQ(io::form_warnings[0],
            " Atom label Oxygen_site_2 written as Oxygen_si1 (the first ten characters repeat another label)");
}

namespace {

// Occupancy texts of every shape a loop value may take: the usual
// value(uncertainty) of any length (past ten decimals, small values with
// many zeros after the point, past 2^24 in the digits: where the reading
// of digits changes), signs, points, exponents
// and stray characters anywhere.
std::vector<std::string> number_texts() {
  std::uint32_t s = 2024;
  auto next = [&](std::uint32_t m) {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) % m;
  };
  auto digits = [&](std::uint32_t n) {
    std::string d;
    for (std::uint32_t k = 0; k < n; ++k) d += static_cast<char>('0' + next(10));
    return d;
  };
  std::vector<std::string> texts;
  while (texts.size() < 20000) {
    std::string t;
    if (next(4) != 0) {
      if (next(5) == 0) t += '-';
      t += digits(next(9));
      if (next(4) != 0) t += '.' + std::string(next(3) == 0 ? next(12) : 0, '0') + digits(next(13));
      if (next(2) == 0) t += '(' + digits(next(10)) + ')';
      if (next(8) == 0) t.insert(next(static_cast<std::uint32_t>(t.size()) + 1), 1, "-.()eE+x"[next(8)]);
    } else {
      const std::uint32_t n = 1 + next(12);
      for (std::uint32_t k = 0; k < n; ++k) t += "0123456789.-()eE+"[next(17)];
    }
    if (t != "." && !t.empty()) texts.push_back(t);
  }
  return texts;
}

// The atom-site values are read as getnum_std reads them (a text that is no
// number gives 0 and 0), in every shape of text.
TEST(FormCif, LoopNumbersReadAsGetnumStdReadsThem) {
  const std::vector<std::string> texts = number_texts();
  std::string cif = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                    "_atom_site_occupancy\n";
  for (std::size_t k = 0; k < texts.size(); ++k)
    cif += "C" + std::to_string(k + 1) + " 0.1 0.2 0.3 " + texts[k] + "\n";
  const std::vector<std::string> lines = text_lines(cif);
  atom_module::atom_list_type atoms;
  int n = 0, first = 1;
  io::init_err_form();
  io::read_cif_atom(lines, first, static_cast<int>(lines.size()), n, atoms);
  ASSERT_FALSE(io::err_form) << io::err_form_mess;
  ASSERT_EQ(n, static_cast<int>(texts.size()));
  for (std::size_t k = 0; k < texts.size(); ++k) {
    std::array<float, 2> v{}, sg{};
    int count = 0;
    string_utilities::getnum_std(texts[k], v, sg, count);
    const float value = count >= 1 ? v[0] : 0.0f, sigma = count >= 1 ? sg[0] : 0.0f;
    const atom_module::atom_type& a = atoms.atom(static_cast<int>(k) + 1);
    // Bit for bit (the sign of a zero included).
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.occ), std::bit_cast<std::uint32_t>(value)) << texts[k];
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.occ_std), std::bit_cast<std::uint32_t>(sigma)) << texts[k];
  }
}

}  // namespace
