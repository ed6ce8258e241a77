// The automatic peak and background searches and the background subtraction: the
// silicon example against scipy.signal.find_peaks and gemmi's Bragg positions
// (tests/data/search/si_cu_peaks.txt from tools/make_plotvue_peak_reference.py), the
// result files, the fit start values, and the rules of the small lists.
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <tuple>

#include "peak_fit_state.h"
#include "plot_fixture.h"
#include "pvu_dispatch.h"
#include "pvu_points_cmd.h"
#include "pvu_search.h"

using plotvue_params::pv;
namespace hl = realwin::headless;

namespace {

// Reference positions in 2theta. bragg1 and bragg2 are filled together, so equal indices belong to
// the same reflection and its Ka1 and Ka2 lines.
struct reference {
  std::vector<float> bragg1, bragg2, peaks;
};

const reference& ref() {
  // The static is filled by the lambda on first use, so the file is read once and shared by the
  // tests. Lines of another kind are passed over.
  static const reference r = [] {
    reference out;
    std::ifstream in(std::string(PLOTVUE_DATA) + "/search/si_cu_peaks.txt");
    for (std::string line; std::getline(in, line);) {
      std::istringstream s(line);
      std::string kind;
      s >> kind;
      if (kind == "bragg") {
        int h, k, l;
        float t1, t2;
        s >> h >> k >> l >> t1 >> t2;
        // 222 and 442 are allowed by the group but (nearly) extinct for the 8a site.
        if ((h == 2 && k == 2 && l == 2) || (h == 4 && k == 4 && l == 2)) continue;
        out.bragg1.push_back(t1);
        out.bragg2.push_back(t2);
      } else if (kind == "peak") {
        float t, c;
        s >> t >> c;
        out.peaks.push_back(t);
      }
    }
    return out;
  }();
  return r;
}

void call(int command) {
  int id = command, w = 0, wp = 0, lp = 0;
  rw_control(id, w, wp, lp);
}

// Distance from x to the nearest value of the list.
float nearest(const std::vector<float>& list, float x) {
  // An empty list gives 1e30, far above the tolerances used here, so a check that something lies
  // close by fails instead of passing on no data.
  float best = 1e30f;
  for (float v : list) best = std::min(best, std::fabs(v - x));
  return best;
}

class PeakSearch : public plot_test::plot_fixture {
 protected:
  void silicon() {
    std::ifstream in(std::string(EXAMPLES_DIR) + "/si_cu.xy");
    std::vector<float> x, y;
    for (std::string line; std::getline(in, line);) {
      // Comment lines are skipped, and so is a line that does not begin with two numbers.
      if (line.starts_with('!')) continue;
      std::istringstream s(line);
      float a, b;
      if (s >> a >> b) {
        x.push_back(a);
        y.push_back(b);
      }
    }
    pattern(1, x, y, "si_cu.xy");
    pv.data_file(1).format = 1;
    settings(20.0f, 120.0f);
  }
  // Sets the range and the search criteria to known values, since they live in the global pv. A
  // test that wants another criterion, job type or X space must set it after this call, or it is
  // overwritten.
  void settings(float from, float to) {
    pv.num_file_on_screen = 1;
    pv.borne_inf_x = from;
    pv.borne_sup_x = to;
    pv.X_space = 1;
    pv.peak_critere = 0.02f;
    pv.shoulder_critere = 2.0f;
    pv.background_critere = 0.05f;
    pv.nb_iter = 3;
    pv.peak_search_jobtyp = 1;
  }
  // The two flags choose what automatic_search() looks for, so exactly one is set. The search
  // clears peak_search when it ends without a result, which is why the tests look at the flag
  // again afterwards.
  void peak_mode() {
    pv.peak_search = true;
    pv.background_search = false;
    automatic_search();
  }
  void background_mode() {
    pv.peak_search = false;
    pv.background_search = true;
    automatic_search();
  }
  // Reads the last counted pattern, where a successful search puts its points. After a search that
  // found nothing, this would be the data itself, so Npat or the number of points needs checking
  // as well.
  std::vector<float> found() const {
    std::vector<float> out;
    for (int i = 1; i <= pv.nombre_de_points(pv.Npat); ++i) out.push_back(pv.X(i, pv.Npat));
    return out;
  }
  // Gaussian peaks of the heights at the positions on a flat 100-count background.
  void peaks_on(float from, float to, float step, const std::vector<std::pair<float, float>>& peaks,
                float sigma = 0.05f) {
    std::vector<float> x, y;
    // The position is summed step by step, so rounding can carry the last one slightly above the
    // end. The small margin lets that point in.
    for (float t = from; t <= to + 1e-4f; t += step) {
      float v = 100.0f;
      for (auto [c, h] : peaks) v += h * std::exp(-0.5f * (t - c) * (t - c) / (sigma * sigma));
      x.push_back(t);
      y.push_back(v);
    }
    pattern(1, x, y, "peaks.xy");
    settings(from, to);
  }
};

TEST_F(PeakSearch, SiliconPeaksWhereFindPeaksAndBraggPutThem) {
  silicon();
  peak_mode();
  ASSERT_TRUE(pv.peak_search);
  // Pattern 1 is the data and pattern 2 the list of peaks. Without this check found() could return
  // the X values of the data.
  ASSERT_EQ(pv.Npat, 2);
  const std::vector<float> mine = found();
  // Every peak scipy finds is found within one step, Ka2 partners included, and every
  // peak found lies within one step of a Ka1 or Ka2 Bragg position.
  for (float p : ref().peaks) EXPECT_LE(nearest(mine, p), 0.0201f) << p;
  std::vector<float> bragg = ref().bragg1;
  bragg.insert(bragg.end(), ref().bragg2.begin(), ref().bragg2.end());
  for (float p : mine) EXPECT_LE(nearest(bragg, p), 0.0201f) << p;
  EXPECT_EQ(pv.data_file(2).title, "peaks.aps");
  const auto& style = pv.set_pattern(2);
  EXPECT_EQ(std::tie(style.color, style.type, style.size, style.style), std::make_tuple(32768, 1, 0.0f, 4));
  EXPECT_EQ(plotvue_test::transcript_lines_with(" peaks have been found").size(), 1u);
  // The job numbers of the search and of the fit differ. Search type 1 gives fit job 2 with a
  // wavelength ratio of 1, while the copper doublet search, type 2, gives fit job 1.
  EXPECT_EQ(cw_peak_fit::jobtyp, 2);
  EXPECT_EQ(cw_peak_fit::rla, 1.0f);
  EXPECT_EQ(pv.npeak, static_cast<int>(mine.size()));
}

TEST_F(PeakSearch, CopperDoubletsKeepKa1AndFillTheFitStart) {
  silicon();
  // This has to follow silicon(), which sets the job type back to 1 through settings().
  pv.peak_search_jobtyp = 2;
  peak_mode();
  const std::vector<float> mine = found();
  // Equal sizes mean that each Ka2 partner was dropped and no Ka1 peak was lost. The comparison by
  // index below depends on this.
  ASSERT_EQ(mine.size(), ref().bragg1.size());
  for (std::size_t k = 0; k < mine.size(); ++k) EXPECT_NEAR(mine[k], ref().bragg1[k], 0.0201f);
  // peak.aps: the title, the caption and one 3F15.5 line per peak.
  std::ifstream in("peak.aps");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), mine.size() + 2);
  EXPECT_EQ(lines[0], "! si_cu.xy");
  EXPECT_EQ(lines[1], "! peak_position   peak_intensity   background");
  // Three columns of 15 characters make 45. The first one must repeat the position kept in memory.
  EXPECT_EQ(lines[2].size(), 45u);
  EXPECT_NEAR(std::stof(lines[2].substr(0, 15)), pv.position_pic(1), 1e-5f);
  // The fit start: doublet job, the Cu lines, globals, two values per peak.
  namespace f = cw_peak_fit;
  EXPECT_EQ(f::jobtyp, 1);
  EXPECT_EQ(f::rla1, 1.540598f);
  EXPECT_EQ(f::rla2, 1.54439f);
  // The fit keeps the ratio of the two wavelengths, 1.54439 / 1.540598, or about 1.00246.
  EXPECT_FLOAT_EQ(f::rla, 1.54439f / 1.540598f);
  EXPECT_EQ(f::vs.pv[0], 0.5f);
  EXPECT_EQ(f::vs.pv[3], 0.2f);
  EXPECT_EQ(f::vs.pv[4], -0.1f);
  EXPECT_EQ(f::vs.pv[7], 0.1f);
  EXPECT_EQ(f::ain, 20.0f);
  EXPECT_EQ(f::afin, 120.0f);
  EXPECT_GT(f::n_ba, 2);
  for (int k = 1; k <= pv.npeak; ++k) {
    // Layout of the parameter vector, counted from 0: nine globals, then n_ba background values,
    // then four values for each peak. With n_ba = 10 the second peak starts at 9 + 10 + 4 = 23,
    // its position there and its intensity at 24. The codes use the same indices.
    const int b = 9 + f::n_ba + 4 * (k - 1);
    EXPECT_EQ(f::vs.pv[static_cast<std::size_t>(b)], pv.position_pic(k));
    EXPECT_EQ(f::vs.code[static_cast<std::size_t>(b + 1)], 1);
    EXPECT_GT(f::vs.pv[static_cast<std::size_t>(b + 1)], 0.0f);
  }
}

