// io_formats templates: the CIF submission form and profile block (columns,
// variants, block names, files replaced) and the SHELX instruction file
// (fixed columns, lattice numbers, the centre away from the origin, reading
// it back).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "test_fixture.h"

namespace {

namespace io = io_formats;
namespace cs = crystallographic_symmetry;

using test_fixture::file_lines;

bool has_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return fortio::trim(fortio::adjustl(l)).starts_with(prefix);
  });
}

std::vector<std::string> cif_template(int kind, const std::string& code = "") {
  const std::string name = "template_" + std::to_string(kind) + ".cif";
  io::write_cif_template(name, kind, code);
  EXPECT_FALSE(io::err_form);
  return file_lines(name);
}

// Every item line: "?" in column 38 (35 for the _chemical_ and _pd_
// families), its comment 3 blanks after a column-38 "?" and 7 after a
// column-35 one (2 for the three named items), continuation comments under
// the comment above them.
TEST(FormTemplates, CifColumns) {
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    const std::vector<std::string> lines = cif_template(kind);
    std::size_t comment_at = 0;  // column of the last comment, 0 after any other line
    int items = 0;
    for (const std::string& l : lines) {
      SCOPED_TRACE(l);
      ASSERT_FALSE(l.empty());  // an empty-looking line is one blank
      if (l[0] == '_') {
        const std::string name = l.substr(0, l.find(' '));
        const std::size_t q = l.find(" ?");
        const std::size_t hash = l.find('#');
        if (q != std::string::npos && (hash == std::string::npos || q < hash)) {
          ++items;
          const bool short_column = (name.starts_with("_chemical_") || name.starts_with("_pd_")) &&
                                    name != "_pd_meas_scan_method";
          const std::size_t col = q + 2;
          EXPECT_EQ(col, short_column ? 35u : 38u);
          if (hash != std::string::npos) {
            std::size_t gap = col == 38 ? 3 : 7;
            if (name == "_reflns_number_gt" || name == "_reflns_threshold_expression" ||
                name == "_pd_block_diffractogram_id")
              gap = 2;
            EXPECT_EQ(hash + 1, col + gap + 1);
          }
        }
        comment_at = hash == std::string::npos ? 0 : hash + 1;
        continue;
      }
      const std::size_t first = l.find_first_not_of(' ');
      if (first != std::string::npos && first > 4 && l[first] == '#') {
        EXPECT_EQ(first + 1, comment_at) << "continuation comment";
        continue;
      }
      comment_at = 0;
    }
    EXPECT_GT(items, 100);
    // Separators of 78 characters, one of 79 before section 3.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "#" + std::string(77, '=')), 15);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "#" + std::string(78, '=')), 1);
    EXPECT_EQ(lines[1], "###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
    EXPECT_EQ(lines.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    EXPECT_EQ(lines[lines.size() - 2].size(), 78u);
  }
}

TEST(FormTemplates, CifVariants) {
  const std::vector<std::string> single = cif_template(0, "LaB6   ");
  const std::vector<std::string> powder = cif_template(1);
  const std::vector<std::string> common = cif_template(2, "x");
  EXPECT_FALSE(has_prefix(single, "_pd_"));
  EXPECT_TRUE(has_prefix(single, "_diffrn_reflns_"));
  EXPECT_TRUE(has_prefix(single, "_exptl_crystal_"));
  EXPECT_TRUE(has_prefix(powder, "_pd_"));
  EXPECT_FALSE(has_prefix(powder, "_diffrn_reflns_"));
  EXPECT_FALSE(has_prefix(powder, "_exptl_crystal_"));
  for (const char* p : {"_pd_", "_diffrn_reflns_", "_exptl_crystal_", "_reflns_", "_diffrn_standard",
                        "_cell_measurement_reflns_used", "# 6."})
    EXPECT_FALSE(has_prefix(common, p)) << p;
  EXPECT_TRUE(has_prefix(single, "# 6. CRYSTAL DATA"));
  EXPECT_TRUE(has_prefix(powder, "# 6. POWDER SPECIMEN AND CRYSTAL DATA"));
  // Every line of the common form is in both variants, in the same order.
  for (const std::vector<std::string>* v : {&single, &powder}) {
    std::size_t j = 0;
    for (const std::string& l : common) {
      if (l.starts_with("data_") && l != "data_global") continue;
      while (j < v->size() && (*v)[j] != l) ++j;
      ASSERT_LT(j, v->size()) << "missing: " << l;
      ++j;
    }
  }
  EXPECT_NE(std::find(single.begin(), single.end(), "data_LaB6"), single.end());
  EXPECT_NE(std::find(powder.begin(), powder.end(), "data_?"), powder.end());
  EXPECT_NE(std::find(common.begin(), common.end(), "data_x"), common.end());
  // Each data name once per block.
  for (const std::vector<std::string>* v : {&single, &powder}) {
    std::vector<std::string> names;
    for (const std::string& l : *v) {
      const std::string t = fortio::trim(fortio::adjustl(l));
      if (t.starts_with("_")) names.push_back(t.substr(0, t.find(' ')));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  }
}

TEST(FormTemplates, PowderProfileBlock) {
  struct row {
    int code;
    const char* line;
  };
  for (const row& c : {row{0, "_pd_block_id      ?"}, row{2, "_pd_block_id         2"},
                       row{12, "_pd_block_id        12"}}) {
    io::write_cif_powder_profile("profile.cif", c.code);
    EXPECT_FALSE(io::err_form);
    const std::vector<std::string> lines = file_lines("profile.cif");
    ASSERT_GE(lines.size(), 16u);
    EXPECT_EQ(lines[0], "data_profile");
    EXPECT_EQ(lines[2], c.line);
    EXPECT_EQ(lines[12], "?     ?     ?     ?     ?     ?     ?");
    EXPECT_EQ(lines.size(), 18u);
  }
}

// A file the program has open is closed and rewritten, not appended to; a
// file that cannot be written is reported.
TEST(FormTemplates, FilesAreReplaced) {
  const int unit = fortio::find_free_unit(1, 499);
  ASSERT_TRUE(fortio::open(unit, "open.cif", fortio::file_status::replace));
  ASSERT_TRUE(fortio::write_record(unit, "old content"));
  io::write_cif_powder_profile("open.cif", 0);
  EXPECT_FALSE(io::err_form);
  EXPECT_FALSE(fortio::is_open(unit));
  const std::vector<std::string> lines = file_lines("open.cif");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "data_profile");
  io::write_cif_powder_profile("open.cif", 1);
  EXPECT_EQ(file_lines("open.cif").size(), lines.size());

  io::write_cif_template("no_such_folder/x.cif", 0, "x");
  EXPECT_TRUE(io::err_form);
}

// ------------------------------------------------------------------ SHELX

struct structure {
  crystal_types::crystal_cell_type cell;
  cs::spacegroup_type group;
  atom_module::atom_list_type atoms;
};

structure silicon(const char* group) {
  structure s;
  crystal_types::set_crystal_cell({5.4307f, 5.4307f, 5.4307f}, {90, 90, 90}, s.cell, "A");
  cs::set_spacegroup(group, s.group);
  EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess;
  atom_module::allocate_atom_list(2, s.atoms);
  s.atoms.atom(1).lab = "Si1       ";
  s.atoms.atom(1).x = {0.125f, 0.125f, 0.125f};
  s.atoms.atom(1).occ = 1.0f;
  s.atoms.atom(2).lab = "Oxygen12  ";
  s.atoms.atom(2).x = {0.5f, 0.25f, -0.125f};
  s.atoms.atom(2).occ = 0.5f;
  return s;
}

std::vector<std::string> shx_template(const structure& s, int job) {
  io::write_shx_template("t.ins", job, "silicon  ", 0.71073f, 4, s.cell, s.group, s.atoms);
  return file_lines("t.ins");
}

TEST(FormTemplates, ShelxColumns) {
  const structure s = silicon("F d -3 m");
  const std::vector<std::string> l = shx_template(s, 2);
  EXPECT_FALSE(io::err_form);
  ASSERT_GE(l.size(), 10u);
  EXPECT_EQ(l[0], "TITL silicon");
  // Every value separated by a blank (F8.4 and F7.3 fields after one).
  EXPECT_EQ(l[1], "CELL  0.71073   5.4307   5.4307   5.4307  90.000  90.000  90.000");
  EXPECT_EQ(l[2], "ZERR   4        0.0000   0.0000   0.0000   0.000   0.000   0.000");
  EXPECT_EQ(l[3], "LATT  4");
  // The 24 operators of the reduced set less the identity.
  EXPECT_EQ(l[4], "SYMM " + fortio::fixlen("X,-Y+1/4,-Z+1/4", 40));
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.starts_with("SYMM "); }),
            23);
  const auto at = std::find(l.begin(), l.end(), "FMAP 2");
  ASSERT_NE(at, l.end());
  EXPECT_EQ(*(at - 3), "L.S. 10");
  EXPECT_EQ(*(at - 2), "FVAR 1.0");
  EXPECT_EQ(*(at - 1), "WGHT 0.2");
  // The label cut to four characters is named; atoms without an element
  // take it from their label; UNIT counts the atoms of the cell.
  EXPECT_EQ(*(at + 1), "REM label Oxygen12 written as Oxyg");
  EXPECT_EQ(*(at + 2), "Si1   1    0.12500    0.12500    0.12500   11.00000    0.00000");
  EXPECT_EQ(*(at + 3), "Oxyg  2    0.50000    0.25000   -0.12500   10.50000    0.00000");
  EXPECT_EQ(*(at + 4), "HKLF 4");
  EXPECT_EQ(*(at + 5), "END ");
  EXPECT_EQ(*(at - 5), "SFAC Si Ox");
  EXPECT_EQ(*(at - 4), "UNIT 192 96");

  // The template reads back as the same cell and group.
  std::vector<std::string> lines = l;
  for (std::string& x : lines) x = fortio::fixlen(x, 132);
  structure back;
  io::init_err_form();
  io::readn_set_xtal_shx(lines, static_cast<int>(lines.size()), back.cell, back.group, back.atoms);
  EXPECT_FALSE(io::err_form) << io::err_form_mess;
  EXPECT_EQ(back.group.multiplicity, 192);
  EXPECT_FLOAT_EQ(back.cell.cell[0], 5.4307f);
  ASSERT_EQ(back.atoms.natoms, 2);
  EXPECT_EQ(back.atoms.atom(1).mult, 8);
  EXPECT_FLOAT_EQ(back.atoms.atom(2).occ, 0.5f);
}

