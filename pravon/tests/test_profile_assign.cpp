// The reflections that reach each point (assignk) and the pattern driver:
// windows, excluded regions, packing, the stops with their lines, the window
// centre of the other data kinds, reflection numbers beyond 32-bit packing,
// and which points the driver sums and counts.
#include <gtest/gtest.h>

#include "profile_test_support.h"

namespace {

using namespace profile_test;

class Assign : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    start(1, 200, 400, 10, 20);
    grid(10.0f, 0.1f, 30.0f);
    pat().Wdt = 2.0f;
    ASSERT_TRUE(fortio::open(7, "job.out", fortio::file_status::replace).ok());
  }
  // Reflection n of phase 1 at position pos with FWHM H (right FWHM hr of
  // the split profile, H when not given).
  void reflection(int n, float pos, float H, float hr = -1.0f) {
    entry(n, 1, 1, n, 0, 0, 1, 1.0f, 1.0f, pos, H);
    pp::HALFL(n, 1) = hr < 0.0f ? H : hr;
  }
  std::array<int, 2> range(int i) const {
    const std::int64_t c = pp::KR(i, 1), m = rs().MaxREFLT;
    return {static_cast<int>(c % m), static_cast<int>(c / m % m)};
  }
  int point(float x) const { return static_cast<int>((x - 10.0f) / 0.1f + 1.5f); }
  std::vector<std::string> listing() {
    fortio::close(7);
    return pravon_test::file_lines("job.out");
  }
};

TEST_F(Assign, WindowsExcludedRegionsAndPacking) {
  reflection(1, 5.0f, 0.2f);   // window below the first point: no point
  reflection(2, 15.0f, 0.2f);  // 14.6 .. 15.4
  reflection(3, 15.3f, 0.2f);  // 14.9 .. 15.7
  reflection(4, 20.5f, 0.3f);  // inside the excluded region
  rs().phase_pattern[1][1].Npr = 11;
  reflection(5, 25.0f, 0.1f, 0.5f);  // split: 24.8 .. 26.0
  pat().Nex = 3;
  pat().LowT[1] = 0.0f, pat().HighT[1] = 9.0f;    // ends below Thmin: ignored
  pat().LowT[2] = 20.0f, pat().HighT[2] = 21.0f;
  pat().LowT[3] = 29.5f, pat().HighT[3] = 40.0f;  // reaches the last point
  assignk(1, pat().NPTS);
  EXPECT_EQ(range(point(12.0f)), (std::array<int, 2>{0, 0}));
  // The first point that a reflection reaches starts the sums at 1.
  EXPECT_EQ(range(point(14.6f)), (std::array<int, 2>{1, 2}));
  EXPECT_EQ(range(point(14.8f)), (std::array<int, 2>{2, 2}));
  EXPECT_EQ(range(point(15.0f)), (std::array<int, 2>{2, 3}));
  EXPECT_EQ(range(point(15.7f)), (std::array<int, 2>{3, 3}));
  EXPECT_EQ(range(point(15.8f)), (std::array<int, 2>{0, 0}));
  for (float x : {20.0f, 20.5f, 21.0f, 29.5f, 30.0f}) EXPECT_EQ(pp::KR(point(x), 1), rs().MaxREFLT) << x;
  EXPECT_EQ(range(point(19.9f)), (std::array<int, 2>{4, 4}));
  EXPECT_EQ(range(point(24.7f)), (std::array<int, 2>{0, 0}));
  EXPECT_EQ(range(point(24.8f)), (std::array<int, 2>{5, 5}));
  EXPECT_EQ(range(point(26.0f)), (std::array<int, 2>{5, 5}));
  EXPECT_EQ(range(point(26.1f)), (std::array<int, 2>{0, 0}));
}

// With tabulated X the window starts at the last point below its low limit.
TEST_F(Assign, UnequalStepsTakeThePointBeforeTheWindow) {
  pat().const_step = 0;
  reflection(1, 15.03f, 0.2f);  // 14.63 .. 15.43
  assignk(1, pat().NPTS);
  EXPECT_EQ(range(point(14.5f))[1], 0);
  EXPECT_EQ(range(point(14.6f))[1], 1);
  EXPECT_EQ(range(point(15.4f))[1], 1);
  EXPECT_EQ(range(point(15.5f))[1], 0);
}

