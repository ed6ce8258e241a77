// The plot-limits dialog: its rows, the checks of the typed limits and graduations in
// order with their messages, the minor intervals, the log lines and the redraw.
#include <gtest/gtest.h>

#include "plot_fixture.h"

using plot_test::pv;
using realwin::headless::dialog_action;
using realwin::headless::set_text;
using realwin::headless::set_value;

namespace {

// Item numbers of the dialog: row r has its field at 3 + 3r and its Auto box at 4 + 3r.
constexpr int field(int r) { return 3 + 3 * r; }
constexpr int box(int r) { return 4 + 3 * r; }
enum rows { xmin, xmax, nx, xfirst, xlast, ymin, ymax, ny, yfirst, ylast, minor_x, minor_y };

class PlotLimits : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    prepare();
  }
  void prepare() {
    pattern(1, {10, 20, 30, 40}, {0, 1, 0.5f, 0.25f});
    dessin();  // the data window, copied into the dialog's limits
    write_file("plotvue.log", "");
    pv.log_file = true;
    realwin::headless::clear_transcript();
  }
  // Confirms the dialog after the actions; returns the message boxes shown.
  std::vector<std::string> confirm(std::vector<dialog_action> actions, int result = realwin::id_ok) {
    realwin::headless::script().dialog(result, std::move(actions));
    new_dialog_box_zoom();
    std::vector<std::string> boxes;
    for (const auto& l : plotvue_test::transcript_lines_with("message_box "))
      boxes.push_back(l.substr(l.find('"') + 1, l.find("\" title") - l.find('"') - 1));
    return boxes;
  }
};

TEST_F(PlotLimits, RowsShowTheDataAndTheLastLimits) {
  pv.user_zoom_xmin = 12.5f;
  pv.grad_X.nb = 4;
  confirm({}, realwin::id_cancel);
  const auto dialog = plotvue_test::transcript_lines_with("\"Select plot extrema and graduations:\"");
  ASSERT_EQ(dialog.size(), 1u);
  const std::string t = realwin::headless::transcript_text();
  for (const char* text : {"\"Xmin (10) : \"", "\"Xmax (40) : \"", "\"Ymin (0) : \"", "\"Ymax (1) : \"", "\"12.5\"",
                           "\"Number of major X intervals:\"", "\"Last Y graduation:\"", "\"Number of minor Y intervals:\"",
                           "\"Auto\""})
    EXPECT_NE(t.find(text), std::string::npos) << text;
}

