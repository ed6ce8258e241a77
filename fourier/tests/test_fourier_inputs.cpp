// The Fourier program's inputs: the command line and the names it derives,
// the control-file directives and their errors, the checks, the reflection
// and atom files, the sin(theta)/lambda window and the grid rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fourier_test_util.h"

namespace {

using fourier_test::fs;
using fourier_test::read_control;
using fourier_test::scratch;
using fourier_test::write_file;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CommandLine, DerivedNamesAndWrongArguments) {
  scratch dir("names");
  struct name_case {
    std::vector<std::string> args;
    const char *input, *listing, *peaks, *binary, *reflections;
  };
  const name_case cases[] = {
      {{"si"}, "si.inp", "si.fout", "si.pks", "si.bin", "si.fou"},
      {{"si.inp", "out"}, "si.inp", "out.fout", "si.pks", "si.bin", "si.fou"},
      {{"a.inp", "b.lst"}, "a.inp", "b.lst", "a.pks", "a.bin", "a.fou"},
      {{"run.1.inp"}, "run.1.inp", "run.fout", "run.pks", "run.bin", "run.fou"},
  };
  for (const auto& c : cases) {
    four_operations::init_var(fs);
    four_operations::getinfo_command(fs, c.args);
    EXPECT_FALSE(fs.err);
    EXPECT_EQ(fortio::trim(fs.input_file), c.input);
    EXPECT_EQ(fortio::trim(fs.listing_file), c.listing);
    EXPECT_EQ(fortio::trim(fs.peaks_file), c.peaks);
    EXPECT_EQ(fortio::trim(fs.binary_file), c.binary);
    EXPECT_EQ(fortio::trim(fs.reflection_file), c.reflections);
  }
  // Three arguments, a missing control file, an empty answer to the prompt
  // and a name past 150 characters: no listing, a message and status 1.
  struct failure_case {
    std::vector<std::string> args;
    std::string stdin_text, message;
  };
  const failure_case failures[] = {
      {{"a", "b", "c"}, "", " **** ERROR: Wrong arguments in command line"},
      {{"none"}, "", " **** ERROR: Input Control File does not exist"},
      {{}, "\n", " Input Data File (.inp): "},
      {{std::string(151, 'x')}, "", "longer than 150 characters"},
  };
  for (const auto& f : failures) {
    fortio::feed_input in(f.stdin_text);
    const auto r = fourier_test::run(f.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.console, f.message)) << r.console;
    EXPECT_TRUE(has(r.console, "Fourier Program finished in Error"));
    EXPECT_FALSE(fortio::file_exists("a.fout") || fortio::file_exists("none.fout"));
  }
}

// A control file that passes the checks, before the line under test.
const std::string base = "cell 10 10 10 90 90 90\nspgr P 1\nfour fobs\nfile fou job.fou\n";
const std::string two_reflections = "1 0 0 10 9 0\n0 1 0 5 4 90\n";

