// The legend positions dialog and the Text menu's commands through the dispatcher.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fortio.h"
#include "plot_fixture.h"
#include "pvu_box.h"

namespace hl = realwin::headless;
using plotvue_params::pv;
using strings = std::vector<std::string>;

namespace {

bool call(int number) {
  int window = 0, wparam = 0, lparam = 0;
  return rw_control(number, window, wparam, lparam);
}

class LegendsAndTextMenu : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    start();
  }
  void start() {
    pv.log_file = true;
    pv.log_file_name = "plotvue.log";
    write_file("plotvue.log", "");
    pv.legend_X = {0.5f, 0.05f, 0.0f, "", 0, realwin::select_font("Arial", 12), false};
    pv.legend_Y = {0.02f, 0.5f, 90.0f, "", 0, realwin::select_font("Arial", 12), false};
    pv.legend_main = {0.5f, 0.95f, 0.0f, "", 0, realwin::select_font("Arial", 14), false};
    pv.legend_filename = {0.7f, 0.9f, 0.0f, "", 0, realwin::select_font("Arial", 10), false};
    pv.symbol_font = realwin::select_font("Symbol", 12);
    pv.eps = 0.000001f;
    hl::clear_transcript();
  }
  std::string log() const { return read_file("plotvue.log"); }
  static strings messages() { return plotvue_test::transcript_lines_with("message_box"); }
  static std::array<float, 12> values() {
    return {pv.legend_X.position_X,    pv.legend_X.position_Y,    pv.legend_X.rotation,
            pv.legend_Y.position_X,    pv.legend_Y.position_Y,    pv.legend_Y.rotation,
            pv.legend_main.position_X, pv.legend_main.position_Y, pv.legend_main.rotation,
            pv.legend_filename.position_X, pv.legend_filename.position_Y, pv.legend_filename.rotation};
  }
};

// Field item numbers of the twelve values, in reading order.
int field(int k) { return 5 + 4 * (k / 3) + k % 3; }

}  // namespace

