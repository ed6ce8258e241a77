// Pattern drawing: the point rule, line styles and markers, excluded regions, error bars,
// masks, and the continuous line split at the excluded regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "plot_fixture.h"

using plot_test::fx;
using plot_test::pv;
using namespace pvu_plot;

namespace {

class PatternDrawing : public plot_test::plot_fixture {
 protected:
  // A plot window 0-10 x 0-10 with the frame over 0.15-0.85 both ways: X, Y = 0.15 + 0.07 v
  // (Y measured from the bottom).
  void unit_window() {
    pv.zoom = true;
    pv.zoom_Xmin = 0, pv.zoom_Xmax = 10, pv.zoom_Ymin = 0, pv.zoom_Ymax = 10;
    pv.grad_auto_X = pv.grad_auto_Y = false;
    pv.auto_first_grad_X = pv.auto_last_grad_X = pv.auto_first_grad_Y = pv.auto_last_grad_Y = true;
    pv.grad_X.nb = pv.grad_Y.nb = 5;
    pv.cadre.largeur_tmp = 0.7f;
    pv.plot_in_positive_order = true;
  }
  static std::string x_of(double v) { return fx(0.15 + 0.07 * v); }
  static std::string y_of(double v) { return fx(0.85 - 0.07 * v); }
  // The recording of the patterns alone.
  std::vector<std::string> patterns() {
    dessin();
    return drawn([](int c) { trace_des_points(c); });
  }
  static std::vector<std::string> with(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.starts_with(prefix)) out.push_back(l);
    return out;
  }
};

TEST_F(PatternDrawing, PointRuleAndLineStyles) {
  struct {
    const char* name;
    std::vector<float> x, y;
    int style;
    std::vector<std::string> expected;  // the ops after the first pen
  } cases[] = {
      {"continuous: one polyline", {1, 2, 3}, {1, 5, 2}, 1,
       {"polyline 3 " + x_of(1) + " " + y_of(1) + " " + x_of(2) + " " + y_of(5) + " " + x_of(3) + " " + y_of(2)}},
      {"left of the window: nothing", {-5, -3, -1}, {1, 2, 3}, 1, {}},
      {"points outside the frame are jumped", {-1, 2, 11, 4}, {1, 1, 1, 3}, 1,
       {"polyline 2 " + x_of(2) + " " + y_of(1) + " " + x_of(4) + " " + y_of(3)}},
      {"above the window: on the top edge", {1, 2}, {20, -3}, 1,
       {"polyline 2 " + x_of(1) + " " + fx(0.15) + " " + x_of(2) + " " + fx(0.85)}},
      {"histogram sticks from the frame bottom", {1, 2}, {3, 4}, 4,
       {"line " + x_of(1) + " " + fx(0.85) + " " + x_of(1) + " " + y_of(3),
        "line " + x_of(2) + " " + fx(0.85) + " " + x_of(2) + " " + y_of(4)}},
      {"one point: a segment of zero length", {5}, {5}, 1,
       {"line " + x_of(5) + " " + y_of(5) + " " + x_of(5) + " " + y_of(5)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    unit_window();
    pattern(1, c.x, c.y, "", c.style, 1234);
    const auto lines = patterns();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "pen 1234 solid 1px");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.expected);
  }
}

TEST_F(PatternDrawing, DashedAndDottedLinesInThePatternColour) {
  for (auto [style, name] : {std::pair{2, "dashed"}, std::pair{3, "dotted"}}) {
    fresh();
    unit_window();
    pattern(1, {1, 2, 3}, {1, 2, 3}, "", style, 4321);
    pv.pattern(1).type = pv.set_pattern(1).type = 1;
    pv.pattern(1).size = pv.set_pattern(1).size = 3;
    const auto lines = patterns();
    EXPECT_EQ(with(lines, "pen 4321 " + std::string(name)).size(), 1u) << name;
    EXPECT_EQ(with(lines, "polyline 3").size(), 1u);
  }
}