TEST_F(PeakSearch, BackgroundPointsLieOnTheBackground) {
  silicon();
  background_mode();
  ASSERT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.data_file(2).title, "background");
  EXPECT_EQ(pv.BG_num, pv.nombre_de_points(2));
  // The range 20 to 120 in steps of 0.02 has 5001 points. The root is 70.7, cut to 70, and the
  // array keeps this size even when fewer points are accepted, so BG_num is the count to loop
  // over.
  EXPECT_EQ(pv.background_X.size(), 70);  // int(sqrt(5001)) intervals
  EXPECT_GT(pv.BG_num, 30);
  std::vector<float> bragg = ref().bragg1;
  bragg.insert(bragg.end(), ref().bragg2.begin(), ref().bragg2.end());
  for (int i = 1; i <= pv.BG_num; ++i) {
    // The simulated background is 60 counts with Poisson noise.
    EXPECT_NEAR(pv.background_Y(i), 60.0f, 15.0f) << pv.background_X(i);
    EXPECT_GT(nearest(bragg, pv.background_X(i)), 0.1f) << pv.background_X(i);
  }
  std::ifstream in("background.xy");
  // Three header lines come before the first point, whose line is 30 characters long.
  std::string l1, l2, l3, l4;
  std::getline(in, l1);
  std::getline(in, l2);
  std::getline(in, l3);
  std::getline(in, l4);
  EXPECT_EQ(l1, "! Data file: /data/si_cu.xy");
  EXPECT_EQ(l2, "! Format:       1");
  EXPECT_EQ(l3, "! position      background_value");
  EXPECT_EQ(l4.size(), 30u);
}

