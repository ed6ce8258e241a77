// Listings of space groups: golden listings checked by hand against the
// layout, the rules of the centring block and of the reduced listing, and
// the one-operator line.
#include <gtest/gtest.h>

#include "fortio.h"
#include "test_symmetry_build_refs.h"
#include "test_fixture.h"

namespace cs = crystallographic_symmetry;
using namespace build_refs;

namespace {

std::vector<std::string> golden(const std::string& name) {
  return test_fixture::lines_after_header("symmetry/" + name);
}

std::vector<std::string> listing(const cs::spacegroup_type& g, bool full) {
  fortio::capture_output out;
  cs::write_spacegroup(g, 6, full);
  return out.lines();
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void expect_lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

}  // namespace

TEST(WriteSpacegroup, GoldenListings) {
  auto g = build("P 21/C");
  expect_lines(listing(g, true) + listing(g, false), golden("print_p21c.txt"));
  expect_lines(listing(build("F D -3 M"), true), golden("print_fd3m.txt"));
  expect_lines(listing(build("R -3 C:R"), true), golden("print_r3cr.txt"));
  g = build_ops({"-x+1/2,y,-z", "x,y+1/2,z+1/2", "-x,-y,-z"}, "GEN");
  expect_lines(listing(g, true) + listing(g, false), golden("print_gen.txt"));
}

TEST(WriteSpacegroup, Layout) {
  // A P group: no centring block without the full listing; with it, the
  // count 0 and one blank line.
  auto lines = listing(build("P M M M"), false);
  ASSERT_EQ(lines.size(), 23u + 3);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[2], "        Information on Space Group: ");
  EXPECT_EQ(lines[5], " =>  Number of Space group:  47");
  EXPECT_EQ(lines[19], " =>        Asymmetric unit:  0.000 <= x <=  0.500");
  EXPECT_EQ(lines[22], " => List of S.O. without inversion and lattice centring translations");
  EXPECT_EQ(lines[24], " => SYMM( 3): -x,y,-z                              => SYMM( 4): -x,-y,z                             ");
  EXPECT_EQ(lines[25], std::string(100, ' '));  // four items: a blank line after them
  lines = listing(build("P M M M"), true);
  EXPECT_EQ(lines[22], " => Centring vectors:  0");
  EXPECT_EQ(lines[23], std::string(100, ' '));
  EXPECT_EQ(lines[25], " => List of all Symmetry Operators and Symmetry Symbols");
  EXPECT_EQ(lines[27].substr(0, 20), " => SYMM(  1): x,y,z");
  EXPECT_EQ(lines[27].substr(49), "Symbol: 1");

  // A centre off the origin is located.
  lines = listing(build("P N N N:1"), false);
  EXPECT_EQ(lines[22], " =>              Centre at: ( 1/4, 1/4, 1/4)");

  // 48 reduced operators fill 24 lines; 47 fill 24, the last one half.
  auto g = build_ops({"x,y,z"}, "FIX");
  g.num_reduced_ops = 48;
  for (int i = 0; i < 48; ++i) g.operator_texts[i] = fortio::fixlen("t" + std::to_string(i + 1), 40);
  lines = listing(g, false);
  EXPECT_EQ(lines.size(), 23u + 24);
  EXPECT_EQ(lines.back().substr(0, 16), " => SYMM(47): t4");
  g.num_reduced_ops = 47;
  lines = listing(g, false);
  EXPECT_EQ(lines.size(), 23u + 24);
  EXPECT_EQ(lines.back().substr(50), std::string(50, ' '));

  // An unconventional lattice shows its vectors without the full listing,
  // counting every lattice point.
  g = build_ops({"x+1/2,y+1/2,z", "x,y,z+1/3"}, "GEN");
  ASSERT_EQ(g.lattice_letter, "Z");
  lines = listing(g, false);
  EXPECT_EQ(lines[22], " => Non-conventional Centring vectors:  6");
  EXPECT_EQ(lines[23].substr(50, 30), " => Latt( 2): ( 0  , 0  , 1/3)");
  EXPECT_EQ(lines[25], fortio::fixlen(" => Latt( 5): ( 1/2, 1/2, 2/3)", 100));
  EXPECT_EQ(lines[26], " => List of S.O. without inversion and lattice centring translations");

  // The default record prints its "unknown" and "?" texts and no operator.
  lines = listing(cs::spacegroup_type{}, false);
  EXPECT_EQ(lines[6], " => Hermann-Mauguin Symbol: unknown             ");
  EXPECT_EQ(lines.back(), std::string(100, ' '));
}

TEST(WriteSym, OperatorLines) {
  cs::hexa_reference = false;
  {
    fortio::capture_output out;
    cs::write_sym(6, 3, cs::imat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.5f}, 0.25f, true);
    const auto lines = out.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "   3 :: -x,-y,z+1/2 ::   2 ( 0, 0, z) ::  h4 :: {-x,-y, z|  0   0  1/2}");
    EXPECT_EQ(lines[1], "      ( 3): (-Mx,-My, Mz) MPhas:       0.2500");
  }
  {
    // The inversion: the reference rotation times -1, row 25 of the cubic list.
    fortio::capture_output out;
    cs::write_sym(6, 12, cs::imat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0}, 0.0f, false);
    EXPECT_EQ(out.text().substr(0, 23), "  12 :: -x,-y,-z ::  -1");
  }
  cs::hexa_reference = true;
  {
    fortio::capture_output out;
    cs::write_sym(6, 2, cs::imat3{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 0}, 0.0f, true);
    const auto lines = out.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 20), "   2 :: -y,x-y,z :: ");
    EXPECT_EQ(lines[1].size(), 7u + 2 + 3 + 19 + 8 + 12);
  }
  cs::hexa_reference = false;
}
