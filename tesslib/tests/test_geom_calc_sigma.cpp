// geom_calculations: calc_dist_angle_sigma, its listing and the restraint
// file. Uncertainties against finite differences (tests/data/geom_calc/
// sigmas_fd.txt, tools/make_geom_calc_sigmas.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_geom_calc.h"
#include "fortio.h"
#include "test_geom_calc_common.h"
#include "test_fixture.h"

namespace gc = geom_calculations;
namespace ct = crystal_types;
using gc::rvec3;
using geom_test::atom_in;
using geom_test::make_atoms;
using geom_test::make_group;

namespace {

// Unit for the listing, which ListingLayout captures in memory. The next constant is the unit for
// the restraint file: the routine opens it itself, and the tests expect it closed again on return,
// after an error too.
constexpr int lun = 23;
constexpr int lun_cons = 24;
// A relative name, looked up in the current folder. That is why the fixture below changes folder
// instead of passing a path.
const char* const restraint_file = "TSLB_Restraints.tpcr";

using test_fixture::file_lines;

// The nullopt skips the optional frame argument to reach the uncertainties of edges (sabc) and
// angles (sang), so the cell stays in the default Cartesian frame, which the finite-difference
// test checks as cart_type 'C'.
ct::crystal_cell_type cell_with_sigmas(rvec3 abc, rvec3 ang, rvec3 sabc, rvec3 sang) {
  ct::crystal_cell_type cell;
  ct::set_crystal_cell(abc, ang, cell, std::nullopt, sabc, sang);
  return cell;
}

// The small structure of the listing and restraint tests: P -1, two atoms.
struct small_case {
  // The right-angled cell lets the expected numbers be checked by hand. Na1 to its inverse differs
  // by 0.2 on each axis, so (0.8, 1.0, 1.2) and 1.755 A; Na1 to O is 0.3 * 6 = 1.8 A along c.
  ct::crystal_cell_type cell = cell_with_sigmas({4.0f, 5.0f, 6.0f}, {90, 90, 90}, {0.001f, 0.002f, 0.003f}, {0, 0, 0});
  crystallographic_symmetry::spacegroup_type g = geom_test::group_pm1();
  atom_module::atom_list_type atoms =
      make_atoms({{"Na1", {0.1f, 0.1f, 0.1f}, {0.001f, 0.001f, 0.002f}},
                  {"O", {0.1f, 0.1f, 0.4f}, {0.002f, 0.002f, 0.002f}}});
};

// The restraint file has a fixed name: each test that writes it works in a
// folder of its own (ctest runs the tests of one executable side by side in
// one scratch folder).
class GeomSigmaFile : public ::testing::Test {
 protected:
  // The order matters: the old folder is saved before the change, and the leftover file is removed
  // only after it, because its name is relative. Without that removal a file from an earlier run
  // could pass for one written now.
  void SetUp() override {
    old_ = std::filesystem::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = old_ / (std::string("sigma_") + info->name());
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::filesystem::remove(restraint_file);
  }
  // Going back keeps the next test of the same process from making its folder inside this one.
  void TearDown() override { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

}  // namespace

TEST(GeomSigma, UncertaintiesInTheCellsOwnFrameAgreeWithFiniteDifferences) {
  // Cells in the default Cartesian frame (z along c): the derivatives of the
  // frame the cell is in give the finite-difference uncertainties.
  std::ifstream in(std::string(TESS_DATA_DIR) + "/geom_calc/sigmas_fd.txt");
  std::string line;
  int checked = 0;
  // A "case" line holds 26 numbers, indexed from 0: cell edges 0-2, angles 3-5, their
  // uncertainties 6-11, atom A with its uncertainties 12-17, atom B likewise 18-23, then the
  // distance (24) and its expected uncertainty (25). Lines that start with another word, and empty
  // ones, are skipped.
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    if (!(w >> tag) || tag != "case") continue;
    std::vector<double> r;
    double x;
    while (w >> x) r.push_back(x);
    ASSERT_EQ(r.size(), 26u);
    const auto f = [&](int k) { return static_cast<float>(r[static_cast<std::size_t>(k)]); };
    const auto cell = cell_with_sigmas({f(0), f(1), f(2)}, {f(3), f(4), f(5)}, {f(6), f(7), f(8)}, {f(9), f(10), f(11)});
    ASSERT_EQ(cell.cart_type, 'C');
    const auto atoms = make_atoms({{"A", {f(12), f(13), f(14)}, {f(15), f(16), f(17)}},
                                   {"B", {f(18), f(19), f(20)}, {f(21), f(22), f(23)}}});
    // The cutoff lies 0.01 A above the tabulated distance, so that rounding to float cannot push
    // the wanted neighbour out of the table. The second cutoff, 0, asks for no angles.
    gc::calc_dist_angle_sigma(f(24) + 0.01f, 0.0f, cell, geom_test::group_p1(), atoms);
    ASSERT_FALSE(gc::err_geom);
    int hit = 0;
    for (int n = 1; n <= gc::coord_info.Coord_Num(1); ++n) {
      // Keeps only neighbours of A that are atom 2 at the tabulated distance; the uncertainty is
      // then compared with a relative tolerance of one in a thousand.
      if (gc::coord_info.N_Cooatm(1, n) != 2 || std::fabs(gc::coord_info.Dist(1, n) - r[24]) > 1.0e-4) continue;
      // Equal distances to other images (the hexagonal case) have their own
      // uncertainties; one of them is the image of the fixture.
      if (std::fabs(gc::coord_info.S_Dist(1, n) - r[25]) <= 1.0e-3 * r[25]) ++hit;
    }
    EXPECT_GE(hit, 1) << line.substr(0, 60);
    ++checked;
  }
  // Also catches a data file that is absent or cut short: the loop would then run too few times,
  // or not at all, without any other check failing.
  EXPECT_EQ(checked, 5);
}

TEST(GeomSigma, TableAgreesWithTheSearchWithoutUncertainties) {
  // Operators 1..multiplicity without a centring loop find the neighbours
  // that the reduced set with centring vectors finds.
  const auto cell = cell_with_sigmas({5.1f, 5.6f, 6.2f}, {90, 90, 90}, {0.001f, 0.001f, 0.001f}, {0, 0, 0});
  // Two operators and one centring vector (1/2, 1/2, 1/2), so the reduced set is smaller than the
  // full operator list that N_Sym indexes below.
  const auto icent = make_group({"x,y,z", "-x,-y,z"}, 2, {0, 0, 0}, {{0.5f, 0.5f, 0.5f}}, "I");
  const auto atoms = make_atoms({{"Cu1", {0.1f, 0.2f, 0.3f}, {0.001f, 0.001f, 0.001f}},
                                 {"O1", {0.3f, 0.1f, 0.45f}, {0.002f, 0.001f, 0.001f}}});
  gc::calc_dist_angle(3.5f, 0.0f, cell, icent, atoms);
  ASSERT_FALSE(gc::err_geom);
  // The distances are copied because both searches fill the same global coord_info, and the second
  // call overwrites the first. Atoms count from 1 in the table and from 0 in this vector.
  std::vector<std::vector<float>> plain(2);
  for (int i = 1; i <= 2; ++i)
    for (int n = 1; n <= gc::coord_info.Coord_Num(i); ++n) plain[i - 1].push_back(gc::coord_info.Dist(i, n));
  gc::calc_dist_angle_sigma(3.5f, 0.0f, cell, icent, atoms);
  ASSERT_FALSE(gc::err_geom);
  for (int i = 1; i <= 2; ++i) {
    std::vector<float> d;
    for (int n = 1; n <= gc::coord_info.Coord_Num(i); ++n) {
      d.push_back(gc::coord_info.Dist(i, n));
      // Both atoms have non-zero uncertainties on all axes, so a zero here would mean that the
      // entry was not computed.
      EXPECT_GT(gc::coord_info.S_Dist(i, n), 0.0f);
      EXPECT_GE(gc::coord_info.N_Sym(i, n), 1);
      EXPECT_LE(gc::coord_info.N_Sym(i, n), icent.multiplicity);
    }
    // The two searches may meet the neighbours in a different order, so only the sorted distances
    // are compared. The size check comes first because the loop indexes both lists.
    std::sort(d.begin(), d.end());
    std::sort(plain[i - 1].begin(), plain[i - 1].end());
    ASSERT_EQ(d.size(), plain[i - 1].size());
    for (std::size_t m = 0; m < d.size(); ++m) EXPECT_NEAR(d[m], plain[i - 1][m], 1.0e-5f);
  }
}

TEST_F(GeomSigmaFile, ListingLayout) {
  small_case c;
  std::filesystem::remove(restraint_file);
  std::vector<std::string> lines;
  {
    // The capture lasts for this block only, and its lines must be copied out before it ends. Both
    // cutoffs are 2.2 A; no restraint unit is given, so no file may appear.
    fortio::capture_output out(lun);
    gc::calc_dist_angle_sigma(2.2f, 2.2f, c.cell, c.g, c.atoms, lun);
    lines = out.lines();
  }
  ASSERT_FALSE(gc::err_geom);
  EXPECT_FALSE(std::filesystem::exists(restraint_file));
  // Only the start of the listing, up to the heading of the second atom. Figures in brackets are
  // uncertainties in the last digits: 1.755(13) is 1.755 with 0.013. The distance d13 = 3.262
  // exceeds the cutoff but closes the triangle: (3.08 + 3.24 - 10.64) / (2 * 1.755 * 1.8) =
  // -0.684, the cosine of 133.1 degrees.
  const std::vector<std::string> want = {
      "",
      "",
      "    -------------------------------------------------------------------",
      "    Distances less than  2.2000  to atom:  Na1   0.1000  0.1000  0.1000",
      "    -------------------------------------------------------------------",
      "",
      "",
      "",
      "",
      " Orig. extr. p.equiv.           Distance       tx   ty   tz        x_ext    y_ext    z_ext",
      "",
      "",
      "    1   1   2  ( Na1 )-( Na1 ): 1.755(13)     ( 0  , 0  , 0  )   -0.10000 -0.10000 -0.10000",
      "    1   2   1  ( Na1 )-(  O  ): 1.800(17)     ( 0  , 0  , 0  )    0.10000  0.10000  0.40000",
      "",
      "",
      "   -------------------------------------------------------",
      "   -  Angles around atom:  Na1   0.1000  0.1000  0.1000",
      "   -------------------------------------------------------",
      "",
      "",
      "     Atm-1   Atm-2   Atm-3            d12 = 1.755(13)       d23 = 1.800(17)       d13 = 3.262(16)   ",
      "    ( Na1 )-( Na1 )-(  O  ): 133.1(12)  ",
      "    ( Na1 )-(  O  )-( Na1 ): 23.1(6)    ",
      "    ( Na1 )-( Na1 )-(  O  ): 23.7(6)    ",
      "         ( Na1 ) : -0.10000 -0.10000 -0.10000  (  O  ) :  0.10000  0.10000  0.40000",
      "",
      "",
      "    -------------------------------------------------------------------",
      "    Distances less than  2.2000  to atom:   O    0.1000  0.1000  0.4000",
  };
  ASSERT_GE(lines.size(), want.size());
  for (std::size_t n = 0; n < want.size(); ++n) EXPECT_EQ(lines[n], want[n]) << "line " << n + 1;
  // The angle uncertainty at the central atom, from the three distances.
  const double d1 = gc::coord_info.Dist(1, 1), s1 = gc::coord_info.S_Dist(1, 1);
  const double d2 = gc::coord_info.Dist(1, 2), s2 = gc::coord_info.S_Dist(1, 2);
  // The third side is not taken from the table, so its printed value 3.262(16) is entered by hand.
  // The terms give about 0.0203 radian, or 1.16 degrees, which the listing rounds to the 12 of
  // 133.1(12).
  const double d3 = 3.2619, s3 = 0.016;
  const double sa1 = 180.0 / 3.141592653589793 *
                     std::sqrt(std::pow(d3 * s3 / (d1 * d2), 2) + std::pow(s1 / d1, 2) + std::pow(s2 / d2, 2));
  EXPECT_NEAR(sa1, 1.2, 0.05);
}

TEST_F(GeomSigmaFile, RestraintFile) {
  small_case c;
  std::filesystem::remove(restraint_file);
  gc::calc_dist_angle_sigma(2.2f, 2.2f, c.cell, c.g, c.atoms, std::nullopt, lun_cons);
  ASSERT_FALSE(gc::err_geom);
  EXPECT_FALSE(fortio::is_open(lun_cons));
  // Three distances remain because O to Na1 only repeats Na1 to O. Equal length alone drops
  // nothing: Na1-Na1 and O-O are both 1.755 but join different atoms. In O_2.556 the 2 is the
  // operator and each following digit is 5 plus a cell translation, so 556 means (0, 0, 1).
  const std::vector<std::string> want = {
      " FILE with lines for soft distance and angle constraints (restraints).",
      " It is intended to help editing PCR files with restraints by pasting, ",
      " after correcting the values as wished, to the appropriate lines.  ",
      " Lines with repeated identical distances have been excluded because symmetry ",
      " already force a hard constraint.",
      " Accidental coincidences have also been excluded, check that in list of distances! ",
      "",
      " Warning! ",
      " Symmetry constrained angles have not been eliminated,",
      " this has to be performed by hand!",
      "",
      "=> Help for possible angle restraints around atom Na1       ",
      "Na1   Na1   O   -1   1   0.0000  0.0000  0.0000   0.0000  0.0000  0.0000  23.75   0.59",
      "=> Help for possible angle restraints around atom O         ",
      "O     Na1   O    1  -1   0.0000  0.0000  0.0000   0.0000  0.0000  1.0000  23.12   0.66",
      "",
      "=> Total number of independent distances:     3",
      "   List of possible restraints: ",
      "",
      " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA",
      " Na1   Na1    -1   0.00000   0.00000   0.00000      1.7550 0.0126",
      " Na1   O       1   0.00000   0.00000   0.00000      1.8000 0.0170",
      " O     O      -1   0.00000   0.00000   1.00000      1.7550 0.0150",
      "",
      "   ========================================= ",
      "   List of possible restraints in TSF format ",
      "   ========================================= ",
      "",
      "",
      "=> Total number of independent distance restraints:     3",
      "DFIX   1.75499  0.01256  Na1  Na1_2",
      "DFIX   1.80000  0.01699  Na1  O",
      "DFIX   1.75499  0.01505  O  O_2.556",
      "",
      "=> Total number of possible angle restraints:     2",
      "AFIX    23.745    0.585  Na1  Na1_2         O",
      "AFIX    23.116    0.663  O  Na1           O_2.556",
  };
  EXPECT_EQ(file_lines(restraint_file), want);

  // Without lun_cons no file is written; a second call overwrites the file.
  std::filesystem::remove(restraint_file);
  gc::calc_dist_angle_sigma(2.2f, 2.2f, c.cell, c.g, c.atoms);
  EXPECT_FALSE(std::filesystem::exists(restraint_file));
  {
    std::ofstream old(restraint_file);
    old << std::string(5000, 'x') << "\n";
  }
  // The long line written above would show up as the first line if the old content survived. The
  // angle cutoff of 0 must still leave a summary line, with a count of zero.
  gc::calc_dist_angle_sigma(2.2f, 0.0f, c.cell, c.g, c.atoms, 0, lun_cons);
  const auto again = file_lines(restraint_file);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front(), want.front());
  EXPECT_EQ(std::count(again.begin(), again.end(), std::string("=> Total number of possible angle restraints:     0")), 1);
}