// Markers: the shapes around the point, none for a size of 0 whatever the type.
TEST_F(PatternDrawing, MarkerShapes) {
  const double s = 0.002 * 5;
  struct {
    int type;
    std::vector<std::string> ops;
  } cases[] = {
      {1, {"line " + fx(0.5) + " " + fx(0.5 - s) + " " + fx(0.5) + " " + fx(0.5 + s),
           "line " + fx(0.5 - 0.8 * s) + " " + fx(0.5) + " " + fx(0.5 + 0.8 * s) + " " + fx(0.5)}},
      {4, {"circle " + fx(0.5) + " " + fx(0.5) + " " + fx(s)}},
      {5, {"brush 77", "circle " + fx(0.5) + " " + fx(0.5) + " " + fx(s), "brush " + std::to_string(pv.back_plot_color)}},
      {8, {"line " + fx(0.5) + " " + fx(0.5 - 2 * s) + " " + fx(0.5) + " " + fx(0.5 + 2 * s)}},
      {9, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(drawn([&](int ctx) { trace_symbole(ctx, 0.5, 0.5, c.type, 5, 77); }), c.ops);
  }
  // A size of 0 draws no marker in a pattern.
  unit_window();
  pattern(1, {1, 2}, {1, 2}, "", 0, 99);
  pv.pattern(1).type = pv.set_pattern(1).type = 4;
  pv.pattern(1).size = pv.set_pattern(1).size = 0;
  EXPECT_TRUE(with(patterns(), "circle").empty());
  pv.pattern(1).size = pv.set_pattern(1).size = 2;
  EXPECT_EQ(with(patterns(), "circle").size(), 2u);
}

// Squares keep equal sides on the screen whatever the window's proportions.
TEST_F(PatternDrawing, SquareMarkersAreSquareOnScreen) {
  pv.pixel_X = 1.0f / 1000, pv.pixel_Y = 1.0f / 500;
  const auto ops = drawn([&](int ctx) { trace_symbole(ctx, 0.5, 0.5, 6, 10, 5); });
  ASSERT_EQ(ops.size(), 1u);
  double x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(ops[0].c_str(), "rect %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
  EXPECT_NEAR((x1 - x0) * 1000, (y1 - y0) * 500, 1e-6 * 1000 + 0.1);
  EXPECT_NEAR(x0, 0.5 - 0.02, 1e-4);
}

// With the excluded points hidden the line vanishes inside the region, and the segment
// leaving it keeps the background colour; dashes do not survive a re-selected pen.
TEST_F(PatternDrawing, ExcludedRegionColours) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    fresh();
    unit_window();
    pattern(1, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}, "", 1, 500);
    pv.nombre_de_regions_exclues = 1, pv.ALOW(1) = 2.5f, pv.AHIGH(1) = 4.5f;
    pv.plot_in_excluded_regions = shown;
    const int hidden = shown ? pv.excluded_region_color : pv.back_plot_color;
    const std::string h = std::to_string(hidden);
    // Points 1-2 in the pattern colour; the segment into point 3 (excluded) takes the
    // region's pen, which stays while the point before was excluded (to 4, then to 5);
    // the pattern's pen comes back at point 6.
    auto lines = patterns();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "pen 500 solid 1px");
    std::vector<std::string> pens = with(lines, "pen ");
    EXPECT_EQ(pens, (std::vector<std::string>{"pen 500 solid 1px", "pen " + h + " solid 1px", "pen 500 solid 1px"}));
    const auto polylines = with(lines, "polyline");
    ASSERT_EQ(polylines.size(), 3u);
    EXPECT_EQ(polylines[0], "polyline 2 " + x_of(1) + " " + y_of(1) + " " + x_of(2) + " " + y_of(1));
    EXPECT_EQ(polylines[1], "polyline 4 " + x_of(2) + " " + y_of(1) + " " + x_of(3) + " " + y_of(1) + " " + x_of(4) +
                                " " + y_of(1) + " " + x_of(5) + " " + y_of(1));
    EXPECT_EQ(polylines[2], "polyline 2 " + x_of(5) + " " + y_of(1) + " " + x_of(6) + " " + y_of(1));
  }
}

