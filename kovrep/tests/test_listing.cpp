// The listing of G_k and its representations: Seitz symbols, the numeric
// and symbolic forms of the matrices, the names and exact forms of the phase
// constants, and the layout of the symbolic table.
#include <algorithm>

#include "kovrep_irreps_harness.h"

namespace {

namespace cs = crystallographic_symmetry;

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines after the first one equal to `from`, up to the next empty line.
std::vector<std::string> block(const std::vector<std::string>& lines, const std::string& from,
                               std::size_t count) {
  auto it = std::find(lines.begin(), lines.end(), from);
  std::vector<std::string> out;
  if (it == lines.end()) {
    ADD_FAILURE() << "no line " << from;
    return out;
  }
  for (++it; it != lines.end() && out.size() < count; ++it) out.push_back(*it);
  return out;
}

TEST(Listing, SeitzSymbols) {
  struct row {
    const char* op;
    bool hexagonal;
    const char* seitz;
    const char* element;
  };
  const row rows[] = {
      {"x,y,z", false, "{1|000}", "1"},
      {"-x,y+1/2,-z", false, "{2_0y0|0p0}", "2 (0,1/2,0) 0,y,0"},
      {"x-1/4,y,z+3/4", false, "{1|-s0t}", "t (3/4,0,3/4)"},
      {"-x+1/3,y+5/6,z+7/8", false, "{m_0yz|qvz}", ""},
      {"y,z,x", false, "{3-_xxx|000}", "3- x,x,x"},
      {"x,y,z+1/5", false, "{1|000}", "t (0,0,1/5)"},  // no letter for 1/5
      {"-x+y+1/2,-x+1/2,-z+1/2", true, "{-6+_00z|ppp}", ""},
      {"-x+y-1/2,-x-1/2,-z-1/2", true, "{-6+_00z|-p-p-p", ""},  // cut at 15
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.op);
    cs::hexa_reference = r.hexagonal;
    cs::imat3 rot{};
    cs::rvec3 tr{};
    cs::read_xsym(r.op, 1, rot, &tr);
    std::string kov(30, ' '), seitz(15, ' '), element(40, ' ');
    cs::get_symkov(rot, kov);
    mod_kovrep::seitz_symb(r.op, seitz, kov, element);
    EXPECT_EQ(fortio::trim(seitz), r.seitz);
    EXPECT_EQ(seitz.size(), 15u);
    if (*r.element) {
      EXPECT_EQ(fortio::trim(element), r.element);
    }
  }
  cs::hexa_reference = false;
}

TEST(Listing, PhaseConstantsOfAFourFoldScrew) {
  // P 41 at k = (0,0,1/2): 4_1^4 is the period along z, so the four
  // representations take the screw to exp(2 pi i (1/8 + n/4)).
  const auto res = kovrep_test::compute("P 41", {0, 0, 0.5f});
  ASSERT_TRUE(res.ok);
  const auto& lines = res.listing;
  EXPECT_EQ(block(lines, " The propagation vector is k=( 0.00000, 0.00000, 0.50000)", 6),
            (std::vector<std::string>{
                "  Phase factor:  i = exp{2.pi.i. 0.25000} = (-0.00000, 1.00000)     Exponent(fraction 2pi) =  1/4",
                "  Phase factor: -i = exp{2.pi.i. 0.75000} = ( 0.00000,-1.00000)     Exponent(fraction 2pi) =  3/4",
                "  Phase factor:  c = exp{2.pi.i. 0.12500} = ( 0.70711, 0.70711)     Exponent(fraction 2pi) =  1/8",
                "  Phase factor: -c = exp{2.pi.i. 0.62500} = (-0.70711,-0.70711)     Exponent(fraction 2pi) =  5/8",
                "  Phase factor:  e = exp{2.pi.i. 0.37500} = (-0.70711, 0.70711)     Exponent(fraction 2pi) =  3/8",
                "  Phase factor: -e = exp{2.pi.i. 0.87500} = ( 0.70711,-0.70711)     Exponent(fraction 2pi) =  7/8",
            }));
  // Numeric and symbolic forms of representation 1 at the screw (element 3).
  EXPECT_EQ(block(lines, " -> SYMM_K( 3):  -y,x,z+1/4               :  4+ ( 0, 0, z) -> h14           Int. symbol: 4+ (0,0,1/4) 0,0,z", 3),
            (std::vector<std::string>{"    Phase factor for correcting input data:  0.0000",
                                      "    Matrix of IRrep( 1):",
                                      "                      0.7071+0.7071i "}));
  EXPECT_TRUE(has_line(lines, " IRrep( 1):     1             i             c             e"));
  EXPECT_TRUE(has_line(lines, " IRrep( 4):     1            -i            -e            -c"));
}