TEST_F(PlotLimits, ChecksInOrder) {
  using S = std::vector<std::string>;
  struct {
    const char* name;
    std::vector<dialog_action> actions;
    S messages;
    bool zoomed;
    float xmin, xmax;
    int nx;  // 0: automatic
    bool xmin_box = true;
  } cases[] = {
      {"typed window", {set_text(field(xmin), "15"), set_text(field(xmax), "35")}, {}, true, 15, 35, 0},
      {"a blank Xmin keeps the last one", {set_text(field(xmin), "   "), set_text(field(xmax), "35")}, {}, true, 10, 35, 0},
      {"the limit Auto boxes change nothing", {set_value(box(xmin), 1), set_text(field(xmin), "12")}, {}, true, 12, 40, 0},
      {"graduations beyond the limits widen the window",
       {set_text(field(xmin), "15"), set_text(field(xmax), "35"), set_value(box(xfirst), 0), set_text(field(xfirst), "11"),
        set_value(box(xlast), 0), set_text(field(xlast), "39")},
       {}, true, 11, 39, 5},
      {"a typed first graduation fixes the intervals",
       {set_value(box(nx), 0), set_text(field(nx), "8"), set_value(box(xfirst), 0), set_text(field(xfirst), "12")},
       {}, true, 10, 40, 8},
      {"identical graduations", {set_value(box(xfirst), 0), set_text(field(xfirst), "20"), set_value(box(xlast), 0),
                                 set_text(field(xlast), "20.2")},
       {" ! Warning: First and last X graduations are identical !"}, false, 10, 40, 0},
      {"last before first", {set_value(box(xfirst), 0), set_text(field(xfirst), "30"), set_value(box(xlast), 0),
                             set_text(field(xlast), "20")},
       {" ! Warning: last X graduation < first X graduation !"}, false, 10, 40, 0},
      {"unreadable Xmax", {set_value(box(xmin), 0), set_text(field(xmin), "14"), set_text(field(xmax), "4O")},
       {" ! Erroneous value for Xmax !"}, false, 14, 40, 0, false},
      {"unreadable number of intervals", {set_value(box(nx), 0), set_text(field(nx), "many")},
       {" ! Erroneous value for the number of X intervals"}, false, 10, 40, 0},
      {"Y graduations closer than 1.0E-4", {set_value(box(yfirst), 0), set_text(field(yfirst), "0.5"), set_value(box(ylast), 0),
                                           set_text(field(ylast), "0.50005")},
       {" ! First and last Y graduations are identical !"}, false, 10, 40, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    prepare();
    const auto boxes = confirm(c.actions);
    EXPECT_EQ(boxes, c.messages);
    EXPECT_EQ(pv.zoom, c.zoomed);
    if (c.zoomed) {
      EXPECT_FLOAT_EQ(pv.zoom_Xmin, c.xmin);
      EXPECT_FLOAT_EQ(pv.zoom_Xmax, c.xmax);
      EXPECT_EQ(pv.grad_auto_X, c.nx == 0);
      if (c.nx != 0) {
        EXPECT_EQ(pv.grad_X.nb, c.nx);
      }
    } else {
      // Stopped: the plot shows the data window again.
      EXPECT_FLOAT_EQ(pv.zoom_Xmin, 10);
      EXPECT_FLOAT_EQ(pv.zoom_Xmax, 40);
    }
    EXPECT_EQ(pv.auto_Xmin, c.xmin_box);  // stored before any failure
  }
}

// Y passes where X would not: the relative limit of Y is 1.0E-4, that of X 1 %.
TEST_F(PlotLimits, YGraduationsNeedOnlyTenThousandth) {
  const auto boxes = confirm({set_value(box(yfirst), 0), set_text(field(yfirst), "0.5"), set_value(box(ylast), 0),
                              set_text(field(ylast), "0.502")});
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(pv.zoom);
  EXPECT_EQ(pv.grad_Y.nb, 5);
  EXPECT_FLOAT_EQ(pv.first_grad_Y, 0.5f);
  EXPECT_FLOAT_EQ(pv.last_grad_Y, 0.502f);
}

TEST_F(PlotLimits, MinorIntervalsAndLog) {
  struct {
    const char* typed;
    int minor;
  } cases[] = {{"2.6", 3}, {"0", 1}, {"-4", 1}, {"abc", 1}, {"7", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    realwin::headless::clear_transcript();
    EXPECT_TRUE(confirm({set_text(field(minor_x), c.typed), set_text(field(minor_y), "2")}).empty());
    EXPECT_EQ(pv.X_tics_number, c.minor);
    EXPECT_EQ(pv.Y_tics_number, 2);
  }
  write_file("plotvue.log", "");
  confirm({set_text(field(xmin), "12"), set_text(field(minor_x), "4"), set_text(field(minor_y), "1")});
  EXPECT_EQ(read_file("plotvue.log"),
            // The log's own leading blank, then the ten of the lines.
            "           X:   12.0000   40.0000\n"
            "           Y:    0.0000    1.0000\n"
            "           . Number of X major intervals:   0\n"
            "           . Number of Y major intervals:   0\n"
            "           . Number of X minor intervals:   4\n"
            "           . Number of Y minor intervals:   1\n");
}

// Cancel after a zoom: the plot returns to the whole data range.
TEST_F(PlotLimits, CancelReturnsToTheData) {
  pv.zoom = true;
  pv.zoom_Xmin = 20, pv.zoom_Xmax = 25;
  dessin();
  confirm({}, realwin::id_cancel);
  EXPECT_FALSE(pv.zoom);
  EXPECT_FLOAT_EQ(pv.zoom_Xmin, 10);
  EXPECT_FLOAT_EQ(pv.zoom_Xmax, 40);
}

}  // namespace

namespace {

// The simple extrema dialog: the four limits read free-format, repaired, logged and
// drawn (the typed window stays: it is fixed like the other dialog's).
TEST_F(PlotLimits, SimpleExtremaDialog) {
  realwin::headless::script().dialog(realwin::id_ok, {set_text(2, "12"), set_text(4, "30"), set_text(6, "0.5"), set_text(8, "0.5")});
  pvu_plot::dialog_box_zoom();
  EXPECT_TRUE(pv.zoom);
  EXPECT_FLOAT_EQ(pv.zoom_Xmin, 12);
  EXPECT_FLOAT_EQ(pv.zoom_Xmax, 30);
  EXPECT_FLOAT_EQ(pv.zoom_Ymin, 0.475f);  // an empty Y range is widened
  EXPECT_FLOAT_EQ(pv.zoom_Ymax, 0.525f);
  EXPECT_EQ(read_file("plotvue.log"),
            "                  X:   12.0000   30.0000\n"
            "                  Y:    0.4750    0.5250\n");
  EXPECT_EQ(plotvue_test::transcript_lines_with("\"Select plot extrema:\"").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("start_autopaint").size(), 1u);
}

}  // namespace
