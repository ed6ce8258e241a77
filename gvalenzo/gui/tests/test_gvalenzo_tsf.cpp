// GValenzo's structure file: what the reader takes from a file's lines (one table), the
// lines the writer writes, the lines of a loaded file that Save keeps, and the saved file
// read back by the library's reader of the keyword format.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "valenzo_tsf.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

namespace vt = valenzo_tsf;

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}

TEST(TsfFile, WhatTheReaderTakes) {
  const struct {
    const char* name;
    const char* text;
    const char* dmax;
    const char* tolerance;
    const char* message;  // "" none
  } cases[] = {
      // One number is the distance limit, with 0.0 for angles (as valenzo reads it).
      {"dmax_one_number", "DMAX 2.8\n", " 2.800 0.000", "   20.00", ""},
      {"dmax_two_numbers", "DMAX   2.8  1.5  \n", " 2.800 1.500", "   20.00", ""},
      {"dmax_lower_case", "dmax 2.5e0 1\n", " 2.500 1.000", "   20.00", ""},
      {"dmax_unreadable", "DMAX 2.8 far\n", " 3.200 0.000", "   20.00", "DMAX 2.8 far"},
      {"dmax_without_numbers", "DMAX\n", " 3.200 0.000", "   20.00", "DMAX"},
      {"tol", "TOL 15\n", "  3.200  0.000", "  15.000", ""},
      {"tol_unreadable", "TOL 1,5\n", "  3.200  0.000", "  20.000", "TOL 1,5"},
      // Keywords count from the first column only.
      {"indented_keywords", " DMAX 2.0\n TOL 5\n", "  3.200  0.000", "   20.00", ""},
      {"tolerance_is_not_tol", "TOLERANCE 5\n", "  3.200  0.000", "   20.00", ""},
      // A limit too wide for its field keeps its digits.
      {"dmax_wide", "DMAX 123.5\n", " 123.500 0.000", "   20.00", ""},
  };
  for (const auto& c : cases) {
    vt::input_data d;
    std::vector<std::string> messages;
    ASSERT_TRUE(vt::read(split(c.text), d, messages)) << c.name;
    EXPECT_EQ(d.dmax, c.dmax) << c.name;
    EXPECT_EQ(d.tolerance, c.tolerance) << c.name;
    if (*c.message) {
      ASSERT_THAT(messages, SizeIs(1)) << c.name;
      EXPECT_THAT(messages[0], HasSubstr(c.message)) << c.name;
    } else {
      EXPECT_THAT(messages, IsEmpty()) << c.name;
    }
  }
}

TEST(TsfFile, StringsSwitchesAndKeptLines) {
  const std::string file =
      "! a comment of the user\n"
      "Title   Rutile, as measured\n"
      "cell 4.5937(1) 4.5937(1) 2.9587(1) 90 90 90\n"
      "Spgr  P 42/m n m\n"
      "Atom  Ti1  Ti+4  0.5 0.5 0.5  0.50  0.125\n"
      "U_ij  0.0061 0.0061 0.0042 0.0000 0.0000 0.0000\n"
      "!Beta  0.00058 0.00058 0.00096 0 0 0\n"
      " Atom  X1  O-2  0 0 0  0.5  0.1\n"
      "Atom  O3   O-2   0.1952 0.8048 0.5  0.50  0.25\n"
      "BVPARM Ti+4 O-2 1.815 0.37\n"
      "Symm  x,y,z\n"
      "DISTANCE\n"
      "Restraints\n";
  vt::input_data d;
  std::vector<std::string> messages;
  ASSERT_TRUE(vt::read(split(file), d, messages));
  EXPECT_THAT(messages, IsEmpty());
  EXPECT_EQ(d.title, "Rutile, as measured");
  EXPECT_EQ(d.cell, "4.5937(1) 4.5937(1) 2.9587(1) 90 90 90");
  EXPECT_EQ(d.space_group, "P 42/m n m");
  // An indented line is no atom: it follows Ti1 and is kept with it.
  EXPECT_THAT(d.atoms, ElementsAre("Ti1  Ti+4  0.5 0.5 0.5  0.50  0.125", "O3   O-2   0.1952 0.8048 0.5  0.50  0.25"));
  EXPECT_THAT(d.parameters, ElementsAre("TI+4 O-2 1.815 0.37"));
  EXPECT_EQ(d.parameter_switch, 1);
  EXPECT_EQ(d.distances, 1);
  EXPECT_EQ(d.restraints, 1);
  ASSERT_THAT(d.atom_lines, SizeIs(2));
  EXPECT_THAT(d.atom_lines[0], ElementsAre("U_ij  0.0061 0.0061 0.0042 0.0000 0.0000 0.0000",
                                           "!Beta  0.00058 0.00058 0.00096 0 0 0",
                                           " Atom  X1  O-2  0 0 0  0.5  0.1"));
  EXPECT_THAT(d.atom_lines[1], IsEmpty());
  EXPECT_THAT(d.other_lines, ElementsAre("! a comment of the user", "Symm  x,y,z"));

  // Saved: the dialog's lines, each atom with the lines that followed it, the rest after
  // the instructions.  Loaded again, only the limits change (to the dialog's fields);
  // from then on the file does not change.
  const std::vector<std::string> saved = vt::lines(d);
  EXPECT_EQ(joined(saved),
            "Title Rutile, as measured\n"
            "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma\n"
            "Cell  4.5937(1) 4.5937(1) 2.9587(1) 90 90 90\n"
            "!     Space Group\n"
            "Spgr  P 42/m n m\n"
            "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]\n"
            "Atom Ti1  Ti+4  0.5 0.5 0.5  0.50  0.125\n"
            "U_ij  0.0061 0.0061 0.0042 0.0000 0.0000 0.0000\n"
            "!Beta  0.00058 0.00058 0.00096 0 0 0\n"
            " Atom  X1  O-2  0 0 0  0.5  0.1\n"
            "Atom O3   O-2   0.1952 0.8048 0.5  0.50  0.25\n"
            "!   VALENZO instructions \n"
            "DISTANCE \n"
            "RESTRAINTS \n"
            "BVPARM TI+4 O-2 1.815 0.37\n"
            "DMAX " + fortio::fixlen("  3.200  0.000", 130) + "\n"
            "TOL  " + fortio::fixlen("   20.00", 130) + "\n"
            "! a comment of the user\n"
            "Symm  x,y,z\n");
  vt::input_data again, third;
  ASSERT_TRUE(vt::read(saved, again, messages));
  std::vector<std::string> resaved = vt::lines(again);
  EXPECT_EQ(resaved[15], "DMAX  3.200 0.000" + std::string(118, ' '));
  resaved[15] = saved[15];
  resaved[16] = saved[16];
  EXPECT_EQ(resaved, saved);
  ASSERT_TRUE(vt::read(vt::lines(again), third, messages));
  EXPECT_EQ(vt::lines(third), vt::lines(again));

  // An atom removed takes its lines with it.
  d.atoms.erase(d.atoms.begin());
  d.atom_lines.erase(d.atom_lines.begin());
  EXPECT_THAT(joined(vt::lines(d)), ::testing::Not(HasSubstr("U_ij")));
}

