// The run in process: finding the input from a code, the keyword reader
// (KVEC and its snapping, KOVRE, ATOM with the orbit split, SUBL), the sites
// and their operators, the frame of the two output files, and the input
// errors with their messages and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fortio.h"
#include "kovrep_run.h"
#include "mod_kovrep.h"
#include "symmetry_var.h"

namespace {

// The state of the test's last run, fresh for each run.
kovrep::kovrep_state ks;

namespace mk = mod_kovrep;

void write_file(const std::string& name, const std::string& text) {
  std::ofstream(name) << text;
}

std::vector<std::string> lines_of(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool has_text(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

struct outcome {
  int status = 0;
  std::vector<std::string> out;      // standard output
  std::vector<std::string> listing;  // <code>.bsr
};

outcome run_job(const std::string& arg, const std::string& code, const std::string& stdin_text = "") {
  std::filesystem::remove(code + ".bsr");
  outcome o;
  fortio::capture_output cap;
  fortio::feed_input in(stdin_text);
  std::vector<std::string> args;
  if (!arg.empty()) args.push_back(arg);
  ks = kovrep::kovrep_state();
  o.status = kovrep::run(ks, args);
  o.out = cap.lines();
  o.listing = lines_of(code + ".bsr");
  return o;
}

outcome run_input(const std::string& text) {
  write_file("job.smb", text);
  return run_job("job", "job");
}

const std::string pnma = "TITLE test\nSPGR P n m a\n";

TEST(KovrepRun, FindsTheInputFromTheCode) {
  write_file("abc.opr", "TITLE from opr\nSPGR P -1\nKVEC 0 0 0 GM\n");
  write_file("abc.smb", "TITLE from smb\nSPGR P -1\nKVEC 0 0 0 GM\n");
  write_file("only.smb", "TITLE from smb\nSPGR P -1\nKVEC 0 0 0 GM\n");
  write_file("named.txt", "TITLE from txt\nSPGR P -1\nKVEC 0 0 0 GM\n");
  struct row {
    std::string arg, code, title, stdin_text;
  };
  const row rows[] = {
      {"abc", "abc", "from opr", ""},
      {"only", "only", "from smb", ""},
      {"named.txt", "named", "from txt", ""},
      {"abc ! comment", "abc", "from opr", ""},
      {"", "only", "from smb", "only\n"},  // asked for at the prompt
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("argument [" + r.arg + "]");
    std::filesystem::remove(r.code + ".pn");
    const outcome o = run_job(r.arg, r.code, r.stdin_text);
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(has_text(o.listing, " => Title:" + r.title));
    EXPECT_TRUE(std::filesystem::exists(r.code + ".pn"));
    EXPECT_EQ(o.out.back(), " => Normal End ... Results in file: " + r.code + ".bsr");
    if (r.arg.empty()) {
      EXPECT_TRUE(has_text(o.out, " => Code of the Input file (XX for XX.opr or XX.smb): "));
    }
  }
  const outcome missing = run_job("nofile", "nofile");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out.back(), "  => Error opening the input file of code: nofile");
}

TEST(KovrepRun, FrameOfTheOutputFiles) {
  // No KVEC: the listing ends with the omission message, the block file
  // holds its header only.
  const outcome none = run_input(pnma);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.listing.back(), " => Calculation of IRreps omitted ... no KVEC keyword given! ");
  EXPECT_EQ(none.out.back(), " => Calculation of IRreps omitted ... no KVEC keyword given! ");
  const std::vector<std::string> header = {
      "   -------------------------------",
      "   Output of KovREP for Pravon",
      "   -------------------------------",
      "   The group of lines starting with the symbol of space groups and ",
      "   finishing with the last keyword BASI, may be pasted into the PCR file",
      "  "};
  EXPECT_EQ(lines_of("job.pn"), header);

  // KVEC without sites: the representations, the omission of the basis
  // functions, a normal end; no data about atoms.
  const outcome irreps = run_input(pnma + "KVEC 0 0 0.5 Z\n");
  EXPECT_EQ(irreps.status, 0);
  EXPECT_TRUE(has_line(irreps.listing, " => Number of irreducible representations of G_k:   2"));
  EXPECT_EQ(irreps.listing.back(),
            " => Calculation of basis functions omitted ... no ATOM keywords given! ");
  EXPECT_FALSE(has_text(irreps.listing, "DATA ABOUT ATOMS"));
  EXPECT_EQ(irreps.out.back(), " => Normal End ... Results in file: job.bsr");
}

TEST(KovrepRun, PropagationVectorSnappedToSpecialFractions) {
  struct row {
    std::string line;
    mk::rvec3 k;
    std::string label;
  };
  const row rows[] = {
      {"KVEC 0.3333 0 0.5 GM", {1.f / 3, 0, 0.5f}, "GM"},
      {"KVEC 0.335 0 0 X", {0.335f, 0, 0}, " X"},
      {"kvec -0.4995 0.1251 0.8745 GP", {-0.5f, 0.125f, 0.875f}, "GP"},
      {" KVEC 0.1667 0.6669 0 S", {1.f / 6, 2.f / 3, 0}, " S"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    const outcome o = run_input("SPGR P 1\n" + r.line + "\n");
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(ks.kov.kvec, r.k);  // exactly
    EXPECT_EQ(ks.kov.bz_label.substr(0, 2), r.label);
    EXPECT_TRUE(has_line(o.listing, " => BZ-point labelled as " + r.label));
  }
}

TEST(KovrepRun, VectorKindAndCellOption) {
  struct row {
    std::string input;
    bool polar;
    bool warning;
  };
  const std::string k0 = "KVEC 0 0 0 GM\n";
  const std::string atom = "ATOM Mn Mn 0 0 0.5\n";
  const row rows[] = {
      {pnma + k0 + atom, true, true},
      {pnma + "KOVRE\n" + k0 + atom, true, false},
      {pnma + "KOVRE AXIAL\n" + k0 + atom, false, false},
      {pnma + "KOVRE axial\n" + k0 + atom, false, false},  // without regard to case
      {pnma + k0 + atom + "KOVRE AXIAL\n", false, false},  // after the sites
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.input);
    const outcome o = run_input(r.input);
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(ks.kov.polar, r.polar);
    EXPECT_TRUE(has_line(o.listing, r.polar ? " => Calculation for polar vectors"
                                            : " => Calculation for axial vectors"));
    EXPECT_EQ(has_line(o.listing, " => Warning no KOVRE keyword given ... default calculation for polar vectors"),
              r.warning);
  }
  // The cell option (its word in any case) acts on the ATOM lines after it:
  // the image of (0,0,1/2) by the 2-fold screw is (1/2,0,1) without it and
  // (1/2,0,0) with it.
  const outcome raw = run_input(pnma + k0 + "ATOM Mn Mn 0 0 0.5\nKOVRE cel\nATOM Mx Mn 0 0 0.5\n");
  ASSERT_EQ(raw.status, 0);
  ASSERT_EQ(ks.kov.nsites, 2);
  EXPECT_EQ(ks.kov.site_xyz[0][1], (mk::rvec3{0.5f, 0, 1}));
  EXPECT_EQ(fortio::trim(ks.kov.site_op_text[0][1]), "(-x+1/2,-y,z+1/2)");
  EXPECT_EQ(ks.kov.site_xyz[1][1], (mk::rvec3{0.5f, 0, 0}));
  EXPECT_EQ(fortio::trim(ks.kov.site_op_text[1][1]), "(-x+1/2,-y,z+1/2) + ( 0  , 0  ,-1  )");
  EXPECT_EQ(fortio::trim(ks.kov.site_op_symbol[1][1]), "-x+1/2,-y,z-1/2");
}

TEST(KovrepRun, SiteSplitIntoOrbitsOfTheLittleGroup) {
  // P4/mmm at X: the four atoms (+-x,0,0), (0,+-x,0) form two orbits of G_k.
  const std::string head = "SPGR P 4/m m m\nKVEC 0.5 0 0 X\n";
  struct row {
    std::string label;
    std::vector<std::string> labels;
  };
  const row rows[] = {{"Fe", {"Fe1_1", "Fe2_1"}}, {"Fe123", {"Fe123_1", "Fe122_1"}}};
  for (const auto& r : rows) {
    const outcome o = run_input(head + "ATOM " + r.label + " Fe 0.2 0 0\n");
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(ks.kov.nsites, 2);
    EXPECT_EQ(fortio::trim(ks.kov.site_label[0][0]), r.labels[0]);
    EXPECT_EQ(fortio::trim(ks.kov.site_label[1][0]), r.labels[1]);
    EXPECT_EQ(ks.kov.natoms[0], 2);
    EXPECT_EQ(ks.kov.natoms[1], 2);
    EXPECT_NEAR(ks.kov.site_xyz[1][0][1] * ks.kov.site_xyz[1][0][1], 0.04f, 1e-6);  // on the y axis
    EXPECT_TRUE(has_line(o.listing, fortio::fixlen("   -> The atom site: " + fortio::fixlen(r.label, 5) +
                                                       " is split in  2 orbits",
                                                   80)));
    EXPECT_TRUE(has_line(o.listing, "   -> The total number of sites has been increased consequently"));
  }
}

TEST(KovrepRun, ListedSublatticeGetsTheOperatorsOfGk) {
  // The four 4b positions of Pnma, in another order than G_k reaches them.
  const outcome o = run_input(pnma + "KVEC 0 0 0 GM\nSUBL Mn 4\n    0.5 0.5 0\n    0 0 0.5\n"
                                     "    0 0.5 0.5\n    0.5 0 0\n");
  ASSERT_EQ(o.status, 0);
  ASSERT_EQ(ks.kov.natoms[0], 4);
  EXPECT_EQ(fortio::trim(ks.kov.site_label[0][3]), "Mn_4");
  // Each atom with the element that carries the first atom (1/2,1/2,0)
  // onto it and the lattice shift that brings the image back.
  const std::vector<std::string> ops = {"(x,y,z) + ( 0  , 0  , 0  )",
                                        "(x+1/2,-y+1/2,-z+1/2) + (-1  , 0  , 0  )",
                                        "(-x+1/2,-y,z+1/2) + ( 0  , 1  , 0  )",
                                        "(-x,y+1/2,-z) + ( 1  ,-1  , 0  )"};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(fortio::trim(ks.kov.site_op_text[0][j]), ops[j]) << j;
}

TEST(KovrepRun, LaterVectorSetsUpTheSitesAgain) {
  // At k = 0 the 4c site of Pnma is one site of four atoms; for k along x
  // G_k has four elements and the same site is two orbits of two atoms.
  const outcome o =
      run_input(pnma + "KVEC 0 0 0 GM\nATOM Mn Mn 0.1 0.25 0.2\nKVEC 0.1 0 0 SM\n");
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(ks.sym.ngk, 4);
  ASSERT_EQ(ks.kov.nsites, 2);
  EXPECT_EQ(ks.kov.natoms[0], 2);
  EXPECT_EQ(ks.kov.natoms[1], 2);
  EXPECT_TRUE(has_line(o.listing, " => No. of sites:    2"));
}

TEST(KovrepRun, GroupFromGenerators) {
  const outcome o = run_input("GEN  -x,-y,z;  -x,-y,-z\nKVEC 0 0 0 GM\n");
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(ks.sym.ngk, 4);
  EXPECT_EQ(ks.sym.nirr, 4);
  EXPECT_TRUE(has_line(o.listing, " GEN(1): -x,-y,z                                 "));
}

// A keyword is read whatever blanks follow it: one blank, several, a tab.
TEST(KovrepRun, KeywordsFollowedByAnyBlank) {
  for (const char* gen : {"GEN -x,-y,z;  -x,-y,-z\n", "GEN\t-x,-y,z;  -x,-y,-z\n", "  gen   -x,-y,z;  -x,-y,-z\n"}) {
    SCOPED_TRACE(gen);
    const outcome o = run_input(std::string(gen) + "KVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.2 0.3\n");
    ASSERT_EQ(o.status, 0) << (o.out.empty() ? "" : o.out.back());
    EXPECT_EQ(ks.sym.ngk, 4);
    EXPECT_TRUE(has_line(o.listing, " GEN(1): -x,-y,z                                 "));
  }
  const outcome o = run_input("SPGR R -3 c\nKVEC\t0 0 0 GM\nATOM Fe Fe 0 0 0.3553\n");
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(ks.kov.nsites, 1);
}

// The message of a group that cannot be built names the file to mend.
TEST(KovrepRun, GroupErrorNamesTheInputFile) {
  const outcome o = run_input("SPGR Q 7 z\nKVEC 0 0 0 GM\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(has_line(o.out, " => Please give the generators on a GEN line of the input file job.smb"));
}

// A line that cannot be read stops the run at its turn: what the lines before
// it asked for (here G_k and its representations) is listed before the
// message, and no line after it is taken.
TEST(KovrepRun, AnUnreadableLineStopsAfterTheListingOfTheLinesBeforeIt) {
  const outcome o = run_input(pnma + "KVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.2\nTITLE after the fault\nATOM O O 0 0 0\n");
  EXPECT_EQ(o.status, 1);
  const auto at = [&](const std::string& prefix) {
    return std::find_if(o.listing.begin(), o.listing.end(),
                        [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  const auto group = at(" => Alternative evaluation of the propagation vector group.");
  const auto fault = at(" => Error reading the position of the atom Fe in the line: ATOM Fe Fe 0.1 0.2");
  ASSERT_NE(group, o.listing.end());
  ASSERT_NE(fault, o.listing.end());
  EXPECT_LT(group, fault);
  EXPECT_FALSE(has_text(o.listing, "after the fault"));
  EXPECT_FALSE(has_text(o.listing, "DATA ABOUT ATOMS"));
}

TEST(KovrepRun, InputErrorsStopWithTheirMessage) {
  const std::string many_atoms = [] {
    std::string s;
    for (int i = 0; i < 11; ++i) s += "ATOM A" + std::to_string(i) + " Fe 0 0 0\n";
    return s;
  }();
  const std::string big_subl = [] {
    std::string s = "SUBL Fe 49\n";
    for (int i = 0; i < 49; ++i) s += "    0 0 0\n";
    return s;
  }();
  struct row {
    std::string name, input, message;
    bool in_listing;
  };
  const row rows[] = {
      {"no group", "KVEC 0 0 0 GM\n",
       " => No information on space group is given, please provide SPGR/GEN before KVEC !", true},
      {"bad symbol", "SPGR Q 7 z\nKVEC 0 0 0 GM\n",
       " => Generators of the Space group: Q 7 z not determined!", true},
      {"generators out of series order", "GEN  z,x,y; -x,-y,z\nKVEC 0 0 0 GM\n",
       " => The generators of the space group do not close to its 12 coset representatives", true},
      {"unreadable vector", pnma + "KVEC a b c X\n",
       " => Error reading the propagation vector in the line: KVEC a b c X", true},
      {"vector out of range", "SPGR R -3 c\nKVEC 1111111110.0 0 0 X\n",
       " => The components of the propagation vector must be below 1000 in magnitude: KVEC 1111111110.0 0 0 X",
       true},
      {"too many sites", pnma + "KVEC 0 0 0 GM\n" + many_atoms,
       " => Too many sites: the limit is 10 sites", true},
      {"too many orbits", "SPGR P m -3 m\nKVEC 0.1 0.2 0.3 GP\nATOM Fe Fe 0.1 0.2 0.3\n",
       " => The atom site: Fe    is split in more than 9 orbits of G_k: the limit is 9", true},
      {"sublattice too large", pnma + "KVEC 0 0 0 GM\n" + big_subl,
       " => Too many atoms in the sublattice Fe: the limit is 48 atoms", true},
      {"sublattice cut short", pnma + "KVEC 0 0 0 GM\nSUBL Fe 2\n    0 0 0\n    a b c\n",
       "  ERROR! -> exception occurred when reading sublattice positions ", true},
      {"sublattice not an orbit", pnma + "KVEC 0 0 0 GM\nSUBL Fe 2\n    0.1 0.2 0.3\n    0.1 0.2 0.3\n",
       " => The program has finished with errors!", false},
      {"atom without position", pnma + "KVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.2\n",
       " => Error reading the position of the atom Fe in the line: ATOM Fe Fe 0.1 0.2", true},
      // A coordinate beyond the integers would collapse the orbit.
      {"atom far outside the cell", "SPGR R -3 c\nKVEC 0 0 0 GM\nATOM Fe Fe 0 0 2147483648\n",
       " => The coordinates of the atom Fe must be below 1000 in magnitude: ATOM Fe Fe 0 0 2147483648", true},
      {"sublattice position far outside", pnma + "KVEC 0 0 0 GM\nSUBL Fe 1\n    1e12 0 0\n",
       " => The coordinates of the atom Fe must be below 1000 in magnitude: 1e12 0 0", true},
      // Generators whose products leave the lattice they give close no group.
      {"generators that do not close", "GEN  -y,x,z; x+1/3,y,z\nKVEC 0 0 0 GM\n",
       " => Generators of the Space group: -y,x,z; x+1/3,y,z not determined!", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const outcome o = run_input(r.input);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(has_line(o.out, r.message));
    EXPECT_EQ(has_line(o.listing, r.message), r.in_listing);
    EXPECT_FALSE(has_text(o.out, "Normal End"));
  }
  // The library's own message comes first for a symbol it cannot read.
  const outcome bad = run_input("SPGR Q 7 z\nKVEC 0 0 0 GM\n");
  const auto it = std::find(bad.out.begin(), bad.out.end(),
                            " => Generators of the Space group: Q 7 z not determined!");
  ASSERT_NE(it, bad.out.begin());
  EXPECT_EQ((it - 1)->substr(0, 4), " => ");
  // A position listed twice is refused, also on a special position where a
  // second element of the stabiliser would reach the copy.
  for (const std::string pos : {"0.1 0.2 0.3", "0 0 0.5"}) {
    const outcome twice =
        run_input(pnma + "KVEC 0 0 0 GM\nSUBL Fe 2\n    " + pos + "\n    " + pos + "\n");
    EXPECT_EQ(twice.status, 1);
    EXPECT_TRUE(has_line(twice.listing, " Fatal error: analysis for site  1"));
    const std::string xyz = pos == "0 0 0.5" ? "  0.0000  0.0000  0.5000" : "  0.1000  0.2000  0.3000";
    EXPECT_TRUE(has_line(twice.listing, " => The atom at (" + xyz + ") repeats the atom at (" + xyz + ")"));
  }
}

// An output file that cannot be written whole (here on a full device) fails
// the run with the file named, in place of the normal end.
TEST(KovrepRun, AFullDiskFailsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string input = pnma + "KVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.25 0.3\n";
  for (const std::string name : {"full.bsr", "full.pn"}) {
    SCOPED_TRACE(name);
    write_file("full.smb", input);
    std::filesystem::remove("full.bsr");
    std::filesystem::remove("full.pn");
    std::filesystem::create_symlink("/dev/full", name);
    fortio::capture_output cap;
    ks = kovrep::kovrep_state();
    const std::vector<std::string> args = {"full"};
    EXPECT_EQ(kovrep::run(ks, args), 1);
    const std::vector<std::string> out = cap.lines();
    EXPECT_FALSE(has_text(out, "Normal End"));
    EXPECT_TRUE(has_text(out, " => Error writing file: " + name)) << out.back();
    std::filesystem::remove(name);
  }
  const outcome whole = run_input(input);
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.out.back(), " => Normal End ... Results in file: job.bsr");
}

}  // namespace