TEST(Listing, ExactFormsOfPhasesThroughTheComponentsOfK) {
  // P 21 along the screw axis: 2_1^2 is the period along y, so the screw
  // takes the phases k_y/2 and k_y/2 + 1/2.
  const auto res = kovrep_test::compute("P 1 21 1", {0, 0.37f, 0});
  ASSERT_TRUE(res.ok);
  const auto& lines = res.listing;
  // 0.685 is within 0.001 of 13/19: an exact form only when it is one.
  EXPECT_EQ(block(lines, " The propagation vector is k=( 0.00000, 0.37000, 0.00000)", 2),
            (std::vector<std::string>{
                "  Phase factor:  a = exp{2.pi.i. 0.18500} = ( 0.39715, 0.91775)     Exponent(fraction 2pi) =  1/2.ky",
                "  Phase factor: -a = exp{2.pi.i. 0.68500} = (-0.39715,-0.91775)     Exponent(fraction 2pi) =  1/2.ky+1/2"}));
  EXPECT_TRUE(has_line(lines, "                      0.3971+0.9178i "));
}

TEST(Listing, SymbolicTableOfTheTrivialGroup) {
  const auto res = kovrep_test::compute("P 1", {0.1f, 0.2f, 0.3f});
  ASSERT_TRUE(res.ok);
  const auto& lines = res.listing;
  const std::string rule(28, '-');
  EXPECT_EQ(block(lines, "   the table below. The complete international symbols can be found in the previous list.", 6),
            (std::vector<std::string>{rule, "  Ireps               Symmetry operators ->",
                                      "    v     1             ", "    v     {1|000}       ",
                                      "    v        Symm( 1)   ", rule}));
  EXPECT_TRUE(has_line(lines, " IRrep( 1):     1"));
}

TEST(Listing, NumericTextsOfTheMatrixElements) {
  // P 3 at k = 0: the three-fold rotation takes the values 1 and
  // exp(+-2 pi i/3); P -1: the inversion takes -1.
  auto res = kovrep_test::compute("P 3", {0, 0, 0});
  ASSERT_TRUE(res.ok);
  auto lines = res.listing;
  EXPECT_EQ(block(lines, " -> SYMM_K( 2):  -y,x-y,z                 :  3+ ( 0, 0, z) ->  h3           Int. symbol: 3+ 0,0,z", 7),
            (std::vector<std::string>{"    Phase factor for correcting input data:  0.0000",
                                      "    Matrix of IRrep( 1):", "                      1 ",
                                      "    Matrix of IRrep( 2):", "                     -0.5000+0.8660i ",
                                      "    Matrix of IRrep( 3):", "                     -0.5000-0.8660i "}));
  res = kovrep_test::compute("P -1", {0, 0, 0});
  ASSERT_TRUE(res.ok);
  lines = res.listing;
  EXPECT_EQ(block(lines, " -> SYMM_K( 2):  -x,-y,-z                 :  -1            -> h25           Int. symbol: -1 0,0,0", 5),
            (std::vector<std::string>{"    Phase factor for correcting input data:  0.0000",
                                      "    Matrix of IRrep( 1):", "                      1 ",
                                      "    Matrix of IRrep( 2):", "                     -1 "}));
}

}  // namespace

namespace {

TEST(Listing, MorePhasesThanNamesLeaveTheNumericFormOnly) {
  // One element, one representation of dimension 6 whose 36 elements have
  // 36 different phases: more than the 20 names of the symbolic table.
  const auto state = std::make_unique<kovrep::kovrep_state>();
  kovrep::kovrep_state& ks = *state;
  math_gen::set_epsg(0.001f);
  ks.sym.ngk = 1;
  ks.sym.nirr = 1;
  ks.sym.gk_name[0] = "SYMM_K( 1)";
  ks.rep.irrep_dim[0] = 6;
  ks.rep.gk_rot[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      ks.rep.irrep_mod[0][0][r][c] = 1.0f;
      ks.rep.irrep_phase[0][0][r][c] = 0.01f + 0.0125f * static_cast<float>(6 * r + c);
    }
  std::ostringstream text;
  fortio::redirect_unit(mod_kovrep::listing_unit, text);
  mod_kovrep::write_ireps(ks);
  fortio::restore_unit(mod_kovrep::listing_unit);
  const std::string s = text.str();
  EXPECT_NE(s.find(" => More than 20 phase constants: the limit of the symbolic table is 20, the "
                   "irreps are given in numeric form only"),
            std::string::npos);
  EXPECT_EQ(s.find("Writing of Irreps matrices in symbolic form"), std::string::npos);
  EXPECT_NE(s.find("    Matrix of IRrep( 1):"), std::string::npos);
  // The characters are still prepared for the analysis.
  double re = 0.0;
  for (int r = 0; r < 6; ++r) re += std::cos(2.0 * std::numbers::pi * (0.01 + 0.0125 * 7 * r));
  EXPECT_NEAR(ks.sym.char_mod[0][0], re, 1e-5);
}

}  // namespace