// Time-of-flight windows sit where the time-of-flight sum places the peak
// (T + Zero + D2 d^2 + Zero_i; profile 10: T alone); energy windows at
// D2 / d^2 + Zero.
TEST_F(Assign, WindowCentresOfTheOtherDataKinds) {
  struct kind_case {
    int uni, npr;
    float centre;
  } cases[] = {{1, 9, 15.0f + 1.0f + 2.0f * 1.5f * 1.5f + 0.5f}, {1, 10, 15.0f}, {2, 7, 15.0f + 2.0f / 2.25f + 1.0f}};
  for (const auto& c : cases) {
    SetUp();
    pat().Uni = c.uni;
    rs().phase_pattern[1][1].Npr = c.npr;
    global(gs::Zero).value = 1.0f;
    pat().total_Dtt2 = 2.0f;
    pat().Zero_i = 0.5f;
    pat().Wdt = 1.0f;
    reflection(1, 15.0f, 0.2f);
    pp::refs(1, 4, 1) = 1.5f;
    pp::refs(1, 5, 1) = pp::refs(1, 6, 1) = 1.3862944f / 0.3f;  // wl = wr = (0.3 + 0.2) Wdt
    assignk(1, pat().NPTS);
    const float half = c.uni == 1 ? 0.5f : 0.2f;
    EXPECT_EQ(range(point(c.centre - half + 0.05f))[1], 1) << c.uni << " " << c.npr;
    EXPECT_EQ(range(point(c.centre - half - 0.15f))[1], 0) << c.uni << " " << c.npr;
    EXPECT_EQ(range(point(c.centre + half + 0.15f))[1], 0) << c.uni << " " << c.npr;
    TearDown();
  }
}

// The ring holds MaxOVERL reflections: a point reached by more stops the
// run; exactly MaxOVERL pass.
TEST_F(Assign, OverlapBeyondTheRingStops) {
  for (int extra = 0; extra <= 1; ++extra) {
    SetUp();
    rs().MaxOVERL = 4;
    for (int n = 1; n <= 4 + extra; ++n) reflection(n, 15.0f + 0.01f * n, 0.2f);
    bool stopped = false;
    const auto lines = refl_test::run_captured([&] { assignk(1, pat().NPTS); }, &stopped);
    EXPECT_EQ(stopped, extra == 1);
    if (extra == 1) {
      EXPECT_EQ(lines.front(), " => Excessive peak overlap! (see *.OUT)");
      EXPECT_EQ(lines.back(), " => Excessive peak overlap");
      const auto out = listing();
      const std::vector<std::string> want = {
          " => Excessive peak overlap",
          "    at the    48th step there are     5 reflections",
          " => Solutions: ",
          "    Decrease the value of *WDT* which is now    2.000",
          "    Perhaps the U,V,W parameters give too broad peaks",
          "    Change the starting values of U,V,W!",
          "    The maximun allowed number of reflections contributing",
          "    to a single point is:     4"};
      EXPECT_EQ(out, want);
    }
    TearDown();
  }
}

TEST_F(Assign, StopsWithTheirLines) {
  struct stop_case {
    const char* name;
    std::function<void()> set;
    std::string console, listing_line;
  };
  const std::vector<stop_case> cases = {
      {"no reflection", [&] { reflection(1, 50.0f, 0.2f); pat().Nex = 1; pat().LowT[1] = 25.0f; pat().HighT[1] = 35.0f; },
       " => NO REFLECTIONS FOUND -> Check your input data", ""},
      {"asymmetry", [&] { reflection(1, 15.0f, 0.2f); pat().AsyLim = 12.0f; refine(slot(1, ps::Asy1), 1); },
       " => Asymmetry parameters usage invalid !!", " => Asymmetry parameters usage invalid !!"},
      {"preferred orientation", [&] { reflection(1, 15.0f, 0.2f); refine(slot(1, ps::Pref2), 1); },
       " => Preferred orientation usage invalid !!", " => Preferred orientation usage invalid !!"},
  };
  for (const auto& c : cases) {
    SetUp();
    c.set();
    bool stopped = false;
    const auto lines = refl_test::run_captured([&] { assignk(1, pat().NPTS); }, &stopped);
    EXPECT_TRUE(stopped) << c.name;
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines.back(), c.console) << c.name;
    const auto out = listing();
    if (!c.listing_line.empty()) {
      EXPECT_EQ(out, std::vector<std::string>{c.listing_line}) << c.name;
    }
    TearDown();
  }
  // The asymmetry check passes once a reflection lies below AsyLim.
  SetUp();
  reflection(1, 15.0f, 0.2f);
  pat().AsyLim = 16.0f;
  refine(slot(1, ps::Asy1), 1);
  EXPECT_NO_THROW(assignk(1, pat().NPTS));
}

