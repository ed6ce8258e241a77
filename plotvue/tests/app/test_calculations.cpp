// The calculations on the loaded patterns, against independent references (numpy, scipy,
// gemmi, periodictable: tests/data/calc/calc_reference.txt from
// tools/make_plotvue_calc_reference.py): arithmetic, filters, integration, centroids,
// line fit, wavelength change, normalisation, and the calculators.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "TSLB_reflct_util.h"
#include "fortio.h"
#include "macros.h"
#include "TSLB_symmetry.h"
#include "plot_fixture.h"
#include "pvu_calc.h"
#include "pvu_calc_cmd.h"
#include "pvu_dispatch.h"

using plotvue_params::pv;
namespace hl = realwin::headless;

namespace {

// The reference file: one named row of values per line ("fourier 3 128 ..." keeps its
// leading words as the key "fourier 3 128").
struct reference {
  std::map<std::string, std::vector<double>> rows;
  std::vector<std::vector<std::string>> words;  // every line as words
  const std::vector<double>& at(const std::string& key) const { return rows.at(key); }
};

const reference& ref() {
  static const reference r = [] {
    reference out;
    std::ifstream in(std::string(PLOTVUE_DATA) + "/calc/calc_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with('#')) continue;
      std::istringstream s(line);
      std::vector<std::string> w;
      for (std::string t; s >> t;) w.push_back(t);
      out.words.push_back(w);
      const std::size_t key_words = w[0] == "fourier" ? 3 : w[0] == "smooth" ? 2 : 1;
      std::string key = w[0];
      for (std::size_t k = 1; k < key_words; ++k) key += " " + w[k];
      std::vector<double> v;
      for (std::size_t k = key_words; k < w.size(); ++k) v.push_back(std::atof(w[k].c_str()));
      if (w[0] != "weight" && w[0] != "volume" && w[0] != "integrate" && w[0] != "spacegroup") out.rows[key] = v;
    }
    return out;
  }();
  return r;
}

std::vector<float> as_float(const std::vector<double>& v) { return {v.begin(), v.end()}; }

void call(int command) {
  int id = command, w = 0, wp = 0, lp = 0;
  rw_control(id, w, wp, lp);
}

class Calculations : public plot_test::plot_fixture {
 protected:
  void reference_pattern() { pattern(1, as_float(ref().at("x")), as_float(ref().at("y")), "peak.dat"); }
  std::vector<float> computed_y() const {
    std::vector<float> out;
    const int s = pv.Npat + 1;
    for (int i = 1; i <= pv.nombre_de_points(s); ++i) out.push_back(pv.Y(i, s));
    return out;
  }
  std::vector<float> computed_x() const {
    std::vector<float> out;
    const int s = pv.Npat + 1;
    for (int i = 1; i <= pv.nombre_de_points(s); ++i) out.push_back(pv.X(i, s));
    return out;
  }
  static std::vector<std::string> window_lines(const std::string& text_start) {
    return plotvue_test::transcript_lines_with(text_start);
  }
};

}  // namespace

// ---------------------------------------------------------------------- arithmetic --

// The sum keeps the reference grid; a point 0.006 off the grid is left out; a pattern of
// another length does not count.  The average divides each point by the patterns that
// reached it (a point only two of three reached is their mean, not two thirds of it).
TEST_F(Calculations, SumAndAverageOnTheReferenceGrid) {
  pattern(1, {10, 11, 12}, {1, 2, 3}, "a.xy");
  pattern(2, {10, 11.006f, 12}, {10, 20, 30}, "b.xy");
  pattern(3, {10, 11, 12}, {100, 200, 300}, "c.xy");
  pattern(4, {10, 11}, {1000, 2000}, "d.xy");
  pv.sup_file = true;
  call(601);
  EXPECT_EQ(pv.sup, 1);
  EXPECT_EQ(computed_x(), (std::vector<float>{10, 11, 12}));
  EXPECT_EQ(computed_y(), (std::vector<float>{111, 202, 333}));
  EXPECT_EQ(pv.data_file(5).title, "summed_curve");
  call(603);
  EXPECT_EQ(pv.data_file(5).title, "averaged_curve");
  EXPECT_EQ(computed_y(), (std::vector<float>{37, 101, 111}));
  EXPECT_EQ(pv.sup_comment, "! Average curve: c.xy \\ ");

  // Only the reference with its length: the warning, no computed pattern.
  pv.trace_pattern(2) = pv.trace_pattern(3) = false;
  pv.log_file = true;
  hl::clear_transcript();
  call(601);
  EXPECT_EQ(pv.sup, 0);
  EXPECT_EQ(window_lines("message_box \"! X values are not identical !\" title=\"Summed curve\"").size(), 1u);
  EXPECT_NE(read_file("plotvue.log").find(" => WARNING: X values are not identical !\n \n"), std::string::npos);
}

