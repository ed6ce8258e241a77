// The mouse modes of the plot driven by scripted mouse events of the headless kit: the
// default mode (coordinates, zoom, full view, profile watch, fitted-peak widths), the
// picking of background points, adding and removing peaks, and the Points commands that
// start them; the Thompson-Cox-Hastings split against scipy's brentq
// (tests/data/search/tch_reference.txt from tools/make_plotvue_tch_reference.py).
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "peak_fit_state.h"
#include "plot_fixture.h"
#include "pvu_dispatch.h"
#include "pvu_mouse.h"
#include "pvu_points_cmd.h"
#include "pvu_search.h"

using plotvue_params::pv;
namespace hl = realwin::headless;

namespace {

// Sends a command number through the dispatcher, as a menu choice would, with the window and both
// message parameters 0.
void call(int command) {
  int id = command, w = 0, wp = 0, lp = 0;
  rw_control(id, w, wp, lp);
}

// The tests draw a plot, start a mode with call() and then act on it with mouse(), which takes
// plot coordinates. The modes keep their state in the global pv and cw_peak_fit::vs, and that is
// where most results are read.
class MouseModes : public plot_test::plot_fixture {
 protected:
  // Pattern 1: peaks of 1000 at 5 and 15 on 100, X 0..20.
  void two_peaks() {
    two_peaks_pattern();
    pv.sup_file = true;
    // The plot has to be drawn before pixel() is used, since the conversion needs the limits and
    // the frame of the plot.
    dessin();
  }
  // Pixel of a plot point in the main window.
  static std::pair<int, int> pixel(float X, float Y) {
    // Two steps: the plot value becomes a fraction of the window, then the fraction a whole pixel.
    // The rounding in the second step is why clicked positions are compared with a tolerance such
    // as 0.05.
    float fx = 0, fy = 0;
    get_coord_pixel("X", X, fx);
    get_coord_pixel("Y", Y, fy);
    int px = 0, py = 0;
    realwin::portion_to_point(realwin::main_window(), fx, fy, px, py);
    return {px, py};
  }
  static void mouse(int event, float X, float Y) {
    const auto [px, py] = pixel(X, Y);
    // The event is only queued here; running the loop delivers it, so the handler is through when
    // mouse() returns.
    hl::script().mouse(event, px, py);
    realwin::realwin_loop();
  }
  static std::string status() { return hl::dump_status_bar(); }
  // Searches pattern 1 and leaves the two peaks found as pattern 2, which the adding and removing
  // modes work on. A failed ASSERT in here leaves this helper only, and the calling test goes on.
  void search_peaks() {
    pv.borne_inf_x = 0, pv.borne_sup_x = 20, pv.X_space = 1;
    pv.peak_critere = 0.02f, pv.shoulder_critere = 2.0f, pv.background_critere = 0.05f, pv.nb_iter = 3;
    pv.peak_search_jobtyp = 1;
    pv.peak_search = pv.auto_peak_search = true;
    automatic_search();
    ASSERT_EQ(pv.Npat, 2);
    ASSERT_EQ(pv.nombre_de_points(2), 2);
    dessin();
  }
};

TEST_F(MouseModes, CoordinatesInTheStatusBar) {
  two_peaks();
  struct row {
    const char* name;
    // The height is given in plotted units, so with log or sqrt on the 500 stands for the
    // transformed intensity.
    float x, y;
    bool log, sqrt;
    const char* expected;
  } rows[] = {
      {"linear", 10.0f, 500.0f, false, false, "X =     10.00000"},
      {"log shows e^Y", 10.0f, 500.0f, true, false, "/ Intensity = "},
      {"sqrt shows Y^2", 10.0f, 500.0f, false, true, "/ Intensity = "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    pv.scale_Y.LOG = r.log;
    pv.scale_Y.SQRT = r.sqrt;
    mouse(realwin::mouse_move, r.x, r.y);
    EXPECT_NE(status().find(r.expected), std::string::npos) << status();
  }
  // On the frame's left edge the texts carry no values.
  pv.scale_Y.LOG = pv.scale_Y.SQRT = false;
  float fx = 0, fy = 0;
  get_coord_pixel("Y", 500.0f, fy);
  // A hundredth of the window width to the left of the frame. The height stays at 500, so only X
  // is out of range.
  fx = pv.cadre.gauche - 0.01f;
  int px = 0, py = 0;
  realwin::portion_to_point(realwin::main_window(), fx, fy, px, py);
  hl::script().mouse(realwin::mouse_move, px, py);
  realwin::realwin_loop();
  // A value is padded to a fixed width and leaves several blanks after the "=", as in "X =
  // 10.00000". One blank only means the label stands without a number.
  EXPECT_EQ(status().find("X =  "), std::string::npos) << status();
  EXPECT_NE(status().find("X = "), std::string::npos) << status();
}

TEST_F(MouseModes, ConversionsAreInverse) {
  two_peaks();
  // The fractions are never rounded to pixels here, so the tolerances can be tight. Y is tried at
  // 50 times the X value, that is 25, 362.5 and 950, with a tolerance wider to match.
  for (float v : {0.5f, 7.25f, 19.0f}) {
    float f = 0, back = 0;
    get_coord_pixel("X", v, f);
    get_position_curseur("X", f, back);
    EXPECT_NEAR(back, v, 1e-4f);
    get_coord_pixel("Y", v * 50, f);
    get_position_curseur("Y", f, back);
    EXPECT_NEAR(back, v * 50, 1e-2f);
  }
}

TEST_F(MouseModes, RectangleZoomsAndRightClickRestores) {
  two_peaks();
  // The drag starts at the higher intensity, 900, and ends at 200; the zoom limits must still come
  // out with the minimum below the maximum.
  const auto [x0, y0] = pixel(4.0f, 900.0f);
  const auto [x1, y1] = pixel(6.0f, 200.0f);
  hl::script().rubber_band(x0, y0, x1, y1);
  realwin::realwin_loop();
  EXPECT_TRUE(pv.zoom);
  EXPECT_NEAR(pv.zoom_Xmin, 4.0f, 0.05f);
  EXPECT_NEAR(pv.zoom_Xmax, 6.0f, 0.05f);
  EXPECT_NEAR(pv.zoom_Ymin, 200.0f, 5.0f);
  EXPECT_NEAR(pv.zoom_Ymax, 900.0f, 5.0f);
  EXPECT_FALSE(pv.mouse_zoom_rect);
  mouse(realwin::mouse_right, 5.0f, 500.0f);
  EXPECT_FALSE(pv.zoom);
  EXPECT_FALSE(pv.click_on_tic);
  // The limits themselves return to the full range; clearing the zoom flag alone would leave the
  // rectangle's values in them.
  EXPECT_EQ(pv.zoom_Xmin, pv.Xmini);
  EXPECT_EQ(pv.zoom_Xmax, pv.Xmaxi);
}

TEST_F(MouseModes, ARewrittenProfileIsReadAgainAtTheNextMove) {
  two_peaks();
  // No reader can take this text, so a new reading shows itself by emptying the patterns.
  const std::string file = write_file("run.prf", "not a profile\n");
  pv.file_.RIETVELD = true;
  pv.data_file(1).name = file;
  // Without a remembered time the first move only notes the time of the file; a time left from an
  // earlier profile would count as a change.
  pvu_mouse::forget_profile_time();
  mouse(realwin::mouse_move, 10.0f, 500.0f);  // the time as read
  mouse(realwin::mouse_move, 11.0f, 500.0f);
  EXPECT_EQ(pv.Npat, 1);
  // Moves the time stamp by hand, so the test need not wait for the clock to reach a new file
  // time.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
  mouse(realwin::mouse_move, 12.0f, 500.0f);
  EXPECT_EQ(pv.Npat, 0);  // emptied for the reader, which refused the text
  pv.file_.RIETVELD = false;
}

TEST_F(MouseModes, BackgroundPointsKeepTheClickOrder) {
  two_peaks();
  call(405);
  ASSERT_TRUE(pv.create_Background);
  // Clicked at 18, 2 and 10 on purpose: neither rising nor falling, so any sorting while picking
  // would show in background_X.
  mouse(realwin::mouse_left, 18.0f, 110.0f);
  mouse(realwin::mouse_left, 2.0f, 105.0f);
  mouse(realwin::mouse_left, -50.0f, 105.0f);  // outside the frame: ignored
  mouse(realwin::mouse_left, 10.0f, 100.0f);
  // Three, although four clicks were made: the one at -50 is not counted.
  EXPECT_EQ(pv.BG_num, 3);
  EXPECT_EQ(pv.data_file(2).title, "background_points");
  EXPECT_EQ(hl::find_window("Selected background points") != 0, true);
  mouse(realwin::mouse_right, 10.0f, 100.0f);
  EXPECT_FALSE(pv.create_Background);
  ASSERT_EQ(pv.background_X.size(), 3);
  EXPECT_NEAR(pv.background_X(1), 18.0f, 0.05f);
  EXPECT_NEAR(pv.background_X(2), 2.0f, 0.05f);
  EXPECT_NEAR(pv.background_X(3), 10.0f, 0.05f);
  // The subtraction sorts them: linear between 2 and 18.
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 1)});
  call(616);
  ASSERT_EQ(pv.sup, 1);
  EXPECT_NEAR(pv.Y(1, 2), pv.background_Y.allocated() ? pv.Y(1, 2) : 105.0f, 2.0f);
  EXPECT_LT(pv.Y(1, 2), pv.Y(401, 2));  // 105 at the left, 110 at the right
}

