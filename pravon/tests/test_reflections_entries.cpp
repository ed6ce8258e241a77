// The generated list's ranges, groups, stops and special reflections, and the
// entry set-up of the profile functions, units and layers.
#include <map>

#include "TSLB_reflct_util.h"
#include "reflections_test_support.h"

namespace {

using namespace refl_test;
namespace rm = reflections_mod;

// A 2theta pattern with one phase (cubic, a = 4, P m -3 m).
void cubic_run(int nph = 1, int max_refl = 3000) {
  start_run(1, nph, max_refl, 4000);
  set_cw_pattern(1, 1.5406f, 0.0f, 10.0f, 0.05f, 150.0f);
  for (int ph = 1; ph <= nph; ++ph) {
    set_contribution(ph, 1, 0, 5);
    set_cell(ph, 1, {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f});
    set_group(ph, "P m -3 m");
  }
  rs().pattern[1].work_W = {0.0f, 0.01f, 0.01f};
}

// genera of the phase, with the listing and the message lines.
struct run_output {
  bool stopped = false;
  std::vector<std::string> listing, console;
};
run_output generate(int ph = 1, int p = 1) {
  run_output out;
  fortio::capture_output listing(7);
  out.console = run_captured([&] { rm::genera(p, rs().MaxREFLT, ph); }, &out.stopped);
  out.listing = listing.lines();
  return out;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class generation : public pravon_test::scratch_test {};

// The ranges of the X units, as the listing reports them.
TEST_F(generation, ranges_of_the_x_units) {
  struct c {
    std::string what;
    std::function<void()> setup;
    std::vector<std::string> lines;
  };
  auto tof = [](float thmin, float dtt1) {
    return [thmin, dtt1] {
      set_grid(1, 1, thmin, 5.0f, 20000.0f);
      rs().pattern[1].total_Dtt1 = dtt1;
    };
  };
  const std::vector<c> cases = {
      {"time of flight, d 0.65 lowered by 0.10", tof(6500.0f, 10000.0f),
       {" =>                                    dmax:  2.0000 A   and      dmin:  0.5500 A"}},
      {"time of flight, d 0.12 raised to 0.1", tof(1200.0f, 10000.0f),
       {" =>                                    dmax:  2.0000 A   and      dmin:  0.1000 A"}},
      {"2theta up to 179.5: the scattering variable stops at 179", [] { rs().pattern[1].Thmax = 179.5f; },
       {" => The max. scatt. variable (gen.ref.) is:       179.0000"}},
      {"a longer second wavelength widens the low end",
       [] {
         rs().pattern[1].Lambda2 = 2.0f * 1.5406f;
         rs().pattern[1].Thmin = 30.0f;
       },
       {" => Reflections generated between S(1/d)min:  0.1680 A-1 and S(1/d)max:  1.2540 A-1"}},
      {"a d limit", [] { rs().phase_pattern[1][1].dlim = 1.25f; },
       {" => Generation of reflections limited by user to d > dmin:       1.250000 Angstroms",
        "                                         2Theta(max) =        76.0841 degrees ",
        " => The effective number of generated reflections is:       10"}},
      {"Q", [] { set_grid(1, 3, 1.0f, 0.01f, 6.0f); },
       {" =>                                    dmax:  6.2832 A   and      dmin:  1.0472 A"}},
      {"1/d", [] { set_grid(1, 4, 0.2f, 0.01f, 1.0f); },
       {" =>                                    dmax:  5.0000 A   and      dmin:  1.0000 A"}},
  };
  for (const auto& t : cases) {
    cubic_run();
    t.setup();
    const auto out = generate();
    ASSERT_FALSE(out.stopped) << t.what;
    for (const auto& line : t.lines) EXPECT_TRUE(has_line(out.listing, line)) << t.what << ": " << line;
  }
}

// Conditions that stop the run, each with its lines.
TEST_F(generation, stops_with_their_messages) {
  struct c {
    std::string what;
    std::function<void()> setup;
    std::vector<std::string> console, listing;
  };
  const std::vector<c> cases = {
      {"X unit 5", [] { rs().pattern[1].Uni = 5; },
       {" => Illegal units of the scattering variable (Uni) for pattern#       1", " => Illegal value of Uni"}, {}},
      {"profile function 7 in Q",
       [] {
         set_grid(1, 3, 1.0f, 0.01f, 6.0f);
         rs().phase_pattern[1][1].Npr = 7;
       },
       {" => Profile function 7 is not available for X in Q or 1/d, phase#       1",
        " => Illegal profile function for the X units"},
       {}},
      {"list full", [] { rs().MaxREFLT = 10; },
       {" => Too many reflections      10", " => Too many reflections"}, {"      10  Too many reflections"}},
  };
  for (const auto& t : cases) {
    cubic_run();
    t.setup();
    const auto out = generate();
    EXPECT_TRUE(out.stopped) << t.what;
    EXPECT_EQ(out.console, t.console) << t.what;
    for (const auto& line : t.listing) EXPECT_TRUE(has_line(out.listing, line)) << t.what << ": " << line;
  }
}

// What a phase's propagation vectors, its Irf and its number do to the codes.
TEST_F(generation, satellites_codes_and_multiplicities) {
  auto with_vector = [](int ph, char negative) {
    auto& phase = rs().phase[ph];
    phase.Nvk = 1;
    phase.nvk_negative = negative;
    phase.phase_kvectors[1][1].value = 0.5f;
  };
  // Irf = -1 without vectors: nothing.
  cubic_run();
  rs().phase_pattern[1][1].Irf = -1;
  generate();
  EXPECT_EQ(rs().phase_pattern[1][1].n_refl, 0);
  // Irf = -1 with a vector: satellites only; Nvk given negative: (000)+k counts once.
  cubic_run();
  rs().phase_pattern[1][1].Irf = -1;
  with_vector(1, 'Y');
  generate();
  ASSERT_GT(rs().phase_pattern[1][1].n_refl, 0);
  int k000 = 0;
  for (const auto& e : block_of(1, 1)) {
    EXPECT_EQ(pp::IHKL(e.n, 1), 1);
    if (e.code.h == 0 && e.code.k == 0 && e.code.l == 0) {
      ++k000;
      EXPECT_EQ(pp::MLT(e.n, 1), 1);
    }
  }
  EXPECT_EQ(k000, 1);
  // Phase 9: every code negative, the (000)+k one included.
  cubic_run(9);
  with_vector(9, 'N');
  generate(9);
  ASSERT_GT(rs().phase_pattern[9][1].n_refl, 0);
  for (const auto& e : block_of(9, 1)) {
    EXPECT_LT(pp::IREFS(e.n, 1), 0);
    EXPECT_EQ(e.code.phase, 9);
  }
}

// A phase given by operators with a triclinic symbol is generated (and kept)
// with the centred symbol; a magnetic-flagged phase uses the lattice
// conditions of its Laue class only.
TEST_F(generation, groups_of_the_generation) {
  cubic_run();
  auto& phase = rs().phase[1];
  phase.Isy = 1;
  phase.Jbt = 1;
  phase.spgr_symbol = fortio::fixlen("C 1", 20);
  set_cell(1, 1, {5.1f, 6.2f, 7.3f, 81.0f, 97.0f, 103.0f});
  const auto out = generate();
  EXPECT_EQ(phase.spgr_symbol, fortio::fixlen("C -1", 20));
  EXPECT_TRUE(has_line(out.listing, " => Laue symmetry -1    will be used to generate HKL for pattern#  1"));
  EXPECT_TRUE(has_line(out.listing, " => A new file with relevant HKLs for the present model will be written"));
  for (const auto& e : block_of(1, 1)) EXPECT_EQ((e.code.h + e.code.k) % 2, 0);  // C centring
  // Magnetic flag: P 63/m m c generated as P 6/m m m, so 0 0 l with l odd is
  // there; a P -3 c 1 phase as P -3 m 1.
  struct m {
    std::string symbol, laue;
    std::array<float, 6> cell;
  };
  for (const auto& t : {m{"P 63/m m c", "6/mmm", {3.2f, 3.2f, 5.2f, 90, 90, 120}},
                        m{"P -3 c 1", "-3m1 ", {5.0f, 5.0f, 9.0f, 90, 90, 120}}}) {
    cubic_run();
    set_cell(1, 1, t.cell);
    set_group(1, t.symbol);
    rs().phase[1].mag_symbol_flag = 1;
    const auto o = generate();
    EXPECT_TRUE(has_line(o.listing, " => Laue symmetry " + t.laue + " will be used to generate HKL for pattern#  1"))
        << t.symbol;
    EXPECT_TRUE(has_line(o.listing, " => Only Lattice reflection conditions are considered (magnetic phase)"));
    bool odd_00l = false;
    for (const auto& e : block_of(1, 1)) odd_00l |= e.code.h == 0 && e.code.k == 0 && e.code.l % 2 != 0;
    EXPECT_TRUE(odd_00l) << t.symbol;
  }
}

// Special reflections: the slot of the i-th special reflection of the phase
// counts the special reflections of the earlier phases; a (000)+k entry is
// compared as 0 0 0 with its vector number; stale flags of an earlier job are
// not kept.
TEST_F(generation, special_reflections_point_to_their_slots) {
  cubic_run(2);
  auto& table = rs().SPEC_REF;
  table.reserve(4);
  rs().phase_pattern[1][1].Nsp_Ref = 3;
  rs().phase_pattern[2][1].Nsp_Ref = 2;
  auto put = [&](int j, std::array<int, 4> v) {
    for (int i = 0; i < 4; ++i) table(i + 1, j, 2, 1) = v[static_cast<std::size_t>(i)];
  };
  put(1, {0, 0, 0, 1});  // the (000)+k satellite
  put(2, {1, 1, 0, 0});
  auto& phase = rs().phase[2];
  phase.Nvk = 1;
  phase.phase_kvectors[1][3].value = 0.5f;
  for (int n = 1; n <= rs().MaxREFLT; ++n) pp::spec_ref(n, 1) = 1;  // left from another job
  generate(2);
  int marked = 0;
  for (const auto& e : block_of(2, 1)) {
    const bool k000 = e.code.h == 0 && e.code.k == 0 && e.code.l == 0 && pp::IHKL(e.n, 1) == 1;
    const bool hh0 = e.code.h == 1 && e.code.k == 1 && e.code.l == 0 && pp::IHKL(e.n, 1) == 0;
    EXPECT_EQ(pp::spec_ref(e.n, 1), k000 || hh0 ? 1 : 0);
    if (k000) {
      EXPECT_EQ(pp::ICOD(e.n, 1), 98 + 3 * 3);
    }
    if (hh0) {
      EXPECT_EQ(pp::ICOD(e.n, 1), 98 + 3 * 4);
    }
    marked += k000 || hh0;
  }
  EXPECT_EQ(marked, 2);
}

// ------------------------------------------------------------- entry set-up
// One entry of phase 1 in pattern 1 at h (wavelength 1): position, completion.
rm::entry_position set_up(const rm::rvec3& h, bool read_list = false) {
  rm::list_setup ls = rm::prepare_list(1, rs().MaxREFLT, 1, read_list);
  ls.x_min = -1e9f;
  ls.x_max = 1e9f;
  const float s = reflections_utilities::hs_r(h, rs().phase[1].phase_cell);
  const auto pos = rm::position(ls, 1, 1, h, s);
  pp::MLT(1, 1) = 1;
  rm::complete(ls, 1, 1, h, s, pos);
  return pos;
}

class entry_setup : public pravon_test::scratch_test {};

// Split pseudo-Voigt: the extra left term up to 90 degrees, the extra right
// term beyond.
TEST_F(entry_setup, split_profile_extra_terms_by_side) {
  for (const rm::rvec3 h : {rm::rvec3{1, 0, 0}, rm::rvec3{4, 2, 0}}) {
    cubic_run();
    rs().phase_pattern[1][1].Npr = 11;
    auto& pat = rs().pattern[1];
    pat.work_U = {0, 0.01f, 0.01f};
    pat.work_V = {0, -0.01f, -0.01f};
    pat.work_W = {0, 0.02f, 0.02f};
    auto& par = rs().phase_pattern[1][1].prof_param;
    par[ps::Ur].value = 0.01f, par[ps::Ur + 1].value = -0.01f, par[ps::Ur + 2].value = 0.02f;
    par[ps::S_L].value = 0.05f, par[ps::D_L].value = 0.07f;
    const auto pos = set_up(h);
    const double left = std::pow(pp::refs(1, 1, 1), 2), right = std::pow(pp::HALFL(1, 1), 2);
    if (pos.X <= 90.0f) {
      EXPECT_NEAR(left - right, 0.05 / pos.tan2, 1e-6) << pos.X;
    } else {
      EXPECT_NEAR(right - left, 0.07 / pos.tan2, 1e-6) << pos.X;
    }
  }
}

// Time of flight with the pattern's profile function 10: at 1/d = xcross the
// two d-to-TOF relations weigh half each.
TEST_F(entry_setup, time_of_flight_crossover_mixes_half_and_half) {
  cubic_run();
  set_grid(1, 1, 1000.0f, 5.0f, 20000.0f);
  auto& pat = rs().pattern[1];
  pat.Npr = 10;
  pat.total_Dtt1 = 6000.0f;
  pat.total_Dtt1t = 5800.0f;
  pat.total_Dtt2t = 10.0f;
  pat.pattern_params[pp::glb_slot::Zero].value = 5.0f;
  pat.pattern_params[pp::glb_slot::Zerot].value = -3.0f;
  pat.xcross_i = 1.0f;
  pat.wcross_i = 3.0f;
  set_cell(1, 1, {2.0f, 2.0f, 2.0f, 90, 90, 90});
  const auto pos = set_up({2, 0, 0});  // d = 1
  EXPECT_NEAR(pos.nx, 0.5f, 1e-6);
  EXPECT_NEAR(pp::refs(1, 2, 1), 0.5 * (5800 - 3 - 10) + 0.5 * (6000 + 5), 1e-2);
  EXPECT_NEAR(pp::refs(1, 4, 1), 1.0f, 1e-6);
}

// LAYER_A 2: 4 0 0 is a kept axial reflection (twice the factor, no layer
// broadening); 3 1 0 gets L = 3 a*^2 d as a broadening term.
TEST_F(entry_setup, layer_phase_axial_factor_and_broadening) {
  auto run = [](const rm::rvec3& h, int axis) {
    cubic_run();
    rs().phase_pattern[1][1].Npr = 7;
    set_cell(1, 1, {6.0f, 6.0f, 20.0f, 90, 90, 90});
    rs().phase[1].layer_axis = axis;
    rs().phase[1].layer_order = 2;
    const auto pos = set_up(h);
    return std::array<double, 3>{pp::refs(1, 3, 1), std::pow(pp::HALFG(1, 1), 2), pos.cost};
  };
  const auto axial = run({4, 0, 0}, 1), plain = run({4, 0, 0}, 0);
  EXPECT_NEAR(axial[0], 2.0 * plain[0], 1e-6 * plain[0]);
  EXPECT_NEAR(axial[1], plain[1], 1e-9);
  const auto layered = run({3, 1, 0}, 1), flat = run({3, 1, 0}, 0);
  const double d = 6.0 / std::sqrt(10.0), L = 3.0 / 36.0 * d;  // a* = 1/6
  const double extra = std::pow(L * 1.5406 * 360.0 / M_PI, 2) / (layered[2] * layered[2]);
  EXPECT_NEAR(layered[1] - flat[1], extra, 1e-4 * extra);
  EXPECT_NEAR(layered[0], flat[0], 1e-6 * flat[0]);
}

// The hkl-dependent shift of the X units proportional to 1/d: energy, Q and
// 1/d itself move a reflection by its shift in 1/d times their constant
// (Dtt1, 2 pi, 1); a generated list keeps the shift in REFS column 2, a read
// one adds it to the position only.
TEST_F(entry_setup, energy_like_units_shift_in_proportion) {
  struct unit {
    int uni;
    float constant;
  };
  std::map<int, std::array<float, 2>> shift;  // uni -> generated X0 - x0, read X - x0
  for (const auto& u : {unit{4, 1.0f}, unit{3, 6.2831855f}, unit{2, 12.4f}}) {
    for (bool read : {false, true}) {
      cubic_run();
      set_grid(1, u.uni, 0.1f, 0.05f, 50.0f);
      auto& pat = rs().pattern[1];
      pat.total_Dtt1 = 12.4f;
      pat.pattern_params[pp::glb_slot::Dtt1].value = 12.4f;
      rs().phase[1].ModS = 114;  // cubic: one quadratic and two quartic terms
      auto& par = rs().phase_pattern[1][1].prof_param;
      par[ps::D2_Shf].value = 0.3f;
      par[ps::D4_Shf].value = -0.02f;
      par[ps::D4_Shf + 1].value = 0.05f;
      rm::list_setup ls = rm::prepare_list(1, rs().MaxREFLT, 1, read);
      const rm::rvec3 h{2, 1, 1};
      const float s = reflections_utilities::hs_r(h, rs().phase[1].phase_cell);
      const auto pos = rm::position(ls, 1, 1, h, s);
      const float x0 = u.constant * 2.0f * s;
      if (read) {
        EXPECT_NEAR(pos.X0, x0, 1e-5f * x0) << u.uni;
        shift[u.uni][1] = pos.X - x0;
      } else {
        shift[u.uni][0] = pos.X0 - x0;
        EXPECT_FLOAT_EQ(pos.X, pos.X0) << u.uni;
      }
    }
    EXPECT_NE(shift[u.uni][0], 0.0f);
    EXPECT_NEAR(shift[u.uni][0], shift[u.uni][1], 1e-6f);
  }
  EXPECT_NEAR(shift[3][0], 6.2831855f * shift[4][0], 1e-5f * std::abs(shift[3][0]));
  EXPECT_NEAR(shift[2][0], 12.4f * shift[4][0], 1e-5f * std::abs(shift[2][0]));
}

TEST_F(entry_setup, a_negative_width_sum_gives_zero_width) {
  cubic_run();
  rs().pattern[1].work_W = {0.0f, -10.0f, -10.0f};
  set_up({1, 1, 0});
  EXPECT_EQ(pp::refs(1, 1, 1), 0.0f);
}

// The profile-matching start of a phase without atoms: from the net counts at
// the reflection's point (the first point when the reflection lies before the
// pattern), never 0.
TEST_F(entry_setup, profile_matching_start_from_the_counts_at_the_point) {
  for (float y1 : {50.0f, 10.0f}) {
    cubic_run();
    rs().phase[1].Jbt = 2;
    auto& pat = rs().pattern[1];
    pat.const_step = 0;  // tabulated X starting beyond the reflection
    for (int i = 1; i <= pat.NPTS; ++i) pp::TXV(i, 1) = 40.0f + 0.02f * i;
    pp::Y(1, 1) = y1;
    pp::BK(1, 1) = 10.0f;
    const auto pos = set_up({1, 0, 0});  // near 22 degrees
    ASSERT_LT(pos.X, pp::TXV(1, 1));
    float lp = 0.0f;
    rm::lpabs(1, 1, pos.sin2, pos.sint, pos.cost, pos.X0, lp);
    const double net = std::max((y1 - 10.0) * pp::refs(1, 1, 1) / std::max(1.0, double(pos.density)), 0.001);
    EXPECT_NEAR(pp::FF(1, 1), net / (lp * pp::CORR(1, 1)), 1e-6 * net / lp) << y1;
    EXPECT_GT(pp::FF(1, 1), 0.0f);
  }
}

}  // namespace