// The difference matches B's points to A's within a quarter step: an extra point of B in
// the middle is skipped; on shifted or reversed grids the merge finds what the direct
// search of every later point finds.
TEST_F(Calculations, DifferenceMatchesPointsWithinAQuarterStep) {
  pattern(1, {1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}, "a.xy");
  pattern(2, {1, 2, 2.5f, 3, 4, 5}, {1, 2, 99, 3, 4, 5}, "b.xy");
  ASSERT_EQ(pvu_calc::difference(1, 2), 5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(pv.Y(i, 3), 9.0f * static_cast<float>(i));

  // the direct search of the description, as an oracle
  const auto direct = [](int a, int b) {
    std::vector<std::pair<float, float>> out;
    const int na = pv.nombre_de_points(a), nb = pv.nombre_de_points(b);
    for (int i = 1; i <= std::min(na, nb); ++i) {
      const float step = i == 1 ? pv.X(2, a) - pv.X(1, a) : pv.X(i, a) - pv.X(i - 1, a);
      const float t = std::fabs(0.25f * step);
      if (std::fabs(pv.X(i, a) - pv.X(i, b)) < t) {
        out.emplace_back(pv.X(i, a), pv.Y(i, a) - pv.Y(i, b));
        continue;
      }
      for (int m = static_cast<int>(out.size()) + 1; m <= nb; ++m)
        if (std::fabs(pv.X(i, a) - pv.X(m, b)) < t) {
          out.emplace_back(pv.X(m, b), pv.Y(i, a) - pv.Y(m, b));
          break;
        }
    }
    return out;
  };
  for (float sign : {1.0f, -1.0f}) {  // ascending, and descending as in d space
    std::vector<float> xa, ya, xb, yb;
    for (int i = 0; i < 200; ++i) {
      xa.push_back(sign * (10 + 0.02f * i));
      ya.push_back(static_cast<float>(i));
      if (i % 7 == 3) continue;  // B misses points and is shifted by a fraction of a step
      xb.push_back(sign * (10.003f + 0.02f * i));
      yb.push_back(static_cast<float>(i % 5));
      if (i % 11 == 0) {
        xb.push_back(sign * (10.011f + 0.02f * i));
        yb.push_back(77);
      }
    }
    pattern(1, xa, ya);
    pattern(2, xb, yb);
    const auto expected = direct(1, 2);
    const int k = pvu_calc::difference(1, 2);
    ASSERT_EQ(k, static_cast<int>(expected.size()));
    ASSERT_GT(k, 100);
    for (int i = 1; i <= k; ++i) {
      EXPECT_EQ(pv.X(i, 3), expected[static_cast<std::size_t>(i - 1)].first);
      EXPECT_EQ(pv.Y(i, 3), expected[static_cast<std::size_t>(i - 1)].second);
    }
  }
}

// 602: the second label gives B - A and its comment; cancelling drops the computed
// pattern; with three patterns plotted nothing is computed but an earlier curve is shown.
TEST_F(Calculations, DifferenceCommand) {
  pattern(1, {1, 2, 3}, {10, 20, 30}, "a.xy");
  pattern(2, {1, 2, 3}, {1, 2, 3}, "b.xy");
  pv.sup_file = true;
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 0), hl::set_value(2, 1)});
  call(602);
  EXPECT_EQ(pv.sup, 1);
  EXPECT_EQ(computed_y(), (std::vector<float>{-9, -18, -27}));
  EXPECT_EQ(pv.sup_comment, "! b.xy - a.xy");
  EXPECT_EQ(pv.data_file(3).title, "difference_curve");
  hl::script().dialog(realwin::id_cancel);
  call(602);
  EXPECT_EQ(pv.sup, 0);
  pattern(3, {1, 2, 3}, {0, 0, 0});
  pv.sup = 1;
  hl::clear_transcript();
  call(602);
  EXPECT_TRUE(window_lines("- Difference curve -").empty());
  EXPECT_EQ(window_lines("start_autopaint").size(), 1u);  // the earlier curve is drawn again
}