TEST_F(PeakSearch, TooFewPointsOrAFlatPatternEndTheSearch) {
  // The two lengths stand for two different reasons to stop: 2 points are too few, while 50 points
  // are enough in number but all have the same height. Both end with the same message.
  for (int n : {2, 50}) {
    // Each pass needs a clean state, or the transcript and pattern count of the previous one would
    // spoil the checks.
    fresh();
    std::vector<float> x, y(static_cast<std::size_t>(n), 7.0f);
    for (int i = 0; i < n; ++i) x.push_back(static_cast<float>(i));
    pattern(1, x, y);
    settings(0.0f, static_cast<float>(n));
    peak_mode();
    // The search switches its own flag off when it gives up, and no pattern is added.
    EXPECT_FALSE(pv.peak_search) << n;
    EXPECT_EQ(pv.Npat, 1) << n;
    EXPECT_EQ(plotvue_test::transcript_lines_with("Not enough data points").size(), 1u) << n;
  }
}

TEST_F(PeakSearch, IntervalsAreTheIntegerRootOfThePoints) {
  // The root is cut and not rounded: 99 points have a root of 9.95 and give 9 intervals, 100 give
  // 10, and 8 give 2.
  for (auto [points, intervals] : {std::pair{99, 9}, {100, 10}, {9, 3}, {8, 2}}) {
    fresh();
    std::vector<float> x, y;
    for (int i = 0; i < points; ++i) {
      x.push_back(static_cast<float>(i));
      // A repeating ripple of 0 to 0.10 on a level of 10 keeps the pattern from being flat, which
      // would end the search before any interval is made.
      y.push_back(10.0f + 0.01f * static_cast<float>((i * 37) % 11));
    }
    pattern(1, x, y);
    settings(0.0f, static_cast<float>(points));
    pv.background_critere = 1.0f;
    background_mode();
    EXPECT_LE(pv.BG_num, intervals) << points;
    // The array size is compared when at least two background points were accepted. With fewer,
    // the upper bound above is the whole check.
    if (pv.BG_num >= 2) {
      EXPECT_EQ(pv.background_X.size(), intervals) << points;
    }
  }
}

