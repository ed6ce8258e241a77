// Around a constant-wavelength peak fit on the headless kit: picking the background and
// the peaks with scripted clicks, the result window with the files a fit leaves (read back
// through the program's own readers), and the result plot with its curve files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fortio.h"
#include "peak_fit_state.h"
#include "cw_fit_fixture.h"
#include "pvu_cw_model.h"
#include "pvu_file.h"
#include "pvu_mouse.h"
#include "pvu_pf_files.h"
#include "pvu_search.h"

using plotvue_params::pv;
namespace hl = realwin::headless;
namespace fit = cw_peak_fit;
namespace pf = pvu_pf_files;

namespace {

float par(int j) { return fit::vs.pv[static_cast<std::size_t>(j - 1)]; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) lines.push_back(l);
  return lines;
}

class CwPicking : public plot_test::plot_fixture {
 protected:
  // X 0..20, flat 100 with peaks of 1000 at 5 and 15, in the profile-fitting mode.
  void start() {
    two_peaks_pattern();
    pv.data_2theta = true;
    pv.peakmod_calcul = true;
    pv.npeak = 0;
    pv.peakmod_selected_point = 0;
    fit::vs = {};
    dessin();
    plotvue_standins::standin_calls().clear();
  }
  static void mouse(int event, float X, float Y) {
    float fx = 0, fy = 0;
    get_coord_pixel("X", X, fx);
    get_coord_pixel("Y", Y, fy);
    int px = 0, py = 0;
    realwin::portion_to_point(realwin::main_window(), fx, fy, px, py);
    hl::script().mouse(event, px, py);
    realwin::realwin_loop();
  }
  static void peak(float top, float half_x) {
    mouse(realwin::mouse_left, top, 1100.0f);
    mouse(realwin::mouse_left, half_x, 600.0f);
  }
  // The driver ran: with no resolution file loaded it first offers the choice of one.
  static bool driver_called() {
    for (const auto& c : plotvue_standins::standin_calls())
      if (c == "select_irf_file") return true;
    return false;
  }
};