// 604: a Y coefficient of -2 acts as 1, a blank X field as 1; cancelling the second
// pattern's dialog leaves the first multiplied and the plot not redrawn.
TEST_F(Calculations, MultiplicationDialogs) {
  pattern(1, {1, 2}, {10, 20});
  pattern(2, {1, 2}, {10, 20});
  pattern(3, {1, 2}, {10, 20});
  pv.log_file = true;
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, ""), hl::set_text(4, "-2")});
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "2"), hl::set_text(4, "3")});
  hl::script().dialog(realwin::id_cancel);
  hl::clear_transcript();
  call(604);
  EXPECT_EQ(pv.X(2, 1), 2);
  EXPECT_EQ(pv.Y(2, 1), 20);
  EXPECT_EQ(pv.X(2, 2), 4);
  EXPECT_EQ(pv.Y(2, 2), 60);
  EXPECT_EQ(pv.Y(2, 3), 20);
  EXPECT_TRUE(window_lines("start_autopaint").empty());
  EXPECT_NE(read_file("plotvue.log").find("            2  2.0000  3.0000\n"), std::string::npos);
}

// --------------------------------------------------------------------------- filters --

// The Fourier filter against numpy's rfft with the filter's gain, the end line taken off
// and put back; a straight line passes unchanged; a window too wide for the work array
// is refused with its message and stores nothing.
TEST_F(Calculations, FourierFilterMatchesNumpy) {
  for (const std::string key : {"fourier 3 128", "fourier 10 128", "fourier 24 128"}) {
    SCOPED_TRACE(key);
    reference_pattern();
    const int width = std::stoi(key.substr(8));
    ASSERT_TRUE(pvu_calc::fourier_filtered_curve(1, width));
    const auto expected = ref().at(key);
    const auto got = computed_y();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 2e-3) << i;
  }
  std::vector<float> x, line;
  for (int i = 0; i < 100; ++i) x.push_back(static_cast<float>(i)), line.push_back(5.0f + 0.75f * static_cast<float>(i));
  pattern(1, x, line);
  ASSERT_TRUE(pvu_calc::fourier_filtered_curve(1, 8));
  const auto got = computed_y();
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], line[i], 1e-4f * line[i]);
  EXPECT_EQ(pv.sup_comment, "! pattern1.xy smoothed_curve with a window of  8 points");

  pv.sup = 0;
  hl::clear_transcript();
  EXPECT_FALSE(pvu_calc::fourier_filtered_curve(1, 200));  // M = 512 > 2 * 100
  EXPECT_EQ(pv.sup, 0);
  EXPECT_EQ(window_lines("M is too big! ....m =   1024  Maximun:    400").size(), 1u);
}

// Conventional smoothing against numpy.convolve with the 1-5-10 kernel and its
// renormalised ends; the comment counts the passes in two columns.
TEST_F(Calculations, SmoothingMatchesNumpy) {
  for (int niter : {1, 3}) {
    reference_pattern();
    pv.nb_iter = niter;
    pv.sup_file = true;
    pv.nb_pattern_to_plot = 1, pv.num_file_on_screen = 1;
    hl::script().dialog(realwin::id_ok);
    call(6061);
    const auto expected = ref().at("smooth " + std::to_string(niter));
    const auto got = computed_y();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-3) << i;
    EXPECT_EQ(pv.sup_comment, "! peak.dat smoothed_curve with  " + std::to_string(niter) + " iterations:");
    EXPECT_TRUE(pv.trace_pattern(2));
  }
}

// The derivative becomes the computed pattern: the slope of a straight line at the first
// n - 1 points.
TEST_F(Calculations, DerivativeOfALine) {
  pattern(1, {0, 1, 2, 3, 4}, {1, 3, 5, 7, 9});
  pv.sup_file = true, pv.num_file_on_screen = 1;
  call(605);
  EXPECT_EQ(pv.sup, 1);
  EXPECT_EQ(computed_x(), (std::vector<float>{0, 1, 2, 3}));
  for (float v : computed_y()) EXPECT_NEAR(v, 2.0f, 1e-5f);
  EXPECT_EQ(pv.data_file(2).title, "derivative_curve");
}

// ----------------------------------------------------------------------- integration --

// The integral above the picked background against numpy.trapz, its centroid, and its
// uncertainty propagated from the Jacobian (the sum of the interval errors was several
// times the true sigma).
TEST_F(Calculations, IntegrationMatchesTrapzAndPropagatedError) {
  const auto& sig = ref().at("sigma");
  for (const auto& w : ref().words) {
    if (w[0] != "integrate") continue;
    SCOPED_TRACE(w[1] + ".." + w[2]);
    reference_pattern();
    for (int i = 1; i <= 100; ++i) pv.sigY(i, 1) = static_cast<float>(sig[static_cast<std::size_t>(i - 1)]);
    int i1 = std::stoi(w[1]), i2 = std::stoi(w[2]);
    float l1 = std::stof(w[3]), l2 = std::stof(w[4]);
    const auto r = pvu_calc::integrate(1, i1, i2, l1, l2, true);
    EXPECT_NEAR(r.iint, std::stod(w[5]), 1e-4 * std::fabs(std::stod(w[5])) + 1e-3);
    EXPECT_NEAR(r.err, std::stod(w[6]), 1e-4 * std::stod(w[6]));
    EXPECT_NEAR(r.xc, std::stod(w[7]), 1e-4);
    EXPECT_NEAR(r.ipos + r.ineg, r.iint, 1e-2);
  }
}

