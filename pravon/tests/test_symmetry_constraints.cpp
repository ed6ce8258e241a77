// The automatic symmetry constraints of the refinement codes: site and
// displacement codes against cctbx for every special Wyckoff position of the
// 230 reference settings (tests/data/pravon_codes/site_constraints.txt), the
// cell codes of each Laue class, the betas of an isotropic B, and the phase
// commands through set_symmetryconstraints.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "TSLB_math_gen.h"
#include "pravon_codes.h"
#include "pravon_inout.h"
#include "refinement_support.h"

namespace {

namespace cs = crystallographic_symmetry;
namespace pc = pravon_codes;
using refinement_test::rs;

std::vector<std::vector<double>> parse_basis(const std::string& text) {
  std::vector<std::vector<double>> out;
  std::stringstream all(text);
  std::string part;
  while (std::getline(all, part, ';')) {
    std::stringstream ss(part);
    std::vector<double> v;
    double x;
    while (ss >> x) v.push_back(x);
    if (!v.empty()) out.push_back(v);
  }
  return out;
}

int rank(std::vector<std::vector<double>> m) {
  int r = 0;
  const std::size_t cols = m.empty() ? 0 : m[0].size();
  for (std::size_t c = 0; c < cols && r < static_cast<int>(m.size()); ++c) {
    std::size_t best = static_cast<std::size_t>(r);
    for (std::size_t i = static_cast<std::size_t>(r); i < m.size(); ++i)
      if (std::fabs(m[i][c]) > std::fabs(m[best][c])) best = i;
    if (std::fabs(m[best][c]) < 1e-4) continue;
    std::swap(m[best], m[static_cast<std::size_t>(r)]);
    for (std::size_t i = 0; i < m.size(); ++i) {
      if (i == static_cast<std::size_t>(r)) continue;
      const double f = m[i][c] / m[static_cast<std::size_t>(r)][c];
      for (std::size_t k = 0; k < cols; ++k) m[i][k] -= f * m[static_cast<std::size_t>(r)][k];
    }
    ++r;
  }
  return r;
}

// The directions the codes let the slots move in: one vector per parameter
// number, holding each slot's multiplier.
template <std::size_t N>
std::vector<std::vector<double>> coded_basis(const std::array<float, N>& codes) {
  std::map<int, std::vector<double>> by_number;
  for (std::size_t i = 0; i < N; ++i) {
    const pc::decoded_code d = pc::decode(codes[i]);
    if (d.number == 0 || d.multiplier == 0.0f) continue;
    auto& v = by_number[d.number];
    v.resize(N, 0.0);
    v[i] = d.multiplier;
  }
  std::vector<std::vector<double>> out;
  for (auto& [n, v] : by_number) out.push_back(v);
  return out;
}

bool same_span(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
  std::vector<std::vector<double>> both = a;
  both.insert(both.end(), b.begin(), b.end());
  return rank(a) == static_cast<int>(a.size()) && rank(a) == rank(b) && rank(both) == rank(a);
}

// Every special position of the 230 reference settings (representative and
// another orbit member): each refined coordinate and beta gets a code, the
// codes span exactly cctbx's allowed shifts and tensors with one parameter
// each, a coded shift keeps the site symmetry, and the betas end on the
// site's tensors.
TEST(SiteConstraints, AgreeWithCctbxForEveryWyckoffPosition) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/pravon_codes/site_constraints.txt");
  ASSERT_TRUE(in);
  math_gen::set_epsg(0.001f);
  std::string line, last_symbol;
  cs::spacegroup_type g;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    f.resize(4);
    const std::string symbol = fortio::trim(f[0]);
    SCOPED_TRACE(symbol + " at " + f[1]);
    if (symbol != last_symbol) {
      cs::init_err_symm();
      cs::set_spacegroup(symbol, g);
      ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
      last_symbol = symbol;
    }
    ++rows;
    std::stringstream xs(f[1]);
    cs::rvec3 x{};
    xs >> x[0] >> x[1] >> x[2];
    std::array<float, 3> pc_codes{1.0f, 1.0f, 1.0f};
    int highest = 40;
    pc::get_atompos_ctr(x, g, highest, pc_codes);
    const auto site = parse_basis(f[2]);
    EXPECT_TRUE(same_span(coded_basis(pc_codes), site)) << pc_codes[0] << " " << pc_codes[1] << " " << pc_codes[2];
    EXPECT_EQ(highest, 40 + static_cast<int>(site.size()));
    // A coded shift keeps the stabiliser.
    cs::rvec3 moved = x;
    for (std::size_t i = 0; i < 3; ++i) moved[i] += 0.01f * pc::decode(pc_codes[i]).multiplier;
    EXPECT_EQ(cs::get_multip_pos(moved, g), cs::get_multip_pos(x, g));