TEST(ControlFile, DirectivesAndTheirErrors) {
  scratch dir("directives");
  write_file("job.fou", two_reflections);
  write_file("atoms.atm", "Fe1 0 0 0\n");
  struct directive_case {
    std::string lines;
    std::string error;  // "" when the lines are accepted
  };
  const directive_case cases[] = {
      {"CELL 5.43 5.43 5.43 90 90 90\nSpGr P 1\n", ""},
      {"cell 5.43 5.43 5.43 90 90\n", "Cell Parameters in Input File"},
      {"cellparam 5 5 5 90 90 90\n", ""},
      {"f000 10 2 3\n", "F000 Parameters in Input File"},
      {"four patt\n", "Patterson type wrong"},
      {"four xyz\n", "Fourier Synthesis Type Wrong"},
      {"four\n", "Fourier Synthesis Type Wrong"},
      {"refl smax\n", "Write the value for Smax"},
      {"refl smin 1 2\n", "Write the value for Smin"},
      {"refl sigm\n", "Write the value for Sigma"},
      {"refl sran 0.5\n", "You must write the values for (Smax-Smin) range"},
      {"refl what 1\n", "In reflections limits"},
      {"grid 16 16\n", "In Grid values"},
      {"grid 2000000 8 8\n", "In Grid values: a grid dimension may not exceed 1048576"},
      {"form\n", "You are using an incorrect format for reading data..."},
      {"form h k l fobs xyz\n", "In the format instructions"},
      {"file xyz\n", "In File Directive..."},
      {"file fou missing.fou\n", "Opening the HKL - F's Data File"},
      {"file atom missing.atm\n", "Opening the ATM Data File"},
      {"atom fe 0 0 0\nfile atom atoms.atm\n", "Atom directive incompatible with atoms file"},
      {"file atom atoms.atm\natom fe 0 0 0\n", "Atom directive incompatible with atoms file"},
      {"atom 1 0 0 0\n", "Name of the atom not found"},
      {"atom fe 0 0\n", "Coordinates of the atom are wrong"},
      {"scan\n", "You need indicate the number of peaks to found..."},
      {"scan 20000\n", "The number of peaks to found may not exceed 10000"},
      {"list dist 1\n", "In List Dist values"},
      {"list xyz\n", "In List Directive..."},
      {"tran matr 1 2\n", "In U transformation matrix"},
      {"tran matr 1 0 0\n0 1\n", "Invalid format for transformation U matrix"},
      {"tran matr\n1 0 0\n", "Reading the Matrix..."},
      {"bogus line\n", "Unknown command name: bogu"},
      {"endx\n", "Unknown command name: endx"},
      {"# cell 1 2 3\n", "Unknown command name: # ce"},
  };
  for (const auto& c : cases) {
    const std::string listing = read_control(base + c.lines, false);
    if (c.error.empty()) {
      EXPECT_FALSE(fs.err) << c.lines << listing;
    } else {
      EXPECT_TRUE(fs.err) << c.lines;
      EXPECT_TRUE(has(listing, " **** ERROR: " + c.error)) << c.lines << listing;
    }
  }
  read_control(base + "spgr Q 9 9\n", false);
  EXPECT_TRUE(fs.err);
  // Six numbers that are no cell are refused with what is wrong.
  for (const auto& [cell, why] : {std::pair{"cell 10 -10 10 90 90 90\n", "b = -10.0000 is not a positive cell edge"},
                                  std::pair{"cell 10 10 10 90 90 200\n", "gamma = 200.000 is not an angle"}}) {
    const std::string listing = read_control(std::string(cell) + "spgr P 1\nfour fobs\nfile fou job.fou\n", false);
    EXPECT_TRUE(fs.err) << cell;
    EXPECT_TRUE(has(listing, std::string(" **** ERROR: Cell Parameters in Input File: ") + why)) << listing;
  }
}

TEST(ControlFile, ValuesOfAcceptedDirectives) {
  scratch dir("values");
  write_file("job.fou", two_reflections);
  read_control("! comment\n  titl   Silicon Test\ncell 5 6 7 90 95 90\nspgr p 21/c\nf000 12.5 0.5\n"
               "four patt fcsq\nrefl sran 0.5 0.1\nrefl sigm 2\nlist atom\nlist dist 3 1\ngrid 20 24 28\n"
               "scan 7\nfile bin map\ntran matr 1 0 0\n0 2 0\n0 0 3\natom Fe12x 0.1 0.2 0.3 0.5\nend\ncell bad\n",
               false);
  ASSERT_FALSE(fs.err);
  EXPECT_EQ(fortio::trim(fs.title), "silicon test");
  EXPECT_EQ(fs.cell.cell[1], 6.0f);
  EXPECT_EQ(fortio::trim(fs.spacegroup_symbol), "P 21/C");
  EXPECT_EQ(fs.spacegroup.number, 14);
  EXPECT_EQ(fs.f000, 12.5f);
  EXPECT_EQ(fs.scale, 0.5f);
  EXPECT_EQ(fs.synthesis_type, 5);
  EXPECT_EQ(fs.smin, 0.1f);
  EXPECT_EQ(fs.smax, 0.5f);
  EXPECT_EQ(fs.nsig, 2.0f);
  EXPECT_EQ(fs.list_option, 3);
  EXPECT_EQ(fs.dmin, 1.0f);
  EXPECT_EQ(fs.dmax, 3.0f);
  EXPECT_EQ(fs.grid, (std::array<int, 3>{20, 24, 28}));
  EXPECT_EQ(fs.npeaks, 7);
  EXPECT_EQ(fortio::trim(fs.binary_file), "map.bin");
  EXPECT_EQ(fs.transform_matrix[1][1], 2.0f);
  EXPECT_EQ(fs.transform_matrix[2][2], 3.0f);
  // The whole label is kept (up to the 10 characters of an atom file's).
  ASSERT_EQ(fs.atoms.natoms, 1);
  EXPECT_EQ(fortio::trim(fs.atoms.atom(1).lab), "fe12x");
  EXPECT_EQ(fortio::trim(fs.atoms.atom(1).chem_symb), "Fe");
  EXPECT_EQ(fs.atoms.atom(1).mult, 4);

  read_control("titl\nlist dist\nfour user\ntran abcd\n", false);
  EXPECT_EQ(fortio::trim(fs.title), " !****  Fourier Maps Calculations Program ****!");
  EXPECT_EQ(fs.dmin, 1.0f);
  EXPECT_EQ(fs.dmax, 2.5f);
  EXPECT_EQ(fs.synthesis_type, 6);
  EXPECT_EQ(fs.transform_matrix, crystal_types::rmat3{});
}