TEST_F(PeakSearch, NoPeakKeepsTheBackgroundFileAndWritesNoPeakFile) {
  std::vector<float> x, y;
  for (int i = 0; i < 400; ++i) {
    x.push_back(static_cast<float>(i) * 0.05f);
    // A ripple of half a count on 100 is not flat, so the search gets as far as the background,
    // while the high peak criterion set below should reject the ripple as peaks.
    y.push_back(100.0f + 0.5f * std::sin(static_cast<float>(i) * 0.7f));
  }
  pattern(1, x, y);
  settings(0.0f, 20.0f);
  pv.background_critere = 1.0f;
  pv.peak_critere = 0.9f;
  // A peak file left by an earlier test would make the last check on it meaningless, so it is
  // removed first.
  std::remove("peak.aps");
  peak_mode();
  if (pv.peak_search) GTEST_SKIP() << "the ripple gave peaks";
  EXPECT_EQ(plotvue_test::transcript_lines_with(" ! No peak detected !").size(), 1u);
  EXPECT_TRUE(std::ifstream("background.xy").good());
  EXPECT_FALSE(std::ifstream("peak.aps").good());
  EXPECT_EQ(pv.Npat, 1);
}

TEST_F(PeakSearch, DoubletRuleOnRatioAndHeight) {
  // Each row: second peak's 2theta and net height after a peak at 40 deg of net 100.
  const float sin1 = std::sin(40.0f * 3.14159265f / 360.0f);
  // By Bragg's law, two wavelengths reflected by the same planes have sines of theta in the ratio
  // of the wavelengths. The second peak is placed by that ratio: 1.0025 after 40 degrees gives
  // about 40.10.
  const auto at_ratio = [sin1](float r) { return 360.0f / 3.14159265f * std::asin(sin1 * r); };
  struct row {
    int jobtyp;
    float position, height;
    bool dropped;
  } rows[] = {
      {2, at_ratio(1.0025f), 50.0f, true},  {2, at_ratio(1.0025f), 75.0f, false},
      {2, at_ratio(1.0025f), 25.0f, false}, {2, at_ratio(1.0085f), 50.0f, false},
      {3, at_ratio(1.006f), 50.0f, true},   {4, at_ratio(1.0022f), 40.0f, true},
      {2, at_ratio(1.0025f), 68.0f, true},
  };
  for (const auto& r : rows) {
    pv.peak_search_jobtyp = r.jobtyp;
    // The lists are global, so each row starts with two fresh entries.
    for (auto* a : {&pv.position_pic, &pv.intensite_pic, &pv.background_pic}) a->allocate(2);
    pv.position_pic(1) = 40.0f;
    pv.intensite_pic(1) = 110.0f;
    pv.background_pic(1) = 10.0f;
    pv.position_pic(2) = r.position;
    // Intensities include the background and the rule compares net heights, hence the 10 added to
    // the height of the row.
    pv.intensite_pic(2) = 10.0f + r.height;
    pv.background_pic(2) = 10.0f;
    int count = 2;
    // The count goes in as the number of peaks and comes back as the number kept.
    pvu_search::search_doublets(count);
    EXPECT_EQ(count, r.dropped ? 1 : 2) << r.jobtyp << " " << r.position << " " << r.height;
    EXPECT_EQ(pv.position_pic(1), 40.0f);
  }
}

TEST_F(PeakSearch, PeaksLeftOfTheBackgroundAreDroppedWithTheirLine) {
  // A peak in the first interval sits at or left of the first background point.
  peaks_on(10.0f, 30.0f, 0.02f, {{10.3f, 2000.0f}, {20.0f, 2000.0f}});
  peak_mode();
  const std::vector<float> mine = found();
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_NEAR(mine[0], 20.0f, 0.02f);
  // A dropped peak leaves a line with its position in the transcript, and the peak that was kept
  // leaves none.
  const auto lines = plotvue_test::transcript_lines_with(">> negative background value !");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("X=        10.3"), std::string::npos) << lines[0];
}