TEST(FormTemplates, ShelxLatticeAndJobs) {
  struct row {
    const char* group;
    const char* latt;
    int symm;
  };
  const row rows[] = {{"P 21 21 21", "LATT -1", 3}, {"C 2/c", "LATT  7", 1}, {"F -4 3 m", "LATT -4", 23},
                      {"P 1", "LATT -1", 0},        {"P -1", "LATT  1", 0}, {"I 41/a m d", "LATT  2", 7},
                      {"R -3 c", "LATT  3", 5},     {"A m m 2", "LATT -5", 3}};
  for (const row& c : rows) {
    SCOPED_TRACE(c.group);
    const std::vector<std::string> l = shx_template(silicon(c.group), 0);
    EXPECT_FALSE(io::err_form);
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[3], c.latt);
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.starts_with("SYMM "); }),
              c.symm);
    EXPECT_EQ(l[l.size() - 3], "PATT ");
  }
  EXPECT_EQ(shx_template(silicon("P 1"), 1).at(6), "TREF ");
  const std::vector<std::string> none = shx_template(silicon("P 1"), 5);
  ASSERT_EQ(none.size(), 8u);
  EXPECT_EQ(none[6], "HKLF 4");

  // A centre of symmetry away from the origin: the error line, and the flag.
  const std::vector<std::string> l = shx_template(silicon("227"), 2);
  EXPECT_TRUE(io::err_form);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[3], " ERROR: Origin not at -1 ");
}

}  // namespace

