// The command dispatcher's frame: every number from 1 to 20000 is handled, gets the
// default answer or is left to the kit; and the File, Plot and Options commands' rules.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

bool call(int number) {
  int window = 0, wparam = 0, lparam = 0;
  return rw_control(number, window, wparam, lparam);
}

// The numbers with a command: the dispatcher's ranges less the numbers without one.
bool has_command(int n) {
  static const std::pair<int, int> ranges[] = {
      {91, 118},    {201, 214},   {302, 308},   {401, 412},   {501, 511},   {601, 620},
      {701, 705},   {800, 809},   {910, 939},   {1001, 1003}, {1041, 1044}, {1101, 1142},
      {1191, 1193}, {1281, 1285}, {2001, 2020}, {2031, 2033}, {2051, 2055}, {3011, 3013},
      {3081, 3084}, {4091, 4095}, {8071, 8087}, {9310, 9313}, {9901, 9912}, {6061, 6062}};
  static const std::set<int> without = [] {
    std::set<int> s{100, 104, 113, 114, 205, 409, 606, 807, 808, 1126, 1130, 2018, 2019};
    for (int k = 923; k <= 930; ++k) s.insert(k);
    for (int k = 1135; k <= 1140; ++k) s.insert(k);
    for (int k = 8077; k <= 8080; ++k) s.insert(k);
    return s;
  }();
  for (const auto& [lo, hi] : ranges)
    if (n >= lo && n <= hi) return !without.contains(n);
  return false;
}

}  // namespace

class Dispatcher : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    start_plotvue();
    pv.log_file = true;
    pv.run_Plotvue_by_command_line = true;
    rw_main();
    realwin::headless::settings().unscripted_question_limit = 1 << 30;
    realwin::headless::settings().spawn_processes = false;  // the programs' starts are written down
  }
};

TEST_F(Dispatcher, EveryNumberIsHandledDefaultedOrLeftToTheKit) {
  const std::string box = "message_box \"Command not yet implemented\" title=\"default\" style=0";
  int defaults = 0;
  for (int n = 1; n <= 20000; ++n) {
    if (n == 115 || n == 116 || n == 117) continue;  // Reset and the settings file: below
    realwin::headless::clear_transcript();
    pv.log_file = true;  // the opening commands' Reset reads the settings again
    write_file("plotvue.log", "");
    const auto log_before = std::filesystem::file_size("plotvue.log");
    const bool result = call(n);
    const auto& t = realwin::headless::transcript();
    const bool defaulted = std::find(t.begin(), t.end(), box) != t.end();
    const std::string added = read_file("plotvue.log").substr(log_before);
    if (n & 16384) {
      ASSERT_FALSE(result) << n;
      ASSERT_TRUE(t.empty()) << n << ": " << t.front();
      ASSERT_EQ(added, "") << n;
    } else if (has_command(n)) {
      ASSERT_TRUE(result) << n;
      ASSERT_FALSE(defaulted) << n;
    } else {
      ASSERT_TRUE(result) << n;
      ASSERT_TRUE(defaulted) << n;
      ASSERT_EQ(added, " => WARNING: Command not yet implemented !\n \n") << n;
      ++defaults;
    }
  }
  EXPECT_GT(defaults, 0);
}

// The exit item goes through the kit to the close path, the same as the close box.
TEST_F(Dispatcher, ExitAsksBeforeClosing) {
  for (bool close_box : {false, true}) {
    SCOPED_TRACE(close_box);
    realwin::headless::clear_transcript();
    if (close_box)
      realwin::headless::script().close();
    else
      realwin::headless::script().command(realwin::id_exit);
    realwin::headless::script().message_box(realwin::id_no);
    realwin::realwin_loop();
    EXPECT_EQ(plotvue_test::transcript_lines_with("Do you really want to quit Plotvue?").size(), 1u);
    EXPECT_TRUE(realwin::window_exists(menu_module::fenetre_principale));
    EXPECT_EQ(realwin::headless::script_errors(), 0);
  }
}

TEST_F(Dispatcher, ResetWritesItsLineAndBringsTheStartState) {
  pv.Npat = 3;
  pv.BG_num = 2, pv.selected_points_number = 1;  // both picked-point lists pending
  realwin::headless::script().message_box(realwin::id_no).message_box(realwin::id_no);
  EXPECT_TRUE(call(115));
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_NE(read_file("plotvue.log").find(" \n > Reset all the arrays and initialize parameters\n"),
            std::string::npos);
  const auto questions = plotvue_test::transcript_lines_with("message_box \"Save ");
  ASSERT_EQ(questions.size(), 2u) << "the pending points are offered first";
  EXPECT_NE(questions[0].find("\"Save background points ?\""), std::string::npos);
  EXPECT_NE(questions[1].find("\"Save selected points ?\""), std::string::npos);
  plotvue_test::expect_golden("powder_toolbar_cleared.txt", realwin::headless::dump_toolbar());
}

// Plot and Options commands: toggles with their check mark, the frame-width caps, a scale
// already on, more than 80 patterns, one plotted pattern's offsets.
TEST_F(Dispatcher, PlotAndOptionsRules) {
  pv.trace_sigma = false;
  for (int k = 0; k < 2; ++k) {
    call(207);
    EXPECT_EQ(pv.trace_sigma, k == 0);
    EXPECT_EQ(menu_module::item(207).flags, k == 0 ? 8 : 0);
  }
  EXPECT_NE(read_file("plotvue.log").find(" \n > Plot error barrs\n \n > Don't plot error barrs\n"), std::string::npos);

  struct {
    int command;
    float before, after;
  } frames[] = {{208, 0.795f, 0.8f}, {208, 0.8f, 0.8f}, {209, 0.205f, 0.2f}, {209, 0.5f, 0.49f}};
  pv.nb_pattern_to_plot = 1;
  for (const auto& f : frames) {
    pv.cadre.largeur_tmp = f.before;
    call(f.command);
    EXPECT_FLOAT_EQ(pv.cadre.largeur_tmp, f.after) << f.command << " " << f.before;
  }

  pv.scale_Y = {};
  pv.scale_Y.LOG = true;
  plotvue_standins::standin_calls().clear();
  write_file("plotvue.log", "");
  call(3012);
  EXPECT_TRUE(plotvue_standins::standin_calls().empty());
  EXPECT_EQ(read_file("plotvue.log"), "");

  pv.Npat = 81;
  call(108);
  EXPECT_EQ(read_file("plotvue.log"), " \n > Select files to plot:\n");
  EXPECT_TRUE(plotvue_standins::standin_calls().empty());

  pv.Npat = 1, pv.nb_pattern_to_plot = 1, pv.num_file_on_screen = 1;
  realwin::headless::clear_transcript();
  call(204);
  // One pattern shown: no "same for all" question, the offset dialog of that pattern.
  const auto shown = plotvue_test::transcript_lines_with("dialog_box ");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].starts_with("dialog_box \" 1- ")) << shown[0];
}