TEST_F(PatternDrawing, ErrorBars) {
  unit_window();
  pattern(1, {1, 2}, {2, 3}, "", 0, 11);
  pattern(2, {1, 2}, {4, 12}, "", 0, 22);
  pv.trace_sigma = true;
  pv.sigma_arrays = false;
  pv.sigma(1) = pv.sigma(2) = true;
  pv.sigY(1, 1) = 1, pv.sigY(2, 1) = 0.5f;
  const auto lines = patterns();
  // Only the last pattern drawn gets bars, with the sigma of column 1; a point above the
  // window sits on the top edge and its bar reaches beyond the frame.
  const std::vector<std::string> pens = with(lines, "pen ");
  EXPECT_EQ(pens, std::vector<std::string>{"pen 22 solid 1px"});
  const auto bars = with(lines, "line ");
  ASSERT_EQ(bars.size(), 6u);
  EXPECT_EQ(bars[0], "line " + x_of(1) + " " + y_of(3) + " " + x_of(1) + " " + y_of(5));
  EXPECT_EQ(bars[3], "line " + x_of(2) + " " + fx(0.15 + 0.035) + " " + x_of(2) + " " + fx(0.15 - 0.035));
  EXPECT_EQ(bars[4], "line " + fx(0.15 + 0.14 - 0.005) + " " + fx(0.15 + 0.035) + " " + fx(0.15 + 0.14 + 0.005) + " " +
                         fx(0.15 + 0.035));
  // One column per pattern: both get their own bars.
  pv.sigma_arrays = true;
  plotvue_params::allocate_sigma_arrays();
  pv.sigma(1) = pv.sigma(2) = true;
  EXPECT_EQ(with(patterns(), "line ").size(), 12u);
}

// The single-crystal defaults (circles, no line) apply in positive order only.
TEST_F(PatternDrawing, SingleCrystalDefaultsOnlyInPositiveOrder) {
  for (bool positive : {true, false}) {
    fresh();
    unit_window();
    pv.plot_in_positive_order = positive;
    ramp(1, 3);
    pv.PN_Xtal = true;
    pv.PRF_pattern(1) = {300, 1, 1.0f, 1, 1};
    dessin();
    EXPECT_EQ(pv.PRF_pattern(1).style, positive ? 0 : 1);
    EXPECT_EQ(pv.PRF_pattern(1).type, positive ? 4 : 1);
  }
}

// A filled area and the masks of stacked patterns are polygons closed on the frame bottom.
TEST_F(PatternDrawing, FilledAreaAndMasks) {
  unit_window();
  pattern(1, {1, 3}, {2, 4}, "", 5, 66);
  pv.hidden_part = true;
  auto lines = patterns();
  const std::string polygon = "polygon 5 " + x_of(1) + " " + y_of(2) + " " + x_of(3) + " " + y_of(4) + " " + x_of(3) +
                              " " + fx(0.85) + " " + x_of(1) + " " + fx(0.85) + " " + x_of(1) + " " + y_of(2);
  EXPECT_EQ(with(lines, "brush 66").size(), 1u);
  EXPECT_EQ(with(lines, "polygon"), std::vector<std::string>{polygon});
  pv.pattern(1).style = pv.set_pattern(1).style = 1;
  pv.hidden_part = false;  // masks on: the background-coloured polygon comes first
  lines = patterns();
  EXPECT_EQ(with(lines, "polygon"), std::vector<std::string>{polygon});
  EXPECT_LT(std::find(lines.begin(), lines.end(), polygon) - lines.begin(),
            std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("polyline"); }) -
                lines.begin());
}

