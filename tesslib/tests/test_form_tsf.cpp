// io_formats: line, keyword and list readers of the keyword structure file.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_geom_calc.h"
#include "fortio.h"

namespace {

using io_formats::err_form;
using io_formats::err_form_mess;

// Trailing blanks are cut because the message is kept in a padded text. Leading blanks survive,
// which is why many expected messages below start with one or two of them.
std::string mess() { return fortio::trim(err_form_mess); }

// Lines as the loader gives them: 132 characters, blank-padded.
std::vector<std::string> file(std::initializer_list<const char*> texts) {
  std::vector<std::string> lines;
  // Padding matters because the list readers are meant to work on fixed-width lines, so short
  // literals must not reach them as they stand.
  for (const char* t : texts) lines.push_back(fortio::fixlen(t, 132));
  return lines;
}

TEST(TsfLineReaders, CellLine) {
  struct Case {
    const char* line;
    const char* error;  // nullptr: read
  };
  // The keyword is matched without regard to case and may run on, as in "cellparameters", but
  // three letters are too few. Exactly six numbers must follow: five or seven fail, and so does a
  // leading plus sign. Text behind "!" is not counted.
  const Case cases[] = {
      {"CELL 5.4 5.41 5.42 90 91 92 ! cubic", nullptr},
      {"cellparameters 5.4 5.41 5.42 90 91 92", nullptr},
      {"Cell 5.4 5.4 5.4 90 90", " Error reading the Cell Parameters"},
      {"Cell 5.4 5.4 5.4 90 90 90 90", " Error reading the Cell Parameters"},
      {"CELL +5.4 5.4 5.4 90 90 90", " Error reading the Cell Parameters"},
      {"CEL 5.4 5.4 5.4 90 90 90", " Error reading the CELL keyword"},
      {"   ", " Error reading the CELL keyword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // read_cell changes the line it is given, so it gets a string of its own and not the table's
    // literal.
    std::string line = c.line;
    std::array<float, 6> cell{};
    io_formats::read_cell(line, cell);
    EXPECT_EQ(err_form, c.error != nullptr);
    if (c.error) {
      EXPECT_EQ(mess(), c.error);
    } else {
      EXPECT_EQ(cell, (std::array<float, 6>{5.4f, 5.41f, 5.42f, 90, 91, 92}));
      // The whole first word goes, not just its first four letters; otherwise "parameters" would
      // still stand before 5.4 in the second case.
      EXPECT_EQ(fortio::trim(line).substr(0, 3), "5.4");  // the keyword is consumed
    }
  }
}

TEST(TsfLineReaders, AtomSymbolAndCharge) {
  struct Case {
    const char* line;
    const char* symbol;
    float charge;
  };
  // A charge in the symbol needs both a digit and a sign, in either order: "O-2" and "O2-" both
  // give -2, while "K+" and "c4" give 0. The symbol is the letters in front, case kept, padded to
  // two characters. An explicit charge is the seventh number, after the coordinates, biso,
  // occupation and moment.
  const Case cases[] = {
      {"Atom O1 O-2 0.1 0.2 0.3", "O ", -2},      {"Atom O1 O 0.1 0.2 0.3", "O ", 0},
      {"Atom Fe1 Fe3+ 0.1 0.2 0.3", "Fe", 3},     {"Atom K1 K+1 0.1 0.2 0.3", "K ", 1},
      {"Atom O1 O2- 0.1 0.2 0.3", "O ", -2},      {"Atom O1 O2+ 0.1 0.2 0.3", "O ", 2},
      {"Atom Fe1 Fe+3 0.1 0.2 0.3", "Fe", 3},     {"Atom Cl1 Cl-1 0.1 0.2 0.3", "Cl", -1},
      {"Atom Se1 Se2- 0.1 0.2 0.3", "Se", -2},    {"Atom K1 K+ 0.1 0.2 0.3", "K ", 0},
      {"Atom C1 c4 0.1 0.2 0.3", "c ", 0},        {"Atom X1 ab+cd 0.1 0.2 0.3", "ab", 0},
      {"Atom Fe1 Fe3+ 0.1 0.2 0.3 0.5 1 0 2.5", "Fe", 2.5},  // an explicit charge wins
      {"Atom Fe1 Fe3+ 0.1 0.2 0.3 0.5 1 0 0", "Fe", 3},      // a zero charge does not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    atom_module::atom_type atom;
    io_formats::read_atom(c.line, atom);
    // ASSERT leaves the whole test, so after a failed read the remaining cases are not run.
    ASSERT_FALSE(err_form) << mess();
    EXPECT_EQ(atom.chem_symb, c.symbol);
    EXPECT_FLOAT_EQ(atom.charge, c.charge);
    // Exact comparison holds here because the decimal texts and the float literals round to the
    // same values.
    EXPECT_EQ(atom.x, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  }
}

TEST(TsfLineReaders, AtomFieldsAndUncertainties) {
  atom_module::atom_type atom;
  // The bracketed digits count in units of the last decimal written: 0.1234(5) gives 0.0005 and
  // 1.25(12) gives 0.12. The numbers 7 to 11 behind the charge do not make the line fail.
  io_formats::read_atom("ATOM   Oxygen12 O  0.1234(5) -0.25 0.5(1) 1.25(12) 0.5 3.2 -1 7 8 9 10 11",
                        atom);
  ASSERT_FALSE(err_form) << mess();
  // The label field is ten characters wide: "Oxygen12" has eight, so two blanks follow.
  EXPECT_EQ(atom.lab, "Oxygen12  ");  // the whole label the record holds
  EXPECT_FLOAT_EQ(atom.x[0], 0.1234f);
  EXPECT_FLOAT_EQ(atom.x_std[0], 0.0005f);
  EXPECT_FLOAT_EQ(atom.x[1], -0.25f);
  EXPECT_FLOAT_EQ(atom.x_std[1], 0.0f);
  EXPECT_FLOAT_EQ(atom.x_std[2], 0.1f);
  EXPECT_FLOAT_EQ(atom.biso, 1.25f);
  EXPECT_FLOAT_EQ(atom.biso_std, 0.12f);
  EXPECT_FLOAT_EQ(atom.occ, 0.5f);
  EXPECT_FLOAT_EQ(atom.moment, 3.2f);
  EXPECT_FLOAT_EQ(atom.charge, -1.0f);
  EXPECT_EQ(atom.thtype, "isotr");

  // The same record is used again on purpose. It still holds biso 1.25 and occupation 0.5 from the
  // line above, so the zeros below show that old values do not survive a new read.
  io_formats::read_atom("atom Na_interstit1 Na+1 0 0 0", atom);  // longer than the record holds
  EXPECT_EQ(atom.lab, "Na_interst");
  EXPECT_FLOAT_EQ(atom.biso, 0.0f);
  EXPECT_FLOAT_EQ(atom.occ, 0.0f);  // a fresh atom's default
}

TEST(TsfLineReaders, AtomFailures) {
  struct Case {
    const char* line;
    const char* error;
  };
  // One or two coordinates give the "Coordinates" message. No number at all, or a first field that
  // does not count as one such as "x" or "+0.1", gives the "parameters" message. The label is
  // quoted as stored, so the eleven characters of "LongLabel12" lose their last.
  const Case cases[] = {
      {"Atom O1 O 0.1 0.2", "Error reading Coordinates of atom:O1"},
      {"Atom O1 O 0.1", "Error reading Coordinates of atom:O1"},
      {"Atom O1 O", "Error reading parameters of atom:O1"},
      {"Atom LongLabel12 O x 0.1 0.2 0.3", "Error reading parameters of atom:LongLabel1"},
      {"Atom O1 O +0.1 0.2 0.3", "Error reading parameters of atom:O1"},
      {"Ato O1 O 0.1 0.2 0.3", " Error reading the ATOM keyword"},
      {"", " Error reading the ATOM keyword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    atom_module::atom_type atom;
    io_formats::read_atom(c.line, atom);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(mess(), c.error);
  }
}

TEST(TsfLineReaders, TensorLine) {
  atom_module::atom_type atom;
  // The atom must be read first: read_uvals adds a tensor to an existing record and takes the
  // label for its error message from there.
  io_formats::read_atom("Atom Ti1 Ti 0 0 0", atom);
  // The tensor type is passed as an argument, and utype ends up in that lower-case spelling, not
  // in the "U_ij" of the line. Six numbers are needed, with the tail behind "!" left out.
  io_formats::read_uvals("U_ij 0.0061(2) 0.0061(2) 0.0041(3) 0.0002(1) 0 0 ! tail", atom, "u_ij");
  ASSERT_FALSE(err_form);
  EXPECT_EQ(atom.utype, "u_ij");
  EXPECT_EQ(atom.thtype, "aniso");
  EXPECT_EQ(atom.u, (std::array<float, 6>{0.0061f, 0.0061f, 0.0041f, 0.0002f, 0, 0}));
  EXPECT_FLOAT_EQ(atom.u_std[2], 0.0003f);

  for (const char* bad : {"U_ij 1 2 3 4 5", "U_ij 1 2 3 4 5 6 7", "U_ij"}) {
    SCOPED_TRACE(bad);
    // The good tensor above left thtype at "aniso". Reading the atom again puts it back to
    // "isotr", so the last check shows that a failed tensor line does not mark the atom
    // anisotropic.
    io_formats::read_atom("Atom Ti1 Ti 0 0 0", atom);
    io_formats::read_uvals(bad, atom, "u_ij");
    EXPECT_TRUE(err_form);
    EXPECT_EQ(mess(), "  Error reading the anisotropic thermal parameters of atom:Ti1");
    EXPECT_EQ(atom.thtype, "isotr");
  }
}

TEST(TsfKeywordReaders, CellSearch) {
  crystal_types::crystal_cell_type cell;
  // The commented cell of ones must be passed over, the blank line too, and the indented line
  // found. A bracket behind a whole number counts in whole units, so 90(1) has an uncertainty of
  // 1.
  const auto lines = file({"! cell 1 1 1 90 90 90", "", "  cell 5.4321(12) 6 7.5(3) 90(1) 95.5 90 ! comment"});
  io_formats::read_file_cellt(lines, 1, 99, cell);  // a last line beyond the array is cut to it
  ASSERT_FALSE(err_form) << mess();
  EXPECT_EQ(cell.cell, (crystal_types::rvec3{5.4321f, 6, 7.5f}));
  EXPECT_EQ(cell.ang, (crystal_types::rvec3{90, 95.5f, 90}));
  EXPECT_FLOAT_EQ(cell.cell_std[0], 0.0012f);
  EXPECT_FLOAT_EQ(cell.cell_std[2], 0.3f);
  EXPECT_FLOAT_EQ(cell.ang_std[0], 1.0f);
  EXPECT_EQ(cell.cart_type, 'A');
  // A volume above zero needs the derived part of the cell to be worked out, not just the six
  // numbers stored.
  EXPECT_GT(cell.cell_vol, 0.0f);

  std::array<float, 6> c6{};
  io_formats::read_file_cellc(lines, 1, 3, c6);  // no uncertainties: the bracket stops the numbers
  EXPECT_TRUE(err_form);
  // The flag is still set from the failed read just above, so this call also shows that a good
  // read clears it.
  io_formats::read_file_cellc(file({"CELL 1 2 3 90 90 120"}), 1, 1, c6);
  EXPECT_FALSE(err_form);
  EXPECT_EQ(c6, (std::array<float, 6>{1, 2, 3, 90, 90, 120}));

  struct Case {
    std::vector<std::string> lines;
    const char* why;
  };
  // The different causes share one message, so the text in why is what tells them apart in a test
  // report. In the first case the search stops at the title, which holds "cell", and never reaches
  // the good line. In the fifth, 10 + 10 is less than 170, so the three angles cannot meet in a
  // corner.
  const Case bad[] = {
      {file({"Title cell refinement", "Cell 5 5 5 90 90 90"}), "a title holding the keyword is taken"},
      {file({"Cell 5.4 5.4 5.4 90 90"}), "five numbers"},
      {file({"Cell 5.4 5.4 5.4 90 90 90 90"}), "seven numbers"},
      {file({"Spgr P 1"}), "no cell line"},
      {file({"Cell 5 5 5 10 10 170"}), "angles that close no cell"},
      {file({"Cell 0 0 0 90 90 90"}), "zero lengths"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.why);
    io_formats::read_file_cellt(c.lines, 1, static_cast<int>(c.lines.size()), cell);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(mess(), " Bad Cell Parameters...");
  }
}

TEST(TsfKeywordReaders, SpaceGroupText) {
  const auto lines = file({"! spgr P 1", "SPGR  P 21/c   ", "Subgroup  C 1 2/c 1"});
  std::string spg;
  // An empty text takes the symbol at its own length, while a text that already has a length keeps
  // it: 20 blanks come back padded to 20, and 4 characters cut "C 1 2/c 1" to "C 1 ".
  io_formats::read_file_spg(lines, 1, 3, spg);
  EXPECT_FALSE(err_form);
  EXPECT_EQ(fortio::trim(spg), "P 1");  // the comment line is taken
  io_formats::read_file_spg(lines, 2, 3, spg = std::string(20, ' '));
  EXPECT_EQ(spg, fortio::fixlen("P 21/c", 20));  // case as written
  spg.assign(4, ' ');
  // The last argument makes the reader look for the subgroup line instead of the space group line.
  io_formats::read_file_spg(lines, 1, 3, spg, true);
  EXPECT_EQ(spg, "C 1 ");  // cut to the text's length
  spg.clear();
  // A keyword with nothing behind it is an error; the next line is not taken as its value.
  io_formats::read_file_spg(file({"spgr", "cell 1 1 1 90 90 90"}), 1, 2, spg);
  EXPECT_TRUE(err_form);
  EXPECT_EQ(mess(), " Problems reading the Space Group symbol/number");
  io_formats::read_file_spg(lines, 1, 3, spg, true);
  io_formats::read_file_spg(file({"cell 1 1 1 90 90 90"}), 1, 1, spg);
  EXPECT_TRUE(err_form);
}

TEST(TsfKeywordReaders, TransformationWavelengthAndRange) {
  crystal_types::rmat3 m{};
  crystal_types::rvec3 o{};
  io_formats::read_file_transf(file({"trans 1 0 0 0 1 0 0 0 1 0.5 0 0"}), 1, 1, m, o);
  EXPECT_FALSE(err_form);
  EXPECT_EQ(m, (crystal_types::rmat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(o, (crystal_types::rvec3{0.5f, 0, 0}));
  // Twelve different numbers show the order, which the unit matrix above cannot: nine for the
  // matrix, then three for the origin. Filled by columns, the second row would be 2, 5, 8.
  io_formats::read_file_transf(file({"transf 1 2 3 4 5 6 7 8 9 10 11 12"}), 1, 1, m, o);
  EXPECT_EQ(m[1], (crystal_types::rvec3{4, 5, 6}));  // row by row
  EXPECT_EQ(o, (crystal_types::rvec3{10, 11, 12}));
  for (const char* bad : {"trans 1 0 0 0 1 0 0 0 1 0.5 0", "trans 1 0 0 0 1 0 0 0 1 0.5 0 0 0", "cell"}) {
    io_formats::read_file_transf(file({bad}), 1, 1, m, o);
    EXPECT_TRUE(err_form) << bad;
    EXPECT_EQ(mess(), " Bad matrix/origin setting...");
  }

  struct Lambda {
    const char* line;
    float l1, l2, ratio;
  };
  // A missing line is no error: it gives 1.54056 twice and ratio 0. One number fills both
  // wavelengths, two bring a ratio of 0.5, three set the ratio too, and further numbers are
  // ignored.
  const Lambda waves[] = {
      {"title", 1.54056f, 1.54056f, 0},         {"wave 1.5406", 1.5406f, 1.5406f, 0},
      {"wave 1.5406 1.5444", 1.5406f, 1.5444f, 0.5f}, {"Wavelength 1.54 1.55 0.48", 1.54f, 1.55f, 0.48f},
      {"wave 1.54 1.55 0.48 9 9", 1.54f, 1.55f, 0.48f},
  };
  for (const Lambda& w : waves) {
    float l1 = 0, l2 = 0, r = 0;
    io_formats::read_file_lambda(file({w.line}), 1, 1, l1, l2, r);
    EXPECT_FALSE(err_form);
    EXPECT_EQ((std::array<float, 3>{l1, l2, r}), (std::array<float, 3>{w.l1, w.l2, w.ratio})) << w.line;
  }
  struct Range {
    const char* line;
    float lo, hi;
  };
  // Without the keyword the range is 0 to 1. A single number is the upper limit, not the lower,
  // and a third one is ignored.
  for (const Range& s : {Range{"cell", 0, 1}, Range{"rngsl 0.6", 0, 0.6f}, Range{"RNGSL 0.1 0.7", 0.1f, 0.7f},
                         Range{"rngsl 0.1 0.7 0.9", 0.1f, 0.7f}}) {
    // The start value -1 is outside the expected results, so a limit the reader failed to set
    // would show.
    float lo = -1, hi = -1;
    io_formats::read_file_rngsintl(file({s.line}), 1, 1, lo, hi);
    EXPECT_FALSE(err_form);
    EXPECT_EQ(lo, s.lo) << s.line;
    EXPECT_EQ(hi, s.hi) << s.line;
  }
}

TEST(TsfListReaders, AtomList) {
  const auto lines = file({
      "Atom Ti1 Ti 0 0 0 0.4 1",                 // 1
      "U_IJ 0.006 0.006 0.004 0.0002 0 0",       // 2: makes Ti1 anisotropic
      "  Atom Ti2 Ti 0.5 0.5 0.5",               // 3: indented, not read
      "ATOM O1 O-2 0.3 0.3 0",                   // 4
      "! a comment detaches the tensor",         // 5
      "beta 0.01 0.01 0.01 0 0 0",               // 6
      "Atom Bad O 0.1 0.2",                      // 7: two numbers, dropped
      "Atom O2 O 0.1 0.2 0.3",                   // 8
      "  b_ij 1 2 3",                            // 9: bad tensor, O2 dropped
      "Atom O3 O 0.7 0.8 0.9",                   // 10: last of the range
      "   Beta  0.01(1) 0.02 0.03 0.004 0.005 0.006",  // 11: past the range, still read
  });
  atom_module::atom_list_type list;
  atom_module::allocate_atom_list(1, list);  // too short: the list grows
  io_formats::read_file_atomlist(lines, 1, 10, list);
  EXPECT_FALSE(err_form) << mess();
  ASSERT_EQ(list.natoms, 3);
  EXPECT_EQ(fortio::trim(list.atom(1).lab), "Ti1");
  EXPECT_EQ(list.atom(1).utype, "u_ij");
  EXPECT_EQ(list.atom(1).thtype, "aniso");
  EXPECT_EQ(fortio::trim(list.atom(2).lab), "O1");
  EXPECT_EQ(list.atom(2).thtype, "isotr");
  EXPECT_EQ(fortio::trim(list.atom(3).lab), "O3");
  EXPECT_EQ(list.atom(3).utype, "beta");
  EXPECT_FLOAT_EQ(list.atom(3).u[5], 0.006f);
  EXPECT_FLOAT_EQ(list.atom(3).u_std[0], 0.01f);

  // The error state is that of the last atom line read.
  io_formats::read_file_atomlist(lines, 1, 9, list);
  EXPECT_EQ(list.natoms, 2);
  EXPECT_TRUE(err_form);
  EXPECT_EQ(mess(), "  Error reading the anisotropic thermal parameters of atom:O2");

  // A range reaching outside the array reads what is there.
  io_formats::read_file_atomlist(lines, -5, 500, list);
  EXPECT_EQ(list.natoms, 3);
  // A first line behind the last is an empty range: the three atoms of the previous call are
  // dropped.
  io_formats::read_file_atomlist(lines, 11, 10, list);
  EXPECT_EQ(list.natoms, 0);
}

TEST(TsfListReaders, PointList) {
  const auto lines = file({"Atom Centre_of_ring C 0.1 0.2 0.3", "U_ij 1 1 1 0 0 0", " Atom X X 0 0 0",
                           "Atom P2 P 0.5 -0.5 1.5(2)", "Atom Bad B 1"});
  geom_calculations::point_list_type points;
  int ier = 0;
  geom_calculations::allocate_point_list(5, points, ier);
  io_formats::read_file_pointlist(lines, 1, 4, points);
  EXPECT_FALSE(err_form);
  ASSERT_EQ(points.num_points, 2);
  // A point name has twelve characters, but the atom label it comes from has ten, so the name is
  // cut to ten and two blanks follow.
  EXPECT_EQ(points.nam(1), "Centre_of_  ");
  EXPECT_EQ(points.nam(2), fortio::fixlen("P2", 12));
  EXPECT_EQ(points.p(1), 0);
  // The tensor line and the indented atom are passed over, so P2 is the second point. The
  // uncertainty in 1.5(2) is split off from the value.
  EXPECT_EQ(points.x(2), (std::array<float, 3>{0.5f, -0.5f, 1.5f}));
  io_formats::read_file_pointlist(lines, 1, 5, points);
  EXPECT_EQ(points.num_points, 2);  // the bad last line is dropped and reported
  EXPECT_TRUE(err_form);

  // A list without room keeps the points that fit and says so.
  geom_calculations::point_list_type small;
  // Unlike the atom list, a point list does not grow: with room for one, the second of the two
  // points is left out.
  geom_calculations::allocate_point_list(1, small, ier);
  io_formats::read_file_pointlist(lines, 1, 4, small);
  EXPECT_EQ(small.num_points, 1);
  EXPECT_EQ(small.nam(1), "Centre_of_  ");
  EXPECT_TRUE(err_form);
  EXPECT_EQ(mess(), " The point list has no room for every atom line");
  // A list that was never allocated counts as one without room, so the call reports an error and
  // stores nothing.
  geom_calculations::point_list_type none;
  io_formats::read_file_pointlist(lines, 1, 4, none);
  EXPECT_EQ(none.num_points, 0);
  EXPECT_TRUE(err_form);
}

}  // namespace