TEST(Checks, MissingDirectivesAndFiles) {
  scratch dir("checks");
  write_file("job.fou", two_reflections);
  struct check_case {
    std::string inp, error;
  };
  const check_case cases[] = {
      {"spgr P 1\nfour fobs\nfile fou job.fou\n", "You must provide cell parameters"},
      {"cell 10 10 10 90 90 90\nfour fobs\nfile fou job.fou\n", "You must provide the symbol of the Space Group"},
      {"cell 10 10 10 90 90 90\nspgr P 1\nfile fou job.fou\n", "You need give the type of Fourier synthesis"},
      {"cell 10 10 10 90 90 90\nspgr P 1\nfour fobs\n", "You must provide a Reflections File"},
      {base + "form k l fobs\n", "No defined HKL-index"},
  };
  for (const auto& c : cases) {
    const std::string listing = read_control(c.inp, true);
    EXPECT_TRUE(fs.err) << c.inp;
    EXPECT_TRUE(has(listing, " **** ERROR: " + c.error)) << listing;
  }
}

TEST(ReflectionFile, HeadersShortLinesEndMarksAndDerivedQuantities) {
  scratch dir("reflections");
  struct file_case {
    std::string format, text;
    int nref;
    std::string error;
  };
  const file_case cases[] = {
      // Up to three lines of text are skipped before the reflections; a
      // fourth is an error.
      {"", "title\ncolumns\n\n1 0 0 10 9 0\n0 1 0 5 4 90\n", 2, ""},
      {"", "a\nb\nc\nd\n1 0 0 10 9 0\n", 0, "In the Reflections File..."},
      // Once the reflections have started, a line without every column is an
      // error naming it (never dropped, nor read with a phase of 0); blank
      // lines are passed over.
      {"", "a\n1 0 0 10 9 0\nb\n0 1 0 5 4 90\n", 1, "In the Reflections File... line 3: b"},
      {"", "1 0 0 10 9 0\n0 1 0 5 4 abc\n1 1 0 5 4 90\n", 1, "In the Reflections File... line 2: 0 1 0 5 4 abc"},
      {"", "1 0 0 10 9 0\n0 1 0 5\n", 1, "In the Reflections File... line 2: 0 1 0 5"},
      {"", "1 0 0 10 9 0\n\n0 1 0 5 4 90\n\n", 2, ""},
      // From the sixth line on, a line holding "Phase" ends the list.
      {"", "1 0 0 1 1 0\n2 0 0 1 1 0\n3 0 0 1 1 0\n4 0 0 1 1 0\n5 0 0 1 1 0\n6 0 0 1 1 0\nPhase 2\n7 0 0 1 1 0\n",
       6, ""},
      // The reflection (0, 0, 0) is kept (its coefficient adds to F000) and the reading goes on.
      {"", "1 0 0 10 9 0\n0 0 0 50 50 0\n0 1 0 5 4 90\n", 3, ""},
  };
  for (const auto& c : cases) {
    write_file("job.fou", c.text);
    const std::string listing = read_control(base + c.format, true);
    EXPECT_EQ(fs.nref, c.nref) << c.text;
    if (c.error.empty()) {
      EXPECT_FALSE(fs.err) << listing;
    } else {
      EXPECT_TRUE(has(listing, " **** ERROR: " + c.error)) << listing;
    }
  }
  // Columns by name: no Fcal and no phase column, so Fcal = |A + iB| and the
  // phase is atan2(B, A) in every case, A = 0 included; phases into [0, 360).
  write_file("job.fou", "Fo sig A B h k l\n0 0 3 4 1 0 0\n0 0 0 2 0 1 0\n0 0 -1 -1 0 0 1\n0 0 0 0 1 1 0\n");
  using four_parametros::phase;
  read_control(base + "form fo si a b h k l\n", true);
  ASSERT_EQ(fs.nref, 4);
  EXPECT_NEAR(phase(fs.reflections[0]), 53.1301f, 1e-3);
  EXPECT_NEAR(phase(fs.reflections[1]), 90.0f, 1e-4);
  EXPECT_FLOAT_EQ(fs.reflections[1].fc, 2.0f);
  EXPECT_NEAR(phase(fs.reflections[2]), 225.0f, 1e-3);
  EXPECT_EQ(phase(fs.reflections[3]), 0.0f);
  EXPECT_EQ(fs.reflections[0].mult, 1);
  EXPECT_FLOAT_EQ(fs.reflections[0].s, 0.05f);
  EXPECT_EQ(four_parametros::weight(fs.reflections[0]), 1.0f);
  // A phase of -90 is stored as 270.
  write_file("job.fou", "1 0 0 10 9 -90\n");
  read_control(base, true);
  EXPECT_FLOAT_EQ(phase(fs.reflections[0]), 270.0f);
}