// A triangle above a background picked at its feet: h w / 2, all positive, the centroid
// on its axis; a background above the data is all negative; the right limit picked first
// gives the same; data without raw sigma show no "+/-".
TEST_F(Calculations, IntegrationCases) {
  pattern(1, {0, 1, 2, 3, 4}, {10, 20, 30, 20, 10}, "sample.dat");
  int i1 = 1, i2 = 5;
  float l1 = 10, l2 = 10;
  auto r = pvu_calc::integrate(1, i1, i2, l1, l2, false);
  EXPECT_FLOAT_EQ(r.iint, 20 * 4 / 2.0f);
  EXPECT_FLOAT_EQ(r.ipos, r.iint);
  EXPECT_FLOAT_EQ(r.ineg, 0);
  EXPECT_FLOAT_EQ(r.xc, 2);
  EXPECT_FLOAT_EQ(r.breadth, 40.0f / 30.0f);
  i1 = 5, i2 = 1, l1 = 10, l2 = 10;
  EXPECT_FLOAT_EQ(pvu_calc::integrate(1, i1, i2, l1, l2, false).iint, 40);
  EXPECT_EQ(i1, 1);
  i1 = 1, i2 = 5, l1 = 50, l2 = 50;
  r = pvu_calc::integrate(1, i1, i2, l1, l2, false);
  EXPECT_LT(r.iint, 0);
  EXPECT_FLOAT_EQ(r.ineg, r.iint);

  // The command: one header per start in sample.INT, one line per integration; the
  // file closes when the mode ends.
  pv.num_file_on_screen = 1;
  pv.log_file = true;
  for (int run = 0; run < 2; ++run) {
    call(610);
    EXPECT_TRUE(pv.integration);
    pattern(2, {4, 0}, {10, 10});  // the two picks: right limit first
    pv.Npat = 1;
    int a = 5, b = 1;
    pv.file_.PEAKMOD = false;
    hl::clear_transcript();
    calcul_integration(a, b);
    EXPECT_TRUE(window_lines("+/-").empty());
    EXPECT_EQ(window_lines("   . integrated intensity =        40.00").size(), 1u);
    EXPECT_EQ(pv.X(1, 2), 0);  // the picks follow the exchanged limits
    end_integration();
    EXPECT_FALSE(pvu_calc::integration_file_open());
  }
  const std::string header =
      "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part\n";
  const std::string line = "      0.00      4.00      2.00     10.00     10.00          40.00          40.00           0.00\n";
  EXPECT_EQ(read_file("sample.INT"), header + line + header + line);
}

// ------------------------------------------------------------------------- centroids --

// A symmetric Gaussian peak on a flat background: the centroid at its top, the net height
// there, the raw sum of the points above the background, a FWHM close to 2.3548 sigma;
// two calls leave one window.  In d space the interpolation looks for the first point at
// or below the centroid.
TEST_F(Calculations, CentroidOfAGaussianPeak) {
  std::vector<float> x, y;
  for (int i = 0; i <= 400; ++i) {
    x.push_back(10 + 0.01f * static_cast<float>(i));
    y.push_back(50 + 1000 * std::exp(-0.5f * std::pow((x.back() - 12) / 0.2f, 2.0f)));
  }
  for (bool d_space : {false, true}) {
    // in d space the points run in decreasing X
    if (d_space) std::reverse(x.begin(), x.end()), std::reverse(y.begin(), y.end());
    pattern(1, x, y);
    const auto r = pvu_calc::centroid(1, 10, 14, d_space);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.xc, 12, 1e-3);
    EXPECT_NEAR(r.ic, 1000, 1);
    EXPECT_NEAR(r.fwhm, 2.3548f * 0.2f, 2e-3);
    EXPECT_NEAR(r.bgmax, 50, 0.1);
    float above = 0;
    for (float v : y) above += v > r.background(12) ? v : 0;
    EXPECT_NEAR(r.iint, above, 1);
  }
  pv.num_file_on_screen = 1;
  pv.centroide = true;
  dessin();
  const int first = pv.centroide_window;
  dessin();
  pv.centroide = false;
  EXPECT_TRUE(realwin::window_exists(pv.centroide_window));
  EXPECT_FALSE(realwin::window_exists(first));  // replaced, not piled up
  EXPECT_FALSE(pvu_calc::centroid(1, 10, 10.015f, false).ok);  // two points only
}

