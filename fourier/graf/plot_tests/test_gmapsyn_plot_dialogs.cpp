// The viewer's levels, level-colour and line-style dialogs, run from scripts on the
// headless kit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gmapsyn_plot_fixture.h"

namespace {

namespace wi = winteracter;
namespace hl = winteracter::headless;
using gmapsyn_parametros::gmapsyn_state;
using gmapsyn_parametros::map_data;
using gmapsyn_parametros::view_settings;
using gmapsyn_test::last_put;
using gmapsyn_test::PlotMode;

double shown(int field) { return std::stod(last_put("put_real", field)); }

TEST_F(PlotMode, TheLevelsDialogShowsTheMapsExtremesAndSetsTheLimits) {
  // a fresh map: 20 levels, density values, the extremes, the increment over 20 steps
  ASSERT_TRUE(hl::load_script("text 1089 \"-0.5\"\ntext 1090 \"1.6\"\npress 1\n"));
  menu_plot::proc_levels();
  EXPECT_EQ(hl::script_errors(), 0);
  const double lo = map_data.rho_min, hi = map_data.rho_max;
  EXPECT_EQ(last_put("put_integer", 1088), "20");
  EXPECT_TRUE(has_line("put_radio 1179 "));
  EXPECT_NEAR(shown(1089), lo, 1e-4);
  EXPECT_NEAR(shown(1090), hi, 1e-4);
  EXPECT_NEAR(shown(1183), (hi - lo) / 20, 1e-4);
  ASSERT_TRUE(view_settings.user_level_limits);
  EXPECT_FLOAT_EQ(view_settings.dens_min, -0.5f);
  EXPECT_FLOAT_EQ(view_settings.dens_max, 1.6f);
  // the drawing that follows steps its levels over 21 intervals of the limits entered
  const auto& lv = menu_plot::plot_settings.level_values;
  for (int k = 1; k <= 20; ++k) EXPECT_NEAR(lv[k - 1], -0.5 + 2.1 * k / 21, 1e-5) << k;
  // reset forgets the user's limits
  menu_plot::proc_clear();
  EXPECT_FALSE(view_settings.user_level_limits);
}

TEST_F(PlotMode, SigmaLimitsAreKeptInDensityUnitsAndShownInSigmas) {
  map_data.rho_sigma = 0.25f;
  ASSERT_TRUE(hl::load_script("radio 1180\ntext 1089 \"1.0\"\ntext 1090 \"3.0\"\npress 1\n"));
  menu_plot::proc_levels();
  EXPECT_EQ(view_settings.level_kind, 1);
  EXPECT_FLOAT_EQ(view_settings.sig_min, 0.25f);
  EXPECT_FLOAT_EQ(view_settings.sig_max, 0.75f);
  EXPECT_FLOAT_EQ(view_settings.dens_min, map_data.rho_min);  // the other kind stays as stored
  EXPECT_NEAR(menu_plot::plot_settings.level_values[0], 0.25 + 0.5 / 21, 1e-6);
  // opened again it shows the sigmas; moving onto Density Values shows the density limits
  hl::clear_transcript();
  ASSERT_TRUE(hl::load_script("press 2\n"));
  menu_plot::proc_levels();
  EXPECT_TRUE(has_line("put_radio 1180 "));
  EXPECT_NEAR(shown(1089), 1.0, 1e-5);
  EXPECT_NEAR(shown(1090), 3.0, 1e-5);
  hl::clear_transcript();
  ASSERT_TRUE(hl::load_script("focus 1089 1179\npress 2\n"));
  menu_plot::proc_levels();
  EXPECT_NEAR(shown(1090), map_data.rho_max, 1e-4);
  EXPECT_EQ(hl::script_errors(), 0);
}

TEST_F(PlotMode, CancelAndBadNumbersInTheLevelsDialogChangeNothing) {
  // Cancel after a new count restores it and still redraws
  ASSERT_TRUE(hl::load_script("text 1088 \"5\"\npress 2\n"));
  menu_plot::proc_levels();
  EXPECT_EQ(view_settings.n_levels, 20);
  EXPECT_FALSE(view_settings.user_level_limits);
  EXPECT_TRUE(has_line("pg_new_plot 8 20 9 7 0"));
  // a bad number keeps the dialog open with nothing applied; the mended number is taken
  ASSERT_TRUE(hl::load_script("text 1088 \"7\"\ntext 1089 \"abc\"\npress 1\ntext 1089 \"0.1\"\npress 1\n"));
  menu_plot::proc_levels();
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_EQ(view_settings.n_levels, 7);
  EXPECT_FLOAT_EQ(view_settings.dens_min, 0.1f);
  // the Style button works for contour lines only
  for (int mode : {1, 2, 3}) {
    menu_plot::plot_settings.plot_mode = mode;
    hl::clear_transcript();
    ASSERT_TRUE(hl::load_script("press 2\n"));
    menu_plot::proc_levels();
    EXPECT_EQ(has_line("set_enabled 1244 off"), mode != 1) << mode;
  }
}

TEST_F(PlotMode, AFlatMapOffersDensityLevelsOnly) {
  map_data.rho_sigma = 0.0f;
  view_settings.level_kind = 1;
  view_settings.user_level_limits = true;
  view_settings.sig_min = 0.0f, view_settings.sig_max = 1.0f;
  ASSERT_TRUE(hl::load_script("box 1\nradio 1180\ntext 1089 \"1\"\ntext 1090 \"2\"\npress 1\n"));
  menu_plot::proc_levels();
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_NE(hl::transcript_text().find("levels are given as density values only"), std::string::npos);
  EXPECT_TRUE(has_line("set_enabled 1180 off"));
  EXPECT_EQ(view_settings.level_kind, 0);
  EXPECT_FLOAT_EQ(view_settings.dens_min, 1.0f);
  EXPECT_FLOAT_EQ(view_settings.dens_max, 2.0f);
  for (int k = 0; k < 20; ++k) EXPECT_TRUE(std::isfinite(menu_plot::plot_settings.level_values[k]));
  for (const auto& l : hl::transcript()) EXPECT_EQ(l.find("nan"), std::string::npos) << l;
}

TEST_F(PlotMode, LineStylesRecordedWithOkHoldAfterCancel) {
  gmapsyn_state.settings_changed = false;
  // level 3 dashed with OK, level 5 dotted but cancelled; Cancel also leaves the levels dialog
  ASSERT_TRUE(hl::load_script("press 1244\ntext 1246 \"3\"\nradio 1249\ntext 1245 \"2\"\npress 1\n"
                              "text 1246 \"5\"\nradio 1248\npress 2\npress 2\n"));
  menu_plot::proc_levels();
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_EQ(view_settings.level_style[2].line_type, 3);
  EXPECT_EQ(view_settings.level_style[2].line_width, 2);
  EXPECT_EQ(view_settings.level_style[4].line_type, 0);
  EXPECT_TRUE(gmapsyn_state.settings_changed);
  EXPECT_TRUE(has_line("pg_set_style 3 2 0 0 199 0"));  // dashes: the kit's line type 2
  // Finish records the level shown and closes; a style as it was changes no setting
  gmapsyn_state.settings_changed = false;
  ASSERT_TRUE(hl::load_script("press 1244\ntext 1246 \"3\"\nradio 1249\ntext 1245 \"2\"\npress 1254\npress 2\n"));
  menu_plot::proc_levels();
  EXPECT_FALSE(gmapsyn_state.settings_changed);
  EXPECT_EQ(hl::script_errors(), 0);
}

TEST_F(PlotMode, TheColourDialogLoadsASetIntoTheLevelEntries) {
  auto& v = view_settings;
  for (int k = 0; k < 20; ++k) v.user_rgb[k] = {k, 2 * k, 3 * k};
  gmapsyn_state.settings_changed = false;
  struct case_t {
    const char* script;  // from the levels dialog
    int set;
    int entry_198;       // packed colour of level 2 afterwards
    bool user_on, changed;
  };
  const case_t cases[] = {
      // Set #2 with OK
      {"press 1243\nradio 1221\npress 1\npress 2\n", 2, wi::rgb(73, 150, 57), false, true},
      // Cancel reads nothing
      {"press 1243\nradio 1198\npress 2\npress 2\n", 2, wi::rgb(73, 150, 57), false, false},
      // a swatch press while a fixed set is chosen opens no chooser
      {"press 1243\nclick 1223\nradio 1242\npress 1\npress 2\n", 3, wi::rgb(1, 2, 3), true, true},
      // the user set edited: level 2's swatch
      {"press 1243\nclick 1223\ncolour 9 8 7\npress 1\npress 2\n", 3, wi::rgb(9, 8, 7), true, true},
      // a chooser closed with Cancel changes nothing
      {"press 1243\nclick 1223\ncancel\npress 1\npress 2\n", 3, wi::rgb(9, 8, 7), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    gmapsyn_state.settings_changed = false;
    ASSERT_TRUE(hl::load_script(c.script));
    menu_plot::proc_levels();
    EXPECT_EQ(hl::script_errors(), 0);
    EXPECT_EQ(v.colour_set, c.set);
    EXPECT_EQ(wi::palette_rgb(198), c.entry_198);
    EXPECT_EQ(v.user_colours_on, c.user_on);
    EXPECT_EQ(gmapsyn_state.settings_changed, c.changed);
  }
  EXPECT_EQ(v.user_rgb[1], (std::array<int, 3>{9, 8, 7}));
  EXPECT_EQ(wi::palette_rgb(216), wi::rgb(19, 38, 57));
}

}  // namespace