// Right clicks after different numbers of clicks: only completed peaks count, one peak
// carries its width in its shift, several share W = (mean width)^2.
TEST_F(CwPicking, RightClickEndsWithTheCompletedPeaks) {
  struct row {
    const char* name;
    int peaks;      // completed peaks
    bool lone_top;  // a top clicked without its half-height point
    bool before_background;
  } rows[] = {
      {"before the background", 0, false, true},
      {"background only", 0, false, false},
      {"one peak", 1, false, false},
      {"one peak and a lone top", 1, true, false},
      {"two peaks", 2, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    fresh();
    start();
    mouse(realwin::mouse_left, 1.0f, 100.0f);
    if (!r.before_background) mouse(realwin::mouse_left, 19.0f, 100.0f);
    if (r.peaks >= 1) peak(5.0f, 5.12f);
    if (r.peaks >= 2) peak(15.0f, 14.9f);
    if (r.lone_top) mouse(realwin::mouse_left, 10.0f, 800.0f);
    mouse(realwin::mouse_right, 10.0f, 500.0f);
    // The driver sizes its dialog for the peaks handed over (its dialog, cancelled by the
    // empty script, then clears the peak list).
    if (r.peaks > 0) {
      EXPECT_EQ(pv.nb_item, 10 * r.peaks + 55);
    }
    EXPECT_EQ(pv.npeak, 0);
    EXPECT_EQ(driver_called(), r.peaks > 0);
    if (r.peaks == 0) {
      EXPECT_FALSE(pv.peakmod_calcul);
      continue;
    }
    EXPECT_NEAR(fit::ain, 1.0f, 0.05f);
    EXPECT_NEAR(fit::afin, 19.0f, 0.05f);
    EXPECT_NEAR(par(10), 100.0f, 3.0f);
    const float w1 = fit::fwhm1[0];
    EXPECT_NEAR(w1, 0.24f, 0.05f);
    EXPECT_NEAR(par(12), 5.0f, 0.05f);
    // Intensity: the picked width times the height above the background line.
    EXPECT_NEAR(par(13), w1 * 1000.0f, w1 * 10.0f);
    if (r.peaks == 1) {
      EXPECT_FLOAT_EQ(par(6), 0.0f);
      EXPECT_FLOAT_EQ(par(14), w1);
    } else {
      const float mean = 0.5f * (w1 + fit::fwhm1[1]);
      EXPECT_FLOAT_EQ(par(6), mean * mean);
      EXPECT_FLOAT_EQ(par(14), 0.0f);
      EXPECT_FLOAT_EQ(par(18), 0.0f);
    }
  }
}

TEST_F(CwPicking, SixteenthPeakIsRefused) {
  start();
  pv.npeak = 15;
  mouse(realwin::mouse_left, 1.0f, 100.0f);
  EXPECT_EQ(pv.peakmod_selected_point, 0);
  EXPECT_EQ(plotvue_test::transcript_lines_with("!! Maximum peaks number = 15 !!").size(), 1u);
}

// ---------------------------------------------------------------- result window --

class CwResult : public cw_fit_test::fitted_fixture {
 protected:
  void run_result_routines(float chi2) {
    pf::open_fit_files(pv.fit_file_name, "si_cu.xy");
    pf::cwl_output_files(static_cast<int>(x.size()), x, yobs, ycalc, 0, chi2);
    cwl_xrf_output_window(chi2, static_cast<int>(x.size()), yobs, ycalc, w);
    ASSERT_TRUE(pf::close_fit_files());
  }
  static std::vector<std::string> window_lines() {
    std::vector<std::string> out;
    for (const auto& l : plotvue_test::transcript_lines_with("write_scroll_line"))
      if (l.find(" " + std::to_string(pv.peakmod_text_window) + " ") != std::string::npos) out.push_back(l);
    return out;
  }
};

TEST_F(CwResult, WindowAndFilesOfOneFit) {
  fitted_state(2);
  pv.create_IRF_file = true;
  run_result_routines(1.05f);
  ASSERT_TRUE(realwin::window_exists(pv.peakmod_text_window));
  const auto shown = window_lines();
  std::string all;
  for (const auto& l : shown) all += l + "\n";
  for (const char* expected : {"Data file            : si_cu.xy", "=> TITLE: si_cu.xy",
                               "!   Position      Sigma     Intensity       Sigma     Shf_FWHM",
                               "!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 ", "    . si_cu_PF.IRF:  instrumental resolution file"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;

  // "_PF.REF": the run's and the window's titles, the columns and one record per peak, whose
  // width and Imax are the model's.
  const auto ref = lines_of(read_file("si_cu_PF.REF"));
  ASSERT_EQ(ref.size(), 7u);
  EXPECT_EQ(ref[1], " => TITLE: si_cu.xy");
  EXPECT_TRUE(ref[3].starts_with(" => TITLE: si_cu.xy")) << ref[3];
  EXPECT_EQ(ref[3].size(), 11u + 256u);  // the pattern's title in its 256 characters
  float pos = 0, s1 = 0, inten = 0, s2 = 0, h = 0, sh = 0, eta = 0;
  std::istringstream(ref[5]) >> pos >> s1 >> inten >> s2 >> h >> sh >> eta;
  EXPECT_NEAR(pos, 28.44f, 1e-5f);
  EXPECT_NEAR(h, fit::fwhm1[0], 1e-6f);
  EXPECT_NEAR(eta, fit::eta1[0], 1e-6f);
  float imax = 0;
  fit::sum_pv_peaks(2, 28.44f, imax, {}, {});
  EXPECT_NEAR(std::stof(ref[5].substr(ref[5].size() - 12)), imax, 0.01f);

  // "_PF.IRF": a width table of the two peaks (count, then 2theta HG HL S_L D_L).
  const auto irf = lines_of(read_file("si_cu_PF.IRF"));
  ASSERT_EQ(irf.size(), 4u);
  EXPECT_EQ(std::stoi(irf[1]), 2);
  const auto widths = pvu_search::tch_decomposition(fit::fwhm1[1], fit::eta1[1]);
  float t = 0, hg = 0, hl = 0;
  std::istringstream(irf[3]) >> t >> hg >> hl;
  EXPECT_NEAR(t, 47.30f, 1e-5f);
  EXPECT_NEAR(hg, widths.hg, 1e-6f);
  EXPECT_NEAR(hl, widths.hl, 1e-6f);

  // "_PF.XRF" reads back as a fit result: observed, calculated, difference, background and
  // the two peaks.
  pv.file_name = "si_cu_PF.XRF";
  pv.Num_file_format = 100;
  pv.Npat = 0;
  lecture_rietveld_file();
  ASSERT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.Npat, 5);
  EXPECT_EQ(pv.nombre_de_points(1), static_cast<int>(x.size()));
  EXPECT_EQ(pv.nombre_de_points(5), 2);
  EXPECT_NEAR(pv.X(2, 5), 47.30f, 1e-4f);
  EXPECT_NEAR(pv.Y(600, 2), ycalc[599], 0.01f);
}

// A second fit of the same peaks replaces its block in the growing files; "_PF.new" and
// "_PF.XRF" hold the last fit only.
TEST_F(CwResult, RepeatedFitReplacesItsBlocks) {
  fitted_state(2);
  pv.peakmod_again = false;
  run_result_routines(1.5f);
  const std::string first_rst = read_file("si_cu_PF.RST");
  pv.peakmod_again = true;
  run_result_routines(1.25f);
  EXPECT_EQ(lines_of(read_file("si_cu_PF.REF")).size(), 7u);
  EXPECT_EQ(read_file("si_cu_PF.RST"), first_rst);
  EXPECT_NE(read_file("si_cu_PF.new").find("!  Chi2 =   0.125000E+01"), std::string::npos);
  // A new peak list adds its block after the earlier ones.
  pv.peakmod_again = false;
  run_result_routines(1.1f);
  EXPECT_EQ(lines_of(read_file("si_cu_PF.REF")).size(), 14u);
}

TEST_F(CwResult, IntrinsicComponentsWithAResolutionFile) {
  fitted_state(2);
  pv.IRF_known = true;
  pv.create_IPC_file = true;
  pv.IRESO = 4;
  pv.scroll_name.irf = "table.irf";
  pv.npts_IRF = 3;
  for (auto* a : {&pv.X_IRESO_4, &pv.HG_IRESO_4, &pv.HL_IRESO_4}) a->allocate(100);
  const float tx[] = {20.0f, 40.0f, 60.0f}, tg[] = {0.03f, 0.035f, 0.04f}, tl[] = {0.01f, 0.012f, 0.015f};
  for (int i = 0; i < 3; ++i) {
    pv.X_IRESO_4(i + 1) = tx[i];
    pv.HG_IRESO_4(i + 1) = tg[i];
    pv.HL_IRESO_4(i + 1) = tl[i];
  }
  run_result_routines(1.0f);
  const auto ipc = lines_of(read_file("si_cu_PF.IPC"));
  ASSERT_EQ(ipc.size(), 21u + 2u + 4u);  // head, two peaks, the averages
  EXPECT_EQ(ipc[6], "!  IRF file: table.irf");
  EXPECT_EQ(plotvue_test::transcript_lines_with("si_cu_PF.IPC FILE has been created").size(), 1u);
  // The window shows the kind after the file's name; the file does not.
  EXPECT_EQ(plotvue_test::transcript_lines_with("!  IRESO = 4").size(), 1u);
  EXPECT_EQ(ipc[7], "!  ");

  // Data that are not angular: no file, a message.
  std::filesystem::remove("si_cu_PF.IPC");
  pv.X_space = 3;
  run_result_routines(1.0f);
  EXPECT_FALSE(std::filesystem::exists("si_cu_PF.IPC"));
  EXPECT_EQ(plotvue_test::transcript_lines_with("!! Data are not angular dispersive").size(), 1u);
}

// ------------------------------------------------------------------- result plot --

TEST_F(CwResult, ResultPlotReplacesThePatternsAndDeletesOnlyItsOwnPeakFiles) {
  fitted_state(2);
  pv.MaxCourbes = 20;
  pv.data_directory = "";
  write_file("peak_9.xy", "the user's own file\n");
  const std::size_t n = x.size();
  std::vector<float> sub(2 * n);
  fit::cwl_sub_profile(static_cast<int>(n), x, 2, sub);

  // A plot of three peaks, then one of two: the third peak's file goes, the user's stays.
  fit::vs.pv[19] = 40.0f;
  pv.npeak = 3;
  std::vector<float> sub3(3 * n, 1.0f);
  std::copy(sub.begin(), sub.end(), sub3.begin());
  cwl_fit_final_plot(x, yobs, ycalc, sub3, static_cast<int>(n), 0);
  ASSERT_TRUE(std::filesystem::exists("peak_3.xy"));
  EXPECT_EQ(pv.Npat, 7);
  pv.npeak = 2;
  cwl_fit_final_plot(x, yobs, ycalc, sub, static_cast<int>(n), 0);
  EXPECT_FALSE(std::filesystem::exists("peak_3.xy"));
  EXPECT_EQ(read_file("peak_9.xy"), "the user's own file\n");

  // Yobs, the two peaks, the calculated and difference curves, the peak marks.
  ASSERT_EQ(pv.Npat, 6);
  EXPECT_EQ(pv.nb_pattern_to_plot, 6);
  EXPECT_EQ(pv.data_file(1).title, "Yobs");
  EXPECT_EQ(pv.data_file(2).title, "peak_1.xy");
  EXPECT_EQ(pv.data_file(4).title, "pvu_fit.cal");
  EXPECT_EQ(pv.data_file(5).title, "Yobs-Ycalc");
  EXPECT_EQ(pv.data_file(6).title, "peaks positions");
  EXPECT_EQ(pv.last_file, 6);
  EXPECT_EQ(pv.pattern(6).type, 8);
  EXPECT_EQ(pv.pattern(6).color, realwin::rgb(0, 128, 0));
  EXPECT_EQ(pv.nombre_de_points(6), 2);
  EXPECT_FLOAT_EQ(pv.Y(1, 6), pv.Yobs_mini - 0.1f * pv.Y_delta);
  EXPECT_FLOAT_EQ(pv.Y(10, 5), yobs[9] - ycalc[9] + pv.Yobs_mini - 0.2f * pv.Y_delta);
  const auto cal = lines_of(read_file("pvu_fit.cal"));
  ASSERT_EQ(cal.size(), n + 2);
  EXPECT_EQ(cal[1], "! Calculated profile with  2 peaks");
  EXPECT_EQ(cal[2], fortio::write_str("(2(2X,F12.5))", x[0], ycalc[0]));
  EXPECT_EQ(lines_of(read_file("peak_2.xy"))[1], "! Peak:  2");

  // One peak: no single-peak curves, none deleted.
  fitted_state(1);
  cwl_fit_final_plot(x, yobs, ycalc, sub, static_cast<int>(n), 0);
  EXPECT_TRUE(std::filesystem::exists("peak_2.xy"));
  EXPECT_EQ(pv.Npat, 4);
}

}  // namespace
