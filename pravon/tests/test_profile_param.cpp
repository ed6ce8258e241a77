// The profile-parameter shifts (profile_param): the bounds of its slots as a
// table of cases, the cell from the refined metric with its snapping, the
// volume variance against numeric propagation, the cell parameters recorded
// for a hexagonal class, propagation vectors beyond 24, the multi-axial
// March-Dollase closing; golden report blocks of a 2theta phase, a
// time-of-flight phase, an integrated-intensity phase and a phase with
// propagation vectors and special reflections.
#include <gtest/gtest.h>

#include <cmath>

#include "fxtal_detail.h"
#include "least_squares_support.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;
namespace lsd = least_squares_detail;

// Returns a reference into the run state, so what a test assigns through pps() or slot() is what
// profile_param reads, and the checks afterwards see what it left there.
pp::phase_pattern_state& pps() { return rs.phase_pattern[1][1]; }
pp::coded_value& slot(int k) { return pps().prof_param(k); }

// Phase 1 of pattern 1 in the given cell, the metric coefficients in slots
// 6-11 and the cell in the pattern's cell; R_pr = 1.
void profile_phase(const std::array<float, 6>& cell, int uni = 0) {
  // The order matters: the fresh run comes first, then set_phase, which fills the cell record
  // whose metric GR is read just below.
  fresh_run(1, 1, 64);
  set_phase(1, "P 1", cell);
  const auto& G = rs.phase[1].phase_cell.GR;
  // The coefficients of 1/d2 = A h2 + B k2 + C l2 + D kl + E hl + F hk. An off-diagonal element
  // occurs twice in the quadratic form, hence the factor 2. For a cubic cell of 5, A = B = C =
  // 0.04 and the rest are 0.
  const std::array<float, 6> coef = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
  for (int i = 0; i < 6; ++i) slot(6 + i).value = coef[static_cast<std::size_t>(i)];
  // Clears every slot but the six of the metric, so that a test starts only from what it sets
  // itself. The scale in slot 1 is cleared too and gets its 1 below.
  for (int k = 1; k <= pp::MPAR; ++k)
    if (k < 6 || k > 11) slot(k).value = 0.0f;
  rs.pattern[1].Uni = uni;
  rs.R_pr = 1.0f;
  rs.phase[1].Laue = 1;
  slot(1).value = 1.0f;
}

// Slot k refined as parameter n with multiplier m, moving it by dx.
void move_slot(int k, int n, float m, float dx, float sigma = 0.01f) {
  refine(slot(k), n, m);
  // The solution is divided by the multiplier because the slot moves by solution times multiplier:
  // with m = 2 and dx = -0.05 the solution is -0.025 and the slot still moves by -0.05. The last
  // argument is a variance, hence the squared sigma.
  solution(n, dx / m, sigma * sigma);
}

// Ending of the warnings that mention the multiplier. The scale and extinction warnings lack it,
// although the multiplier is halved there as well.
const std::string halved = ": Multiplier divided by 2";

class ProfileParamCases : public pravon_test::scratch_test {};