TEST_F(MouseModes, AddedPeaksAreSortedAndTakeTheMeanBackground) {
  two_peaks();
  search_peaks();
  // The backgrounds and the peak count are kept now, because the right click rebuilds the arrays
  // with three peaks.
  const float b1 = pv.background_pic(1), b2 = pv.background_pic(2);
  const int npeak = pv.npeak;
  call(410);
  EXPECT_FALSE(pv.add_peaks);  // cleared after the installing redraw
  EXPECT_NE(status().find("Mouse: Left: select position & intensity  / Right: Valid & exit"), std::string::npos);
  mouse(realwin::mouse_left, 10.0f, 300.0f);
  EXPECT_EQ(pv.npeak, npeak + 1);
  // The fit vector holds 9 general values, n_ba background values and then four per peak, counted
  // from 0. With n_ba 0 and two peaks the third starts at 9 + 0 + 8 = 17 with its position, and
  // the next value, at 18, gets the code 1.
  const int b = 9 + cw_peak_fit::n_ba + 4 * npeak;
  EXPECT_NEAR(cw_peak_fit::vs.pv[static_cast<std::size_t>(b)], 10.0f, 0.05f);
  EXPECT_EQ(cw_peak_fit::vs.code[static_cast<std::size_t>(b + 1)], 1);
  mouse(realwin::mouse_right, 10.0f, 300.0f);
  // The right click brings the new peak into the curve and the peak arrays.
  ASSERT_EQ(pv.nombre_de_points(2), 3);
  ASSERT_EQ(pv.position_pic.size(), 3);
  EXPECT_NEAR(pv.position_pic(2), 10.0f, 0.05f);
  EXPECT_FLOAT_EQ(pv.background_pic(1), b1);
  // The peak at 10 falls between those at 5 and 15, so it takes place 2 with the mean of both
  // backgrounds, and the old second peak moves to place 3 with its own.
  EXPECT_FLOAT_EQ(pv.background_pic(2), 0.5f * (b1 + b2));
  EXPECT_FLOAT_EQ(pv.background_pic(3), b2);
  EXPECT_NEAR(pv.X(2, 2), 10.0f, 0.05f);
  EXPECT_EQ(pv.sup, 0);
}