// ------------------------------------------------------------------------- line fit --

// The unweighted line against scipy's linregress; the window names the slope a and the
// intercept b; an average size-strain plot adds the apparent size and strain.
TEST_F(Calculations, LineFitMatchesLinregress) {
  const auto lx = as_float(ref().at("linx")), ly = as_float(ref().at("liny"));
  const auto& e = ref().at("linregress");
  pattern(1, lx, ly, "ass.ass");
  pv.num_file_on_screen = 1, pv.ASS_plot = true, pv.file_name = "ass.ass";
  hl::script().dialog(realwin::item_yes);
  call(620);
  float a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0;
  pvu_calc::line_fit(lx.data(), ly.data(), nullptr, static_cast<int>(lx.size()), 0, a, b, siga, sigb, chi2);
  EXPECT_NEAR(a, e[0], 1e-5);
  EXPECT_NEAR(b, e[1], 1e-5);
  EXPECT_NEAR(siga, e[2], 1e-6);
  EXPECT_NEAR(sigb, e[3], 1e-6);
  EXPECT_NEAR(chi2, e[4], 1e-6);
  const auto lines = realwin::scroll_lines(pv.linear_fit_window);
  EXPECT_EQ(lines[8], "      a = " + fortio::edit("F10.5", b));
  EXPECT_EQ(lines[9], "      b = " + fortio::edit("F10.5", a));
  EXPECT_EQ(lines[16], " ===> Apparent size (A) = 1000./a   : " + fortio::edit("F8.2", 1000 / b));
  EXPECT_EQ(pv.nombre_de_points(2), static_cast<int>(lx.size()) + 1);
  EXPECT_FLOAT_EQ(pv.Y(3, 2), a + b * lx[2]);
  EXPECT_EQ(pv.data_file(2).title, "linear fit");
  // deselected points drop out of every sum
  pv.fit_point(1) = false;
  pvu_calc::line_fit(lx.data(), ly.data(), nullptr, static_cast<int>(lx.size()), 0, a, b, siga, sigb, chi2);
  EXPECT_NE(a, static_cast<float>(e[0]));
}

// ------------------------------------------------ wavelength and normalisation --

TEST_F(Calculations, WavelengthChangeAndNormalisation) {
  EXPECT_EQ(pvu_calc::nwl_file_name("/d/sample.dat"), "/d/sample.NWL");
  EXPECT_EQ(pvu_calc::nwl_file_name("a.b.dat"), "a.b.NWL");
  EXPECT_EQ(pvu_calc::nwl_file_name("plain"), "plain.NWL");
  pattern(1, {20, 60, 100, 140}, {1, 2, 3, 4}, "sample.dat");
  pv.data_file(1).name = "sample.dat";
  EXPECT_EQ(pvu_calc::change_wavelength(1, 2, 1.5406f, 1.5406f, "same.NWL"), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(pv.X(i, 2), pv.X(i, 1), 2e-4f);
  // a longer wavelength drops the points beyond 180 degrees
  EXPECT_EQ(pvu_calc::change_wavelength(1, 2, 1.5406f, 2.2897f, "long.NWL"), 2);
  EXPECT_EQ(read_file("long.NWL").find("! Powder Diffraction Pattern calculated from : sample.dat\n"
                                       "! Old wavelength:    1.54060 \xC5\n! New wavelength:    2.28970 \xC5\n"),
            0u);

  // The command: the new pattern is loaded and drawn.
  pv.X_space = 1, pv.data_2theta = true, pv.num_file_on_screen = 1, pv.longueur_d_onde(1) = 1.5406f;
  pv.Npat = 1;
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "0.7093")});
  call(511);
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.nombre_de_points(2), 4);
  EXPECT_LT(pv.X(4, 2), 60);
  EXPECT_TRUE(pv.trace_pattern(2));
  EXPECT_NE(read_file("sample.NWL").find("! New wavelength:    0.70930 \xC5\n"), std::string::npos);

  // Normalisation: plotted patterns to 100, a pattern not plotted unchanged; 0 means 100.
  pv.trace_pattern(2) = false;
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "0")});
  call(607);
  EXPECT_FLOAT_EQ(pv.Y(4, 1), 100);
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 25);
  EXPECT_FLOAT_EQ(pv.Y(4, 2), 4);
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "")});  // an empty field is 1
  call(607);
  EXPECT_FLOAT_EQ(pv.Y(4, 1), 1);
}

// ---------------------------------------------------------------------- calculators --