// Each row puts one slot at its start value, moves it by dx in one call of profile_param and
// checks value, multiplier and first console line. For "Y < 0, profile 4", 0.01 - 0.05 = -0.04 is
// replaced by 0.0001 and the multiplier goes from 2 to 1.
TEST_F(ProfileParamCases, BoundsOfTheSlots) {
  struct bound_case {
    const char* what;
    // The slot, then the switches that decide whether its bound applies. The same step of X is
    // bounded with npr 7 but not with npr 5, and nre 1 lifts the bound of X but not that of the
    // scale.
    int k, uni, npr, nre, res, nor, irf;
    float start, dx, m;
    float expected;
    bool multiplier_halved;
    std::string console;  // the first console line ("" none)
  } cases[] = {
      {"X < 0, TCH", 15, 0, 7, 0, 0, 0, 0, 0.01f, -0.05f, 1.0f, 0.0001f, true,
       " => WARNING, parameter X < 0, fixed to 0.0001" + halved},
      {"X < 0, pseudo-Voigt", 15, 0, 5, 0, 0, 0, 0, 0.01f, -0.05f, 1.0f, -0.04f, false, ""},
      {"X exactly 0", 15, 0, 7, 0, 0, 0, 0, 0.05f, -0.05f, 1.0f, 0.0f, false, ""},
      {"X < 0 with limits in force", 15, 0, 7, 1, 0, 0, 0, 0.01f, -0.05f, 1.0f, -0.04f, false, ""},
      {"Y < 0, profile 4", 16, 0, 4, 0, 0, 0, 0, 0.01f, -0.05f, 2.0f, 0.0001f, true,
       " => WARNING, parameter Y < 0, fixed to 0.0001" + halved},
      {"L_Aniso_Strain < 0", 33, 0, 7, 0, 0, 0, 0, 0.01f, -0.05f, 1.0f, 0.00001f, true,
       " => WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001" + halved},
      {"Sig-1 < 0, no resolution file", 4, 1, 9, 0, 0, 0, 0, 0.02f, -0.05f, 1.0f, 0.02f, true,
       " => WARNING, Gaussian sigma-1 < 0, fixed to previous value" + halved},
      {"Sig-1 < 0 with a resolution file", 4, 1, 9, 0, 1, 0, 0, 0.02f, -0.05f, 1.0f, -0.03f, false, ""},
      {"Gam-1 < 0", 47, 1, 9, 0, 0, 0, 0, 0.02f, -0.05f, 1.0f, 0.02f, true,
       " => WARNING, Lorentzian gamma-1 < 0, fixed to previous value" + halved},
      {"scale < 0", 1, 0, 5, 0, 0, 0, 0, 1.0f, -1.5f, 1.0f, 1.0e-10f, true,
       " => WARNING, Negative Scale factor for phase:       1"},
      {"scale < 0 with limits in force", 1, 0, 5, 1, 0, 0, 0, 1.0f, -1.5f, 1.0f, 1.0e-10f, true,
       " => WARNING, Negative Scale factor for phase:       1"},
      {"extinction < 0, time of flight", 17, 1, 9, 0, 0, 0, 0, 0.1f, -0.5f, 1.0f, 0.0001f, true,
       " => WARNING, Negative Extinction for phase:       1"},
      {"fraction > 1", 13, 0, 5, 0, 0, 0, 0, 0.9f, 0.3f, 1.0f, 1.0f, true,
       " => WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0" + halved},
      {"fraction < 0", 13, 0, 5, 0, 0, 0, 0, 0.1f, -0.3f, 1.0f, 0.0f, true,
       " => WARNING, Pref. Or. parameter < 0, fixed to 0.0" + halved},
      {"March-Dollase < 0", 12, 0, 5, 0, 0, 1, 0, 0.1f, -0.3f, 1.0f, 1.0f, true,
       " => WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0" + halved},
      {"Pref1 < 0, other function", 12, 0, 5, 0, 0, 0, 0, 0.1f, -0.3f, 1.0f, -0.2f, false, ""},
      {"domain scale 6 < 0", 12, 0, 5, 0, 0, 0, 4, 0.5f, -1.0f, 1.0f, 1.0e-10f, true,
       " => WARNING, Negative Scale factor number:       6"},
  };
  for (const auto& c : cases) {
    // The run state is global, so without this reset a halved multiplier or a switch of one row
    // would carry over into the next.
    pravon_test::reset_program_state();
    profile_phase({5.0f, 6.0f, 7.0f, 90.0f, 95.0f, 90.0f}, c.uni);
    pps().Npr = c.npr;
    pps().Irf = c.irf;
    rs.pattern[1].Res = c.res;
    rs.pattern[1].Nor = c.nor;
    rs.Nre = c.nre;
    // Comes after profile_phase, which writes all the slots and would wipe the start value.
    slot(c.k).value = c.start;
    move_slot(c.k, 1, c.m, c.dx);
    cycle_work w(64);
    report_capture cap;
    // The fourth argument asks for the report and the fifth marks the final one. Both are 0 here,
    // so the warnings checked below do not depend on a report being requested.
    profile_param(1, 1, w.n_at_limit, 0, 0, w.recorded);
    EXPECT_NEAR(slot(c.k).value, c.expected, 1e-6f) << c.what;
    EXPECT_FLOAT_EQ(slot(c.k).multiplier, c.multiplier_halved ? c.m / 2 : c.m) << c.what;
    const auto console = cap.console.lines();
    if (c.console.empty()) {
      EXPECT_TRUE(console.empty()) << c.what;
    } else {
      // An assertion that stops the test, because console[0] is read next and must exist.
      ASSERT_FALSE(console.empty()) << c.what;
      EXPECT_EQ(console[0], c.console) << c.what << "\n" << ::testing::PrintToString(console);
      EXPECT_FALSE(cap.out.lines().empty()) << c.what << ": the listing gets the warning whatever the report level";
    }
  }
}