// The continuous line: runs split at the region borders.
TEST_F(PatternDrawing, ContinuousLine) {
  struct {
    const char* name;
    std::vector<float> x;
    bool regions, shown;
    std::vector<std::string> ops;
  } cases[] = {
      {"one point in the frame draws nothing", {-2, 5, 12}, false, false, {}},
      {"no regions: one polyline in the caller's pen", {1, 2, 3}, false, false,
       {"polyline 3 " + x_of(1) + " " + y_of(1) + " " + x_of(2) + " " + y_of(1) + " " + x_of(3) + " " + y_of(1)}},
      {"hidden region: a gap", {1, 2, 3, 4, 5, 6}, true, false,
       {"pen 7 solid 1px", "polyline 2 " + x_of(1) + " " + y_of(1) + " " + x_of(2) + " " + y_of(1), "pen 7 solid 1px",
        "polyline 2 " + x_of(5) + " " + y_of(1) + " " + x_of(6) + " " + y_of(1)}},
      {"shown region: from the point before, the line back at the second point after",
       {1, 2, 3, 4, 5, 6, 7}, true, true,
       {"pen 7 solid 1px", "polyline 2 " + x_of(1) + " " + y_of(1) + " " + x_of(2) + " " + y_of(1),
        "pen " + std::to_string(pv.excluded_region_color) + " solid 1px",
        "polyline 3 " + x_of(2) + " " + y_of(1) + " " + x_of(3) + " " + y_of(1) + " " + x_of(4) + " " + y_of(1),
        "pen 7 solid 1px", "polyline 2 " + x_of(6) + " " + y_of(1) + " " + x_of(7) + " " + y_of(1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    unit_window();
    pattern(1, c.x, std::vector<float>(c.x.size(), 1.0f), "", 1, 7);
    if (c.regions) pv.nombre_de_regions_exclues = 1, pv.ALOW(1) = 2.5f, pv.AHIGH(1) = 4.5f;
    pv.plot_in_excluded_regions = c.shown;
    dessin();
    pv.current_color = 7, pv.current_pen_width = 1;
    EXPECT_EQ(drawn([](int ctx) { plot_continuous_line(ctx, 1); }), c.ops);
  }
}

TEST_F(PatternDrawing, ExcludedRegionsLookup) {
  pv.nombre_de_regions_exclues = 3;
  pv.ALOW(1) = 50, pv.AHIGH(1) = 60;
  pv.ALOW(2) = 10, pv.AHIGH(2) = 20;
  pv.ALOW(3) = 15, pv.AHIGH(3) = 30;  // overlaps the second
  const excluded_regions r;
  for (auto [x, in] : {std::pair{9.99f, false}, {10.0f, true}, {25.0f, true}, {30.0f, true}, {30.01f, false},
                       {55.0f, true}, {60.0f, true}, {61.0f, false}}) {
    EXPECT_EQ(r.contains(x), in) << x;
    pv.X(1, 1) = x;
    int inside = 7;
    test_zone_exclue(1, 1, inside);
    EXPECT_EQ(inside, in ? 1 : 0) << x;
  }
  pv.nombre_de_regions_exclues = 0;
  int inside = 7;
  test_zone_exclue(1, 1, inside);
  EXPECT_EQ(inside, 7);
}

}  // namespace

namespace {

// The lines drawn over the patterns: the 3-D joining lines every step points across the
// stack, the zero line of the difference curve, the user's horizontal and vertical lines
// (over the whole axis, not clamped), the grey integration area.
TEST_F(PatternDrawing, AuxiliaryLines) {
  unit_window();
  pattern(1, {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}, "", 0, 5);
  pattern(2, {1, 2, 3, 4, 5}, {2, 2, 2, 2, 2}, "", 0, 5);
  pv.lines_3d = true, pv.lines3D_step = 2, pv.common_color = 99, pv.common_pen_width = 2;
  dessin();
  auto lines = drawn([](int c) { trace_3dlines(c); });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "pen 99 solid 2px", "polyline 2 " + x_of(1) + " " + y_of(1) + " " + x_of(1) + " " + y_of(2),
                       "polyline 2 " + x_of(3) + " " + y_of(1) + " " + x_of(3) + " " + y_of(2),
                       "polyline 2 " + x_of(5) + " " + y_of(1) + " " + x_of(5) + " " + y_of(2)}));
  pv.lines3D_step = 0;  // never reaching the end: nothing
  EXPECT_TRUE(drawn([](int c) { trace_3dlines(c); }).empty());

  pv.Y_line_value = 12, pv.X_line_value = 4;
  EXPECT_EQ(drawn([](int c) { trace_ligne_horizontale(c); }),
            (std::vector<std::string>{"pen 0 solid 1px", "line " + x_of(0) + " " + y_of(12) + " " + x_of(10) + " " + y_of(12)}));
  EXPECT_EQ(drawn([](int c) { trace_ligne_verticale(c); }),
            (std::vector<std::string>{"pen 0 solid 1px", "line " + x_of(4) + " " + y_of(0) + " " + x_of(4) + " " + y_of(10)}));

  pattern(3, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, "", 1, 5);
  pv.prof_fit_type.Pravon = pv.file_.RIETVELD = true;
  pv.PRF_pattern(3) = {321, 0, 0.0f, 1, 1};
  pv.decalage_difference = 3;
  dessin();  // records the first and last point of curve 3 in the frame
  EXPECT_EQ(pv.premier_point, 1);
  EXPECT_EQ(pv.dernier_point, 5);
  EXPECT_EQ(drawn([](int c) { trace_zero_difference(c); }),
            (std::vector<std::string>{"pen 321 solid 1px", "line " + x_of(1) + " " + y_of(3) + " " + x_of(5) + " " + y_of(3)}));
}