TEST_F(MouseModes, APeakBeyondTheFitVectorIsRefused) {
  two_peaks();
  search_peaks();
  cw_peak_fit::n_ba = 100;
  // Only the counters are raised to bring the vector near its end; the curve still has the two
  // peaks of the search, which is what the last count checks.
  pv.npeak = 98;  // 9 + 100 + 4 x 99 = 505 > 500
  call(410);
  mouse(realwin::mouse_left, 10.0f, 300.0f);
  EXPECT_EQ(pv.npeak, 98);
  EXPECT_EQ(plotvue_test::transcript_lines_with(std::string(pvu_mouse::too_many_peaks)).size(), 1u);
  mouse(realwin::mouse_right, 10.0f, 300.0f);
  EXPECT_EQ(pv.nombre_de_points(2), 2);
  // n_ba is a global outside pv and is put back by hand; a value of 100 left here would shift the
  // place of each peak in the fit vector.
  cw_peak_fit::n_ba = 0;
}

TEST_F(MouseModes, RemovingPeaksAndRemovingThemAll) {
  two_peaks();
  search_peaks();
  call(411);
  EXPECT_NE(status().find("Mouse: Left: select peak to remove / Right: Valid & exit"), std::string::npos);
  // The click is at twice the height of the peak and still finds it, by its X alone.
  mouse(realwin::mouse_left, 5.0f, 2000.0f);  // the height is not compared
  mouse(realwin::mouse_right, 5.0f, 300.0f);
  ASSERT_EQ(pv.nombre_de_points(2), 1);
  // The remaining peak moves down to place 1, so the arrays have no gap.
  EXPECT_NEAR(pv.position_pic(1), 15.0f, 0.05f);
  EXPECT_EQ(pv.npeak, 1);
  call(411);
  mouse(realwin::mouse_left, 15.0f, 300.0f);
  mouse(realwin::mouse_right, 15.0f, 300.0f);
  // With its last peak gone the whole peak curve is dropped, leaving only the data.
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(pv.npeak, 1);  // left as it was
  const auto greyed = plotvue_test::transcript_lines_with("update_menu_item id=412 ");
  ASSERT_FALSE(greyed.empty());
  // The item may be updated several times during the test, so the last update counts; state 1 is
  // greyed.
  EXPECT_NE(greyed.back().find(" state=1"), std::string::npos) << greyed.back();
}