class ProfileParam : public pravon_test::scratch_test {};

// An angle about 0.00001 from 90 or 120 becomes exactly that value, while one 0.0001 above 120 or
// 0.001 above 90 is kept.
TEST_F(ProfileParam, CellAnglesSnapToNinetyAndTheirShiftFollows) {
  struct snap_case {
    float gamma;
    bool snapped;
  } cases[] = {{89.99999f, true}, {90.001f, false}, {119.99999f, true}, {120.0001f, false}};
  for (const auto& c : cases) {
    profile_phase({5.0f, 5.0f, 7.0f, 90.0f, 90.0f, c.gamma});
    // Serves as the previous gamma, so the expected shift is -10 for an angle snapped to 90 and
    // +20 for one snapped to 120. It must follow profile_phase, which sets up the cell.
    pps().cell_param[6] = 100.0f;  // the cell stored last
    cycle_work w(64);
    profile_param(1, 1, w.n_at_limit, 0, 0, w.recorded);
    const float g = pps().cell_param[6];
    if (c.snapped) {
      EXPECT_EQ(g, c.gamma < 100.0f ? 90.0f : 120.0f) << c.gamma;
    } else {
      EXPECT_NE(g, 90.0f);
      EXPECT_NE(g, 120.0f);
      // The angle comes back through a single-precision metric, so it is not exact. The tolerance
      // stays below the smallest offset of the unsnapped rows, 0.0001, so a wrong snap would still
      // be noticed.
      EXPECT_NEAR(g, c.gamma, 2e-5) << c.gamma;
    }
    // Exact equality: the shift has to be taken from the angle after snapping, not before.
    EXPECT_EQ(lsd::profile_work.shift[11], g - 100.0f);
    EXPECT_EQ(pps().cell_param[4], 90.0f);
  }
}

TEST_F(ProfileParam, VolumeVarianceAgreesWithNumericPropagation) {
  profile_phase({5.1f, 6.2f, 7.3f, 80.0f, 95.0f, 110.0f});
  // Zero shifts keep the cell in place while each coefficient gets a relative deviation of 1e-4. A
  // negative coefficient does no harm, since move_slot squares the deviation.
  for (int i = 0; i < 6; ++i) move_slot(6 + i, i + 1, 1.0f, 0.0f, 1e-4f * slot(6 + i).value);
  move_slot(1, 7, 1.0f, 0.0f, 0.02f);
  cycle_work w(64);
  profile_param(1, 1, w.n_at_limit, 0, 0, w.recorded);
  const auto& c = pps().cell_param;
  // Volume of a triclinic cell from its lengths, with the angles held at those of the new cell.
  // The array c counts from 1, lengths in 1-3 and angles in degrees in 4-6.
  auto volume = [&](double a, double b, double cc) {
    const double ca = std::cos(c[4] * M_PI / 180), cb = std::cos(c[5] * M_PI / 180), cg = std::cos(c[6] * M_PI / 180);
    return a * b * cc * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  };
  double var = 0.0;
  // Sums (dV/dx sigma)2 over the three lengths, taken as independent. The volume is linear in each
  // length, so the central difference has no truncation error, only rounding.
  for (int j = 0; j < 3; ++j) {
    std::array<double, 3> up = {c[1], c[2], c[3]}, dn = up;
    const double h = 1e-4;
    up[static_cast<std::size_t>(j)] += h;
    dn[static_cast<std::size_t>(j)] -= h;
    const double dv = (volume(up[0], up[1], up[2]) - volume(dn[0], dn[1], dn[2])) / (2 * h);
    var += std::pow(dv * lsd::profile_work.cell_sigma[static_cast<std::size_t>(j)], 2);
  }
  EXPECT_TRUE(near_rel(pps().phase_volume_terms[1], volume(c[1], c[2], c[3]), 1e-6));
  EXPECT_TRUE(near_rel(pps().phase_volume_terms[2], var, 1e-4));
  EXPECT_TRUE(near_rel(pps().phase_volume_terms[3], 0.02 * 0.02, 1e-6));
  // The phase's cell record is rebuilt from the new cell.
  EXPECT_TRUE(near_rel(rs.phase[1].phase_cell.cell_vol, pps().phase_volume_terms[1], 1e-5));
}

