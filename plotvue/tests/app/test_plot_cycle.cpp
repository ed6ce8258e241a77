// The plot cycle: the plot window dessin computes, the order of the patterns, the frame,
// the recording it leaves in the main window and the mouse mode it installs.
#include <gtest/gtest.h>

#include <algorithm>

#include "plot_fixture.h"

using plot_test::pv;
using namespace pvu_plot;

namespace {

// Checks what dessin leaves behind in the global pv and in the headless main window. A test loads
// points, sets switches in pv and calls dessin, then reads back either the values it computed
// (zoom window, frame, cursor) or the recorded drawing lines and the transcript. Since pv is
// shared, the two table tests call fresh() before each row, so that one row's switches do not
// reach the next. The visible Y range is also tested through calcul_yextrema_range alone, with the
// loop bounds set by hand.
class PlotCycle : public plot_test::plot_fixture {};

TEST_F(PlotCycle, NothingLoadedLeavesTheWindowAlone) {
  // A first complete plot gives the window a recording, so the comparison at the end has something
  // to lose.
  ramp(1, 5);
  dessin();
  const std::string before = realwin::headless::dump(realwin::main_window());
  // The first dessin captured the mouse as well; its transcript lines must go, or they would be
  // blamed on the second call.
  realwin::headless::clear_transcript();
  pv.Lecture_ok = false;
  dessin();
  EXPECT_TRUE(plotvue_test::transcript_lines_with("start_autopaint").empty());
  EXPECT_TRUE(plotvue_test::transcript_lines_with("capture_mouse_events").empty());
  EXPECT_EQ(realwin::headless::dump(realwin::main_window()), before);
}

// The plot window from the data, for the kinds of plot that change it.
TEST_F(PlotCycle, PlotWindowFromTheData) {
  // In the first row the upper margin is taken from the range already widened below: 0 to 10
  // becomes -1 to 10, then a tenth of 11 is added, giving 11.1 and not 11.
  struct {
    const char* name;
    void (*set)(plot_test::plot_fixture&);
    float xmin, xmax, ymin, ymax;
  } cases[] = {
      {"sequential results widen X", [](auto& f) { f.pattern(1, {0, 5, 10}, {3, 4, 5}); pv.file_.SEQ = true; },
       -1, 11.1f, 3, 5},
      {"error bars widen Y by the largest sigma, then by a tenth", [](auto& f) {
         // Y runs from 0 to 100. The sigma of 10 gives -10 to 110, a tenth of 120 lowers the
         // bottom to -22, and a tenth of the new height 132 raises the top to 123.2.
         f.pattern(1, {0, 1, 2}, {0, 50, 100});
         pv.trace_sigma = true;
         // The large sigma sits on the middle point, whose own bar (40 to 60) lies well inside the
         // data; the expected window therefore shows that the largest sigma is applied to both
         // extremes.
         for (int i = 1; i <= 3; ++i) pv.sigY(i, 1) = i == 2 ? 10.0f : 1.0f;
       }, 0, 2, -22, 123.2f},
      {"microstructure from the origin", [](auto& f) { f.pattern(1, {2, 3}, {4, 6}); pv.file_.MIC = true; },
       0, 3, 0, 6},
      {"F2calc = F2obs on a square", [](auto& f) {
         // X spans 1 to 50 and Y 2 to 40; both axes take the union, 1 to 50.
         f.pattern(1, {1, 20, 50}, {2, 30, 40});
         pv.PN_Xtal = pv.F2calc_F2obs_plot = true;
       }, 1, 50, 1, 50},
      {"excluded points do not count", [](auto& f) {
         // The region 1.5 to 2.5 holds the point at X = 2, so its 900 drops out of the Y range
         // while X still spans 1 to 4.
         f.pattern(1, {1, 2, 3, 4}, {1, 900, 2, 3});
         pv.nombre_de_regions_exclues = 1, pv.ALOW(1) = 1.5f, pv.AHIGH(1) = 2.5f;
       }, 1, 4, 1, 3},
      {"shown excluded points count", [](auto& f) {
         f.pattern(1, {1, 2, 3, 4}, {1, 900, 2, 3});
         pv.nombre_de_regions_exclues = 1, pv.ALOW(1) = 1.5f, pv.AHIGH(1) = 2.5f;
         pv.plot_in_excluded_regions = true;
       }, 1, 4, 1, 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    c.set(*this);
    dessin();
    EXPECT_NEAR(pv.zoom_Xmin, c.xmin, 1e-4);
    EXPECT_NEAR(pv.zoom_Xmax, c.xmax, 1e-4);
    EXPECT_NEAR(pv.zoom_Ymin, c.ymin, 1e-4);
    EXPECT_NEAR(pv.zoom_Ymax, c.ymax, 1e-4);
    // The width must follow the final window, margins included.
    EXPECT_FLOAT_EQ(pv.delta_x, c.xmax - c.xmin);
  }
}

TEST_F(PlotCycle, SquareFrameAndDiagonalOfTheF2Plot) {
  pattern(1, {1, 20, 50}, {2, 30, 40});
  pv.PN_Xtal = pv.F2calc_F2obs_plot = pv.plot_equiF2_line = true;
  dessin();
  EXPECT_FLOAT_EQ(pv.cadre.gauche, 0.25f);
  EXPECT_FLOAT_EQ(pv.cadre.droite, 0.75f);
  const auto lines = dump_lines();
  // Window Y grows downwards, so this line runs from the lower left corner of the frame to the
  // upper right.
  const auto diagonal = std::find(lines.begin(), lines.end(), "line 0.2500 0.8500 0.7500 0.1500");
  // Fatal, because the next check steps back from the iterator to the pen recorded just before the
  // line.
  ASSERT_NE(diagonal, lines.end());
  EXPECT_EQ(*(diagonal - 1), "pen 255 solid 0.0010");
  pv.plot_equiF2_line = false;
  dessin();
  EXPECT_EQ(lines_starting("line 0.2500 0.8500 0.7500 0.1500").size(), 0u);
}

// Negative order draws the last pattern first, so that the first lies on top.
TEST_F(PlotCycle, DrawingOrder) {
  // The colours 1001 to 1003 serve as tags: the order of the pen lines then tells the order of the
  // patterns.
  for (int p = 1; p <= 3; ++p) ramp(p, 4, 1000 + p);
  for (bool positive : {true, false}) {
    pv.plot_in_positive_order = positive;
    dessin();
    std::vector<std::string> pens;
    for (const auto& l : drawn([](int c) { trace_des_points(c); }))
      if (l.starts_with("pen 100")) pens.push_back(l.substr(4, 4));
    EXPECT_EQ(pens, positive ? (std::vector<std::string>{"1001", "1002", "1003"})
                             : (std::vector<std::string>{"1003", "1002", "1001"}));
    EXPECT_EQ(pv.step_file, positive ? 1 : -1);
  }
}

TEST_F(PlotCycle, FileNamesOffAboveSeventeenFiles) {
  ramp(1, 3);
  pv.legend_filename.write = true;
  // The count is raised by hand with a single pattern loaded, so it is this number that switches
  // the names off, and dessin clears the switch itself.
  pv.nb_pattern_to_plot = 18;
  dessin();
  EXPECT_FALSE(pv.legend_filename.write);
  for (const auto& l : lines_starting("text ")) EXPECT_FALSE(l.ends_with("\"pattern1.xy\"")) << l;
}

// The X window fixes Y to what is visible; with nothing visible Y stays as it was.
TEST_F(PlotCycle, YRangeOfTheVisiblePoints) {
  pattern(1, {1, 2, 3, 4, 5}, {10, 50, 20, 80, 5});
  pv.zoom_Xmin = 1, pv.zoom_Xmax = 4;  // strictly inside: points 2 and 3
  pv.zoom_Ymin = -7, pv.zoom_Ymax = 7;
  // No dessin has run yet in this test, so the pattern loop that calcul_yextrema_range walks is
  // set here.
  pv.first_file = pv.last_file = pv.step_file = 1;
  calcul_yextrema_range();
  // Points 1 and 4 lie exactly on the window's edges and do not count; with them the range would
  // be 10 to 80.
  EXPECT_FLOAT_EQ(pv.zoom_Ymin, 20);
  EXPECT_FLOAT_EQ(pv.zoom_Ymax, 50);
  // This window lies to the right of the data, which ends at X = 5.
  pv.zoom_Xmin = 10, pv.zoom_Xmax = 20;
  calcul_yextrema_range();
  EXPECT_FLOAT_EQ(pv.zoom_Ymin, 20);
  EXPECT_FLOAT_EQ(pv.zoom_Ymax, 50);
  // The fixed window then draws: graduations of a real range.
  pv.zoom = true;
  dessin();
  EXPECT_GT(pv.coef_gr_Y, 0);
}

TEST_F(PlotCycle, ZoomedWindowStaysAndEnablesTheZoomButtons) {
  pattern(1, {1, 2, 3}, {1, 2, 3});
  pv.zoom = true;
  pv.zoom_Xmin = 1.5f, pv.zoom_Xmax = 2.5f, pv.zoom_Ymin = 0, pv.zoom_Ymax = 4;
  // Cleared first, so that a true value afterwards can come from dessin alone.
  pv.powder_toolbar_enabled = false;
  dessin();
  EXPECT_FLOAT_EQ(pv.zoom_Xmin, 1.5f);
  EXPECT_TRUE(pv.powder_toolbar_enabled);
  pv.zoom = false;
  dessin();
  // Without zoom the window returns to the data, whose smallest X is 1, and the buttons go off
  // again.
  EXPECT_FLOAT_EQ(pv.zoom_Xmin, 1);
  EXPECT_FALSE(pv.powder_toolbar_enabled);
}

// The first mode switch that is set decides the cursor and the callback; the callback
// gets the window's mouse events.
TEST_F(PlotCycle, MouseModeTable) {
  struct {
    const char* name;
    // Points straight into pv and is taken before fresh() runs, so a reset has to keep pv at the
    // same address. Null stands for no switch at all, which leaves the zoom mode.
    bool* mode;
    bool tof;
    const char* callback;
    int cursor;
    int mask;
  } cases[] = {
      {"background", &pv.create_Background, false, "mouse_background", realwin::cursor_cross, 512 | 2048 | 4096},
      {"select points", &pv.select_points, false, "selected_points_proc", realwin::cursor_cross, 512 | 2048 | 4096},
      {"integration", &pv.integration, false, "integration_proc", realwin::cursor_cross, 512 | 2048 | 4096},
      {"profile fit 2theta", &pv.peakmod_calcul, false, "cwl_peakmod_proc", realwin::cursor_cross, 512 | 2048 | 4096},
      {"profile fit TOF", &pv.peakmod_calcul, true, "tof_peakmod_proc", realwin::cursor_cross, 512 | 2048 | 4096},
      {"add peaks", &pv.add_peaks, false, "add_peaks_proc", realwin::cursor_cross, 512 | 2048 | 4096},
      {"remove peaks", &pv.remove_peaks, false, "remove_peaks_proc", realwin::cursor_cross, 512 | 2048 | 4096},
      {"zoom", nullptr, false, "mouse_zoom", realwin::cursor_arrow, 512 | 2048 | 4096 | 32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ramp(1, 3);
    if (c.mode) *c.mode = true;
    if (c.mode == &pv.create_Background) pv.remove_peaks = true;  // the first switch set decides
    pv.data_2theta = !c.tof;
    dessin();
    EXPECT_EQ(pv.curseur, c.cursor);
    // Exactly one capture per plot, with the mask of the mode; the zoom row differs from the
    // others by the added 32768.
    EXPECT_EQ(plotvue_test::transcript_lines_with("capture_mouse_events window=" + std::to_string(realwin::main_window()) +
                                                  " mask=" + std::to_string(c.mask)).size(), 1u);
    // Every mode shows the pointer's plot coordinates as it moves.
    realwin::headless::script().mouse(realwin::mouse_move, 640, 500);
    // The scripted move is delivered when the event loop runs, so the status bar is read after it.
    realwin::realwin_loop();
    EXPECT_NE(realwin::headless::dump_status_bar().find("X = "), std::string::npos) << realwin::headless::dump_status_bar();
  }
}

TEST_F(PlotCycle, CursorKeptInTheZoomMode) {
  ramp(1, 3);
  // Without this switch the zoom mode would set cursor_arrow, as the last row of the mouse table
  // shows.
  core.cursor_kept = true;
  pv.curseur = realwin::cursor_hand;
  dessin();
  EXPECT_EQ(pv.curseur, realwin::cursor_hand);
}

}  // namespace