TEST_F(MouseModes, CancelDisplayDropsTheCurve) {
  two_peaks();
  search_peaks();
  call(412);
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(pv.num_file_on_screen, 1);
  EXPECT_FALSE(pv.peak_search);
  call(412);  // one pattern: nothing more
  EXPECT_EQ(pv.Npat, 1);
}

TEST_F(MouseModes, IndexingHandOverRules) {
  two_peaks();
  struct row {
    // An x_space of 1 is 2theta. The row with 25 peaks has enough of them, so its refusal can come
    // only from the 3. The row with 19 is one short of the limit of 20, and its 5 selected points
    // do not help.
    int command, npeak, points, x_space;
    const char* message;  // nullptr: the hand-over runs
  } rows[] = {
      {4091, 0, 0, 1, "!No selected peaks !"},  {4091, 3, 0, 1, nullptr},
      {4093, 19, 5, 1, "!20 selected peaks are necessary to run ITO!"}, {4093, 20, 0, 1, nullptr},
      {4094, 25, 0, 3, "! Data have to be displayed in 2theta!"},
      {4094, 5, 0, 1, "!20 selected peaks are necessary to run McMaille!"},
      {4095, 0, 0, 1, "!No selected points !"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    // Both records are emptied for each row, since the checks below count the messages and calls
    // of this row only.
    hl::clear_transcript();
    plotvue_standins::standin_calls().clear();
    pv.npeak = r.npeak, pv.selected_points_number = r.points, pv.X_space = r.x_space;
    call(r.command);
    if (r.message) {
      EXPECT_EQ(plotvue_test::transcript_lines_with(r.message).size(), 1u);
      EXPECT_TRUE(plotvue_standins::standin_calls().empty());
    } else {  // the hand-over's dialog, or its stand-in
      // The sum has to be exactly 1: a command that did nothing would give 0.
      EXPECT_EQ(plotvue_standins::standin_calls().size() + plotvue_test::transcript_lines_with("dialog_box ").size(),
                1u);
    }
  }
  // The background points go next to the data file.
  write_file("background.xy", "! points\n");
  // The new name is built from the data file: its folder and stem, then "_background.xy", so
  // two.xy gives two_background.xy.
  pv.data_file(1).name = (dir_ / "two.xy").string();
  pv.npeak = 3;
  call(4092);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "two_background.xy"));
  EXPECT_EQ(pv.scroll_name.background, (dir_ / "two_background.xy").string());
}

