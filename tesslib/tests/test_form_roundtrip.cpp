// Round trips of every CIF fixture: read, written as a keyword structure
// file (write_tsf) and as a SHELX instruction file (write_shx_template), and
// read back; the structure that comes back is the one written.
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
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "test_fixture.h"
#include "test_symmetry_build_refs.h"

namespace {

namespace io = io_formats;
namespace cs = crystallographic_symmetry;
namespace ct = crystal_types;
using test_fixture::loaded_lines;
using test_fixture::text_lines;

// The two loops over the fixtures declare a new one for each block, so no value of an earlier
// block can pass for one read back.
struct structure {
  ct::crystal_cell_type cell;
  cs::spacegroup_type group;
  atom_module::atom_list_type atoms;
};

// The blocks of the CIF fixtures: file and block number, from the oracle's
// reference list.
std::vector<std::pair<std::string, int>> cif_blocks() {
  std::vector<std::pair<std::string, int>> out;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/form_cif/reference.txt");
  std::string line;
  // Only lines that start with "block" and give a file and a number count: "block x.cif 2" becomes
  // {"x.cif", 2}. A reference file that cannot be opened gives an empty list, not an error, so the
  // tests check how many blocks they handled.
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string kind, file;
    int number = 0;
    if (is >> kind >> file >> number && kind == "block") out.emplace_back(file, number);
  }
  return out;
}

// The readers get lines of at least 132 characters, as fixlen gives them in the other tests.
// Longer lines stay whole, since cutting them could lose values.
std::vector<std::string> padded(std::vector<std::string> lines) {
  for (std::string& l : lines)
    if (l.size() < 132) l.resize(132, ' ');
  return lines;
}

std::vector<std::string> tsf_lines(const structure& s) {
  // The capture must exist before write_tsf runs and name the same unit, 47, or there would be
  // nothing to collect from it.
  fortio::capture_output out(47);
  atom_module::write_tsf(47, s.cell, s.group, s.atoms);
  return padded(out.lines());
}

// The file is left in the test's scratch folder under the block's name
// (tools/check_roundtrip_cctbx.py reads them with cctbx).
std::vector<std::string> shx_lines(const structure& s, const std::string& name) {
  // Clearing the flag first makes the check after the call speak for this write alone.
  io::init_err_form();
  io::write_shx_template(name, 2, "round trip", 0.71073f, 4, s.cell, s.group, s.atoms);
  // An empty result stands for a failed write; whatever the file holds by then is not returned.
  if (io::err_form) return {};
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return padded(lines);
}

// An ASSERT macro cannot be used in a function that returns a value, so a failed read is only
// recorded here and the structure is returned all the same. Callers therefore assert on err_form
// again before they use it.
structure read_block(const std::string& file, int number) {
  structure s;
  io::init_err_form();
  const std::vector<std::string> cif = loaded_lines("form_cif/" + file);
  io::readn_set_xtal_cif(cif, static_cast<int>(cif.size()), s.cell, s.group, s.atoms, &number);
  EXPECT_FALSE(io::err_form) << io::err_form_mess;
  return s;
}

// Betas depend on the cell: with a = 10 A and right angles, U11 = 0.01 is beta11 = 2 pi^2 * 0.01 /
// 100 = 0.00197. Each structure is converted with its own cell, so that one tolerance in U fits
// every cell.
ct::rvec6 u_of(const atom_module::atom_type& a, const ct::crystal_cell_type& cell) {
  return ct::convert_betas_u(a.u, cell);
}

void same_cell(const ct::crystal_cell_type& a, const ct::crystal_cell_type& b, double length_tol,
               double angle_tol) {
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(b.cell[k], a.cell[k], length_tol);
    EXPECT_NEAR(b.ang[k], a.ang[k], angle_tol);
  }
}

}  // namespace

TEST(RoundTrip, KeywordFileOfEveryCifBlock) {
  const auto blocks = cif_blocks();
  // Without this an empty list would skip the loop and the test would pass unchecked.
  ASSERT_GE(blocks.size(), 30u);
  for (const auto& [file, number] : blocks) {
    SCOPED_TRACE(file + " block " + std::to_string(number));
    const structure s = read_block(file, number);
    ASSERT_FALSE(io::err_form);

    const std::vector<std::string> tsf = tsf_lines(s);
    structure b;
    io::readn_set_xtal_tsf(tsf, static_cast<int>(tsf.size()), b.cell, b.group, b.atoms);
    ASSERT_FALSE(io::err_form) << io::err_form_mess;
    // The length tolerance scales with the first axis and serves all three: 1e-4 for a = 10.
    same_cell(s.cell, b.cell, 1e-5 * s.cell.cell[0], 1e-4);
    // The number alone does not fix the setting (P 21/c and P 21/n are both 14), so the operators
    // are compared too.
    EXPECT_EQ(build_refs::ops_of(b.group), build_refs::ops_of(s.group));
    EXPECT_EQ(b.group.number, s.group.number);
    // The loop below indexes both lists, from 1, by the count of the first, so unequal counts must
    // stop the test here.
    ASSERT_EQ(b.atoms.natoms, s.atoms.natoms);
    for (int i = 1; i <= s.atoms.natoms; ++i) {
      const atom_module::atom_type& x = s.atoms.atom(i);
      const atom_module::atom_type& y = b.atoms.atom(i);
      SCOPED_TRACE(x.lab);
      EXPECT_EQ(y.lab, x.lab);
      EXPECT_EQ(y.chem_symb, x.chem_symb);
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(y.x[k], x.x[k], 6e-6);
      EXPECT_NEAR(y.occ, x.occ, 6e-6);
      EXPECT_NEAR(y.biso, x.biso, 5e-4);
      EXPECT_EQ(y.mult, x.mult);
      EXPECT_EQ(y.thtype, x.thtype);
      if (!fortio::equal(x.thtype, "aniso")) continue;
      const ct::rvec6 ux = u_of(x, s.cell), uy = u_of(y, b.cell);
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(uy[k], ux[k], 1e-5) << "U component " << k;
    }
  }
}

