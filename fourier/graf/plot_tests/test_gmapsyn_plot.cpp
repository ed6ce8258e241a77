// The viewer's plot mode on the headless kit: the loop and its toolbars, the drawing of a
// lattice section in the three modes, its proportions, levels and status-bar texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fortio.h"
#include "gmapsyn_plot.h"
#include "gmapsyn_plot_fixture.h"

namespace {

namespace wi = winteracter;
namespace hl = winteracter::headless;
using gmapsyn_parametros::map_data;
using gmapsyn_parametros::view_settings;

using gmapsyn_test::PlotMode;

// A text against its golden in tests/data/gmapsyn; GMAPSYN_UPDATE=1 writes the golden instead.
void expect_golden(const std::string& name, const std::string& text) {
  const std::string golden = std::string(TESS_DATA_DIR) + "/gmapsyn/" + name;
  if (std::getenv("GMAPSYN_UPDATE")) std::ofstream(golden, std::ios::binary) << text;
  std::ifstream in(golden, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(text, expected.str()) << name;
}

TEST_F(PlotMode, TheLoopDrawsEachModeAndLeavesTheShellAsItWas) {
  ASSERT_TRUE(hl::load_script("command 40074\ncommand 40075\ncommand 40006\ncommand 40031\ncommand 40033\n"));
  menu_plot::menu_plotting();
  EXPECT_TRUE(has_line("pg_new_plot 8 20 9 7 0"));   // x-y section of the 8 x 6 x 5 map
  EXPECT_TRUE(has_line("pg_new_plot 8 20 9 7 8"));
  EXPECT_TRUE(has_line("pg_new_plot 8 20 7 9 33"));  // the surface takes the transpose
  EXPECT_TRUE(has_line("pg_label_z \"Density\""));
  for (const auto& l : hl::transcript())  // the section has contours in every mode
    EXPECT_TRUE(l.find(" 0 segments") == std::string::npos && l.find(" 0 polygons") == std::string::npos) << l;
  EXPECT_TRUE(has_line("pg_label_x \"y/b\""));        // 3-D: the second axis along x
  EXPECT_EQ(menu_plot::plot_settings.plot_mode, 3);
  EXPECT_FALSE(wi::toolbar_shown(menu_plot::plot_toolbar_1));
  EXPECT_FALSE(wi::toolbar_shown(menu_plot::plot_toolbar_2));
  EXPECT_TRUE(wi::toolbar_shown(30101));
  EXPECT_EQ(wi::status_text(1), std::string(14, ' '));
  EXPECT_EQ(hl::script_errors(), 0);
  // a close request of the main window leaves plot mode too, and entry ticks the mode left
  hl::clear_transcript();
  menu_plot::menu_plotting();
  EXPECT_TRUE(has_line("pg_new_plot 8 20 7 9 33"));
  EXPECT_TRUE(wi::toolbar_shown(30101));
}

TEST_F(PlotMode, TheSectionKeepsItsProportionsInAngstrom) {
  struct case_t {
    bool legends;
    int view_axis;
    const char* area;
  };
  // cell 5 x 6 x 7 A in an 800 x 600 window: the height limits the scale (0.68 x 600 / L2)
  const case_t cases[] = {
      {false, 1, "set_area 0.2875 0.1600 0.7125 0.8400"},  // 5 x 6 A
      {true, 1, "set_area 0.2375 0.1600 0.6625 0.8400"},   // centre 0.45
      {false, 2, "set_area 0.2814 0.1600 0.7186 0.8400"},  // 6 x 7 A: s = 408 / 7
  };
  for (const auto& c : cases) {
    menu_plot::plot_settings.legends_on = c.legends;
    view_settings.view_axis = c.view_axis;
    hl::clear_transcript();
    menu_plot::draw_plot_pg();
    EXPECT_TRUE(has_line(c.area)) << c.area;
  }
}

TEST_F(PlotMode, LevelsLieStrictlyBetweenTheLimitsOfTheMap) {
  std::fill(map_data.rho.v.begin(), map_data.rho.v.end(), 1.0f);
  map_data.rho.v[0] = -1.0f;
  map_data.rho.v[1] = 3.2f;
  menu_plot::plot_settings.legends_on = true;
  menu_plot::draw_plot_pg();
  const auto& lv = menu_plot::plot_settings.level_values;
  for (int k = 1; k <= 20; ++k) EXPECT_NEAR(lv[k - 1], -1.0 + 4.2 * k / 21, 1e-5) << k;
  EXPECT_TRUE(has_line("pg_key 20 entries"));
  // a flat map draws the frame alone, with finite numbers
  std::fill(map_data.rho.v.begin(), map_data.rho.v.end(), 0.5f);
  hl::clear_transcript();
  menu_plot::draw_plot_pg();
  EXPECT_TRUE(has_line("pg_border"));
  for (const auto& l : hl::transcript()) EXPECT_EQ(l.find("pg_contour"), std::string::npos) << l;
  EXPECT_NEAR(lv[0], 0.5, 1e-6);
}

TEST_F(PlotMode, LayerCommandsStopAtTheEndsAndTheStatusBarNamesTheLayer) {
  struct step {
    int command;
    const char* status;  // the start of status part 1
  };
  // z has 5 steps over 0..1: layers 1..6
  const step steps[] = {
      {menu_plot::cmd_layer_down, " Layer Z:   1/  6           Z:  0.0000"},
      {menu_plot::cmd_layer_up, " Layer Z:   2/  6           Z:  0.2000"},
      {menu_plot::cmd_layer_up, " Layer Z:   3/  6           Z:  0.4000"},
      {menu_plot::cmd_layer_up, " Layer Z:   4/  6           Z:  0.6000"},
      {menu_plot::cmd_layer_up, " Layer Z:   5/  6           Z:  0.8000"},
      {menu_plot::cmd_layer_up, " Layer Z:   6/  6           Z:  1.0000"},
      {menu_plot::cmd_layer_up, " Layer Z:   6/  6           Z:  1.0000"},
      {menu_plot::cmd_view_axis, " Layer X:   1/  9           X:  0.0000"},
      {menu_plot::cmd_view_axis, " Layer Y:   1/  7           Y:  0.0000"},
      {menu_plot::cmd_view_axis, " Layer Z:   6/  6           Z:  1.0000"},
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(menu_plot::plot_command(s.command));
    const std::string text = wi::status_text(1);
    EXPECT_EQ(text.size(), 100u);
    EXPECT_EQ(text.substr(0, std::string(s.status).size()), s.status);
  }
  EXPECT_FALSE(menu_plot::plot_command(menu_plot::cmd_exit_plot));
}

TEST_F(PlotMode, DraggingTurnsTheSurfaceOnlyAlongTheAxesThePointerMovedAlong) {
  auto& ps = menu_plot::plot_settings;
  ps.plot_mode = 3;
  ps.mouse_button = 1;
  ps.last_pointer = {0.5f, 0.5f};
  struct move {
    double x, y;
    float rotation, elevation;
  };
  const move moves[] = {
      {0.6, 0.5, -89.0f, 22.5f},   // right: turns, no tilt
      {0.6, 0.6, -89.0f, 23.25f},  // up: tilts, no turn
      {0.5, 0.6, -90.0f, 23.25f},
      {0.4, 0.5, -91.0f, 22.5f},
      {0.4, 0.5, -91.0f, 22.5f},   // no motion: nothing changes
  };
  for (const auto& m : moves) {
    menu_plot::proc_mousemove(m.x, m.y);
    EXPECT_FLOAT_EQ(ps.rotation_3d, m.rotation) << m.x << " " << m.y;
    EXPECT_FLOAT_EQ(ps.elevation_3d, m.elevation) << m.x << " " << m.y;
  }
  for (int k = 0; k < 40; ++k) menu_plot::proc_mousemove(0.4, 0.6 + 0.01 * k);
  EXPECT_FLOAT_EQ(ps.elevation_3d, 45.0f);  // capped
  ps.mouse_button = 0;
  menu_plot::proc_mousemove(0.9, 0.1);
  EXPECT_FLOAT_EQ(ps.elevation_3d, 45.0f);
  EXPECT_FLOAT_EQ(ps.rotation_3d, -91.0f);
}

TEST_F(PlotMode, ThePointerReadsTheDensityOfTheSectionAtANode) {
  menu_plot::draw_plot_pg();
  menu_plot::proc_show();
  EXPECT_EQ(wi::cursor(), wi::cursor_cross);
  menu_plot::proc_mousemove(0.25, 0.5);  // node (3, 4) of layer 1, in plot units
  const std::string expected = fortio::write_str("(a,f7.3,3x,a,f7.3,3x,a,f7.3,3x,a,f9.3)", "X:", 0.25f, "Y:", 0.5f,
                                                 "Z:", 0.0f, "Density:", gmapsyn_test::analytic(0.25, 0.5, 0.0));
  EXPECT_EQ(wi::status_text(1).substr(0, expected.size()), expected);
  menu_plot::proc_mousemove(1.5, 0.5);  // outside: the layer's text again
  EXPECT_EQ(wi::status_text(1).substr(0, 9), " Layer Z:");
}

TEST(Adding, RangesOfTheAddingCommand) {
  struct case_t {
    float f, t;
    const char* error;
    int count;
    float from0, to0, from1, to1, shown_from, shown_to;
  };
  const case_t cases[] = {
      {0.0f, 1.0f, "", 1, 0.0f, 1.0f, 0, 0, 0.0f, 1.0f},
      {0.3f, 0.1f, "", 1, 0.1f, 0.3f, 0, 0, 0.3f, 0.1f},
      {0.8f, 1.2f, "", 2, 0.8f, 1.0f, 0.0f, 0.2f, 0.8f, 1.2f},
      {-0.2f, 0.3f, "", 2, 0.0f, 0.3f, 0.8f, 1.0f, -0.2f, 0.3f},
      {-0.5f, -0.1f, "", 1, 0.5f, 0.9f, 0, 0, 0.5f, 0.9f},
      {1.2f, 1.5f, "", 1, 0.2f, 0.5f, 0, 0, 1.2f, 1.5f},
      {-1.0f, 1.5f, "Interval exceedes 2 units", 1, 0, 0, 0, 0, -1.0f, 1.5f},
      {-0.5f, 1.5f, "Upper conditions exceedes the unit", 1, 0, 0, 0, 0, -0.5f, 1.5f},
  };
  for (const auto& c : cases) {
    const auto a = menu_plot::adding_ranges_of(c.f, c.t);
    SCOPED_TRACE(std::to_string(c.f) + " " + std::to_string(c.t));
    EXPECT_EQ(a.error, c.error);
    if (!a.error.empty()) continue;
    EXPECT_EQ(a.count, c.count);
    EXPECT_NEAR(a.from[0], c.from0, 1e-6);
    EXPECT_NEAR(a.to[0], c.to0, 1e-6);
    if (c.count == 2) {
      EXPECT_NEAR(a.from[1], c.from1, 1e-6);
      EXPECT_NEAR(a.to[1], c.to1, 1e-6);
    }
    EXPECT_NEAR(a.shown_from, c.shown_from, 1e-6);
    EXPECT_NEAR(a.shown_to, c.shown_to, 1e-6);
  }
}

TEST(Adding, LayerIndicesCountFromTheLowerLimitOfTheMap) {
  struct case_t {
    float f, lower, step;
    int n, layer;
  };
  const case_t cases[] = {
      {0.0f, 0.0f, 0.025f, 40, 1},   // 0 .. 1 with Nz = 40 sums layers 1 to 40
      {1.0f, 0.0f, 0.025f, 40, 40},
      {0.5f, 0.0f, 0.025f, 40, 21},  // 0.5 lies on layer 21, not 20
      {0.5f, 0.5f, 0.0125f, 40, 1},  // a window starting at 0.5: its first layer
      {0.6f, 0.5f, 0.0125f, 40, 9},
      {-0.3f, 0.0f, 0.025f, 40, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(menu_plot::adding_layer(c.f, c.lower, c.step, c.n), c.layer) << c.f;
}

TEST_F(PlotMode, AnAddingErrorLeavesTheAddingStateAsItWas) {
  ASSERT_TRUE(hl::load_script("text 1115 \"0.2\"\ntext 1173 \"0.6\"\npress 1\n"
                              "text 1115 \"-1.0\"\ntext 1173 \"1.5\"\npress 1\nbox 1\n"));
  menu_plot::proc_summ();
  auto& ps = menu_plot::plot_settings;
  ASSERT_TRUE(view_settings.adding_on);
  EXPECT_NEAR(ps.add_from[0], 0.2f, 1e-6);
  const std::string shown = std::string(" Add Layers Z ") + std::string(10, ' ') + " 0.2000 <-> 0.6000";
  EXPECT_EQ(wi::status_text(1).substr(0, shown.size()), shown);
  menu_plot::proc_summ();
  EXPECT_TRUE(view_settings.adding_on);
  EXPECT_EQ(ps.add_count, 1);
  EXPECT_NEAR(ps.add_from[0], 0.2f, 1e-6);
  EXPECT_NEAR(ps.add_to[0], 0.6f, 1e-6);
  EXPECT_NE(hl::transcript_text().find("Interval exceedes 2 units"), std::string::npos);
  EXPECT_EQ(hl::script_errors(), 0);
}

TEST_F(PlotMode, TheAnimationDrawsEveryLayerAndStaysOnTheLast) {
  menu_plot::proc_simul();
  const auto& t = hl::transcript();
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& l) { return l.rfind("pg_new_plot", 0) == 0; }), 6);
  EXPECT_EQ(view_settings.layer[2], 6);
}

TEST_F(PlotMode, ResetReloadsTheWholeCellAfterTheLimitsWereNarrowed) {
  map_data.map_limits[5] = 0.5f;
  gmapsyn_operations::proc_carga();
  menu_plot::plot_settings.rotation_3d = 12.0f;
  menu_plot::plot_settings.legends_on = true;
  view_settings.layer = {2, 3, 4};
  const int narrowed_points = map_data.rhonew.n[2];
  menu_plot::proc_clear();
  EXPECT_FLOAT_EQ(map_data.map_limits[5], 1.0f);
  EXPECT_FLOAT_EQ(map_data.map_steps[2], 0.2f);
  EXPECT_EQ(map_data.rhonew.n[2], 6);  // the whole z axis again: 5 steps, 6 points
  EXPECT_NE(narrowed_points, 0);
  EXPECT_EQ(view_settings.layer, (std::array<int, 3>{1, 1, 1}));
  EXPECT_FLOAT_EQ(menu_plot::plot_settings.rotation_3d, -90.0f);
  EXPECT_FALSE(menu_plot::plot_settings.legends_on);
  EXPECT_EQ(wi::status_text(1).substr(0, 17), " Layer Z:   1/  6");
}

TEST_F(PlotMode, LimitsReloadTheMapAndABadNumberShowsTheDialogAgain) {
  view_settings.layer = {3, 3, 3};
  ASSERT_TRUE(hl::load_script("text 1076 \"abc\"\npress 1\ntext 1076 \"0.5\"\npress 1\n"));
  menu_plot::proc_limits();
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_FLOAT_EQ(map_data.map_limits[5], 0.5f);
  EXPECT_FLOAT_EQ(map_data.map_steps[2], 0.1f);
  EXPECT_EQ(view_settings.layer, (std::array<int, 3>{1, 1, 1}));
  // Cancel changes nothing and still redraws
  ASSERT_TRUE(hl::load_script("text 1076 \"0.25\"\npress 2\n"));
  hl::clear_transcript();
  menu_plot::proc_limits();
  EXPECT_FLOAT_EQ(map_data.map_limits[5], 0.5f);
  EXPECT_TRUE(has_line("pg_border"));
}

TEST_F(PlotMode, BackgroundAndForegroundComeFromTheColourChooser) {
  gmapsyn_parametros::gmapsyn_state.settings_changed = false;
  ASSERT_TRUE(hl::load_script("cancel\n"));
  menu_plot::proc_gback();  // cancelled, nothing changed: no redraw
  EXPECT_FALSE(has_line("pg_border"));
  ASSERT_TRUE(hl::load_script("colour 10 20 30\ncolour 200 100 0\n"));
  menu_plot::proc_gback();
  menu_plot::proc_gfor();
  EXPECT_EQ(wi::palette_rgb(0), wi::rgb(10, 20, 30));
  EXPECT_EQ(wi::palette_rgb(120), wi::rgb(200, 100, 0));
  EXPECT_EQ(view_settings.background_rgb, wi::rgb(10, 20, 30));
  EXPECT_TRUE(gmapsyn_parametros::gmapsyn_state.settings_changed);
  EXPECT_TRUE(has_line("pg_border"));
  EXPECT_EQ(hl::script_errors(), 0);
}

// The picture of a small map in each mode, as the window's display list and the
// transcript lines of the drawing.
TEST_F(PlotMode, TheDrawingsOfASmallMapMatchTheirGoldens) {
  std::string picture;
  for (int mode : {1, 2, 3}) {
    menu_plot::plot_settings.plot_mode = mode;
    view_settings.n_levels = 4;
    menu_plot::plot_settings.legends_on = mode == 2;
    hl::clear_transcript();
    menu_plot::draw_plot_pg();
    picture += "mode " + std::to_string(mode) + "\n" + hl::transcript_text() + hl::dump_window(0);
  }
  expect_golden("plot_small_map.txt", picture);
}

// A run of the viewer's commands on the small map with the dialogs answered by a script:
// levels (6, colour set 2, level 2 dotted), legends, atoms and a layer up in contour lines,
// the pointer, then filled contours on a plane through three points.  Its transcript and
// the pictures after the two stretches.
TEST_F(PlotMode, ARunOfTheViewersCommandsMatchesItsGolden) {
  ASSERT_TRUE(hl::load_script("text 1088 \"6\"\npress 1243\nradio 1221\npress 1\npress 1244\n"
                              "text 1246 \"2\"\nradio 1248\npress 1254\npress 1\n"
                              "text 1095 \"0\"\ntext 1096 \"0\"\ntext 1097 \"0.2\"\n"
                              "text 1098 \"1\"\ntext 1099 \"0\"\ntext 1100 \"0.6\"\n"
                              "text 1101 \"0\"\ntext 1102 \"1\"\ntext 1103 \"0.4\"\npress 1\n"));
  std::string run;
  for (int id : {menu_plot::cmd_levels, menu_plot::cmd_legends, menu_plot::cmd_atoms, menu_plot::cmd_layer_up,
                 menu_plot::cmd_pointer})
    ASSERT_TRUE(menu_plot::plot_command(id));
  menu_plot::proc_mousemove(0.4, 0.3);
  run += hl::transcript_text() + hl::dump_window(0);
  hl::clear_transcript();
  for (int id : {menu_plot::cmd_filled, menu_plot::cmd_plane}) ASSERT_TRUE(menu_plot::plot_command(id));
  menu_plot::proc_mousemove(1.0, 2.0);
  run += hl::transcript_text() + hl::dump_window(0);
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_TRUE(view_settings.plane_on);
  expect_golden("plot_run_small_map.txt", run);
}

}  // namespace
