// The initial background of a pattern (every model, the .bac files, the
// additional profiles) against scipy and numpy, the background of a point
// (backa), its Fourier filtering (bac_filter) against a numpy rendering, and
// the other auxiliary files of a job.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fcal1.h"
#include "setup_test_support.h"

namespace {

namespace pp = pravon_params;
namespace wo = write_out_mod;
using pravon_test::write_file;
using setup_test::ref;
using setup_test::refs;

// Runs the background code on small patterns and compares the results with reference rows or with
// values worked out by hand. A background test lays a grid, picks the model through set_nba, then
// sets coefficients or writes files before it calls the function under test and reads pattern 1.
// The pattern is global state that is reset once per test: a second grid call replaces the points,
// but leaves Nba, the coefficients, the flags and BK as they were. Tests that loop over cases or
// switch grids depend on this.
class Background : public setup_test::setup_case {
 protected:
  // Splits the signed model number into magnitude and sign, which the program keeps apart: -4
  // becomes 4 and -1, and 0 gets the sign +1. In these tests 0 is the polynomial, 1 a file, -1 the
  // polynomial with Debye-like terms, -4 the cosine series, and a larger positive number a count
  // of nodes for linear interpolation.
  static void set_nba(pp::pattern_state& t, int nba) {
    t.Nba = std::abs(nba);
    t.Nba_sign = nba < 0 ? -1 : 1;
  }
  // Positions are counted from 1 while heights start at parameter 13, so the second node goes to
  // bkg_point_x[2] and pattern_params[14]. The number of nodes is not stored here: set_nba has to
  // be given the same count.
  static void nodes(pp::pattern_state& t, const std::vector<std::pair<float, float>>& xy) {
    for (std::size_t k = 0; k < xy.size(); ++k) {
      t.bkg_point_x[k + 1] = xy[k].first;
      t.pattern_params[13 + k].value = xy[k].second;
    }
  }
  // Copies points 1 to n into a vector counted from 0, so a whole background can be compared in
  // one check.
  static std::vector<float> bk(int n) {
    std::vector<float> v;
    for (int i = 1; i <= n; ++i) v.push_back(pp::BK(i, 1));
    return v;
  }
};

TEST_F(Background, NaturalSplineMatchesScipy) {
  std::vector<float> x;
  std::vector<double> want;
  for (const auto& r : refs("spline_point")) {
    x.push_back(static_cast<float>(r[0]));
    want.push_back(r[1]);
  }
  pp::pattern_state& t = grid(1, x, true);
  std::vector<std::pair<float, float>> xy;
  for (const auto& r : refs("spline_node")) xy.emplace_back(static_cast<float>(r[0]), static_cast<float>(r[1]));
  // The negative node count selects the spline, where the positive one gives linear interpolation.
  // The cast comes before the minus sign because negating an unsigned size would wrap round.
  set_nba(t, -static_cast<int>(xy.size()));
  nodes(t, xy);
  wo::initial_background(1);
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(pp::BK(static_cast<int>(i) + 1, 1), want[i], 2e-3) << x[i];
}

TEST_F(Background, AnalyticModelsMatchNumpy) {
  struct model {
    const char* what;
    int nba, uni;
    const char* coef;
    const char* points;
  };
  // The first two rows share coefficients but not reference points, so Debye-like terms that were
  // missing, or added where they do not belong, would show.
  const model models[] = {{"polynomial", 0, 0, "poly_coef", "poly_point"},
                          {"polynomial and Debye-like terms", -1, 0, "poly_coef", "debye_point"},
                          {"cosine series", -4, 0, "cos_coef", "cos_point"},
                          {"cosine series of time of flight", -4, 1, "cos_coef", "cos_tof_point"}};
  for (const model& m : models) {
    SCOPED_TRACE(m.what);
    std::vector<float> x;
    std::vector<double> want;
    for (const auto& r : refs(m.points)) {
      x.push_back(static_cast<float>(r[0]));
      want.push_back(r[1]);
    }
    pp::pattern_state& t = grid(1, x, false);
    set_nba(t, m.nba);
    // Written in each pass, since the pattern is the same object throughout and would otherwise
    // keep the value of the case before.
    t.Uni = m.uni;
    t.Bkpos = static_cast<float>(ref("poly_bkpos")[0]);
    t.lambda1 = static_cast<float>(ref("debye_lambda")[0]);
    // Has to follow grid, which sets Thmax to the last tabulated point; the time-of-flight
    // reference has its own upper limit.
    if (m.uni == 1) t.Thmax = static_cast<float>(ref("cos_tof_thmax")[0]);
    const std::vector<double> c = ref(m.coef), a = ref("debye_amp"), d = ref("debye_dist");
    // Parameters 13 to 24 hold the twelve coefficients, 25 to 30 the Debye amplitudes and 31 to 36
    // the distances. The Debye values are set for every model, though just the second one uses
    // them.
    for (int k = 0; k < 12; ++k) t.pattern_params[13 + k].value = static_cast<float>(c[k]);
    for (int k = 0; k < 6; ++k) {
      t.pattern_params[25 + k].value = static_cast<float>(a[k]);
      t.pattern_params[31 + k].value = static_cast<float>(d[k]);
    }
    wo::initial_background(1);
    // The tolerance is relative for values above 1 and absolute below: 0.01 at a background of
    // 500, 2e-5 at 0.3.
    for (std::size_t i = 0; i < x.size(); ++i)
      EXPECT_NEAR(pp::BK(static_cast<int>(i) + 1, 1), want[i], 2e-5 * std::max(1.0, std::fabs(want[i]))) << x[i];
  }
}

TEST_F(Background, PolynomialAtItsOrigin) {
  pp::pattern_state& t = grid(1, {40.0f, 41.0f}, true);
  set_nba(t, 0);
  t.Bkpos = 40.0f;
  t.pattern_params[13].value = 5.0f;
  t.pattern_params[14].value = 99.0f;  // times t = 0
  // Parameters 22 to 24 are divided by the first three powers of X: 80/40 = 2, 3200/1600 = 2 and
  // 64000/64000 = 1. With the constant 5 the sum is 10, and the 99 must not appear in it.
  t.pattern_params[22].value = 80.0f;
  t.pattern_params[23].value = 3200.0f;
  t.pattern_params[24].value = 64000.0f;
  wo::initial_background(1);
  EXPECT_FLOAT_EQ(pp::BK(1, 1), 5.0f + 2.0f + 2.0f + 1.0f);
}

TEST_F(Background, LinearInterpolationCases) {
  struct lcase {
    const char* what;
    std::vector<std::pair<float, float>> nodes;
    std::vector<std::pair<float, float>> expect;  // X, BK
  };
  const lcase cases[] = {
      {"closing node at Thmax carries the last height",
       {{10, 100}, {50, 140}, {90, 60}},
       {{10, 100}, {30, 120}, {70, 100}, {90, 60}, {105, 60}, {119, 60}, {120, 60}}},
      {"two nodes at one position give a level step",
       {{10, 10}, {40, 10}, {40, 50}, {120, 90}},
       {{25, 10}, {40, 50}, {80, 70}}},
      {"points before the first node take its height",
       {{30, 200}, {60, 100}, {120, 40}},
       {{10, 200}, {29, 200}, {45, 150}, {119, 41}}},
  };
  for (const lcase& c : cases) {
    SCOPED_TRACE(c.what);
    // 111 points in steps of 1 run from 10 to 120, so position x is point x - 10 + 1; X = 30 is
    // point 21.
    pp::pattern_state& t = grid(1, steps(10.0f, 1.0f, 111), true);
    set_nba(t, static_cast<int>(c.nodes.size()));
    nodes(t, c.nodes);
    wo::initial_background(1);
    // In the step case X = 40 takes the second height, 50, and X = 80 gives 50 + 40 x 40/80 = 70.
    // In the last case X = 45 lies halfway between 200 and 100.
    for (const auto& [x, b] : c.expect) EXPECT_NEAR(pp::BK(static_cast<int>(x - 10.0f) + 1, 1), b, 1e-3) << "x " << x;
    // The last point repeats the one before it. In the third case X = 120 therefore gets 41, the
    // value at 119, and not the 40 of its own node.
    EXPECT_EQ(pp::BK(111, 1), pp::BK(110, 1));
  }
}

TEST_F(Background, FilesOfBackgroundValues) {
  pravon_inout::job_code = "job";
  pravon_inout::pattern_data_file[1] = "data";
  // Equal steps: one list of NPTS values after the title.
  pp::pattern_state& t = grid(1, steps(10.0f, 0.5f, 6), true);
  set_nba(t, 1);
  t.bac_file_flag = 1;
  // The six values are split over two lines: the reader goes on to the next line until it has NPTS
  // of them. The file is named after the job code, not after the data file.
  write_file("job.bac", "title\n 1 2 3\n 4 5 6\n");
  wo::initial_background(1);
  EXPECT_EQ(bk(6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  // Tabulated X: one (X, value) line per point, "!" lines skipped.
  grid(1, {10.0f, 10.4f, 11.1f}, false);
  // Nba and the file flag still hold from the first half. The points are unevenly spaced and the
  // values come from the second column.
  write_file("job.bac", "title\n10.0 7\n  ! measured empty can\n10.4 8\n11.1 9\n");
  wo::initial_background(1);
  EXPECT_EQ(bk(3), (std::vector<float>{7, 8, 9}));
}

TEST_F(Background, FilesThatEndEarlyStop) {
  pravon_inout::job_code = "job";
  struct bcase {
    const char* what;
    bool equal_steps;
    const char* text;
  };
  const bcase cases[] = {{"no title", true, ""},
                         {"too few equal-step values", true, "title\n1 2\n"},
                         {"too few tabulated values", false, "title\n10.0 7\n10.4 8\n"}};
  for (const bcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The grid has three points, so the short files lack exactly one value. The unequal positions
    // do no harm in the equal-step cases, which read values alone.
    pp::pattern_state& t = grid(1, {10.0f, 10.4f, 11.1f}, c.equal_steps);
    set_nba(t, 1);
    t.bac_file_flag = 1;
    write_file("job.bac", c.text);
    // Created inside the loop, so the last line checked below belongs to this case.
    fortio::capture_output out;
    EXPECT_THROW(wo::initial_background(1), pravon_inout::program_stop);
    EXPECT_EQ(out.lines().back(), " => End of file *.BAC");
  }
}

TEST_F(Background, AdditionalProfilesAreAdded) {
  pravon_inout::pattern_data_file[1] = "data";
  pp::pattern_state& t = grid(1, steps(20.0f, 1.0f, 4), true);
  set_nba(t, 0);
  t.Bkpos = 20.0f;
  t.pattern_params[13].value = 10.0f;
  t.MORE = 2;
  t.n_bkg_profiles = 2;
  // Parameters from 213 on are the factors of the profiles, in file order.
  t.pattern_params[213].value = 2.0f;
  t.pattern_params[214].value = -1.0f;
  write_file("data_1.bac", "first profile\n1 2\n3 4\n");
  write_file("data_2.bac", "second profile\n0.5 0.5 0.5 0.5\n");
  fortio::capture_output out;
  // Has to come before initial_background, which adds the profiles read here to the model.
  wo::read_background_profiles(1);
  wo::initial_background(1);
  // Constant plus 2 x first profile minus the second: 10 + 2 x 1 - 0.5 = 11.5 at the first point
  // and 10 + 2 x 4 - 0.5 = 17.5 at the last.
  EXPECT_EQ(bk(4), (std::vector<float>{11.5f, 13.5f, 15.5f, 17.5f}));
}

TEST_F(Background, MissingOrShortProfileFilesStop) {
  pravon_inout::pattern_data_file[1] = "data";
  struct pcase {
    const char* what;
    int profiles;
    const char* text;  // of data_1.bac .. data_9.bac
    std::string named;
    const char* console;
  };
  // A number too wide for its one-digit field is written as an asterisk, as Fortran does, which
  // gives data_*.bac. The second case has two values for three points.
  const pcase cases[] = {
      {"a tenth profile has no name of one digit", 10, "t\n1 1 1\n", "data_*.bac", " Error reading the file: "},
      {"too few values", 1, "t\n1 1\n", "data_1.bac", " Error reading background profile in the file: "},
  };
  for (const pcase& c : cases) {
    SCOPED_TRACE(c.what);
    pp::pattern_state& t = grid(1, steps(20.0f, 1.0f, 3), true);
    t.MORE = 2;
    t.n_bkg_profiles = c.profiles;
    // All nine names exist with the same text, so in the first case profiles 1 to 9 can be read
    // and the stop comes from the tenth.
    for (int k = 1; k <= 9; ++k) write_file("data_" + std::to_string(k) + ".bac", c.text);
    fortio::capture_output out;
    EXPECT_THROW(wo::read_background_profiles(1), pravon_inout::program_stop);
    const std::vector<std::string> l = out.lines();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], " =>" + std::string(c.console) + c.named);
    EXPECT_EQ(l.back(), " => Error reading additional background file !");
  }
}

TEST_F(Background, PointBackgroundThroughTheFileTransformation) {
  pp::pattern_state& t = grid(1, steps(10.0f, 0.5f, 5), true);
  for (int i = 1; i <= 5; ++i) pp::BK(i, 1) = static_cast<float>(i * i);
  // The first value multiplies the background, the second is added to it and the fourth shifts the
  // position at which it is read, in units of X.
  auto coef = [&](float a, float b, float c, float d) {
    t.pattern_params[13].value = a;
    t.pattern_params[14].value = b;
    t.pattern_params[15].value = c;
    t.pattern_params[16].value = d;
  };
  // Values that would change the result if they were applied, so the two checks of 9 show that
  // they are not.
  coef(3.0f, 7.0f, 1.0f, 2.0f);
  set_nba(t, 2);  // not a file background: BK as it is
  EXPECT_EQ(backa(3, 1), 9.0f);
  // The magnitude is that of a file background but the sign is not: both have to be tested before
  // the transformation applies.
  set_nba(t, -1);
  EXPECT_EQ(backa(3, 1), 9.0f);
  set_nba(t, 1);
  coef(1.0f, 0.0f, 0.0f, 0.0f);
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(backa(i, 1), pp::BK(i, 1));
  coef(1.0f, 0.0f, 0.0f, 0.5f);  // one step on
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(backa(i, 1), pp::BK(i + 1, 1));
  // One step past the end the line through the last two points is continued: 25 + (25 - 16) = 34.
  EXPECT_FLOAT_EQ(backa(5, 1), 2.0f * 25.0f - 16.0f);
  coef(2.0f, 1.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(backa(2, 1), 2.0f * 4.0f + 1.0f);
  // Tabulated X: the mean step from the first point; a point at Thmin after
  // the first has none, and reads the first value.
  grid(1, {10.0f, 10.5f, 10.0f, 11.5f}, false);
  // Undoes the factor 2 and the added 1 of the check above. BK still holds the squares 1, 4, 9, so
  // reading the first value at point 3 gives 1 instead of 9.
  coef(1.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(backa(2, 1), pp::BK(2, 1));
  EXPECT_FLOAT_EQ(backa(3, 1), pp::BK(1, 1));
  EXPECT_FLOAT_EQ(backa(1, 1), pp::BK(1, 1));
}

TEST_F(Background, FourierFilteringMatchesNumpy) {
  const std::vector<double> s = ref("bacf_setup"), y = ref("bacf_y"), yc = ref("bacf_yc"), b = ref("bacf_bk"),
                            want = ref("bacf_result");
  const int npts = static_cast<int>(s[0]);
  pp::pattern_state& t = grid(1, steps(static_cast<float>(s[2]), static_cast<float>(s[3]), npts), true);
  // Replaces the step that grid derived from the end points, which can differ from the reference
  // step by rounding.
  t.Step = static_cast<float>(s[3]);
  t.fourier_window = static_cast<float>(s[1]);
  t.Nex = 2;
  // The region below the pattern comes first, so the test also shows that skipping it does not
  // lose the one that follows.
  t.LowT[1] = 5.0f;  // below the first point: skipped
  t.HighT[1] = static_cast<float>(s[2]) - 1.0f;
  t.LowT[2] = static_cast<float>(s[4]);
  t.HighT[2] = static_cast<float>(s[5]);
  for (int i = 1; i <= npts; ++i) {
    pp::Y(i, 1) = static_cast<float>(y[static_cast<std::size_t>(i - 1)]);
    pp::YC(i, 1) = static_cast<float>(yc[static_cast<std::size_t>(i - 1)]);
    pp::BK(i, 1) = static_cast<float>(b[static_cast<std::size_t>(i - 1)]);
  }
  // The second argument grows with both the points and the window. lround keeps a window stored as
  // a float from being cut to the integer below.
  bac_filter(1, 4 * (static_cast<int>(std::lround(t.fourier_window)) + npts));
  for (int i = 1; i <= npts; ++i) EXPECT_NEAR(pp::BK(i, 1), want[static_cast<std::size_t>(i - 1)], 2e-3) << i;
}

// The region the filter leaves out is the one the pattern calculation
// leaves out: on a tabulated abscissa it runs from the first point at or
// above LowT to the last at or below HighT (a limit on a point included);
// constant steps take the nearest points of the limits. An abscissa of equal
// steps given as a table filters as the constant-step one with the same
// region.
TEST_F(Background, FilteringLeavesOutTheExcludedPoints) {
  const std::vector<float> x = steps(10.0f, 0.5f, 40);  // x(11) = 15, x(16) = 17.5
  // Builds the whole pattern anew on each call, because bac_filter overwrites BK and a second run
  // would start from the filtered values.
  const auto filtered = [&](bool equal_steps, float low, float high) {
    pp::pattern_state& t = grid(1, x, equal_steps);
    t.fourier_window = 5.0f;
    t.Nex = 1;
    t.LowT[1] = low;
    t.HighT[1] = high;
    for (int i = 1; i <= t.NPTS; ++i) {
      // Y changes from point to point, so leaving out other points gives another result; the last
      // check in the loop depends on that.
      pp::Y(i, 1) = 100.0f + 30.0f * std::sin(static_cast<float>(i) / 3.0f) + static_cast<float>(i % 7);
      pp::YC(i, 1) = 0.0f;
      pp::BK(i, 1) = 50.0f;
    }
    bac_filter(1, 4 * (t.NPTS + 5));
    return bk(t.NPTS);
  };
  const std::vector<float> points_11_16 = filtered(true, 15.0f, 17.5f);
  struct region {
    bool equal_steps;
    float low, high;
    int first, last;  // the points left out
  };
  // In the table 14.6 to 17.9 holds the points from 15 to 17.5, which are 11 to 16. With constant
  // steps the limits go to the nearest points: 14.6 to 14.5, point 10, and 17.9 to 18, point 17.
  for (const region& c : {region{false, 15.0f, 17.5f, 11, 16}, region{false, 14.6f, 17.9f, 11, 16},
                          region{true, 14.6f, 17.9f, 10, 17}, region{true, 14.5f, 17.0f, 10, 15}}) {
    SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high) + (c.equal_steps ? " steps" : " table"));
    const std::vector<float> got = filtered(c.equal_steps, c.low, c.high);
    // The same points given as limits that lie exactly on them, with constant steps, so no
    // rounding rule takes part in the expected result.
    const std::vector<float> want = filtered(true, x[static_cast<std::size_t>(c.first - 1)], x[static_cast<std::size_t>(c.last - 1)]);
    EXPECT_EQ(got, want);
    // Equal to the first region's result exactly when the points are the same. Without this a
    // filter that ignored the region would pass the check above.
    EXPECT_EQ(got == points_11_16, c.first == 11 && c.last == 16);
  }
}

TEST_F(Background, NumericalProfileReadOnce) {
  pravon_inout::job_code = "job";
  // Three points and two tables: the two table positions, then for each point its offset followed
  // by an a, b pair for each table. The second point, split over two lines, has the pairs (5, 6)
  // and (7, 8), hence a[2][2] = 7.
  write_file("job.shp", "numerical profile\n 3 2\n 0.5\n 1.5\n -0.1 1 2 3 4\n 0.0 5 6\n 7 8\n 0.1 9 10 11 12\n");
  wo::read_numerical_profile();
  const auto& np = pp::refinement_state.numerical_profile;
  EXPECT_EQ(np.read, 1);
  EXPECT_EQ(np.n_pt, 3);
  EXPECT_EQ(np.n_tab, 2);
  EXPECT_EQ(np.position[2], 1.5f);
  EXPECT_EQ(np.dx[2], 0.0f);
  EXPECT_EQ(np.a[2][2], 7.0f);
  EXPECT_EQ(np.b[3][2], 12.0f);
  // The flag read is already 1, yet the next call opens the file again; it does not skip the work
  // by itself.
  write_file("job.shp", "numerical profile\n 151 1 0.0\n");
  fortio::capture_output out;
  EXPECT_THROW(wo::read_numerical_profile(), pravon_inout::program_stop);
  EXPECT_EQ(out.lines().back(), " => Too many points in numerical profile!");
  // Without job.shp the reader turns to global.shp, so that is the name in the message when
  // neither exists.
  std::filesystem::remove("job.shp");
  EXPECT_THROW(wo::read_numerical_profile(), pravon_inout::program_stop);
  EXPECT_EQ(out.lines().back(), " => Error opening file: global.shp Unit:24");
}

TEST_F(Background, CorrectionFiles) {
  pravon_inout::job_code = "job";
  pp::pattern_state& t = grid(1, {10.0f, 20.0f}, true);
  // Form 1 lists position and correction on each line and gives no count; n_cor comes from the
  // lines found.
  t.Cor = 1;
  write_file("job.cor", "title\n 10 1.0\n 20 1.5\n 30 2.0\n");
  wo::read_correction_file(1);
  EXPECT_EQ(t.n_cor, 3);
  EXPECT_EQ(t.cor_x[3], 30.0f);
  EXPECT_EQ(t.cor_c[2], 1.5f);
  t.Cor = 2;
  // Form 2 has a header of mode, function and number of coefficients. In mode 2 each line holds
  // the coefficient, stored in cor_c, and then a second value, stored in cor_x: the reverse of the
  // column order of form 1.
  write_file("job.cor", "title\n 2 1 2\n 1.5 0.1\n 0.25 0.02\n");
  wo::read_correction_file(1);
  EXPECT_EQ(t.cor_mode, 2);
  EXPECT_EQ(t.cor_function, 1);
  EXPECT_EQ(t.n_cor, 2);
  EXPECT_EQ(t.cor_c[1], 1.5f);
  EXPECT_EQ(t.cor_x[1], 0.1f);
  EXPECT_EQ(t.cor_c[2], 0.25f);
  EXPECT_EQ(t.cor_x[2], 0.02f);
  // Mode 1 has coefficients alone, and they may run over several lines: the third one, 6, stands
  // on a line of its own.
  write_file("job.cor", "title\n 1 1 3\n 4 5\n 6\n");
  wo::read_correction_file(1);
  EXPECT_EQ(t.cor_mode, 1);
  EXPECT_EQ(t.cor_c[3], 6.0f);
}

}  // namespace
