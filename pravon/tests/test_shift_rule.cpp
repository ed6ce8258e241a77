// The shift rule of a slot and the parameter limits: a table of slots with
// and without limits, clamped below and above, exactly on a limit, beyond
// the refined parameters, two slots on one limited parameter; the parameter
// recorded for the listings, negative multipliers included; the capped
// deviation; the limit listing.
#include <gtest/gtest.h>

#include "least_squares_support.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;

class ShiftRule : public pravon_test::scratch_test {};

TEST_F(ShiftRule, OneSlotWithinItsLimits) {
  struct slot_case {
    const char* what;
    int nre, numpar, n, n_refined;
    float value, multiplier, vx, relaxation, low, high;
    float expected_value, expected_shf;
    int events;  // JPOUT(1) when one
    int jpout;
  } cases[] = {
      {"no limits", 0, 1, 1, 1, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 1.2f, 1.5f, 0.0f, 0, 0},
      {"limits not given", 1, 0, 1, 1, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 1.2f, 1.5f, 0.0f, 0, 0},
      {"inside", 1, 1, 1, 1, 1.0f, 2.0f, 0.05f, 1.0f, 0.0f, 1.2f, 1.1f, 0.1f, 0, 0},
      {"clamped below", 1, 1, 2, 2, 0.2f, 1.0f, -0.5f, 1.0f, 0.0f, 1.2f, 0.0f, -0.2f, 1, -2},
      {"clamped above", 1, 1, 2, 2, 1.0f, 1.0f, 0.5f, 0.8f, 0.0f, 1.2f, 1.2f, 0.2f, 1, 2},
      {"exactly on the upper limit", 1, 1, 1, 1, 1.0f, 1.0f, 0.25f, 0.8f, 0.0f, 1.2f, 1.2f, 0.2f, 0, 0},
      {"exactly on the lower limit", 1, 1, 1, 1, 0.5f, -1.0f, 0.5f, 1.0f, 0.0f, 1.2f, 0.0f, -0.5f, 0, 0},
      {"beyond the refined parameters", 1, 1, 3, 2, 1.0f, 1.0f, 5.0f, 1.0f, 0.0f, 1.2f, 6.0f, 0.0f, 0, 0},
  };
  for (const auto& c : cases) {
    fresh_run(1, 1, 8);
    rs.Nre = c.nre;
    rs.n_refined = c.n_refined;
    pp::NUMPAR(c.n) = c.numpar;
    pp::VLIM1(c.n) = c.low;
    pp::VLIM2(c.n) = c.high;
    solution(c.n, c.vx, 0.04f);
    cycle_work w(8);
    pp::coded_value slot{c.value, c.multiplier, c.n, c.multiplier};
    float shift = 0, sigma = 0;
    apply_shift(slot, c.relaxation, shift, sigma, w.recorded, w.n_at_limit);
    EXPECT_FLOAT_EQ(slot.value, c.expected_value) << c.what;
    EXPECT_FLOAT_EQ(shift, c.multiplier * c.vx * c.relaxation) << c.what;
    EXPECT_FLOAT_EQ(sigma, std::fabs(c.multiplier) * 0.2f) << c.what;
    EXPECT_EQ(w.n_at_limit, c.events) << c.what;
    if (c.events == 1) {
      EXPECT_EQ(pp::JPOUT(1), c.jpout) << c.what;
    }
    if (c.nre != 0 && c.numpar != 0 && c.n <= c.n_refined) {
      EXPECT_FLOAT_EQ(pp::SHF(c.n), c.expected_shf) << c.what;
    }
    // The recorded shift is the one before any limit.
    if (c.multiplier > 0) {
      EXPECT_FLOAT_EQ(pp::DVX(c.n), shift) << c.what;
      EXPECT_FLOAT_EQ(pp::VALX[static_cast<std::size_t>(c.n)], c.expected_value) << c.what;
    }
  }
}

TEST_F(ShiftRule, TwoSlotsOnOneLimitedParameter) {
  struct pair_case {
    const char* what;
    float m1, m2, v1, v2, vx;
    float expected1, expected2;
    int events;
  } cases[] = {
      // The first slot is clamped at 1.0 (step 0.2); the second moves by
      // m2/m1 times that step and is not tested again.
      {"clamped, equal multipliers", 1.0f, 1.0f, 0.8f, 0.9f, 0.5f, 1.0f, 1.1f, 1},
      {"clamped, multipliers 2 and -1", 2.0f, -1.0f, 0.8f, 0.3f, 0.5f, 1.0f, 0.2f, 1},
      // Unclamped, the later slot receives the unlimited rule m2 VX R.
      {"unclamped, multipliers 2 and 0.5", 2.0f, 0.5f, 0.2f, 0.4f, 0.1f, 0.4f, 0.45f, 0},
  };
  for (const auto& c : cases) {
    fresh_run(1, 1, 8);
    rs.Nre = 1;
    rs.n_refined = 1;
    pp::NUMPAR(1) = 1;
    pp::VLIM1(1) = 0.0f;
    pp::VLIM2(1) = 1.0f;
    solution(1, c.vx, 0.01f);
    cycle_work w(8);
    pp::coded_value s1{c.v1, c.m1, 1, c.m1}, s2{c.v2, c.m2, 1, c.m2};
    float shift = 0, sigma = 0;
    apply_shift(s1, 1.0f, shift, sigma, w.recorded, w.n_at_limit);
    apply_shift(s2, 1.0f, shift, sigma, w.recorded, w.n_at_limit);
    EXPECT_FLOAT_EQ(s1.value, c.expected1) << c.what;
    EXPECT_FLOAT_EQ(s2.value, c.expected2) << c.what;
    EXPECT_EQ(w.n_at_limit, c.events) << c.what;
    EXPECT_EQ(pp::IANA(1), 1) << c.what;
  }
}