TEST_F(PatternDrawing, IntegrationAreaIsAddedToTheRecording) {
  unit_window();
  pattern(1, {1, 2, 3, 4}, {5, 6, 7, 6}, "", 1, 5);
  pattern(2, {2, 4}, {1, 1.5f}, "", 0, 5);  // the two-point baseline
  pv.Npat = 1;
  dessin();
  const std::size_t before = dump_lines().size();
  filled_polygone(1, 3, 2, 4);
  const auto lines = dump_lines();
  ASSERT_EQ(lines.size(), before + 3);
  EXPECT_EQ(lines[before], "brush 12632256");
  EXPECT_EQ(lines[before + 1], "polygon 6 " + x_of(2) + " " + y_of(6) + " " + x_of(3) + " " + y_of(7) + " " + x_of(4) + " " +
                                   y_of(6) + " " + x_of(4) + " " + y_of(1.5) + " " + x_of(2) + " " + y_of(1) + " " + x_of(2) +
                                   " " + y_of(6));
  EXPECT_EQ(lines[before + 2], "brush " + std::to_string(pv.back_plot_color));
}

// The style and name of a pattern: the records of the kind of plot in positive order, the
// pattern's own record completed by the defaults the user has not replaced.
TEST_F(PatternDrawing, StyleOfEachKindOfPlot) {
  ramp(1, 2);
  ramp(6, 2);
  pv.PRF_pattern(1) = {1, 1, 1, 1, 1};
  pv.XRF_pattern(1) = {2, 2, 2, 2, 2};
  pv.MIC_pattern(1) = {3, 3, 3, 3, 3};
  pv.pattern(1) = {4, 4, 4, 4, 4};
  pv.set_pattern(1) = {5, 5, 5, 5, 5};
  pv.PRF_reduit = "run.prf", pv.fichier_reduit = "fit.xrf";
  struct {
    const char* name;
    void (*set)();
    int colour, type;
    const char* shown;
  } cases[] = {
      {"profile", [] { pv.prof_fit_type.Pravon = true; }, 1, 1, "run.prf"},
      {"profile in reverse order", [] { pv.prof_fit_type.Pravon = true, pv.step_file = -1; }, 5, 5, "pattern1.xy"},
      {"peak fit", [] { pv.file_.XRF = true; }, 2, 2, "fit.xrf"},
      {"microstructure", [] { pv.file_.MIC = true; }, 3, 3, "pattern1.xy"},
      {"defaults not replaced", [] {}, 5, 5, "pattern1.xy"},
      {"colour chosen by the user", [] { pv.modif_pattern_color = true; }, 4, 5, "pattern1.xy"},
      {"with a computed curve", [] { pv.sup = 1; }, 4, 4, "pattern1.xy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.prof_fit_type = {}, pv.file_ = {};
    pv.step_file = 1, pv.sup = 0, pv.modif_pattern_color = false;
    c.set();
    get_plot_features(1);
    EXPECT_EQ(pv.current_color, c.colour);
    EXPECT_EQ(pv.current_type, c.type);
    EXPECT_EQ(pv.current_file, c.shown);
  }
  EXPECT_EQ(pv.data_directory, "/data/");  // the folder of the pattern's file
}

}  // namespace