// A hexagonal cell with a long axis reads back (no value runs into the one
// before it), and labels that four characters cannot tell apart are written
// distinct, each change named in a REM line.
TEST(FormTemplates, ShelxCellsAndLabelsReadBack) {
  structure s;
  crystal_types::set_crystal_cell({4.9134f, 4.9134f, 105.4052f}, {90, 90, 120}, s.cell, "A");
  cs::set_spacegroup("P 32 2 1", s.group);
  const char* labels[] = {"O1_a", "O1_b", "Oxygen1", "Oxygen2", "oxyg", "C1"};
  atom_module::allocate_atom_list(6, s.atoms);
  for (int i = 1; i <= 6; ++i) {
    atom_module::atom_type& a = s.atoms.atom(i);
    a.lab = fortio::fixlen(labels[i - 1], 10);
    a.chem_symb = i == 6 ? "C " : "O ";
    a.x = {0.1f * static_cast<float>(i), 0.05f, 0.3f};
    a.occ = 1.0f;
  }
  const std::vector<std::string> l = shx_template(s, 2);
  EXPECT_EQ(l[1], "CELL  0.71073   4.9134   4.9134 105.4052  90.000  90.000 120.000");
  EXPECT_NE(std::find(l.begin(), l.end(), "REM label Oxygen1 written as Oxyg"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "REM label Oxygen2 written as Oxy1"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "REM label oxyg written as oxy2"), l.end());
  EXPECT_EQ(io::form_warnings.size(), 3u);
  std::vector<std::string> lines = l;
  for (std::string& x : lines) x = fortio::fixlen(x, 132);
  structure back;
  io::init_err_form();
  io::readn_set_xtal_shx(lines, static_cast<int>(lines.size()), back.cell, back.group, back.atoms);
  ASSERT_FALSE(io::err_form) << io::err_form_mess;
  EXPECT_FLOAT_EQ(back.cell.cell[2], 105.4052f);
  EXPECT_FLOAT_EQ(back.cell.ang[2], 120.0f);
  EXPECT_EQ(back.group.number, 154);
  ASSERT_EQ(back.atoms.natoms, 6);
  std::vector<std::string> got;
  for (int i = 1; i <= 6; ++i) got.push_back(fortio::trim(back.atoms.atom(i).lab));
  EXPECT_EQ(got, (std::vector<std::string>{"O1_a", "O1_b", "Oxyg", "Oxy1", "oxy2", "C1"}));
  EXPECT_EQ(back.atoms.atom(6).chem_symb, "C ");
  EXPECT_EQ(back.atoms.atom(1).chem_symb, "O ");
}