TEST_F(ShiftRule, RecordedValuesComeFromTheFirstPositiveSlotElseTheFirstSlot) {
  fresh_run(1, 1, 8);
  solution(1, 0.1f, 0.01f);
  solution(2, 0.2f, 0.04f);
  cycle_work w(8);
  float shift = 0, sigma = 0;
  // Parameter 1: a negative slot, then two positive ones: the first
  // positive one is recorded.
  pp::coded_value a{1.0f, -1.0f, 1, -1.0f}, b{2.0f, 1.0f, 1, 1.0f}, c{3.0f, 2.0f, 1, 2.0f};
  apply_shift(a, 1.0f, shift, sigma, w.recorded, w.n_at_limit);
  apply_shift(b, 1.0f, shift, sigma, w.recorded, w.n_at_limit);
  apply_shift(c, 1.0f, shift, sigma, w.recorded, w.n_at_limit);
  EXPECT_FLOAT_EQ(pp::VALX[1], 2.1f);
  EXPECT_FLOAT_EQ(pp::DVX(1), 0.1f);
  EXPECT_FLOAT_EQ(pp::SVALX[1], 0.1f);
  EXPECT_EQ(w.recorded[1], 1);
  // Parameter 2: only negative slots: the first one is recorded (the other
  // parameter's leftovers are never shown for it).
  pp::coded_value d{0.5f, -1.0f, 2, -1.0f}, e{0.7f, -2.0f, 2, -2.0f};
  apply_shift(d, 1.0f, shift, sigma, w.recorded, w.n_at_limit);
  apply_shift(e, 1.0f, shift, sigma, w.recorded, w.n_at_limit);
  EXPECT_FLOAT_EQ(pp::VALX[2], 0.3f);
  EXPECT_FLOAT_EQ(pp::DVX(2), -0.2f);
  EXPECT_FLOAT_EQ(pp::SVALX[2], 0.2f);
  EXPECT_EQ(w.recorded[2], 2);
  // An unrefined slot moves nothing and records nothing.
  pp::coded_value f{4.0f, 1.0f, 0, 1.0f};
  apply_shift(f, 1.0f, shift, sigma, w.recorded, w.n_at_limit);
  EXPECT_EQ(f.value, 4.0f);
  EXPECT_EQ(shift, 0.0f);
  EXPECT_EQ(sigma, 0.0f);
}

TEST_F(ShiftRule, CappedDeviationIsShownOnlyInTheReport) {
  fresh_run(1, 1, 8);
  solution(1, 0.0f, 4.0f);
  cycle_work w(8);
  pp::coded_value s{1.0f, 1.0f, 1, 1.0f};
  float shift = 0, sigma = 0;
  apply_shift(s, 1.0f, shift, sigma, w.recorded, w.n_at_limit, true);
  EXPECT_EQ(sigma, 0.99999899f);
  EXPECT_FLOAT_EQ(pp::SVALX[1], 2.0f);
}

TEST_F(ShiftRule, LimitListingWritesTheSummaryLinesFirst) {
  fresh_run(1, 1, 8);
  pp::VLIM1(3) = -0.5f;
  pp::VLIM2(7) = 12.25f;
  pp::JPOUT(1) = -3;
  pp::JPOUT(2) = 7;
  const std::vector<std::string> lines = {"",
                                          " => WARNING!! the following parameters have gone out of limits!",
                                          "",
                                          "  -> Parameter no.:   3 Fixed to:    -0.5000",
                                          "  -> Parameter no.:   7 Fixed to:    12.2500",
                                          " "};
  {
    report_capture cap;
    plimite(1, 2, 8);
    EXPECT_EQ(cap.out.lines(), lines);
    EXPECT_EQ(cap.sum.lines(), lines);
  }
  {
    report_capture cap;
    plimite(0, 2, 8);
    EXPECT_EQ(cap.out.lines(), lines);
    EXPECT_TRUE(cap.sum.lines().empty());
  }
}

}  // namespace