TEST_F(ProfileParam, CellParametersRecordedWithTheirDeviations) {
  struct laue_case {
    int laue;
    bool hexagonal;
  } cases[] = {{3, false}, {11, true}};
  for (const auto& c : cases) {
    profile_phase({4.76f, 4.76f, 13.0f, 90.0f, 90.0f, 120.0f});
    rs.phase[1].Laue = c.laue;
    // a refined (on hexagonal axes A, B and F together) and c.
    move_slot(6, 1, 1.0f, 1e-5f, 1e-5f);
    // On hexagonal axes 1/d2 = A (h2 + hk + k2) + C l2, so A, B and F are equal. Giving B and F
    // the parameter number of A moves them by the same shift and keeps the metric hexagonal.
    if (c.hexagonal) {
      refine(slot(7), 1, 1.0f);
      refine(slot(11), 1, 1.0f);
    }
    move_slot(8, 2, 1.0f, -2e-6f, 1e-6f);
    cycle_work w(64);
    profile_param(1, 1, w.n_at_limit, 0, 0, w.recorded);
    // VALX and SVALX are indexed by parameter number, not by slot: parameter 1 is a and parameter
    // 2 is c, the third cell parameter.
    EXPECT_FLOAT_EQ(pp::VALX[1], pps().cell_param[1]) << c.laue;
    EXPECT_FLOAT_EQ(pp::VALX[2], pps().cell_param[3]) << c.laue;
    // The deviations of a and c, not those of the metric coefficients.
    EXPECT_FLOAT_EQ(pp::SVALX[1], lsd::profile_work.cell_sigma[0]) << c.laue;
    EXPECT_FLOAT_EQ(pp::SVALX[2], lsd::profile_work.cell_sigma[2]) << c.laue;
    // The coefficient itself has a deviation of 1e-5, so this bound tells the two apart. In the
    // hexagonal row A is about 0.0588 and the deviation of a about 4.76 / 2 x 1e-5 / 0.0588 =
    // 4e-4.
    EXPECT_GT(pp::SVALX[1], 1e-4f) << c.laue;
  }
}

