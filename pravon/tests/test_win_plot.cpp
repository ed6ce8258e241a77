// The live plot and the run dialogs of the windowed build on the headless
// kit: graduations and tick labels, the phase of a packed reflection code,
// the display list of a two-pattern job with reflection marks of phases 1
// and 9 (a golden dump), and the dialogs of Ls2 = -4.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "pn_wdialogs.h"
#include "pn_wplot_params.h"
#include "pravon_hooks.h"
#include "pravon_test_support.h"
#include "realwin.h"
#include "realwin_headless.h"
#include "win_plot_job.h"

namespace {

using namespace pravon_test;
namespace wp = pn_wplot_params;
namespace hl = realwin::headless;
namespace io = pravon_inout;

TEST(LivePlot, Graduations) {
  struct grad_case {
    float lo, hi, step;
    int intervals;
    float start, end;
  };
  const grad_case cases[] = {
      {10.0f, 150.0f, 20.0f, 7, 10.0f, 150.0f},
      {0.0f, 1000.0f, 100.0f, 10, 0.0f, 1000.0f},
      {0.0f, 5.0f, 1.0f, 5, 0.0f, 5.0f},
      {0.5f, 1.5f, 0.1f, 10, 0.5f, 1.5f},
      {-37.0f, 412.0f, 50.0f, 10, -40.0f, 460.0f},
  };
  for (const grad_case& c : cases) {
    float step = 0, start = 0, end = 0;
    int m = 0;
    wp::graduations_automatiques(c.lo, c.hi, step, m, start, end);
    EXPECT_FLOAT_EQ(step, c.step) << c.lo << " " << c.hi;
    EXPECT_EQ(m, c.intervals) << c.lo << " " << c.hi;
    EXPECT_FLOAT_EQ(start, c.start) << c.lo << " " << c.hi;
    EXPECT_FLOAT_EQ(end, c.end) << c.lo << " " << c.hi;
  }
  // A range narrower than 1e-6 is widened by one on each side.
  float lo = 3.0f, hi = 3.0f;
  wp::test_min_max(lo, hi);
  EXPECT_EQ(lo, 2.0f);
  EXPECT_EQ(hi, 4.0f);
}

TEST(LivePlot, TickLabels) {
  // One number of decimals for the values of an axis.
  const auto axis = [](std::initializer_list<float> values) {
    int d = 0;
    for (float v : values) {
      int k = 0;
      wp::determ_format(v, k);
      d = std::max(d, k);
    }
    std::vector<std::string> labels;
    for (float v : values) labels.push_back(wp::tick_label(v, d));
    return labels;
  };
  EXPECT_THAT(axis({0.5f, 1.0f, 1.5f}), ::testing::ElementsAre("0.5", "1.0", "1.5"));
  EXPECT_THAT(axis({10.0f, 30.0f, 150.0f}), ::testing::ElementsAre("10", "30", "150"));
  EXPECT_THAT(axis({0.0f, 0.25f, 0.125f}), ::testing::ElementsAre("0.000", "0.250", "0.125"));
  EXPECT_THAT(axis({-2.7f, 3.0f}), ::testing::ElementsAre("-2.7", "3.0"));
  std::string d;
  wp::format_ecriture(150.0f, 0, d);
  EXPECT_EQ(d, "(I3)");
  wp::format_ecriture(-2.75f, 2, d);
  EXPECT_EQ(d, "(F5.2)");
  wp::format_ecriture(-2.0f, 0, d);  // truncated toward zero
  EXPECT_EQ(wp::tick_label(-2.9f, 0), "-2");
}

TEST(LivePlot, PhaseOfAPackedCode) {
  // Phase q in the bits above 2^27, the indices (h, k, l) + 128 in the bytes
  // below; phases 9 to 16 are negative codes.
  const auto code = [](int phase, int h, int k, int l) {
    const int bytes = ((h + 128) * 256 + (k + 128)) * 256 + (l + 128);
    return phase <= 8 ? phase * 134217728 + bytes : -((phase - 8) * 134217728 + bytes);
  };
  for (int phase = 1; phase <= 16; ++phase) EXPECT_EQ(wp::phase_of_code(code(phase, 1, -2, 3)), phase) << phase;
}

class LivePlotWindow : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    hl::reset();
    wp::plot_state = wp::plot_state_type{};
    pn_wdialogs::stop_window = 0;
    win_plot_job::make_two_patterns();
    hl::clear_transcript();
  }
  void TearDown() override {
    EXPECT_EQ(hl::script_errors(), 0);
    scratch_test::TearDown();
  }
};

// Ls2 = 4: each pattern drawn, "Next Pattern ?" between them; the dumps of
// both recordings equal the golden dump.
TEST_F(LivePlotWindow, DisplayListOfTwoPatterns) {
  hl::settings().dump_recordings = true;
  hl::script().dialog(realwin::id_yes);
  plot_patterns(3);
  const std::string golden = read_file(fs::path(TESS_DATA_DIR) / "pravon" / "wpravon" / "plot_two_patterns.dump");
  std::string transcript;
  for (const std::string& l : hl::transcript()) transcript += l + "\n";
  // The golden file's leading "#" lines describe it.
  std::size_t body = 0;
  while (body < golden.size() && golden[body] == '#') body = golden.find('\n', body) + 1;
  const std::string header = golden.substr(0, body);
  EXPECT_EQ(header + transcript, golden);
  if (header + transcript != golden) write_file(home_ / "plot_two_patterns.dump", header + transcript);
}