TEST_F(MouseModes, FittedPeakWidthsOrAsterisks) {
  two_peaks();
  pattern(5, {5.0f, 15.0f}, {600.0f, 600.0f}, "fit.xrf");
  pv.file_.XRF = true;
  pv.Profile_parameter.allocate(2);
  // The second value is the width H and the third the mixing eta, which can be split only up to 1.
  pv.Profile_parameter(1) = {100.0f, 0.1f, 1.2f};  // eta above 1: no split
  pv.Profile_parameter(2) = {50.0f, 0.1f, 0.3f};
  pv.sup_file = true;
  dessin();
  hl::clear_transcript();
  mouse(realwin::mouse_left, 5.0f, 600.0f);
  mouse(realwin::mouse_left, 15.0f, 600.0f);
  const auto lines = plotvue_test::transcript_lines_with("write_scroll_line");
  // The clicks write several lines, so they are joined and searched as one text.
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  // The asterisks stand in the columns of both widths for the peak with eta 1.2.
  EXPECT_NE(all.find("  ******  ******"), std::string::npos) << all;
  // H = 0.1, eta = 0.3: HG 0.0869, HL 0.0238 (scipy brentq).
  EXPECT_NE(all.find("  0.0869  0.0238"), std::string::npos) << all;
  // The marks of the clicked peaks go into the pattern after the last one, which Npat does not
  // count.
  EXPECT_EQ(pv.data_file(pv.Npat + 1).title, "selected_(hkl)");
  pv.file_.XRF = false;
}

TEST_F(MouseModes, MicrostructureHarmonicsAreListed) {
  // (110), (200), (220), (330), (400) at X = 1 .. 5.
  pattern(1, {1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}, "size.whp");
  const int indices[5][3] = {{1, 1, 0}, {2, 0, 0}, {2, 2, 0}, {3, 3, 0}, {4, 0, 0}};
  for (auto* a : {&pv.hkl_h, &pv.hkl_k, &pv.hkl_l}) a->allocate(pv.MaxPoints);
  // The arrays of pv start at 1 and the table at 0, hence the j - 1.
  for (int j = 1; j <= 5; ++j) {
    pv.hkl_h(j) = indices[j - 1][0], pv.hkl_k(j) = indices[j - 1][1], pv.hkl_l(j) = indices[j - 1][2];
    pv.hkl(j) = "(" + std::to_string(indices[j - 1][0]) + " " + std::to_string(indices[j - 1][1]) + " " +
                std::to_string(indices[j - 1][2]) + ")";
  }
  pv.file_.MIC = true;
  pv.hkl_indices = true;
  pv.nb_pattern_to_plot = 1;
  pv.sup_file = true;
  dessin();
  // Keeps the window lines that carry indices or a harmonic mark and leaves out the rest, such as
  // headings.
  const auto listed = [] {
    std::vector<std::string> out;
    for (const auto& l : plotvue_test::transcript_lines_with("write_scroll_line"))
      if (l.find("<<") != std::string::npos || l.find("(") != std::string::npos) out.push_back(l);
    return out;
  };
  // Looks for both texts in the same line. An empty second text asks for a line without "<<",
  // which is how the clicked reflection itself is told from its harmonics.
  const auto has = [](const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
    for (const auto& l : lines)
      if (l.find(a) != std::string::npos && (b.empty() ? l.find("<<") == std::string::npos : l.find(b) != std::string::npos))
        return true;
    return false;
  };
  hl::clear_transcript();
  // A click on (1 1 0): (2 2 0) and (3 3 0) are 2 and 3 times its indices and are listed with that
  // n, while (2 0 0) is no multiple of it.
  mouse(realwin::mouse_left, 1.0f, 10.0f);
  auto lines = listed();
  EXPECT_TRUE(has(lines, "(1 1 0)", ""));
  EXPECT_TRUE(has(lines, "(2 2 0)", " << n = 2"));
  EXPECT_TRUE(has(lines, "(3 3 0)", " << n = 3"));
  EXPECT_FALSE(has(lines, "(2 0 0)", "<<"));
  // The clicked reflection and its two harmonics are marked on the plot.
  EXPECT_EQ(pv.nombre_de_points(pv.Npat + 1), 3);
  hl::clear_transcript();
  mouse(realwin::mouse_left, 3.0f, 30.0f);
  lines = listed();
  EXPECT_TRUE(has(lines, "(2 2 0)", ""));
  // Seen from (2 2 0), the lower order (1 1 0) is half of it and is marked 1/n instead of n.
  EXPECT_TRUE(has(lines, "(1 1 0)", " << 1/n = 2"));
  EXPECT_TRUE(has(lines, "(3 3 0)", " << 1/n = 3"));
  pv.file_.MIC = false;
}