TEST(RoundTrip, ShelxTemplateOfEveryCifBlock) {
  int written = 0;
  for (const auto& [file, number] : cif_blocks()) {
    SCOPED_TRACE(file + " block " + std::to_string(number));
    const structure s = read_block(file, number);
    ASSERT_FALSE(io::err_form);
    // The last four characters, the extension, are dropped: x.cif, block 2, is written to
    // rt_x_2.ins.
    const std::vector<std::string> shx =
        shx_lines(s, "rt_" + file.substr(0, file.size() - 4) + "_" + std::to_string(number) + ".ins");
    // A write may fail only for groups with centre_kind 0; for another group the expectation below
    // fails.
    if (shx.empty()) {
      // A centre of symmetry away from the origin has no LATT.
      EXPECT_EQ(s.group.centre_kind, 0);
      continue;
    }
    ++written;
    structure b;
    io::init_err_form();
    io::readn_set_xtal_shx(shx, static_cast<int>(shx.size()), b.cell, b.group, b.atoms);
    ASSERT_FALSE(io::err_form) << io::err_form_mess;
    // The instruction file has four decimals for lengths and three for angles, so rounding shifts
    // them by up to 5e-5 and 5e-4; the tolerances lie just above.
    same_cell(s.cell, b.cell, 5.1e-5, 5.1e-4);
    EXPECT_EQ(build_refs::ops_of(b.group), build_refs::ops_of(s.group));
    ASSERT_EQ(b.atoms.natoms, s.atoms.natoms);
    std::map<std::string, int> labels;
    for (int i = 1; i <= s.atoms.natoms; ++i) {
      const atom_module::atom_type& x = s.atoms.atom(i);
      const atom_module::atom_type& y = b.atoms.atom(i);
      SCOPED_TRACE(x.lab);
      // Labels are cut to four characters and may be changed to stay distinct, so they are tested
      // for being unique, without regard to case, and not for equality with the ones written.
      EXPECT_EQ(++labels[string_utilities::u_case(fortio::trim(y.lab))], 1) << "repeated label";
      EXPECT_EQ(y.chem_symb, x.chem_symb);
      // Five decimals are written: 0.123456 comes back as 0.12346, off by 4e-6, and the most
      // rounding can do is 5e-6.
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(y.x[k], x.x[k], 6e-6);
      EXPECT_NEAR(y.occ, x.occ, 6e-6);
      EXPECT_EQ(y.mult, x.mult);
    }
  }
  // Guards against a writer that refuses nearly every block, which the skip above would let
  // through for groups with centre_kind 0.
  EXPECT_GT(written, 20);
}

// A group of no table setting is written as its operators and read back;
// tabs separate the words of a keyword file.
TEST(RoundTrip, KeywordFileOfAGroupWithoutName) {
  structure s;
  ct::set_crystal_cell({5, 6, 7}, {90, 90, 95}, s.cell, "A");
  cs::set_spacegroup("C 2", s.group, std::nullopt, std::nullopt, "HAL");
  // Number 0 marks a group without a table entry; with another number the operator lines would not
  // be what is tested.
  ASSERT_EQ(s.group.number, 0);
  atom_module::allocate_atom_list(1, s.atoms);
  s.atoms.atom(1).lab = fortio::fixlen("Cu1", 10);
  s.atoms.atom(1).chem_symb = "Cu";
  s.atoms.atom(1).x = {0.1f, 0.2f, 0.3f};
  s.atoms.atom(1).occ = 1.0f;
  const std::vector<std::string> tsf = tsf_lines(s);
  for (const std::string& l : tsf) EXPECT_FALSE(l.starts_with("Spgr")) << l;
  structure b;
  io::readn_set_xtal_tsf(tsf, static_cast<int>(tsf.size()), b.cell, b.group, b.atoms);
  ASSERT_FALSE(io::err_form) << io::err_form_mess;
  EXPECT_EQ(build_refs::ops_of(b.group), build_refs::ops_of(s.group));
  ASSERT_EQ(b.atoms.natoms, 1);

  const std::vector<std::string> tabs =
      padded(text_lines("Cell\t5 6 7\t90 90 95\nSpgr P 1 21/c 1\nAtom\tCu1\tCu\t0.1\t0.2\t0.3\t0.5\t1\n"));
  // The second reading goes into the same b, so it also has to replace the cell, group and atom
  // list of the first.
  io::readn_set_xtal_tsf(tabs, static_cast<int>(tabs.size()), b.cell, b.group, b.atoms);
  ASSERT_FALSE(io::err_form) << io::err_form_mess;
  ASSERT_EQ(b.atoms.natoms, 1);
  EXPECT_EQ(fortio::trim(b.atoms.atom(1).lab), "Cu1");
  EXPECT_EQ(b.atoms.atom(1).chem_symb, "Cu");
  EXPECT_FLOAT_EQ(b.atoms.atom(1).x[2], 0.3f);
  EXPECT_FLOAT_EQ(b.atoms.atom(1).biso, 0.5f);
}
