// The search schedule against a recording stand-in of the core (the volume
// domains, the systems' order and calls, the monoclinic stages, the triclinic
// passes, the density domains, the impurity loop), and the zero-point search
// (its decisions, and the shifts it finds on cctbx line lists).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dikhot_blocks.h"
#include "dikhot_schedule.h"
#include "dikhot_settings.h"
#include "fortio.h"
#include "fortio_stop.h"
#include "wd_test_util.h"
#include "windows_module.h"

namespace {

using dikhot::search_status;

// One call of the core: the search, the domain, the tolerated-lines counter.
struct call {
  std::string search;
  float low, high;
  int counter;
  std::vector<float> args;
};

// Records every call; a call listed in `finds` accepts a solution of that
// volume (it lowers the solution volume limit, as the core does).
struct recorder : dikhot::core_searches {
  std::vector<call> calls;
  std::vector<std::pair<int, float>> finds;  // (call number from 1, volume)
  search_status record(std::string name, std::vector<float> args) {
    auto& sc = dikhot::search_common;
    calls.push_back({std::move(name), sc.vol_low, sc.vol_high, sc.unindexed_limit, std::move(args)});
    for (const auto& [n, v] : finds)
      if (n == static_cast<int>(calls.size())) sc.vol_max = std::min(sc.vol_max, v);
    return search_status::done;
  }
  search_status call_cubique(float a, float b, int n) override { return record("cubique", {a, b, float(n)}); }
  search_status call_tethex(float c, int na, int nc, int s) override {
    return record("tethex", {c, float(na), float(nc), float(s)});
  }
  search_status call_orthor(float a, float b, float c, int na, int nb, int nc) override {
    return record("orthor", {a, b, c, float(na), float(nb), float(nc)});
  }
  search_status call_monoc1(float a, int na, int nb, float c, int nc, float bmax, float bmin, float b) override {
    return record("monoc1", {a, float(na), float(nb), c, float(nc), bmax, bmin, b, float(dikhot::mono.full_range)});
  }
  search_status call_triclini1(float low, float& high) override { return record("triclini1", {low, high}); }
  std::vector<std::array<float, 2>> domains(const std::string& name) const {
    std::vector<std::array<float, 2>> v;
    for (const auto& c : calls)
      if (c.search == name) v.push_back({c.low, c.high});
    return v;
  }
};

// An input of ten lines of a cubic cell a = 4 (d = 4/sqrt(h^2+k^2+l^2)) in
// the core's blocks, with the given systems and limits.
dikhot::zuz_input input(std::array<int, 6> systems, float vol_min, float vol_max) {
  dikhot::zuz_input in;
  in.systems = systems;
  in.n = 10;
  in.data_type = 2;
  in.a_max = in.b_max = in.c_max = 20;
  in.vol_min = vol_min;
  in.vol_max = vol_max;
  in.be_min = 90, in.be_max = 125;
  in.wavelength = 1.540598f;
  auto& sc = dikhot::search_common;
  const int hkl2[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11};
  for (int i = 1; i <= 10; ++i) {
    sc.d_obs(i) = 4.0f / std::sqrt(static_cast<float>(hkl2[i - 1]));
    sc.d_err(i) = 0.001f;
    sc.q_obs(i) = 1.0f / (sc.d_obs(i) * sc.d_obs(i));
    sc.q_err(i) = 2.0f * sc.d_err(i) / std::pow(sc.d_obs(i), 3.0f);
  }
  sc.n_lines = sc.n_search = 10;
  sc.deg_to_rad = std::numbers::pi_v<float> / 180.0f;
  sc.density_mode = 1;
  dikhot::jcount.n_fom = 10;
  sc.unindexed_limit = 1;
  return in;
}

class Schedule : public wd_test::scratch {
 protected:
  search_status run(const dikhot::zuz_input& in, float v_est = 500) {
    fortio::capture_output listing_capture(8);
    const auto old = windows_module::set_line_sink([this](std::string_view s) { window.emplace_back(s); });
    const search_status s = dikhot::run_schedule(in, v_est, core);
    windows_module::set_line_sink(old);
    listing = listing_capture.text();
    return s;
  }
  recorder core;
  std::string listing;
  std::vector<std::string> window;
};

using domain_list = std::vector<std::array<float, 2>>;

TEST_F(Schedule, FourHundredCubicAngstromDomains) {
  run(input({0, 0, 0, 1, 0, 0}, 0, 1000));
  EXPECT_EQ(core.domains("orthor"), (domain_list{{0, 400}, {400, 800}, {800, 1000}}));
  EXPECT_NE(listing.find("END OF SEARCH FOR ORTHORHOMBIC SOLUTION(S)"), std::string::npos);
}

TEST_F(Schedule, CubicSolutionLowersTheCeilingOfLaterSystems) {
  core.finds = {{1, 250.0f}};
  run(input({1, 1, 0, 0, 0, 0}, 0, 1000));
  EXPECT_EQ(core.domains("cubique"), (domain_list{{0, 1000}}));
  EXPECT_EQ(core.domains("tethex"), (domain_list{{0, 250}}));
}

TEST_F(Schedule, OnlyHexagonal) {
  run(input({0, 0, 1, 0, 0, 0}, 0, 1000));
  EXPECT_EQ(listing.find("TETRAGONAL SYSTEM"), std::string::npos);
  ASSERT_EQ(core.calls.size(), 3u);
  for (const auto& c : core.calls) EXPECT_EQ(c.args[3], 1.0f);  // selector +1
  EXPECT_EQ(std::count(window.begin(), window.end(), "        HEXAGONAL SYSTEM"), 3);
}

TEST_F(Schedule, TetragonalSolutionStillSearchesHexagonalInItsDomain) {
  core.finds = {{3, 500.0f}};  // the tetragonal call of the second domain
  run(input({0, 1, 1, 0, 0, 0}, 0, 1000));
  ASSERT_EQ(core.calls.size(), 4u);
  EXPECT_EQ(core.calls[3].search, "tethex");
  EXPECT_EQ(core.calls[3].args[3], 1.0f);
  EXPECT_EQ(core.calls[3].low, 400.0f);
}

TEST_F(Schedule, TriclinicPassesAroundTheVolumeEstimate) {
  run(input({0, 0, 0, 0, 0, 1}, 0, 2500), 500);
  EXPECT_EQ(core.domains("triclini1"), (domain_list{{350, 650},
                                                    {650, 1050},
                                                    {1050, 1450},
                                                    {1450, 1850},
                                                    {1850, 2250},
                                                    {2250, 2500},
                                                    {0, 200},
                                                    {200, 350}}));
}

TEST_F(Schedule, TriclinicEstimateOutsideTheRangeScansItAll) {
  run(input({0, 0, 0, 0, 0, 1}, 1000, 1500), 300);
  EXPECT_EQ(core.domains("triclini1"), (domain_list{{1000, 1400}, {1400, 1500}}));
}

TEST_F(Schedule, ImpurityLoopRepeatsEachCall) {
  auto in = input({1, 0, 0, 0, 0, 0}, 0, 1000);
  in.impurities = -2;
  run(in);
  ASSERT_EQ(core.calls.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(core.calls[static_cast<std::size_t>(k)].counter, k + 1);
}

TEST_F(Schedule, TooManyToleratedLinesEndsInTheStopDialog) {
  auto in = input({1, 0, 0, 0, 0, 0}, 0, 1000);
  in.impurities = 10;
  EXPECT_THROW(run(in), fortio::program_stop);
  EXPECT_TRUE(core.calls.empty());
}

TEST_F(Schedule, MonoclinicStagesExtendToTheUserLimits) {
  auto in = input({0, 0, 0, 0, 1, 0}, 0, 1000);
  run(in);
  // Three domains per stage, the first stage scanning the whole range.
  std::vector<float> full;
  for (const auto& c : core.calls) full.push_back(c.args[8]);
  ASSERT_GE(full.size(), 4u);
  EXPECT_EQ(full.front(), 1.0f);
  EXPECT_EQ(full.back(), 0.0f);
  EXPECT_NE(listing.find("====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTION(S)"), std::string::npos);
  // The limits shown grow by 8 A per stage up to A MAX = 20.
  EXPECT_NE(listing.find("A MAX =  20.000"), std::string::npos);
  EXPECT_EQ(full.size() % 3, 0u);

  // A domain that reaches the ceiling before n_dom domains ends the search:
  // 0-800 A^3 gives n_dom = 3, and the third domain would start at 800.
  core.calls.clear();
  run(input({0, 0, 0, 0, 1, 0}, 0, 800));
  EXPECT_EQ(core.domains("monoc1"), (domain_list{{0, 400}, {400, 800}}));
}

// Beta limits are read as degrees whatever their size (85 is 85 degrees).
TEST_F(Schedule, BetaLimitsAreDegrees) {
  for (float be_min : {85.0f, 95.0f}) {
    core.calls.clear();
    auto in = input({0, 0, 0, 0, 1, 0}, 0, 400);
    in.be_min = be_min;
    in.be_max = 120;
    run(in);
    ASSERT_FALSE(core.calls.empty());
    EXPECT_NEAR(core.calls[0].args[6], be_min * std::numbers::pi_v<float> / 180.0f, 1.0e-6f);
    EXPECT_NEAR(core.calls[0].args[5], 120.0f * std::numbers::pi_v<float> / 180.0f, 1.0e-6f);
  }
}

TEST_F(Schedule, DensityGivesFormulaUnitDomains) {
  auto in = input({0, 0, 0, 1, 0, 0}, 0, 1000);
  in.mol_weight = 100, in.density = 2.0f, in.density_err = 0.1f;
  dikhot::search_common.density_mode = 2;
  run(in);
  const double vf_min = 1.6604317 * 100 / 2.1, vf_max = 1.6604317 * 100 / 1.9;
  const auto d = core.domains("orthor");
  ASSERT_GE(d.size(), 3u);
  EXPECT_NEAR(d[0][0], vf_min, 1e-3);
  EXPECT_NEAR(d[0][1], vf_max, 1e-3);
  EXPECT_NEAR(d[1][0], 2 * vf_min, 1e-3);
  EXPECT_NEAR(d.back()[1], 1000, 1e-3);
  for (std::size_t k = 1; k < d.size(); ++k) EXPECT_GE(d[k][0], d[k - 1][1] - 1e-3);
}

TEST_F(Schedule, FullSolutionListStopsTheRun) {
  struct full : recorder {
    search_status call_cubique(float, float, int) override { return search_status::solutions_full; }
  } f;
  fortio::capture_output listing_capture(8);
  const auto old = windows_module::set_line_sink([](std::string_view) {});
  EXPECT_EQ(dikhot::run_schedule(input({1, 1, 1, 1, 1, 1}, 0, 1000), 500, f), search_status::solutions_full);
  windows_module::set_line_sink(old);
  EXPECT_TRUE(f.calls.empty());
}

// ---- the zero-point search ----------------------------------------------------

struct decision_case {
  int neg, pos;
  int runs;
  float first, second;
  bool unsuccessful;
};

TEST(ZeroPoint, DecisionFromTheTwoClusters) {
  const decision_case cases[] = {
      {5, 3, 2, -0.05f, 0.04f, false},  // two runs, the better supported first
      {3, 5, 2, 0.04f, -0.05f, false},
      {3, 3, 2, -0.05f, 0.04f, false},  // a tie: the positive one second
      {6, 3, 1, -0.05f, 0, false},
      {2, 6, 1, 0.04f, 0, false},
      {4, 0, 1, -0.05f, 0, false},
      {0, 2, 1, 0.04f, 0, false},
      {0, 0, 1, 0, 0, true},
  };
  for (const auto& c : cases) {
    dikhot::zero_point_result r;
    r.n_negative = c.neg, r.n_positive = c.pos, r.mean_negative = -0.05f, r.mean_positive = 0.04f;
    dikhot::decide_zero_point(r);
    EXPECT_EQ(r.n_runs, c.runs) << c.neg << " " << c.pos;
    EXPECT_FLOAT_EQ(r.first, c.first) << c.neg << " " << c.pos;
    EXPECT_FLOAT_EQ(r.second, c.second) << c.neg << " " << c.pos;
    EXPECT_EQ(r.unsuccessful, c.unsuccessful);
  }
}

// The 2-theta lines of a cctbx job file (tests/data/dikhot).
std::vector<float> job_lines(const std::string& name) {
  std::vector<float> t;
  const auto lines = wd_test::lines_of(wd_test::read_file(wd_test::data_path(name + ".job")));
  for (std::size_t i = 6; i < lines.size(); ++i) t.push_back(std::stof(lines[i]));
  return t;
}

// Shifts injected into cctbx line lists come back as the correction, within
// the window in which the search gathers agreeing shifts.
TEST(ZeroPoint, FindsInjectedShifts) {
  const float e_max = 0.045f, window = 2 * (e_max - 0.015f);
  for (const std::string name : {"rutile", "silicon"})
    for (float shift : {-0.08f, -0.05f, 0.03f, 0.07f}) {
      const float lambda = name == "silicon" ? 0.7093f : 1.540598f;
      std::vector<float> tth, d;
      for (float t : job_lines(name)) {
        tth.push_back(t + shift);
        d.push_back(lambda / (2 * std::sin(tth.back() * std::numbers::pi_v<float> / 360)));
      }
      const dikhot::zero_point_result r = dikhot::zero_point_search(tth, d, e_max);
      ASSERT_FALSE(r.unsuccessful) << name << " " << shift;
      EXPECT_NEAR(r.first, -shift, window / 2) << name << " " << shift;
    }
}

TEST(ZeroPoint, NoWholeRatioIsUnsuccessful) {
  const std::vector<float> tth{20.0f, 27.3f, 33.1f, 44.9f};
  std::vector<float> d;
  for (float t : tth) d.push_back(1.540598f / (2 * std::sin(t * std::numbers::pi_v<float> / 360)));
  const auto r = dikhot::zero_point_search(tth, d, 0.045f);
  EXPECT_TRUE(r.unsuccessful);
  EXPECT_EQ(r.n_runs, 1);
}

TEST(ZeroPoint, AtMostAHundredCandidatesOfOneSign) {
  // Many orders of a long spacing: more than 100 pairs with a whole ratio.
  std::vector<float> tth, d;
  for (int n = 1; n <= 40; ++n) {
    d.push_back(30.0f / static_cast<float>(n));
    tth.push_back(2 * std::asin(1.540598f / (2 * d.back())) * 180 / std::numbers::pi_v<float> + 0.04f);
    d.back() = 1.540598f / (2 * std::sin(tth.back() * std::numbers::pi_v<float> / 360));
  }
  const auto r = dikhot::zero_point_search(tth, d, 0.045f);
  EXPECT_TRUE(r.candidates_cut);
  EXPECT_FALSE(r.unsuccessful);
  EXPECT_NEAR(r.first, -0.04f, 0.03f);
}

// A run with the search switched on: the listing announces the correction.
TEST_F(Schedule, ZeroPointSearchRunsWithTheCorrection) {
  copy_fixture("zuz/rutile_zero.zuz04");
  realwin::headless::script().dialog(0, {realwin::headless::press(3)});
  ASSERT_EQ(dikhot::run_wdikhot04({"wdikhot04", "rutile_zero.zuz04"}), 0);
  const std::string ind = file("rutile_zero.ind");
  EXPECT_NE(ind.find(">>>>  SEARCH OF SOLUTIONS WITH A ZERO ERROR ON INPUT DATA = 0.060 Deg. 2Theta"), std::string::npos);
  EXPECT_NE(ind.find("Search No. 1 (1/1)"), std::string::npos);
  EXPECT_NE(file("rutile_zero.ucp").find("  4.5937  4.5937  2.9587  90.000  90.000  90.000    Tetrag."), std::string::npos);
}

}  // namespace