// Water as the dialogue runs it; the formula, the weight and the percentages.
TEST_F(Calculations, MolecularWeightDialogue) {
  for (const char* line : {"2", "h", "2", "o", "1", ""}) hl::script().typed_line(line);
  molecular_weight();
  const auto text = hl::transcript_text();
  const std::string b10(10, ' '), b8(8, ' ');
  EXPECT_NE(text.find("\"       H" + b10 + "  1.0079" + b8 + "  2.00" + b10 + " 66.67" + b10 + " 11.19\""), std::string::npos);
  EXPECT_NE(text.find("\" >> Molecular formula   :  " + std::string(18, ' ') + "H2O1\""), std::string::npos);
  EXPECT_NE(text.find("\" >> Molecular weight (g):  " + std::string(17, ' ') + "18.02\""), std::string::npos);
  EXPECT_FALSE(realwin::window_exists(pv.mw_window));

  hl::clear_transcript();
  for (const char* line : {"3", "fe", "0.5", "D", "1500", "La", "1", ""}) hl::script().typed_line(line);
  molecular_weight();
  const auto t2 = hl::transcript_text();
  EXPECT_NE(t2.find("\"      Fe" + b10 + " 55.8470" + b8 + "  0.50"), std::string::npos);
  EXPECT_NE(t2.find("Fe1DLa1\""), std::string::npos);  // 1500 adds no number
  EXPECT_NE(t2.find("138.9055"), std::string::npos);   // La's weight, not 139.9055

  hl::clear_transcript();
  for (const char* line : {"1", "Xx", "1", ""}) hl::script().typed_line(line);
  molecular_weight();
  EXPECT_NE(hl::transcript_text().find(" >>> incorrect atomic symbol !!"), std::string::npos);
}

// The table against periodictable: the values of the table's time, whose differences from
// today's standard weights stay below 0.05 for the stable elements (Ni 58.7, Se 78.96 ...);
// the elements without a stable isotope carry a mass number.
TEST_F(Calculations, AtomicWeightsAgainstPeriodictable) {
  atomic_data::definition_data();
  int compared = 0;
  for (const auto& w : ref().words) {
    if (w[0] != "weight") continue;
    const int z = std::stoi(w[1]);
    const double now = std::stod(w[3]);
    const float ours = atomic_data::atom_weight[static_cast<std::size_t>(z - 1)];
    const bool radioactive = z == 43 || z == 61 || z >= 84;
    EXPECT_NEAR(ours, now, radioactive ? 3.0 : 0.051) << w[2];  // Ge 72.59 against 72.64
    EXPECT_EQ(atomic_data::atom_symbol[static_cast<std::size_t>(z - 1)], z == 103 ? "LW" : macros::u_case(w[2]));
    ++compared;
  }
  EXPECT_EQ(compared, 103);
  EXPECT_EQ(atomic_data::atom_symbol[200], "D");
  EXPECT_TRUE(atomic_data::atom_symbol[150].empty());
}

TEST_F(Calculations, CellVolumeAgainstGemmi) {
  for (const auto& w : ref().words) {
    if (w[0] != "volume") continue;
    float v[6];
    for (int k = 0; k < 6; ++k) v[k] = std::stof(w[static_cast<std::size_t>(k + 1)]);
    EXPECT_NEAR(pvu_calc::cell_volume(v[0], v[1], v[2], v[3], v[4], v[5]), std::stod(w[7]), 2e-6 * std::stod(w[7]));
  }
  EXPECT_LT(pvu_calc::cell_volume(1, 1, 1, 10, 10, 170), 0);  // no cell
  // The dialog: angles left at 0 show 90; the message lists the cell and its volume.
  supercell_module::a = supercell_module::b = supercell_module::c = 0;
  supercell_module::alpha = supercell_module::beta = supercell_module::gamma = 0;
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "3"), hl::set_text(4, "3"), hl::set_text(6, "5")});
  hl::clear_transcript();
  call(1002);
  EXPECT_FLOAT_EQ(supercell_module::gamma, 90);
  EXPECT_NE(hl::transcript_text().find(">>>> VOLUME (A3) =          45.000"), std::string::npos);
  hl::script().dialog(realwin::id_ok, {hl::set_text(12, "120")});
  hl::clear_transcript();
  call(1002);
  EXPECT_NE(hl::transcript_text().find(">>>> VOLUME (A3) =          38.971"), std::string::npos);
  // an empty field ends the command without a message
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "")});
  hl::clear_transcript();
  call(1002);
  EXPECT_TRUE(window_lines("message_box").empty());
}