TEST(AtomFile, LabelsMultiplicitiesOccupanciesAndErrors) {
  scratch dir("atoms");
  write_file("job.fou", two_reflections);
  write_file("job.atm", "Fe1_long_label 0 0 0 0.5\nO2 0.25 0.25 0.25\n");
  read_control("cell 8 8 8 90 90 90\nspgr P m -3 m\nfour fobs\nfile fou job.fou\nfile atom job.atm\n", true);
  ASSERT_FALSE(fs.err);
  ASSERT_EQ(fs.atoms.natoms, 2);
  EXPECT_EQ(fs.atoms.atom(1).lab, "Fe1_long_l");  // 10 characters, case kept
  EXPECT_EQ(fortio::trim(fs.atoms.atom(2).chem_symb), "O");
  EXPECT_EQ(fs.atoms.atom(1).mult, 1);
  EXPECT_EQ(fs.atoms.atom(2).mult, 8);  // the site's multiplicity, as for atom lines
  EXPECT_FLOAT_EQ(fs.atoms.atom(1).occ, 1.0f / 48);
  EXPECT_FLOAT_EQ(fs.atoms.atom(2).occ, 8.0f / 48);
  struct bad_case {
    std::string text, error;
  };
  for (const bad_case& b : {bad_case{"3 0 0 0\n", "Name of the atom not found"},
                            bad_case{"Fe 0 0\n", "In coordinates of the atom"},
                            bad_case{"Fe 0 0 0\n\n", "In coordinates of the atom"}}) {
    write_file("job.atm", b.text);
    const std::string listing =
        read_control("cell 8 8 8 90 90 90\nspgr P 1\nfour fobs\nfile fou job.fou\nfile atom job.atm\n", true);
    EXPECT_TRUE(has(listing, " **** ERROR: " + b.error)) << listing;
  }
  // Beyond 800 atoms the rest are skipped with a notice naming the limit.
  std::string many;
  for (int i = 0; i < 805; ++i) many += "C" + std::to_string(i) + " 0.1 0.2 0.3\n";
  write_file("job.atm", many);
  const std::string listing =
      read_control("cell 8 8 8 90 90 90\nspgr P 1\nfour fobs\nfile fou job.fou\nfile atom job.atm\n", true);
  EXPECT_FALSE(fs.err);
  EXPECT_EQ(fs.atoms.natoms, 800);
  EXPECT_TRUE(has(listing, "  You have exceeded the maximum number of atoms\n"));
  EXPECT_TRUE(has(listing, "  The maximum number of atoms is 800\n"));
}