TEST_F(ProfileParam, AllFortyEightPropagationVectorsMove) {
  profile_phase({5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  rs.phase[1].Nvk = 48;
  pp::coded_value& k = rs.phase[1].phase_kvectors[40][2];
  k.value = 0.25f;
  // With multiplier 2 the solution of 0.01 moves the component by 0.02, from 0.25 to 0.27. The
  // variance 4e-6 gives the deviation 0.002.
  refine(k, 3, 2.0f);
  solution(3, 0.01f, 4e-6f);
  cycle_work w(64);
  profile_param(1, 1, w.n_at_limit, 0, 0, w.recorded);
  EXPECT_FLOAT_EQ(k.value, 0.27f);
  EXPECT_FLOAT_EQ(lsd::profile_work.vk_shift[40][2], 0.02f);
  EXPECT_FLOAT_EQ(lsd::profile_work.vk_sigma[40][2], 0.002f);  // not multiplied by the multiplier
  EXPECT_FLOAT_EQ(pp::VALX[3], 0.27f);
}

TEST_F(ProfileParam, MultiAxialMarchDollaseFractionsAreClosed) {
  struct md_case {
    const char* what;
    std::vector<float> r, f;  // after the shifts (all slots refined with zero shift)
    std::vector<float> expected_f;
    bool inconsistent;
  } cases[] = {
      {"one axis", {1.2f}, {0.4f}, {1.0f}, false},
      {"three axes", {1.2f, 0.8f, 1.0f}, {0.5f, 0.3f, 0.9f}, {0.5f, 0.3f, 0.2f}, false},
      {"fractions above 1", {1.0f, 1.0f, 1.0f}, {0.7f, 0.6f, 0.1f}, {1.0f / 3, 1.0f / 3, 1.0f / 3}, true},
  };
  for (const auto& c : cases) {
    profile_phase({5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
    rs.pattern[1].Nor = 2;
    pps().n_po_axes = static_cast<int>(c.r.size());
    for (std::size_t k = 1; k <= c.r.size(); ++k) {
      slot(pp::prof_slot::po_mdr(static_cast<int>(k))).value = c.r[k - 1];
      slot(pp::prof_slot::po_fraction(static_cast<int>(k))).value = c.f[k - 1];
    }
    cycle_work w(64);
    report_capture cap;
    profile_param(1, 1, w.n_at_limit, 0, 0, w.recorded);
    for (std::size_t k = 1; k <= c.r.size(); ++k)
      EXPECT_NEAR(slot(pp::prof_slot::po_fraction(static_cast<int>(k))).value, c.expected_f[k - 1], 1e-6f) << c.what;
    const auto console = cap.console.lines();
    // The emptiness test must come first, as back() needs at least one line. Comparing with the
    // flag also checks that the consistent rows do not end with this warning.
    EXPECT_EQ(!console.empty() &&
                  console.back() == " => WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes",
              c.inconsistent)
        << c.what << ::testing::PrintToString(console);
  }
}

TEST_F(ProfileParam, DivergingMarchDollaseParameterTakesItsShiftBack) {
  profile_phase({5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  rs.pattern[1].Nor = 3;
  pps().n_po_axes = 2;
  slot(85).value = 2.8f;
  move_slot(85, 1, 1.0f, 0.5f);  // r of axis 1 goes to 3.3
  // Each axis has a pair of slots, r and then its fraction: 85 and 86 for axis 1, 87 and 88 for
  // axis 2. Slot 88 is left at 0 and must come out as 1 - 0.6 = 0.4.
  slot(86).value = 0.6f;
  slot(87).value = 1.0f;
  report_capture cap;
  cycle_work w(64);
  profile_param(1, 1, w.n_at_limit, 1, 0, w.recorded);
  EXPECT_FLOAT_EQ(slot(85).value, 2.8f);
  EXPECT_FLOAT_EQ(slot(85).multiplier, 0.5f);
  EXPECT_FLOAT_EQ(slot(88).value, 0.4f);
  // The report shows r after its shift.
  bool shown = false;
  for (const std::string& l : cap.out.lines()) shown |= l.find("3.3000") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(ProfileParam, NoDirectionsNoClosing) {
  profile_phase({5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  rs.pattern[1].Nor = 2;
  pps().n_po_axes = 0;
  // The last fraction of n axes lies in slot 84 + 2n, which for n = 0 is slot 84. A closing done
  // without directions would overwrite this value.
  slot(84).value = 0.37f;
  cycle_work w(64);
  profile_param(1, 1, w.n_at_limit, 0, 0, w.recorded);
  EXPECT_EQ(slot(84).value, 0.37f);
}

// ------------------------------------------------------------ golden blocks
void refine_all(const std::vector<int>& slots) {
  // Numbering goes on from the parameters already counted. Shift and deviation grow with n, for
  // instance 0.003 and 0.0015 for parameter 3, so values printed for the wrong parameter show up
  // in the golden file.
  int n = rs.n_refined;
  for (int k : slots) {
    ++n;
    move_slot(k, n, 1.0f, 0.001f * static_cast<float>(n), 0.0005f * static_cast<float>(n));
  }
}

std::vector<std::string> run_report(int final) {
  report_capture cap;
  cycle_work w(64);
  profile_param(1, 1, w.n_at_limit, 1, final, w.recorded);
  std::vector<std::string> all;
  for (const auto& [name, lines] : {std::pair{"listing", cap.out.lines()}, std::pair{"summary", cap.sum.lines()},
                                    std::pair{"rpa", cap.rpa.lines()}}) {
    // A heading before each of the three outputs makes the golden file also catch a line that
    // moves from one output to another.
    all.push_back(std::string("--- ") + name);
    all.insert(all.end(), lines.begin(), lines.end());
  }
  return all;
}

TEST_F(ProfileParam, GoldenBlocksOfATwoThetaPhase) {
  profile_phase({5.4309f, 5.4309f, 5.4309f, 90.0f, 90.0f, 90.0f});
  rs.Rpa = 1;
  pps().Npr = 7;
  rs.pattern[1].Ratio_neg = 1;
  rs.phase[1].Str = 0;
  rs.phase[1].Strain_Model = 4;
  // A value of 0.01 k makes a printed number point to its slot: 0.15 can only be slot 15.
  for (int k : {2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 18, 19, 20, 33, 34, 35, 36, 37, 41, 42, 43, 44, 45, 51})
    slot(k).value = 0.01f * static_cast<float>(k);
  slot(1).value = 0.00123456f;
  refine_all({1, 2, 3, 4, 5, 6, 15, 16, 34});
  refine(slot(7), 6, 1.0f);
  refine(slot(8), 6, 1.0f);
  // Must follow refine_all, which gave parameter 6 a shift of 0.006. That is large against A = 1 /
  // 5.4309^2 = 0.0339 and would distort the cell; slots 7 and 8 share the parameter and move
  // along.
  solution(6, -2.0e-6f, 1.0e-12f);  // the cubic metric A = B = C
  expect_golden("profile_2theta.txt", run_report(1));
}

TEST_F(ProfileParam, GoldenBlocksOfATimeOfFlightPhase) {
  profile_phase({4.0f, 4.0f, 9.0f, 90.0f, 90.0f, 90.0f}, 1);
  rs.Rpa = 1;
  pps().Npr = 9;
  rs.phase[1].Str = 1;
  rs.phase[1].Strain_Model = 0;
  pps().Ph_Shift = 1;
  for (int k : {2, 3, 4, 5, 12, 13, 14, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 35, 36, 37, 41, 42, 95, 96, 97})
    slot(k).value = 0.1f * static_cast<float>(k);
  // The loop left 1.3 here, above the upper bound of 1 for this fraction.
  slot(13).value = 0.5f;
  refine_all({3, 4, 5, 17, 18, 22, 95});
  expect_golden("profile_tof.txt", run_report(1));
}

TEST_F(ProfileParam, GoldenBlocksOfAnIntegratedIntensityPhase) {
  profile_phase({10.0f, 11.0f, 12.0f, 90.0f, 90.0f, 90.0f});
  rs.Rpa = 1;
  pps().Irf = 4;
  rs.phase[1].Num_ScaleFact = 7;
  for (int k = 1; k <= 38; ++k)
    if (k < 6 || k > 11) slot(k).value = 0.5f + 0.01f * static_cast<float>(k);
  // Parameters are numbered by position in this list, not by slot, so slot 20 is parameter 4 and
  // slot 13 parameter 5.
  refine_all({1, 2, 12, 20, 13, 14, 35});
  expect_golden("profile_integrated.txt", run_report(1));
}

TEST_F(ProfileParam, GoldenBlocksOfAPhaseWithVectorsAndSpecialReflections) {
  profile_phase({7.0f, 7.0f, 7.0f, 90.0f, 90.0f, 90.0f});
  rs.Rpa = 1;
  pps().Npr = 5;
  rs.phase[1].Jbt = 1;
  rs.phase[1].Nvk = 2;
  rs.phase[1].phase_kvectors[1][3].value = 0.5f;
  rs.phase[1].phase_kvectors[2][1].value = 0.1234f;
  rs.phase[1].phase_kvectors[2][2].value = 0.25f;
  rs.phase[1].k_equiv_minus_k[1] = 1;
  refine(rs.phase[1].phase_kvectors[2][1], 1, 1.0f);
  solution(1, 0.0004f, 1e-6f);
  rs.phase[1].Sol = 1;
  rs.phase[1].ModS = 104;
  rs.phase[1].Furth = 2;
  // The names count from 1, so element 0 is only a filler before the two of Furth.
  rs.phase[1].further_name = {"", "T11", "L33"};
  slot(98).value = 0.05f;
  slot(99).value = 0.02f;
  slot(100).value = -0.01f;
  pps().Nsp_Ref = 1;
  rs.SPEC_REF.reserve(1);
  rs.SPEC_REF(1, 1, 1, 1) = 1;
  rs.SPEC_REF(2, 1, 1, 1) = 0;
  rs.SPEC_REF(3, 1, 1, 1) = 0;
  rs.SPEC_REF(4, 1, 1, 1) = 2;
  // Parameter 1 already belongs to the vector component refined above. Counting it here makes
  // refine_all start at 2; otherwise slot 64 would take number 1 and replace that solution.
  rs.n_refined = 1;
  refine_all({64, 65, 70, 71, 98});
  expect_golden("profile_vectors.txt", run_report(1));
}

// With the report on but the final flag 0, only the listing is written, even though Rpa is set.
TEST_F(ProfileParam, ListingOnlyWritesNoSummaryOrRecords) {
  profile_phase({5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  rs.Rpa = 1;
  report_capture cap;
  cycle_work w(64);
  profile_param(1, 1, w.n_at_limit, 1, 0, w.recorded);
  EXPECT_FALSE(cap.out.lines().empty());
  EXPECT_TRUE(cap.sum.lines().empty());
  EXPECT_TRUE(cap.rpa.lines().empty());
}

}  // namespace