    std::array<float, 6> beta{0.011f, 0.013f, 0.017f, 0.002f, 0.003f, 0.005f};
    std::array<float, 6> bc{1, 1, 1, 1, 1, 1};
    highest = 0;
    pc::get_atombet_ctr(x, beta, g, highest, bc);
    const auto adp = parse_basis(f[3]);
    EXPECT_TRUE(same_span(coded_basis(bc), adp));
    std::vector<std::vector<double>> with_beta = adp;
    with_beta.push_back({beta.begin(), beta.end()});
    EXPECT_EQ(rank(with_beta), rank(adp)) << "the betas leave the site's tensors";
  }
  math_gen::set_epsg_default();
  EXPECT_GT(rows, 2800);
}

// Rows of the published examples: the codes as the control file gets them.
struct site_case {
  const char* group;
  cs::rvec3 x;
  std::array<float, 3> in, out;
};

TEST(SiteConstraints, CodesOfTypicalSites) {
  const site_case cases[] = {
      {"P 63/m m c", {0.17f, 0.34f, 0.25f}, {31.0f, 0.0f, 0.0f}, {31.0f, 32.0f, 0.0f}},  // x,2x,1/4
      {"P 6/m m m", {0.17f, 0.34f, 0.3f}, {31.0f, 0.0f, 41.0f}, {31.0f, 32.0f, 41.0f}},   // x,2x,z
      {"C 1 2/c 1", {0.0f, 0.3f, 0.25f}, {21.0f, 31.0f, 41.0f}, {0.0f, 31.0f, 0.0f}},     // 0,y,1/4
      {"P 2 1 3", {0.1f, 0.1f, 0.1f}, {21.0f, 0.0f, 0.0f}, {21.0f, 21.0f, 21.0f}},        // x,x,x
      // Other members of the orbit of x,x,x: the signs follow the site.
      {"P 2 1 3", {-0.1f, 0.1f, -0.1f}, {21.0f, 0.0f, 0.0f}, {21.0f, -21.0f, 21.0f}},
      {"P 2 1 3", {-0.1f, -0.1f, 0.1f}, {21.0f, 0.0f, 0.0f}, {21.0f, 21.0f, -21.0f}},
      {"P 2 1 3", {0.1f, 0.1f, 0.1f}, {20.5f, 0.0f, 0.0f}, {20.5f, 20.5f, 20.5f}},
  };
  for (const site_case& c : cases) {
    SCOPED_TRACE(c.group);
    cs::spacegroup_type g;
    cs::set_spacegroup(c.group, g);
    ASSERT_FALSE(cs::err_symm);
    std::array<float, 3> codes = c.in;
    int highest = 9;
    pc::get_atompos_ctr(c.x, g, highest, codes);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(codes[i], c.out[i]) << i;
  }
}