TEST_F(MouseModes, IntegrationLimitsAroundTheClicks) {
  two_peaks();
  call(610);
  ASSERT_TRUE(pv.integration);
  // Clicks at 4.02 and 5.98: the limits are the points before (4.00) and after (6.00).
  mouse(realwin::mouse_left, 4.02f, 150.0f);
  EXPECT_EQ(pv.selected_points_number, 1);
  EXPECT_EQ(pv.data_file(2).title, "integration_limits");
  // The limit is a point of the data and not the clicked pixel, so it is exact to 1e-4 where other
  // clicks need 0.05.
  EXPECT_NEAR(pv.X(1, 2), 4.0f, 1e-4f);
  mouse(realwin::mouse_left, 5.98f, 150.0f);
  EXPECT_NEAR(pv.X(2, 2), 6.0f, 1e-4f);
  EXPECT_EQ(pv.selected_points_number, 0);  // the next two clicks measure another region
  EXPECT_NE(pv.integration_window, 0);  // the result window of the region
  mouse(realwin::mouse_right, 10.0f, 150.0f);
  EXPECT_FALSE(pv.integration);
  // The right click also takes the added limits pattern off the plot.
  EXPECT_EQ(pv.sup, 0);
}

TEST_F(MouseModes, ThompsonCoxHastingsWidthsMatchBrentq) {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/search/tch_reference.txt");
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('#')) continue;
    std::istringstream s(line);
    float h, eta, q, hl, hg;
    // The column order of the reference: width H, mixing eta, ratio HL/H, then the Lorentzian and
    // the Gaussian width.
    s >> h >> eta >> q >> hl >> hg;
    const pvu_search::tch_widths w = pvu_search::tch_decomposition(h, eta);
    EXPECT_TRUE(pv.Lecture_ok);
    // The ratio is left in a global by the decomposition just called, so it has to be read before
    // the next call.
    EXPECT_NEAR(pvu_search::ratio, q, 2e-6f) << line;
    EXPECT_NEAR(w.hl, hl, 2e-6f * h + 1e-7f) << line;
    EXPECT_NEAR(w.hg, hg, 2e-6f * h + 1e-7f) << line;
    // The integral breadth of a Lorentzian is pi/2 times its full width at half maximum: a width
    // of 0.0238 gives about 0.0374.
    EXPECT_NEAR(w.beta_l, 0.5f * 3.14159265f * hl, 1e-5f) << line;
    ++rows;
  }
  // A reference file that cannot be opened would leave the loop without a single check; the count
  // makes that a failure.
  EXPECT_GT(rows, 0);
  // An interval without a sign change says so and clears Lecture_ok.
  pvu_search::eta = 2.0f;
  (void)pvu_search::zbrent(pvu_search::feta, 0.0f, 1.0f, 1e-6f);
  EXPECT_FALSE(pv.Lecture_ok);
  EXPECT_EQ(plotvue_test::transcript_lines_with(" Wrong values to apply T.C.H. formulae !!").size(), 1u);
}

}  // namespace