TEST(TsfFile, LinesOfTheWriter) {
  vt::input_data d;  // a first save after a start without a file
  std::vector<std::string> l = vt::lines(d);
  ASSERT_THAT(l, SizeIs(8));
  EXPECT_EQ(l[6], "DMAX " + fortio::fixlen("  3.200  0.000", 130));
  EXPECT_EQ(l[7], "TOL  " + fortio::fixlen("   20.00", 130));
  EXPECT_EQ(l[6].size(), 135u);
  // Without the parameter switch no BVPARM line is written; a long one is kept whole.
  const std::string long_parameter = "FE+3 O-2 1.760 0.37 " + std::string(150, 'x');
  d.parameters = {long_parameter};
  EXPECT_THAT(joined(vt::lines(d)), ::testing::Not(HasSubstr("BVPARM")));
  d.parameter_switch = 1;
  EXPECT_THAT(joined(vt::lines(d)), HasSubstr("BVPARM " + long_parameter + "\n"));
  // TOL 15 loaded and saved: "TOL  " and the 8-column field, padded to 135 characters.
  std::vector<std::string> messages;
  ASSERT_TRUE(vt::read({"TOL 15"}, d, messages));
  l = vt::lines(d);
  EXPECT_EQ(l.back(), "TOL    15.000" + std::string(122, ' '));
}

TEST(TsfFile, MoreStringsThanTheDialogTakesAreRefused) {
  for (const char* keyword : {"Atom  O1 O-2 0 0 0 0.5 1", "BVPARM Fe+3 O-2 1.76 0.37"}) {
    std::vector<std::string> file(1025, keyword);
    vt::input_data d;
    d.title = "kept";
    std::vector<std::string> messages;
    EXPECT_FALSE(vt::read(file, d, messages)) << keyword;
    ASSERT_THAT(messages, SizeIs(1));
    EXPECT_THAT(messages[0], HasSubstr("1024")) << keyword;
    EXPECT_EQ(d.title, "kept");
    file.pop_back();
    EXPECT_TRUE(vt::read(file, d, messages)) << keyword;
  }
}

TEST(TsfFile, TheLibraryReadsTheSavedFile) {
  vt::input_data d;
  d.title = "rutile";
  d.cell = "4.5937(1) 4.5937(1) 2.9587(1)  90 90 90";
  d.space_group = "P 42/m n m";
  d.atoms = {"Ti1   Ti+4  0.5 0.5 0.5  0.50  0.125", "O3    O-2   0.1952 0.8048 0.5  0.50  0.25"};
  d.atom_lines = {{"U_ij  0.0061 0.0061 0.0042 0.0000 0.0000 0.0000"}, {}};
  d.dmax = "2.8";
  d.distances = 1;
  ASSERT_TRUE(vt::write("saved.tsf", d));
  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  const std::string mode = "TSF";
  io_formats::readn_set_xtal_structure_split("saved.tsf", cell, group, atoms, &mode);
  ASSERT_FALSE(io_formats::err_form) << io_formats::err_form_mess;
  EXPECT_FLOAT_EQ(cell.cell[0], 4.5937f);
  EXPECT_FLOAT_EQ(cell.cell[2], 2.9587f);
  EXPECT_EQ(group.multiplicity, 16);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_EQ(fortio::trim(atoms.atom(1).lab), "Ti1");
  EXPECT_EQ(fortio::trim(atoms.atom(1).thtype), "aniso");
  EXPECT_FLOAT_EQ(atoms.atom(2).x[0], 0.1952f);
  // The limit typed stays 2.8.
  std::ifstream in("saved.tsf");
  std::string line, dmax;
  while (std::getline(in, line))
    if (line.rfind("DMAX", 0) == 0) dmax = line;
  EXPECT_EQ(fortio::trim(dmax), "DMAX 2.8");
}

}  // namespace