// P 21/c and F d -3 m against gemmi: the group number, the general multiplicity and the
// systematic absences of the listing; the tool's loop shows a symbol the library cannot
// read with the library's reason, and sg.out does not stay.
TEST_F(Calculations, SpaceGroupsAgainstGemmi) {
  const std::map<int, std::string> symbols = {{14, "P 1 21/c 1"}, {227, "F d -3 m"}};
  for (const auto& w : ref().words) {
    if (w[0] != "spacegroup") continue;
    const int number = std::stoi(w[1]);
    SCOPED_TRACE(symbols.at(number));
    crystallographic_symmetry::spacegroup_type g;
    crystallographic_symmetry::init_err_symm();
    crystallographic_symmetry::set_spacegroup(symbols.at(number), g);
    ASSERT_FALSE(crystallographic_symmetry::err_symm);
    write_space_group_listing(g, "listing.txt");
    const std::string listing = read_file("listing.txt");
    EXPECT_NE(listing.find(" =>  Number of Space group: " + fortio::edit("I3", number)), std::string::npos);
    EXPECT_NE(listing.find(" =>   General multiplicity: " + fortio::edit("I3", std::stoi(w[2]))), std::string::npos);
    std::vector<std::string> absent(w.begin() + 4, w.end());
    for (const char* hkl : {"100", "010", "001", "101", "002", "110", "200", "220", "420", "222", "400", "111", "311", "202"}) {
      const bool gemmi_absent = std::find(absent.begin(), absent.end(), hkl) != absent.end();
      const reflections_utilities::ivec3 h{hkl[0] - '0', hkl[1] - '0', hkl[2] - '0'};
      EXPECT_EQ(reflections_utilities::hkl_absent(h, g), gemmi_absent) << hkl;
    }
  }
  for (const char* line : {"F d -3 m", "Q 99 zz", ""}) hl::script().typed_line(line);
  hl::clear_transcript();
  call(1001);
  const auto text = hl::transcript_text();
  EXPECT_NE(text.find("file=\"sg.out\""), std::string::npos);
  EXPECT_NE(text.find("\"   !! "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "sg.out"));
  EXPECT_FALSE(realwin::window_exists(pv.sg_infos_window));
}

// ------------------------------------------------------------------- result windows --

// The file summary: the title by scale and kind, the header and one line per pattern;
// the peak list accumulates blocks, the background list is replaced and counts BG_num
// (not while a peak search is shown).
TEST_F(Calculations, ResultWindows) {
  pattern(1, {1, 2}, {3, 4}, "a_rather_long_name.xy");
  pv.data_file(1).format = 1;
  pv.Xmin(1) = 1, pv.Xmax(1) = 2, pv.Ymin(1) = 3, pv.Ymax(1) = 4;
  pv.X_space = 3, pv.data_tof = true, pv.data_2theta = false;
  display_file_infos();
  auto lines = realwin::scroll_lines(pv.file_infos_window);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "      File_name     data_format             points           Ymin             Ymax             Xmin             Xmax");
  EXPECT_EQ(lines[2].substr(0, 20), "   1  a_rather_lon  ");
  EXPECT_EQ(lines[2].substr(42), "       2          3.00000          4.00000          1.00000          2.00000");
  EXPECT_EQ(plotvue_test::transcript_lines_with("\"Time of flight data: plot in d(A) space\"").size(), 1u);

  for (auto* list : {&pv.position_pic, &pv.intensite_pic, &pv.background_pic, &pv.background_X, &pv.background_Y})
    list->allocate(10);
  pv.position_pic(1) = 12.5f, pv.intensite_pic(1) = 100, pv.background_pic(1) = 5;
  write_peaks_window(1);
  write_peaks_window(1);
  lines = realwin::scroll_lines(pv.peaks_window);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "! peak    peak_position   peak_intensity   background");
  EXPECT_EQ(lines[2], "    1      12.50000     100.00000       5.00000");
  pv.background_X(1) = 1, pv.background_Y(1) = 2;
  pv.peak_search = true;
  write_background_window(1);
  EXPECT_EQ(pv.background_window, 0);
  pv.peak_search = false;
  write_background_window(1);
  write_background_window(1);
  EXPECT_EQ(realwin::scroll_lines(pv.background_window).size(), 3u);
  EXPECT_EQ(pv.BG_num, 1);
}

// -------------------------------------------------------------------- command table --