TEST_F(LivePlotWindow, MarksOfPhaseNineLieBelowThoseOfPhaseOne) {
  hl::script().dialog(realwin::id_no);  // stays on pattern 1
  plot_patterns(1);
  const std::string dump = hl::dump(wp::plot_state.plot_window);
  // The marks are the vertical green bars after the pen change to green.
  const std::string marks = dump.substr(dump.find("pen 32768"));
  std::vector<double> tops;
  std::istringstream lines(marks);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("line ", 0) == 0) {
      std::istringstream f(l.substr(5));
      double x0, y0, x1, y1;
      f >> x0 >> y0 >> x1 >> y1;
      EXPECT_DOUBLE_EQ(x0, x1);
      tops.push_back(std::min(y0, y1));
    }
  ASSERT_EQ(tops.size(), 4u);  // two reflections of phase 1, two of phase 9
  const auto& ps = wp::plot_state;
  const double span = ps.y_max - ps.data_y_min;
  // y = data minimum - 0.05 p span: phase 9 nine times as far down.
  const double below1 = tops[0] + 0.01 - (ps.frame_bottom - (ps.data_y_min - ps.y_start) * ps.y_scale);
  const double below9 = tops[2] + 0.01 - (ps.frame_bottom - (ps.data_y_min - ps.y_start) * ps.y_scale);
  EXPECT_NEAR(below1, 0.05 * span * ps.y_scale, 1e-4);
  EXPECT_NEAR(below9, 9 * 0.05 * span * ps.y_scale, 1e-4);
  EXPECT_GT(below9, 0.0);  // below the data, inside the frame
}

TEST_F(LivePlotWindow, FontsAreMadeOnceAndTheWindowKept) {
  hl::script().dialog(realwin::id_no).dialog(realwin::id_no);
  plot_patterns(1);
  const int window = wp::plot_state.plot_window;
  const int fonts[3] = {wp::plot_state.label_font, wp::plot_state.legend_font, wp::plot_state.rotated_font};
  plot_patterns(2);
  EXPECT_EQ(wp::plot_state.plot_window, window);
  EXPECT_EQ(wp::plot_state.label_font, fonts[0]);
  EXPECT_EQ(wp::plot_state.legend_font, fonts[1]);
  EXPECT_EQ(wp::plot_state.rotated_font, fonts[2]);
  realwin::font_data f;
  ASSERT_TRUE(realwin::get_font_data(fonts[2], f));
  EXPECT_EQ(f.angle, 90.0);
  // The progress bar is filled to 0.1 + 0.8 c / NCY.
  EXPECT_NE(hl::dump(window).find("rect 0.1000 0.0000 0.2600 0.0300"), std::string::npos);
}

// Ls2 = -4: the stop dialog opens at cycle 1, "Continue refinement ?" after
// every cycle, "Refinement finished!" at the last; No stops the program,
// and so does the stop dialog's button.
TEST_F(LivePlotWindow, DialogsOfTheRefinement) {
  auto& rs = pravon_params::refinement_state;
  rs.pattern[1].Ls2 = -4;
  rs.NCY = 3;
  rs.NPATT = 1;
  hl::script().dialog(realwin::id_yes);
  plot_patterns(1);
  hl::script().dialog(realwin::id_yes);
  plot_patterns(2);
  hl::script().dialog(realwin::id_ok);
  plot_patterns(3);
  const std::vector<std::string> t = hl::transcript();
  const auto count = [&](const std::string& line) { return std::count(t.begin(), t.end(), line); };
  EXPECT_EQ(count("dialog_box modeless \"Pravon refinement\" items=1 width=0 window=" +
                  std::to_string(pn_wdialogs::stop_window)),
            1);
  EXPECT_EQ(count("  1 text \"Continue refinement ?\""), 2);
  EXPECT_EQ(count("  2 text \"Cycle:  2\""), 1);
  EXPECT_EQ(count("  1 text \"Refinement finished!\""), 1);
  EXPECT_EQ(count("  3 ok \"OK\""), 1);

  // No at cycle 2.
  hl::script().dialog(realwin::id_no).message_box(realwin::id_ok);
  EXPECT_THROW(plot_patterns(2), io::program_stop);
  EXPECT_EQ(hl::transcript().at(hl::transcript().size() - 2),
            "message_box \"Pravon stopped!\" title=\"Stop/Warning Box\" style=16");

  // The stop button pressed while the question is shown.
  hl::script().press_button("Pravon refinement", 1).message_box(realwin::id_ok);
  EXPECT_THROW(plot_patterns(2), io::program_stop);
  const std::vector<std::string> last = hl::transcript();
  EXPECT_NE(std::find(last.begin(), last.end(), "message_box \"Stop refinement procedure\" title=\"\" style=0"),
            last.end());
}

// A one-pattern job never asks "Next Pattern ?"; Ls2 = 4 asks nothing.
TEST_F(LivePlotWindow, OnePatternWithoutDialogs) {
  pravon_params::refinement_state.NPATT = 1;
  plot_patterns(1);
  for (const std::string& l : hl::transcript()) EXPECT_EQ(l.find("dialog_box"), std::string::npos) << l;
}

}  // namespace