TEST_F(GeomSigmaFile, RestraintDuplicatesLabelsAndSymmetryCodes) {
  // A four-fold axis along z through the origin. Zn1 on the axis sees the
  // four images of S1 at one distance (and S1 sees Zn1): one distance
  // restraint. The two-character label takes one leading blank in the angle
  // lines only.
  const auto cell = cell_with_sigmas({6.0f, 6.0f, 5.0f}, {90, 90, 90}, {0.001f, 0.001f, 0.001f}, {0, 0, 0});
  // The order of the operators fixes the codes expected below: S1_2 is the image by -y,x,z and
  // S1_3 the one by -x,-y,z.
  const auto g = make_group({"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}, 1);
  const auto atoms = make_atoms({{"Zn1", {0.0f, 0.0f, 0.0f}, {0, 0, 0.001f}},
                                 {"S1", {0.3f, 0.0f, 0.1f}, {0.001f, 0.001f, 0.001f}},
                                 {"Cl", {0.0f, 0.0f, 0.45f}, {0, 0, 0.002f}}});
  gc::calc_dist_angle_sigma(2.3f, 2.3f, cell, g, atoms, std::nullopt, lun_cons);
  ASSERT_FALSE(gc::err_geom);
  const auto lines = file_lines(restraint_file);
  // Lines that begin with p: rfind with position 0 can match at the start of the line only.
  auto starting = [&](const std::string& p) {
    std::vector<std::string> r;
    for (const auto& l : lines)
      if (l.rfind(p, 0) == 0) r.push_back(l);
    return r;
  };
  EXPECT_EQ(starting(" Zn1   S1 ").size() + starting(" S1    Zn1 ").size(), 1u);
  EXPECT_EQ(starting(" Zn1   S1 ").size(), 1u);
  // From (1.8, 0, 0.5) A the distance is 1.86815. The prefix would also match a line ending in
  // S1_2 or another code, so a count of one shows that the other three images were dropped.
  EXPECT_EQ(starting("DFIX   1.86815  0.00609  Zn1  S1").size(), 1u);
  EXPECT_EQ(starting("DFIX   2.25000  0.01119  Zn1  Cl").size(), 1u);
  // Ten pairs of neighbours around Zn1 in the table; six keyword lines, the
  // others repeating a line up to the first symmetry code.
  EXPECT_EQ(starting("Zn1   S1   S1 ").size(), 6u);
  EXPECT_EQ(starting("Zn1   S1   Cl ").size(), 4u);
  const auto afix = starting("AFIX");
  std::vector<std::string> at_zn;
  // Column 23 is where the labels start, after the keyword and the fixed-width angle and
  // uncertainty; this picks the lines whose first two atoms are Zn1 and S1 or an image of it.
  for (const auto& l : afix)
    if (l.find("  Zn1  S1") == 23) at_zn.push_back(l);
  ASSERT_EQ(at_zn.size(), 6u);
  EXPECT_EQ(at_zn[0], "AFIX    47.054    0.300  Zn1  S1          S1_2");
  EXPECT_EQ(at_zn[1], "AFIX    15.524    0.250  Zn1  S1          S1_3");
  EXPECT_EQ(at_zn[3], "AFIX    47.054    0.300  Zn1  S1_2        S1_3");
  for (std::size_t a = 0; a < afix.size(); ++a)
    for (std::size_t b = a + 1; b < afix.size(); ++b) {
      // The part compared runs through the first underscore, or over the whole line if there is
      // none. Thus S1 with S1_4 would repeat S1 with S1_2, having the same angle, while S1_2 with
      // S1_3 differs already at its first code.
      const auto u = afix[b].find('_');
      const std::size_t n = u == std::string::npos ? afix[b].size() : u + 1;
      EXPECT_NE(afix[a].substr(0, n), afix[b].substr(0, n)) << afix[a] << " / " << afix[b];
    }
  const auto total = starting("=> Total number of possible angle restraints:");
  ASSERT_EQ(total.size(), 1u);
  EXPECT_EQ(std::stoi(total[0].substr(total[0].rfind(':') + 1)), static_cast<int>(afix.size()));
}

TEST_F(GeomSigmaFile, RestraintListsKeepFiveHundredLines) {
  // Forty atoms in P1 give far more than 500 independent distances.
  const auto cell = cell_with_sigmas({7.0f, 7.5f, 8.0f}, {90, 90, 90}, {0.001f, 0.001f, 0.001f}, {0, 0, 0});
  std::vector<atom_in> in;
  unsigned s = 12345u;
  // A small generator of its own with a fixed seed, so each run gets the same atoms. The unsigned
  // product wraps by definition, and 16 bits over 65536 give values in [0, 1). The braces below
  // evaluate their calls from left to right, which fixes the order of x, y and z.
  auto rnd = [&] {
    s = s * 1103515245u + 12345u;
    return static_cast<float>((s >> 8) & 0xFFFF) / 65536.0f;
  };
  for (int k = 1; k <= 40; ++k) in.push_back({"A" + std::to_string(k), {rnd(), rnd(), rnd()}, {0.001f, 0.001f, 0.001f}});
  const auto atoms = make_atoms(in);
  gc::calc_dist_angle_sigma(4.5f, 0.0f, cell, geom_test::group_p1(), atoms, std::nullopt, lun_cons);
  ASSERT_FALSE(gc::err_geom);
  const auto lines = file_lines(restraint_file);
  auto count_prefix = [&](const char* p) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(p, 0) == 0; });
  };
  EXPECT_EQ(count_prefix("DFIX"), 500);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("=> Total number of independent distances:   500")), 1);
  // The last line is the most recent independent distance: the last neighbour
  // of the last atom that is new.
  std::string last_dfix;
  for (const auto& l : lines)
    if (l.rfind("DFIX", 0) == 0) last_dfix = l;
  // A list that simply closed at its 500th entry would end on the atom searched at that moment,
  // not on A40.
  EXPECT_NE(last_dfix.find("  A40  A"), std::string::npos) << last_dfix;
}

TEST_F(GeomSigmaFile, TooManyDistancesStopsWithoutSummary) {
  // With edges of 0.5 A the cutoff of 2 A spans four cells each way, so one atom has about 250
  // images in range, enough to overflow its row of the table.
  const auto tiny = cell_with_sigmas({0.5f, 0.5f, 0.5f}, {90, 90, 90}, {0, 0, 0}, {0, 0, 0});
  const auto atoms = make_atoms({{"X", {0.0f, 0.0f, 0.0f}}});
  gc::calc_dist_angle_sigma(2.0f, 0.0f, tiny, geom_test::group_p1(), atoms, std::nullopt, lun_cons);
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(gc::err_geom_mess, fortio::fixlen(" => Too many distances around atom:   X  ", 150));
  // On overflow the count stands one above Max_Coord, so err_geom must be checked before looping
  // up to Coord_Num.
  EXPECT_EQ(gc::coord_info.Coord_Num(1), gc::coord_info.Max_Coord + 1);
  EXPECT_FALSE(fortio::is_open(lun_cons));
  const auto lines = file_lines(restraint_file);
  ASSERT_FALSE(lines.empty());
  // The file was begun, but the stop comes before any total is written.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("=> Total", 0) == 0; }),
            0);
}