TEST(SiteConstraints, TiedBetasTakeTheMultiplierForbiddenOnesVanish) {
  cs::spacegroup_type g;
  cs::set_spacegroup("P 4/m m m", g);
  // On the 4-fold axis 0,0,z: beta22 = beta11, beta12 = beta13 = beta23 = 0.
  // beta11 coded 20.50: beta22 takes 20.50, the same multiplier.
  std::array<float, 6> beta{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  std::array<float, 6> codes{20.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
  int highest = 2;
  pc::get_atombet_ctr({0.0f, 0.0f, 0.3f}, beta, g, highest, codes);
  EXPECT_FLOAT_EQ(codes[0], 20.5f);
  EXPECT_FLOAT_EQ(codes[1], 20.5f);
  EXPECT_FLOAT_EQ(codes[2], 31.0f);
  EXPECT_EQ(highest, 3);
  for (std::size_t k : {3u, 4u, 5u}) {
    EXPECT_EQ(codes[k], 0.0f);
    EXPECT_EQ(beta[k], 0.0f);
  }
  EXPECT_FLOAT_EQ(beta[1], beta[0]);
  // A general position keeps a coded beta and numbers a bare multiplier.
  std::array<float, 6> b2{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  std::array<float, 6> c2{-21.0f, 1.0f, 0, 0, 0, 0};
  highest = 5;
  pc::get_atombet_ctr({0.11f, 0.23f, 0.37f}, b2, g, highest, c2);
  EXPECT_FLOAT_EQ(c2[0], -21.0f);
  EXPECT_FLOAT_EQ(c2[1], 61.0f);
}

TEST(SiteConstraints, RelationNeedingAMultiplierOfTenStopsNamingTheAtom) {
  cs::spacegroup_type g;
  cs::set_spacegroup("P 6/m m m", g);
  std::array<float, 3> codes{28.0f, 0.0f, 0.0f};  // y = 2x needs 16
  int highest = 3;
  fortio::capture_output out;
  EXPECT_THROW(pc::get_atompos_ctr({0.17f, 0.34f, 0.0f}, g, highest, codes, std::nullopt, {}, "Fe1 "),
               pravon_inout::program_stop);
  ASSERT_FALSE(out.lines().empty());
  EXPECT_NE(out.lines().front().find("atom Fe1 needs a multiplier of 10"), std::string::npos);
}

// -------------------------------------------------------------- the cell
struct laue_case {
  const char* group;
  std::array<float, 6> cell, codes, cell_out, codes_out;
};

class CellConstraints : public ::testing::Test {
 protected:
  void SetUp() override { refinement_test::fresh_run(1, 1); }
};

TEST_F(CellConstraints, EachLaueClassTiesItsCodes) {
  const laue_case cases[] = {
      {"P -1", {5, 6, 7, 80, 85, 95}, {11, 21, 31, 41, 51, 61}, {5, 6, 7, 80, 85, 95}, {11, 21, 31, 41, 51, 61}},
      {"P 1 2/m 1", {5, 6, 7, 80, 85, 95}, {11, 21, 31, 41, 51, 61}, {5, 6, 7, 90, 85, 90}, {11, 21, 31, 0, 51, 0}},
      {"P 1 1 2/m", {5, 6, 7, 80, 85, 95}, {11, 21, 31, 41, 51, 61}, {5, 6, 7, 90, 90, 95}, {11, 21, 31, 0, 0, 61}},
      {"P m m m", {5, 6, 7, 80, 85, 95}, {11, 21, 31, 41, 51, 61}, {5, 6, 7, 90, 90, 90}, {11, 21, 31, 0, 0, 0}},
      {"P 4/m m m", {5, 6, 7, 80, 85, 95}, {11, 21, 31, 41, 51, 61}, {5, 5, 7, 90, 90, 90}, {11, 11, 31, 0, 0, 0}},
      {"R -3 m:R", {5, 6, 7, 80, 85, 95}, {11, 21, 31, 41, 51, 61}, {5, 5, 5, 80, 80, 80}, {11, 11, 11, 41, 41, 41}},
      {"P 63/m m c", {5, 6, 7, 80, 85, 95}, {21, 31, 41, 51, 61, 71}, {5, 5, 7, 90, 90, 120}, {21, 21, 41, 0, 0, 0}},
      {"F m -3 m", {5, 6, 7, 80, 85, 95}, {11, 21, 31, 41, 51, 61}, {5, 5, 5, 90, 90, 90}, {11, 11, 11, 0, 0, 0}},
      // An unnumbered a (and alpha on rhombohedral axes) gets a new number.
      {"R -3 m:R", {5, 6, 7, 80, 85, 95}, {1, 0, 0, 1, 0, 0}, {5, 5, 5, 80, 80, 80}, {81, 81, 81, 91, 91, 91}},
  };
  for (const laue_case& c : cases) {
    SCOPED_TRACE(c.group);
    refinement_test::set_phase(1, c.group, c.cell);
    auto& ph = rs.phase[1];
    std::string laue, pg;
    cs::get_laue_pg(ph.phase_spacegroup, laue, pg);
    ph.Laue = cs::get_laue_num(laue);
    auto& q = rs.phase_pattern[1][1];
    for (int k = 0; k < 6; ++k) {
      pravon_params::cellx.cell[static_cast<std::size_t>(k + 1)] = c.cell[static_cast<std::size_t>(k)];
      q.prof_param(6 + k).code = c.codes[static_cast<std::size_t>(k)];
    }
    int highest = 7;
    pc::cell_const(1, 1, &highest);
    for (int k = 0; k < 6; ++k) {
      EXPECT_FLOAT_EQ(pravon_params::cellx.cell[static_cast<std::size_t>(k + 1)], c.cell_out[static_cast<std::size_t>(k)]) << k;
      EXPECT_FLOAT_EQ(q.prof_param(6 + k).code, c.codes_out[static_cast<std::size_t>(k)]) << k;
    }
  }
}

// beta = B/4 G* (the conversion of an isotropic B into betas, as cctbx
// adptbx.u_iso_as_u_star(uc, B/8pi^2) * 2pi^2 gives for this monoclinic cell:
// u_star = u_iso G*).
TEST_F(CellConstraints, BetasFromBisoAreTheReciprocalMetricTimesBOverFour) {
  refinement_test::set_phase(1, "P 1 21/c 1", {5.0f, 6.0f, 7.0f, 90.0f, 110.0f, 90.0f});
  std::array<float, 6> b{}, c{};
  pc::get_betas_from_biso(1, 0.8f, 31.0f, b, c);
  const auto& gr = rs.phase[1].phase_cell.GR;
  // G* of a = 5, b = 6, c = 7, beta = 110: a*^2 = 1/(a sin(beta))^2 ...
  const double sb = std::sin(110.0 * M_PI / 180.0), cb = std::cos(110.0 * M_PI / 180.0);
  EXPECT_NEAR(gr[0][0], 1.0 / (25.0 * sb * sb), 1e-6);
  EXPECT_NEAR(b[0], 0.2 / (25.0 * sb * sb), 1e-6);
  EXPECT_NEAR(b[1], 0.2 / 36.0, 1e-6);
  EXPECT_NEAR(b[2], 0.2 / (49.0 * sb * sb), 1e-6);
  EXPECT_NEAR(b[3], 0.0, 1e-7);
  EXPECT_NEAR(b[4], 0.2 * -cb / (35.0 * sb * sb), 1e-6);
  EXPECT_NEAR(b[5], 0.0, 1e-7);
  EXPECT_EQ(c, (std::array<float, 6>{31.0f, 1, 1, 1, 1, 1}));
}

// ------------------------------------------------------ the phase commands
class PhaseCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    refinement_test::fresh_run(1, 1);
    rs.Aut = 1;
    refinement_test::set_phase(1, "P 2 1 3", {6.0f, 6.0f, 6.0f, 90.0f, 90.0f, 90.0f});
    std::string laue, pg;
    cs::get_laue_pg(rs.phase[1].phase_spacegroup, laue, pg);
    rs.phase[1].Laue = cs::get_laue_num(laue);
    rs.phase[1].Jbt = 0;
    rs.phase[1].phase_name = "Test";
    refinement_test::add_atom(1, "Fe1", "FE", {0.1f, 0.1f, 0.1f}, 0.5f, 1.0f);
    refinement_test::add_atom(1, "O1", "O", {0.12f, 0.23f, 0.41f}, 0.7f, 1.0f, -2);
    refinement_test::add_atom(1, "Fe2", "FE", {0.1f, 0.1f, 0.1f}, 0.5f, 1.0f);
  }
  float code(int a, int k) { return rs.atom[a].atom_param[k].code; }
  void command(const std::string& l) { rs.phase[1].command_lines[++rs.phase[1].n_command_lines] = l; }
};

TEST_F(PhaseCommands, VaryFixSiteAndSameSite) {
  rs.atom[3].atom_param[1].code = 0.0f;
  command("VARY xyz 0.5 cell_");
  command("FIX b_Fe1");
  fortio::capture_output out;
  pc::set_symmetryconstraints();
  // The cell is treated first (a gets number 1); Fe1 on x,x,x: one new
  // number, multiplier 0.5, tied by the site.
  EXPECT_FLOAT_EQ(code(1, 1), 20.5f);
  EXPECT_FLOAT_EQ(code(1, 2), 20.5f);
  EXPECT_FLOAT_EQ(code(1, 3), 20.5f);
  EXPECT_EQ(code(1, 4), 0.0f);  // FIX b_Fe1
  // O1 general: three numbers; made anisotropic, betas numbered and Biso gone.
  EXPECT_FLOAT_EQ(code(2, 1), 30.5f);
  EXPECT_FLOAT_EQ(code(2, 3), 50.5f);
  EXPECT_EQ(rs.atom[2].N_t, 2);
  EXPECT_EQ(rs.atom[2].atom_param[4].value, 0.0f);
  EXPECT_NEAR(rs.atom[2].atom_param[13].value, 0.7f / 4.0f / 36.0f, 1e-7);
  // Fe2 on Fe1's site takes its codes whatever the commands say.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(code(3, k), code(1, k)) << k;
  // The cell: VARY cell_ gives a a code, the cubic class ties b and c to it.
  const auto& q = rs.phase_pattern[1][1];
  EXPECT_FLOAT_EQ(q.prof_param[6].code, 11.0f);
  EXPECT_EQ(q.prof_param[7].code, q.prof_param[6].code);
  EXPECT_EQ(q.prof_param[9].code, 0.0f);
}

TEST_F(PhaseCommands, WithoutAutOnlyDlimAndOppositeVectors) {
  rs.Aut = 0;
  rs.phase[1].phase_name = "Test DLIM 1 1.25 VARY xyz";
  rs.phase[1].Nvk = 1;
  rs.phase[1].nvk_negative = 'Y';
  rs.phase[1].phase_kvectors[1][1] = {0.5f, 21.0f};
  fortio::capture_output out;
  pc::set_symmetryconstraints();
  EXPECT_FLOAT_EQ(rs.phase_pattern[1][1].dlim, 1.25f);
  EXPECT_EQ(out.lines().front(), " => Values of n_pat and dlim:   1   1.250");
  EXPECT_EQ(code(1, 1), 0.0f);
  EXPECT_EQ(rs.phase[1].Nvk, 2);
  EXPECT_FLOAT_EQ(rs.phase[1].phase_kvectors[2][1].value, -0.5f);
  EXPECT_FLOAT_EQ(rs.phase[1].phase_kvectors[2][1].code, -21.0f);
}

TEST_F(PhaseCommands, LabelListsAndUnreadableDlim) {
  command("VARY xyz_O1 b_Fe1");
  command("DLIM x");
  fortio::capture_output out;
  pc::set_symmetryconstraints();
  EXPECT_NE(code(2, 1), 0.0f);  // xyz_O1
  EXPECT_EQ(code(1, 1), 0.0f);  // no global VARY xyz
  EXPECT_NE(code(1, 4), 0.0f);  // b_Fe1: its Biso
  EXPECT_NE(std::find(out.lines().begin(), out.lines().end(), " => W A R N I N G: Dlim not applied!"),
            out.lines().end());
}

}  // namespace