TEST(GridAndWindow, RulesOfTheChecks) {
  scratch dir("grid");
  struct grid_case {
    std::string cell, extra, reflections;
    std::array<int, 3> grid;
    bool notice;
  };
  const grid_case cases[] = {
      // a = 10 A, |h| <= 12: trunc(40.5) = 40 > 24, raised to 64.
      {"10 10 10", "", "12 0 0 1 1 0\n-3 2 1 1 1 0\n", {64, 64, 64}, false},
      // A given 30 x 30 x 30 that passes becomes 32 x 32 x 32.
      {"10 10 10", "grid 30 30 30\n", "12 0 0 1 1 0\n", {32, 32, 32}, false},
      // 16 x 16 x 16 with |h| = 10 is recomputed, with the notice.
      {"10 10 10", "grid 16 16 16\n", "-10 0 0 1 1 0\n", {64, 64, 64}, true},
      // A 3 A cell with low orders: 12, raised to 16.
      {"3 3 3", "", "1 1 0 1 1 0\n", {16, 16, 16}, false},
      // Large indices on a small cell: 2H + 1.
      {"3 4 5", "", "20 0 0 1 1 0\n0 0 40 1 1 0\n", {64, 16, 128}, false},
  };
  for (const auto& c : cases) {
    write_file("job.fou", c.reflections);
    const std::string listing =
        read_control("cell " + c.cell + " 90 90 90\nspgr P 1\nfour fobs\nfile fou job.fou\n" + c.extra, true);
    EXPECT_FALSE(fs.err) << listing;
    EXPECT_EQ(fs.grid, c.grid) << c.cell << " " << c.extra;
    EXPECT_EQ(has(listing, "  Modifying your Grid dimensions: Grid > 2 H max"), c.notice);
  }
  // A grid of more points than a map may hold is refused, naming the limit.
  write_file("job.fou", "1 0 0 1 1 0\n");
  std::string listing = read_control(base + "grid 1024 1024 1024\n", true);
  EXPECT_TRUE(has(listing, " **** ERROR: The map grid may not exceed 33554432 points: 1024 x 1024 x 1024")) << listing;
  // One stray reflection with a huge index: the grid it asks for is refused
  // before any map is made, and the listing names the reflection.
  write_file("job.fou", "1 0 0 1 1 0\n100000 0 0 1 1 0\n0 2 1 1 1 0\n");
  listing = read_control(base, true);
  EXPECT_TRUE(fs.err);
  EXPECT_EQ(fs.grid, (std::array<int, 3>{0, 0, 0}));
  EXPECT_TRUE(has(listing, " **** ERROR: The map grid may not exceed 33554432 points: 262144 x 64 x 64")) << listing;
  EXPECT_TRUE(has(listing, "Grid Nx = 262144 set by the reflection  100000       0       0")) << listing;
  // Within the limit the notice alone tells which reflection set the grid.
  write_file("job.fou", "1 0 0 1 1 0\n40 0 0 1 1 0\n");
  listing = read_control(base, true);
  EXPECT_FALSE(fs.err) << listing;
  EXPECT_TRUE(has(listing, "Grid Nx = 128 set by the reflection      40       0       0")) << listing;

  // The s window: the data range without refl, narrowed by given limits, and
  // the data's largest s when refl gives no smax (with a notice).
  write_file("job.fou", "1 0 0 1 1 0\n2 0 0 1 1 0\n4 0 0 1 1 0\n");
  struct window_case {
    std::string refl;
    float smin, smax;
    bool notice;
  };
  for (const window_case& w : {window_case{"", 0.05f, 0.2f, false}, window_case{"refl sran 0.5 0.08\n", 0.08f, 0.2f, false},
                               window_case{"refl smax 0.12\n", 0.05f, 0.12f, false},
                               window_case{"refl smin 0.07\n", 0.07f, 0.2f, true},
                               window_case{"refl sigm 3\n", 0.05f, 0.2f, true}}) {
    listing = read_control(base + w.refl, true);
    EXPECT_FLOAT_EQ(fs.smin, w.smin) << w.refl;
    EXPECT_FLOAT_EQ(fs.smax, w.smax) << w.refl;
    EXPECT_EQ(has(listing, "No Smax given: the largest sin(theta)/lambda of the data is used"), w.notice) << w.refl;
  }
  EXPECT_EQ(fs.hkl_limits, (std::array<int, 6>{1, 4, 0, 0, 0, 0}));
}

}  // namespace