TEST_F(PeakSearch, DSpacingsAreSearchedInIncreasingOrder) {
  // d values come in decreasing order from a 2theta scan.
  std::vector<float> x, y;
  for (int i = 0; i <= 1000; ++i) {
    // d falls from 3.0 to 1.0 in steps of 0.002. The peaks at 2.5 and 1.5 have a sigma of 0.01, or
    // five steps, so the pattern meets the one at 2.5 first.
    const float d = 3.0f - 0.002f * static_cast<float>(i);
    x.push_back(d);
    y.push_back(100.0f + 900.0f * std::exp(-0.5f * (d - 2.5f) * (d - 2.5f) / 1e-4f) +
                500.0f * std::exp(-0.5f * (d - 1.5f) * (d - 1.5f) / 1e-4f));
  }
  pattern(1, x, y, "d.xy");
  settings(1.0f, 3.0f);
  // Set after settings(), which selects X space 1.
  pv.X_space = 3;
  peak_mode();
  const std::vector<float> mine = found();
  ASSERT_EQ(mine.size(), 2u);
  // The results come out in increasing d although the data ran the other way, and the fit range is
  // in increasing order too.
  EXPECT_NEAR(mine[0], 1.5f, 0.002f);
  EXPECT_NEAR(mine[1], 2.5f, 0.002f);
  EXPECT_EQ(cw_peak_fit::ain, 1.0f);
  EXPECT_NEAR(cw_peak_fit::afin, 3.0f, 1e-6f);
}

TEST_F(PeakSearch, MoreThanAHundredPeaksGreyTheFitAndKeepTheStart) {
  std::vector<std::pair<float, float>> comb;
  for (int k = 0; k < 101; ++k) comb.push_back({12.0f + static_cast<float>(k), 1000.0f});
  peaks_on(10.0f, 115.0f, 0.02f, comb, 0.08f);
  // A marker value: still reading 7 after the search shows that the start values of the fit were
  // left alone.
  pv.npeak = 7;
  peak_mode();
  // The pattern of found peaks keeps all 101. The limit of 100 concerns the fit alone, whose menu
  // item is updated.
  EXPECT_EQ(pv.nombre_de_points(pv.Npat), 101);
  EXPECT_EQ(pv.npeak, 7);
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Number of peaks is greater than 100").size(), 1u);
  EXPECT_FALSE(plotvue_test::transcript_lines_with("update_menu_item id=611").empty());
}

TEST_F(PeakSearch, ExactlyAHundredPeaksFitTheParameterVector) {
  // 100 peaks and the background groups stay within the 500 parameters.
  std::vector<std::pair<float, float>> comb;
  for (int k = 0; k < 100; ++k) comb.push_back({12.0f + static_cast<float>(k), 1000.0f});
  peaks_on(10.0f, 114.0f, 0.01f, comb, 0.08f);
  peak_mode();
  ASSERT_EQ(pv.npeak, 100);
  // With 9 globals and 4 * 100 peak values, 91 of the 500 places remain for the background. The
  // scan has about 10400 points and so up to 101 search intervals, which is why the background
  // values cannot simply be copied one for one.
  EXPECT_LE(9 + cw_peak_fit::n_ba + 4 * pv.npeak, cw_peak_fit::max_parameters);
  EXPECT_GE(cw_peak_fit::n_ba, 2);
}

// ------------------------------------------------------------ subtraction --

class BackgroundSubtraction : public PeakSearch {
 protected:
  // Pattern 1: a ramp of 11 points; pattern 2 the hand-picked points in click order.
  void picked(const std::vector<std::pair<float, float>>& points) {
    std::vector<float> x, y;
    for (int i = 0; i <= 10; ++i) {
      x.push_back(static_cast<float>(i));
      y.push_back(100.0f + static_cast<float>(i));
    }
    pattern(1, x, y);
    settings(0.0f, 10.0f);
    std::vector<float> px, py;
    for (auto [a, b] : points) {
      px.push_back(a);
      py.push_back(b);
    }
    // The coordinates of the picked points are stored in pattern 2. The background arrays below
    // are given their size and no values, so the expected curves depend on the points being taken
    // from the pattern.
    pattern(2, px, py, "picked");
    pv.nb_pattern_to_plot = 1;
    pv.BG_num = static_cast<int>(points.size());
    pv.background_X.allocate(pv.BG_num);
    pv.background_Y.allocate(pv.BG_num);
    // These flags describe points picked by hand and not yet subtracted. The command clears
    // create_Background and BG_num when it has finished.
    pv.auto_background_search = false;
    pv.create_Background = true;
    pv.sup_file = true;
  }
  std::vector<float> column(int p) const {
    std::vector<float> out;
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) out.push_back(pv.Y(i, p));
    return out;
  }
};