TEST_F(Assign, Listings) {
  reflection(1, 15.0f, 0.2f);
  pat().Ls3 = 1;
  pat().Ls2 = 1;
  pp::Y(51, 1) = 120.0f;
  pp::BK(51, 1) = 20.0f;
  pp::VAR(51, 1) = 11.5f;
  assignk(1, pat().NPTS);
  const auto out = listing();
  ASSERT_GT(out.size(), 60u);
  EXPECT_EQ(out[0], "1No.  Code    H   K   L  Phase      Hw           2THETA   ");
  EXPECT_EQ(out[1], "    1   1      1   0   0     1       0.200      15.000");
  EXPECT_EQ(out[2], "");
  EXPECT_EQ(out[3], " Pattern from       10.000 to      30.000 in steps of    0.100   2theta  ");
  EXPECT_EQ(out[4], "     2theta         Ytotal         Backg         Ynet      Variance  K11  K21");
  EXPECT_EQ(out[5 + 50], "       15.000        120.00         20.00        100.00      11.500    1    1");
}

// Reflection numbers above 46 340 with a MaxREFLT above it: the range of a
// point survives the packing.
TEST_F(Assign, LargeReflectionNumbersKeepTheirRange) {
  start(1, 50000, 400, 10, 50000);
  grid(10.0f, 0.1f, 30.0f);
  pat().Wdt = 2.0f;
  pat().Job = 2;
  rs().phase_pattern[1][1].Npr = 0;
  slot(1, ps::W).value = 0.04f;
  cell(1, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  pat().lambda1 = 1.5f;
  const int n0 = 47000;
  for (int n = 1; n < n0; ++n) pp::refs(n, 2, 1) = -100.0f;  // reach no point
  rs().phase_pattern[1][1].n_refl = n0 - 1;
  entry(n0, 1, 1, 1, 0, 0, 6, 10.0f, 1.0f, 17.24f);
  entry(n0 + 1, 1, 1, 1, 1, 0, 12, 10.0f, 1.0f, 24.45f);
  assignk(1, pat().NPTS);
  const std::int64_t c = pp::KR(point(17.2f), 1);
  EXPECT_GT(c, std::int64_t{1} << 31);
  EXPECT_EQ(c / rs().MaxREFLT, n0);
  cycle(false);
  // The same two reflections as a list of two.
  std::vector<float> big;
  for (int i = 1; i <= pat().NPTS; ++i) big.push_back(pp::YC(i, 1));
  start(1);
  grid(10.0f, 0.1f, 30.0f);
  pat().Wdt = 2.0f;
  pat().Job = 2;
  slot(1, ps::W).value = 0.04f;
  cell(1, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  pat().lambda1 = 1.5f;
  entry(1, 1, 1, 1, 0, 0, 6, 10.0f, 1.0f, 17.24f);
  entry(2, 1, 1, 1, 1, 0, 12, 10.0f, 1.0f, 24.45f);
  cycle(true);
  for (int i = 1; i <= pat().NPTS; ++i) EXPECT_FLOAT_EQ(pp::YC(i, 1), big[i - 1]) << i;
}

// Which points the driver sums and counts, and which reflections it sets up.
TEST_F(Assign, DriverSumsAndCounts) {
  pat().Job = 2;
  cell(1, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  pat().lambda1 = 1.5f;
  slot(1, ps::W).value = 0.04f;
  rs().phase_pattern[1][1].Npr = 0;
  entry(1, 1, 1, 1, 0, 0, 6, 10.0f, 1.0f, 17.24f, 2.0f);   // a wide first window
  entry(2, 1, 1, 1, 1, 0, 12, 10.0f, 1.0f, 24.45f, 0.2f);
  entry(3, 1, 1, 2, 0, 0, 6, 10.0f, 1.0f, 60.0f, 0.2f);    // beyond the points
  pat().Nex = 1;
  pat().LowT[1] = 28.0f, pat().HighT[1] = 29.0f;
  assignk(1, pat().NPTS);
  for (bool all : {false, true}) {
    pp::YC.fill(-1.0f);
    pp::refs(3, 1, 1) = 0.2f;
    pat().eval_all_points = all ? 1 : 0;
    cycle(false);
    const int excluded = point(29.0f) - point(28.0f) + 1;
    EXPECT_EQ(pat().points_in_range, pat().NPTS - excluded);
    int reached = 0;
    for (int i = 1; i <= pat().NPTS; ++i) reached += range(i)[0] != 0;
    EXPECT_EQ(pat().points_with_peaks, reached);
    EXPECT_EQ(pp::YC(point(28.5f), 1), -1.0f);                    // excluded: never summed
    EXPECT_EQ(pp::YC(point(11.0f), 1), all ? 0.0f : -1.0f);        // no reflection: summed only with all points
    EXPECT_GT(pp::YC(point(17.24f), 1), 0.0f);
    // A reflection no point needs is never set up.
    EXPECT_EQ(pp::refs(3, 1, 1), 0.2f);
  }
}

}  // namespace