// Each Calculations command logs its line first; without room for a computed pattern, or
// with other than one pattern shown, the tools do not run.
TEST_F(Calculations, CommandLogLinesAndPreconditions) {
  struct {
    int command;
    const char* line;
  } cases[] = {{601, "> Add Y data"},
               {602, "> Plot difference curve"},
               {603, "> Plot averaged curve"},
               {605, "> Plot derivatived curve"},
               {6061, "> Plot smoothed curve"},
               {6062, "> Plot Fourier filtered curve"},
               {609, "> Centroid calculation"},
               {1002, "> Unit cell volume calculation"},
               {1003, "> Molecular weight calculation"}};
  pattern(1, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7});
  pattern(2, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7});
  pv.log_file = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    write_file("plotvue.log", "");
    pv.sup_file = false, pv.sup = 0;
    hl::clear_transcript();
    call(c.command);
    EXPECT_EQ(read_file("plotvue.log").substr(0, std::string(c.line).size() + 3), std::string(" \n ") + c.line);
    EXPECT_EQ(pv.sup, 0);
  }
  // one pattern shown, room for the curve: smoothing runs and shows its curve
  pv.trace_pattern(2) = false, pv.nb_pattern_to_plot = 1, pv.num_file_on_screen = 1, pv.sup_file = true;
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "2")});
  call(6061);
  EXPECT_EQ(pv.sup, 1);
  EXPECT_TRUE(pv.background_search);
  EXPECT_FALSE(pv.peak_search);
  // a cancelled dialog: nothing shown
  pv.sup = 0;
  hl::script().dialog(realwin::id_cancel);
  call(6062);
  EXPECT_EQ(pv.sup, 0);
}

// The centroid's marks on the plot: a green line up the maximum from the background, then
// in red the background line, the line up the centroid and the half-height width.
TEST_F(Calculations, CentroidMarks) {
  std::vector<float> x, y;
  for (int i = 0; i <= 200; ++i) {
    x.push_back(10 + 0.02f * static_cast<float>(i));
    y.push_back(50 + 1000 * std::exp(-0.5f * std::pow((x.back() - 12) / 0.2f, 2.0f)));
  }
  pattern(1, x, y);
  pv.num_file_on_screen = 1;
  dessin();  // the frame and the mapping of the plot
  const auto r = pvu_calc::centroid(1, pvu_plot::core.x_axis_min, pvu_plot::core.x_axis_max, false);
  ASSERT_TRUE(r.ok);
  const auto ops = drawn([](int context) { calcul_centroide(context); });
  std::vector<std::string> marks;
  for (const auto& l : ops)
    if (l.starts_with("pen ") || l.starts_with("line ")) marks.push_back(l);
  ASSERT_EQ(marks.size(), 6u);
  EXPECT_TRUE(marks[0].starts_with("pen 65280 "));
  EXPECT_TRUE(marks[2].starts_with("pen 255 "));
  const auto at = [](float X, float Y) {
    const auto p = pvu_plot::frame_point(X, Y);
    return plot_test::fx(p.x) + " " + plot_test::fx(p.y);
  };
  EXPECT_EQ(marks[1], "line " + at(r.xmax, r.bgmax) + " " + at(r.xmax, r.ymax));
  EXPECT_EQ(marks[3], "line " + at(x.front(), r.bl) + " " + at(x.back(), r.br));
  const float base = r.background(r.xc);
  EXPECT_EQ(marks[4], "line " + at(r.xc, base) + " " + at(r.xc, base + r.ic));
  EXPECT_EQ(marks[5], "line " + at(r.xc - 0.5f * r.fwhm, base + 0.5f * r.ic) + " " + at(r.xc + 0.5f * r.fwhm, base + 0.5f * r.ic));
}

// The Rietveld plot switches: 704 and 705 log the state they now have, twice pressed they
// come back; 703 reads the profile file of pattern 1 again after clearing the plot.
TEST_F(Calculations, RietveldPlotOptions) {
  pv.log_file = true;
  write_file("plotvue.log", "");
  pv.plot_in_excluded_regions = false;
  call(704);
  EXPECT_TRUE(pv.plot_in_excluded_regions);
  call(704);
  EXPECT_FALSE(pv.plot_in_excluded_regions);
  pv.plot_equiF2_line = true;
  call(705);
  EXPECT_FALSE(pv.plot_equiF2_line);
  call(702);
  EXPECT_TRUE(pv.plot_zero_difference);
  pattern(1, {1}, {1}, "run.prf");
  pv.data_file(1).name = write_file("run.prf", "");
  pv.prof_fit_format.Pravon = 101;
  call(703);
  EXPECT_TRUE(pv.reload_PRF);
  EXPECT_EQ(pv.Num_file_format, 101);
  const std::string log = read_file("plotvue.log");
  EXPECT_NE(log.find(" > Plot in excluded regions\n \n > Don't plot in excluded regions\n \n > Don't plot the y = x line\n"),
            std::string::npos);
  EXPECT_NE(log.find("           format   :   101"), std::string::npos);
}