// Values are tested and stored one by one: a refusal shows its message and keeps what
// was stored before it; an unreadable or empty field stops silently; the fonts are
// rebuilt with their rotations only when all twelve were taken.
TEST_F(LegendsAndTextMenu, LegendPositionsTakenInOrder) {
  const std::array<float, 12> before = {0.5f, 0.05f, 0, 0.02f, 0.5f, 90, 0.5f, 0.95f, 0, 0.7f, 0.9f, 0};
  struct {
    const char* name;
    int field;  // 0-based field typed into
    const char* text;
    int stored;  // fields taken before the stop (12: all)
    const char* message;
  } cases[] = {
      {"centred title without rotation", 6, "-1", 12, nullptr},
      {"main legend at x 1 exactly", 6, "1", 12, nullptr},
      {"main legend beyond 1", 6, "1.5", 6, "!! X < 1. !!"},
      {"Y legend rotation 400", 5, "400", 5, "!! Rotation value in the 0. - 360. range !!"},
      {"X legend rotation -1", 2, "-1", 2, "!! Rotation value 0. - 360. range !!"},
      {"emptied file-names y", 10, "", 10, nullptr},
      {"letters in the X legend x", 0, "left", 0, nullptr},
      {"file names cannot be centred", 9, "-0.5", 9, "!! X position in the 0. - 1. range !!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    std::vector<hl::dialog_action> typed;
    // Every field before the one typed into gets a new accepted value, the X legend's
    // x 0.25 and so on; the typed field gets the case's text.
    for (int k = 0; k < c.field; ++k) typed.push_back(hl::set_text(field(k), k % 3 == 2 ? "10" : "0.25"));
    typed.push_back(hl::set_text(field(c.field), c.text));
    hl::script().dialog(realwin::id_ok, typed);
    if (c.message) hl::script().message_box(realwin::id_ok);
    select_legends_positions();
    const auto now = values();
    for (int k = 0; k < 12; ++k) {
      float expected = before[static_cast<std::size_t>(k)];
      if (k < c.field) expected = k % 3 == 2 ? 10.0f : 0.25f;
      if (k == c.field && c.stored > c.field) expected = std::stof(c.text);
      EXPECT_FLOAT_EQ(now[static_cast<std::size_t>(k)], expected) << k;
    }
    const bool all = c.stored == 12;
    EXPECT_EQ(pv.click_on_ok, all);
    const auto shown = messages();
    if (c.message) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(std::string("\"") + c.message + "\" title=\"WARNING !\""), std::string::npos) << shown[0];
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

TEST_F(LegendsAndTextMenu, CentredTitleCannotTurn) {
  hl::script()
      .dialog(realwin::id_ok, {hl::set_text(field(6), "-1"), hl::set_text(field(8), "90")})
      .message_box(realwin::id_ok);
  select_legends_positions();
  EXPECT_FLOAT_EQ(pv.legend_main.rotation, 90.0f);  // stored before the test
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_EQ(plotvue_test::transcript_lines_with("Centered format and non zero rotation value are incompatible").size(), 1u);
}

TEST_F(LegendsAndTextMenu, FontsTurnWithTheirTextsAndTheLogListsThePositions) {
  call(809);
  EXPECT_EQ(pvu_plot::core.redraw_requests, 0);  // Cancel
  hl::script().dialog(realwin::id_ok, {hl::set_text(field(2), "45"), hl::set_text(field(11), "30")});
  call(809);
  realwin::font_data d;
  ASSERT_TRUE(realwin::get_font_data(pv.legend_X.font, d));
  EXPECT_DOUBLE_EQ(d.angle, 45.0);
  ASSERT_TRUE(realwin::get_font_data(pv.symbol_font, d));
  EXPECT_DOUBLE_EQ(d.angle, 45.0);
  EXPECT_EQ(d.face, "Symbol");
  ASSERT_TRUE(realwin::get_font_data(pv.legend_Y.font, d));
  EXPECT_DOUBLE_EQ(d.angle, 90.0);
  ASSERT_TRUE(realwin::get_font_data(pv.legend_filename.font, d));
  EXPECT_DOUBLE_EQ(d.angle, 30.0);
  EXPECT_EQ(d.size, 10);
  EXPECT_EQ(pvu_plot::core.redraw_requests, 1);
  EXPECT_EQ(log(),
            "  > Change X_axis, Y_axis, main legend positions and rotation values:\n"
            "  > Change X_axis, Y_axis, main legend positions and rotation values:\n"
            "  X legend:        0.500 0.050 45.0\n"
            "  Y legend:        0.020 0.500 90.0\n"
            "  Main legend:     0.500 0.950  0.0\n"
            "  files names:     0.700 0.900 30.0\n");
}

// The text colours and fonts: what a choice sets, what a cancel logs.
TEST_F(LegendsAndTextMenu, TextColoursAndFonts) {
  pv.legend_X.color = 77;
  struct {
    int command;
    bool chosen;
    const char* log;
    int redraws;
  } cases[] = {
      {8071, true, "  > Select main legend color:       500\n", 1},
      {8071, false, " \n > Select main legend color:\n", 0},
      {8072, false, "  > Select X legend color:        77\n", 0},
      {8072, true, " \n > Select X legend color:\n", 1},
      {8074, false, " \n > Select X graduations color\n", 0},
      {8076, true, "  > Select (hkl) indices color:       500\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    write_file("plotvue.log", "");
    pvu_plot::core.redraw_requests = 0;
    if (c.chosen)
      hl::script().colour(500);
    else
      hl::script().cancel();
    call(c.command);
    EXPECT_EQ(log(), c.log);
    EXPECT_EQ(pvu_plot::core.redraw_requests, c.redraws);
  }
  EXPECT_EQ(pv.legend_main.color, 500);
  EXPECT_EQ(pv.legend_X.color, 500);
  EXPECT_EQ(pv.indices_hkl.color, 500);

  // Fonts: the legends keep their rotation; a cancel changes and logs nothing.
  hl::clear_transcript();
  write_file("plotvue.log", "");
  hl::script().cancel();
  call(8084);
  EXPECT_EQ(log(), "");
  hl::script().font({"Courier New", 11});
  call(8083);
  const auto asked = plotvue_test::transcript_lines_with("choose_font");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "choose_font \"Select a font for X graduations: \"");
  EXPECT_EQ(asked[1], "choose_font \"Select a font for the Y legende text: \" angle=90.0000");
  EXPECT_EQ(log(), "  > Select Y legend font: " + fortio::edit("I9", pv.legend_Y.font) + "\n");
  EXPECT_FALSE(pv.modif_font);
  hl::script().font({"Arial", 9});
  call(8082);
  EXPECT_TRUE(pv.modif_font);
}

TEST_F(LegendsAndTextMenu, SwitchesAndReflectionTexts) {
  pv.legend_filename.write = false;
  call(803);
  EXPECT_TRUE(pv.legend_filename.write);
  EXPECT_TRUE(pv.legend_PRF_filename.write);
  const auto checked = plotvue_test::transcript_lines_with("update_menu_item id=803");
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_TRUE(checked[0].ends_with(" state=8")) << checked[0];
  call(803);
  EXPECT_FALSE(pv.legend_PRF_filename.write);
  EXPECT_EQ(log(), " \n > Write files names on screen\n \n > Don't write files names on screen\n");

  // 801 with a microstructure file: one phase while the dialog is open, none after.
  pv.file_.MIC = true;
  pv.hkl_indices = true;
  pv.NPHASE = 0;
  hl::clear_transcript();
  call(801);
  // One row, for phase 1, while the dialog is open.
  EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box \"- Reflexion text -\" items=6").size(), 1u);
  EXPECT_EQ(pv.NPHASE, 0);
  EXPECT_EQ(pv.nb_item, 6);

  // 805 with the log off: the dialog only.
  pv.log_file = false;
  write_file("plotvue.log", "");
  hl::clear_transcript();
  call(805);
  EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box \"- Write graduations - \"").size(), 1u);
  EXPECT_EQ(log(), "");
  // With the log on, the switches after the dialog.
  pv.log_file = true;
  hl::script().dialog(realwin::id_ok, {hl::set_value(2, 0)});
  call(805);
  EXPECT_EQ(log(), " \n > Write or not graduations:\n            . on X axis: Y\n            . on Y axis: N\n");
}