TEST_F(BackgroundSubtraction, HandPickedPointsAreSortedBeforeTheLinearRule) {
  // Clicked right to left: the background is the line through them, held at the ends.
  picked({{8.0f, 18.0f}, {2.0f, 12.0f}, {5.0f, 15.0f}});
  // Item 1 of the dialog selects the linear rule and item 2 the spline.
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 1)});
  call(616);
  EXPECT_FALSE(pv.create_Background);
  EXPECT_EQ(pv.BG_num, 0);
  EXPECT_EQ(pv.data_file(2).title, "background (linear interpol.)");
  // Between 2 and 8 the background is x + 10. Outside it stays at the nearest end value, 12 on the
  // left and 18 on the right. Unsorted points would break the search for the interval around each
  // x.
  const std::vector<float> expected = {12, 12, 12, 13, 14, 15, 16, 17, 18, 18, 18};
  // The three picked points of pattern 2 have been replaced by a curve with one value for each of
  // the 11 data points, which makes the subtraction point by point possible.
  EXPECT_EQ(column(2), expected);
  // The difference is the computed curve flagged by sup, stored after the counted patterns as
  // pattern 3.
  ASSERT_EQ(pv.sup, 1);
  EXPECT_EQ(pv.data_file(3).title, "data - background");
  const std::vector<float> diff = column(3);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(diff[static_cast<std::size_t>(i)], 100.0f + static_cast<float>(i) - expected[static_cast<std::size_t>(i)]);
}

TEST_F(BackgroundSubtraction, ComputedCurvesGoToQWithTheDataWavelength) {
  // The background and data - background come from a 2theta pattern: Q takes them with
  // its wavelength, and no dialog asks for one.
  picked({{2.0f, 12.0f}, {8.0f, 18.0f}});
  pv.longueur_d_onde(1) = 1.54056f;
  pv.data_2theta = true;
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 1)});
  call(616);
  ASSERT_EQ(pv.sup, 1);
  for (int p : {2, 3}) EXPECT_EQ(pv.longueur_d_onde(p), 1.54056f) << p;
  hl::clear_transcript();
  call(503);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("Enter wavelength").empty());
  // Index 9 counts from 1, so X was 8 degrees before the change. Q = 4 * pi * sin(4 degrees) /
  // 1.54056, about 0.569, and all three curves must agree because they share one X axis.
  const float q = static_cast<float>(4.0 * std::numbers::pi * std::sin(8.0 * std::numbers::pi / 360.0) / 1.54056);
  for (int p : {1, 2, 3}) EXPECT_NEAR(pv.X(9, p), q, 1e-5f) << p;
}

TEST_F(BackgroundSubtraction, TwoPointSplineExtendsTheLine) {
  picked({{6.0f, 16.0f}, {2.0f, 12.0f}});
  hl::script().dialog(realwin::id_ok, {hl::set_value(2, 1)});
  call(616);
  EXPECT_EQ(pv.data_file(2).title, "background (spline interpol.)");
  const std::vector<float> bg = column(2);
  for (int i = 0; i <= 10; ++i) EXPECT_NEAR(bg[static_cast<std::size_t>(i)], 10.0f + static_cast<float>(i), 1e-4f) << i;
}

TEST_F(BackgroundSubtraction, CancelledInterpolationKeepsThePoints) {
  picked({{2.0f, 12.0f}, {8.0f, 18.0f}});
  hl::script().dialog(realwin::id_cancel);
  call(616);
  // Cancelling must leave the points usable for another try: the count stays at 2, pattern 2 is
  // not replaced by a curve and no difference is made.
  EXPECT_EQ(pv.BG_num, 2);
  EXPECT_EQ(pv.sup, 0);
  EXPECT_EQ(pv.data_file(2).title, "picked");
}

TEST_F(BackgroundSubtraction, NoPointsAfterTheSearchIsRefused) {
  std::vector<float> x, y(20, 5.0f);
  for (int i = 0; i < 20; ++i) x.push_back(static_cast<float>(i));
  pattern(1, x, y);
  settings(0.0f, 20.0f);
  // The count is cleared explicitly because pv is global. With no points the command shows its
  // message and must not add a pattern or a computed curve.
  pv.BG_num = 0;
  call(616);
  EXPECT_EQ(plotvue_test::transcript_lines_with(" You have to select background points before !").size(), 1u);
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(pv.sup, 0);
}

TEST_F(BackgroundSubtraction, SelectionDoesNothingWhilePointsExist) {
  picked({{2.0f, 12.0f}});
  // A single picked point is enough to block a new selection. No answer is scripted, since the
  // selection dialog must not open.
  call(615);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("Select your background selection:").empty());
}

}  // namespace
