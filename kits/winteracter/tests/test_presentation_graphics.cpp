// Presentation graphics: contour lines and filled bands against an independent contouring
// library (tests/data/winteracter/contours.txt, tools/make_winteracter_contours.py), the
// saddle rule, the 3-D drawing order, ticks, and what the drawing calls put in a display list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "winteracter.h"
#include "winteracter_headless.h"
#include "winteracter_internal.h"
#include "winteracter_pg.h"

namespace {

namespace w = winteracter;
namespace pg = winteracter::pg;
namespace hl = winteracter::headless;

// One grid of the reference file. z holds m1 x m2 node values with the first index running
// fastest; crossings[k] and band_areas[k] belong to levels[k], where band k starts at that level
// and the last band has no upper end.
struct reference_grid {
  std::string name;
  int m1 = 0, m2 = 0;
  std::vector<float> z;
  std::vector<double> levels;
  std::vector<std::vector<std::pair<double, double>>> crossings;
  std::vector<double> band_areas;
};

// Each line starts with a key that says how to read it. A "grid" line must come before the others,
// because they add to out.back(), which does not exist in an empty list. A file that can't be
// opened gives an empty list.
std::vector<reference_grid> read_references() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/winteracter/contours.txt");
  std::vector<reference_grid> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "grid") {
      out.emplace_back();
      s >> out.back().name >> out.back().m1 >> out.back().m2;
      // All node values of a grid stand on the single line after its header.
      std::getline(in, line);
      std::istringstream values(line);
      double v = 0;
      while (values >> v) out.back().z.push_back(static_cast<float>(v));
    } else if (key == "levels") {
      double v = 0;
      while (s >> v) out.back().levels.push_back(v);
    } else if (key == "crossings") {
      int k = 0, n = 0;
      // The index k is read only to get past it; the order of the blocks in the file decides which
      // level the crossings belong to.
      s >> k >> n;
      auto& c = out.back().crossings.emplace_back();
      // The count is tested before getline, so the loop stops without swallowing the key line that
      // follows the last point.
      for (int p = 0; p < n && std::getline(in, line); ++p) {
        std::istringstream xy(line);
        double x = 0, y = 0;
        xy >> x >> y;
        c.emplace_back(x, y);
      }
    } else if (key == "band") {
      int k = 0;
      double a = 0;
      s >> k >> a;
      out.back().band_areas.push_back(a);
    }
  }
  return out;
}

// The distinct end points of the segments (neighbouring cells find a shared crossing
// from either side, equal to rounding).
std::vector<std::pair<double, double>> end_points(const std::vector<pg::segment>& segs) {
  std::vector<std::pair<double, double>> u;
  // A point within 1e-9 of one already kept is dropped. The search is linear, which does for the
  // small grids of a test.
  auto add = [&](double x, double y) {
    for (const auto& q : u)
      if (std::abs(q.first - x) <= 1e-9 && std::abs(q.second - y) <= 1e-9) return;
    u.emplace_back(x, y);
  };
  for (const auto& g : segs) add(g.x1, g.y1), add(g.x2, g.y2);
  return u;
}

TEST(ContourLines, CrossingsAgreeWithTheReferenceAtEveryLevel) {
  const auto refs = read_references();
  ASSERT_EQ(refs.size(), 4u);
  for (const auto& r : refs) {
    ASSERT_EQ(r.z.size(), size_t(r.m1) * r.m2) << r.name;
    ASSERT_EQ(r.crossings.size(), r.levels.size()) << r.name;
    for (size_t k = 0; k < r.levels.size(); ++k) {
      std::vector<pg::segment> segs;
      pg::contour_level(r.z, r.m1, r.m2, r.levels[k], segs);
      const auto mine = end_points(segs);
      const auto& theirs = r.crossings[k];
      // The counts must match as well: the loop below only shows that each reference crossing was
      // found, and would not notice a surplus one of ours.
      ASSERT_EQ(mine.size(), theirs.size()) << r.name << " level " << k;
      for (const auto& q : theirs) {
        const bool found = std::any_of(mine.begin(), mine.end(), [&](const auto& p) {
          return std::abs(p.first - q.first) <= 1e-6 && std::abs(p.second - q.second) <= 1e-6;
        });
        EXPECT_TRUE(found) << r.name << " level " << k << " crossing " << q.first << " " << q.second;
      }
    }
  }
}

TEST(FilledContours, BandAreasAgreeWithTheReferenceAndTheBandsTileTheGrid) {
  for (const auto& r : read_references()) {
    std::vector<pg::polygons> bands;
    pg::filled_bands(r.z, r.m1, r.m2, r.levels, bands);
    ASSERT_EQ(bands.size(), r.band_areas.size()) << r.name;
    double total = 0;
    for (size_t k = 0; k < bands.size(); ++k) {
      const double a = pg::shoelace(bands[k]);
      // The relative part allows for rounding in the reference areas; the absolute 1e-9 keeps the
      // tolerance above zero for a band with no area.
      EXPECT_NEAR(a, r.band_areas[k], 1e-4 * std::abs(r.band_areas[k]) + 1e-9) << r.name << " band " << k;
      total += a;
    }
    // with the region below the first level the bands cover every cell once
    pg::polygons below;
    // A gap between bands would make the sum too small and an overlap too large. Cells have unit
    // sides, so the full area is (m1 - 1) x (m2 - 1).
    pg::band_polygons(r.z, r.m1, r.m2, -std::numeric_limits<double>::infinity(), r.levels.front(), below);
    EXPECT_NEAR(total + pg::shoelace(below), double(r.m1 - 1) * (r.m2 - 1), 1e-6) << r.name;
  }
}

// One saddle cell, corners 0 1 0 1 anticlockwise from (0, 0), values scaled around 0.5.
TEST(ContourLines, ASaddleJoinsAroundTheCornersOnTheSideOfItsMean) {
  struct saddle_case {
    float low, high;
    bool highs_joined;  // the mean lies above the level
  };
  // The corner means are (0 + 1.2 + 1.2 + 0) / 4 = 0.6 and (-0.2 + 1 + 1 - 0.2) / 4 = 0.4, one on
  // each side of the level 0.5.
  const saddle_case cases[] = {{0.0f, 1.2f, true}, {-0.2f, 1.0f, false}};
  for (const auto& c : cases) {
    const std::vector<float> z = {c.low, c.high, c.high, c.low};  // (0,0) (1,0) (0,1) (1,1)
    std::vector<pg::segment> segs;
    pg::contour_level(z, 2, 2, 0.5, segs);
    ASSERT_EQ(segs.size(), 2u);
    // joined highs: each segment cuts off a low corner, (0,0) or (1,1)
    for (const auto& g : segs) {
      // The midpoint shows which corner a segment cuts off. With corners 0 and 1.2 the level lies
      // 0.5 / 1.2 = 0.417 from the low corner, so the segment at (0,0) has its midpoint at (0.208,
      // 0.208).
      const double cx = 0.5 * (g.x1 + g.x2), cy = 0.5 * (g.y1 + g.y2);
      const bool cuts_low = (cx < 0.5 && cy < 0.5) || (cx > 0.5 && cy > 0.5);
      EXPECT_EQ(cuts_low, c.highs_joined) << c.low << " " << c.high;
    }
    // the band above the level: one hexagon when the highs are joined, two triangles else
    pg::polygons above;
    pg::band_polygons(z, 2, 2, 0.5, std::numeric_limits<double>::infinity(), above);
    EXPECT_EQ(above.count(), c.highs_joined ? 1 : 2);
    pg::polygons below;
    pg::band_polygons(z, 2, 2, -std::numeric_limits<double>::infinity(), 0.5, below);
    EXPECT_EQ(below.count(), c.highs_joined ? 2 : 1);
    // Whichever way the saddle is joined, the two regions must share the same cut and fill the
    // unit cell exactly.
    EXPECT_NEAR(pg::shoelace(above) + pg::shoelace(below), 1.0, 1e-12);
  }
}

TEST(Surface, CellsAreDrawnFarthestFirst) {
  // a flat 2 x 2-cell grid: which cell is farthest depends on the turn only
  const std::vector<float> z(9, 0.0f);
  struct orientation {
    double rotation, elevation;
    int first, last;  // cells i + 2 j
  };
  // Each quarter turn moves the farthest cell on to the next corner: 3, 1, 0, 2. The nearest is
  // the one diagonally opposite, so first and last always add up to 3.
  const orientation cases[] = {
      {10, 30, 3, 0},    // eye on the -y side, a little turned: the +x +y cell is behind
      {100, 30, 1, 2},   // turned a quarter more: +x -y behind
      {190, 60, 0, 3},
      {280, 15, 2, 1},
  };
  for (const auto& c : cases) {
    const auto order = pg::surface_order(z, 3, 3, 0, 1, pg::view3d(c.rotation, c.elevation));
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.front(), c.first) << c.rotation;
    EXPECT_EQ(order.back(), c.last) << c.rotation;
  }
  // from straight above the highest cell is the nearest, drawn last
  const std::vector<float> hill = {0, 0, 0, 0, 0, 0, 0, 5, 9};  // cell 3 holds the top
  // At elevation 90 only height counts. Cell 3 has the nodes 0, 0, 5, 9, and its closest rival,
  // cell 2, has 0, 0, 0, 5.
  const auto top = pg::surface_order(hill, 3, 3, 0, 9, pg::view3d(30, 90));
  EXPECT_EQ(top.back(), 3);
}

TEST(Surface, ProjectionKeepsLengthsAndTurnsAboutTheVertical) {
  const pg::view3d v(30, 20);
  double u = 0, h = 0, d = 0;
  v.project(0, 0, 0.5, u, h, d);  // the vertical only tilts
  EXPECT_NEAR(u, 0, 1e-12);
  EXPECT_NEAR(h, 0.5 * std::cos(20 * M_PI / 180), 1e-12);
  v.project(0.3, -0.2, 0.4, u, h, d);
  // The depth d is in the same units as u and h, so the three together keep the point's squared
  // length, here 0.29. A scale factor or perspective in project() would break this.
  EXPECT_NEAR(u * u + h * h + d * d, 0.09 + 0.04 + 0.16, 1e-12);
}

// The view against numpy's turn about the vertical and camera basis at the eye's elevation
// (tests/data/winteracter/projection.txt, tools/make_winteracter_projection.py).
TEST(Surface, ProjectionAgreesWithTheNumpyCameraAtEveryOrientation) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/winteracter/projection.txt");
  // Empty until the first "view" line; points before it are skipped. Each later "view" line
  // replaces the camera for the points after it.
  std::optional<pg::view3d> view;
  int points = 0, views = 0;
  for (std::string line; std::getline(in, line);) {
    // This stream hides the namespace alias w inside the loop, so names from winteracter can't be
    // reached through w here.
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    if (kind == "view") {
      double r = 0, e = 0;
      w >> r >> e;
      view.emplace(r, e);
      ++views;
    } else if (kind == "p" && view) {
      double x, y, z, u, v, d, gu = 0, gv = 0, gd = 0;
      w >> x >> y >> z >> u >> v >> d;
      view->project(x, y, z, gu, gv, gd);
      EXPECT_NEAR(gu, u, 1e-12) << line;
      EXPECT_NEAR(gv, v, 1e-12) << line;
      EXPECT_NEAR(gd, d, 1e-12) << line;
      ++points;
    }
  }
  // Without these counts a missing or shortened file would pass, since the loop would simply
  // compare fewer points.
  EXPECT_EQ(views, 6);
  EXPECT_EQ(points, 6 * 20);
}

TEST(Ticks, StepsOfOneTwoOrFiveTimesAPowerOfTen) {
  struct tick_case {
    double a, b;
    std::vector<double> ticks;
  };
  // The ends need not be ticks: 0.13 to 0.47 takes the step 0.05 and keeps the multiples inside,
  // 0.15 to 0.45. Reversed ends give the same rising list, and a range of no length gives its one
  // value.
  const tick_case cases[] = {
      {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
      {1, 0, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
      {-1, 3.2, {-1, 0, 1, 2, 3}},
      {0.13, 0.47, {0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45}},
      {-250, 4000, {0, 1000, 2000, 3000, 4000}},
      {2, 2, {2}},
  };
  for (const auto& c : cases) {
    const auto t = pg::nice_ticks(c.a, c.b);
    ASSERT_EQ(t.size(), c.ticks.size()) << c.a << " " << c.b;
    for (size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(t[k], c.ticks[k], 1e-12) << c.a << " " << c.b;
  }
  EXPECT_EQ(pg::tick_text(0.4, 0.2), "0.4");
  // The second argument, the step, sets the number of decimals: 0.05 needs two and 1000 none. A
  // tiny negative left by rounding must print without a minus sign.
  EXPECT_EQ(pg::tick_text(-1e-17, 0.05), "0.00");
  EXPECT_EQ(pg::tick_text(3000, 1000), "3000");
  EXPECT_EQ(pg::tick_text(-1, 1), "-1");
}

// ------------------------------------------------------------ drawing calls --

class Drawing : public ::testing::Test {
 protected:
  // Draws into a selected bitmap, so that the calls end up in a display list the tests can read.
  // Colours 197, 198 and 120 are set to red, green and white, which makes the ops of each style
  // set easy to tell apart.
  void SetUp() override {
    hl::reset();
    w::main_window_options o;
    o.title = "plot";
    o.width = 400;
    o.height = 300;
    w::open_main_window(o);
    bitmap = w::create_bitmap(400, 300);
    w::select_bitmap(bitmap);
    w::set_palette(0, 0, 0, 0);
    w::set_palette(197, 255, 0, 0);
    w::set_palette(198, 0, 255, 0);
    w::set_palette(120, 255, 255, 255);
  }
  // Refers to the live list, so it grows with each drawing call. The bitmap must still exist, as
  // the result of the lookup is used unchecked.
  const std::vector<w::detail::draw_op>& ops() const { return w::detail::find_bitmap(bitmap)->list.ops; }
  int bitmap = 0;
};

TEST_F(Drawing, FilledBandsTakeTheirSetsColourAndTheTranscriptSumsThemUp) {
  // a ramp 0..4 along x: below 1 nothing, 1..3 set 1, above 3 set 2
  std::vector<float> z;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 5; ++i) z.push_back(float(i));
  const std::vector<double> levels = {1.0, 3.0};
  w::set_area(0.1, 0.1, 0.9, 0.9);
  w::pg_new_plot(w::pg_type_contour, 2, 5, 3, w::pg_style_filled);
  w::pg_set_style(1, 4, 3, 3, 197, 197);
  w::pg_set_style(2, 4, 3, 3, 198, 198);
  w::pg_units(0, 0, 4, 2);
  hl::clear_transcript();
  w::pg_contour(z, levels);
  ASSERT_EQ(hl::transcript().size(), 1u);  // one line, not one per polygon
  // The ramp has 4 x 2 cells and the levels fall on nodes: two columns lie between 1 and 3 and one
  // above 3, which makes 4 + 2 = 6 polygons.
  EXPECT_EQ(hl::transcript()[0], "pg_contour filled 2 levels 6 polygons");
  double red = 0, green = 0;
  for (const auto& op : ops()) {
    ASSERT_EQ(op.kind, w::detail::op_kind::polygon);
    EXPECT_EQ(op.fill, w::fill_solid);
    double area = 0;
    const size_t n = op.xy.size() / 2;
    for (size_t p = 0; p < n; ++p) {
      const size_t q = (p + 1) % n;
      // The sum is signed, so a polygon running clockwise would take away from its colour's total
      // and the areas below would not come out.
      area += 0.5 * (op.xy[2 * p] * op.xy[2 * q + 1] - op.xy[2 * q] * op.xy[2 * p + 1]);
    }
    (op.rgb == w::palette_rgb(197) ? red : green) += area;
    for (size_t p = 0; p < n; ++p) {  // inside the area, left edge of band 1 at x = 1 unit
      EXPECT_GE(op.xy[2 * p], 0.3 - 1e-12);
      EXPECT_LE(op.xy[2 * p], 0.9 + 1e-12);
    }
  }
  EXPECT_NEAR(red, 0.4 * 0.8, 1e-12);  // x 1..3 of 0..4 over the area's 0.8 x 0.8
  // x 3..4 is a quarter of the area's width: 0.8 / 4 = 0.2.
  EXPECT_NEAR(green, 0.2 * 0.8, 1e-12);
}

TEST_F(Drawing, LinesTakeTheSetsLineTypeAndColour) {
  const std::vector<float> z = {0, 2, 0, 2};  // 2 x 2 nodes, a ramp along x
  w::pg_new_plot(w::pg_type_contour, 2, 2, 2, w::pg_style_lines);
  w::pg_set_style(1, 2, 0, 0, 197, 0);
  w::pg_set_style(2, 0, 0, 0, 198, 0);
  w::pg_units(0, 0, 1, 1);
  w::pg_contour(z, std::vector<double>{0.5, 1.5});
  ASSERT_EQ(ops().size(), 2u);
  EXPECT_EQ(ops()[0].line_type, 2);
  EXPECT_EQ(ops()[0].rgb, w::palette_rgb(197));
  // The values rise from 0 to 2 across the cell, so level 0.5 is met at 0.5 / 2 = 0.25 and level
  // 1.5 at 0.75.
  EXPECT_NEAR(ops()[0].xy[0], 0.25, 1e-12);  // the whole target is the area
  EXPECT_EQ(ops()[1].line_type, 0);
  EXPECT_NEAR(ops()[1].xy[0], 0.75, 1e-12);
  // The plot was started with two sets. A third is turned down with a line in the transcript, not
  // with an exception.
  w::pg_set_style(3, 0, 0, 0, 1, 1);
  EXPECT_EQ(hl::transcript().back(), "pg_set_style refused: no set 3");
}

TEST_F(Drawing, AFlatSurfaceAndAFlatKeyDrawWithoutNonNumbers) {
  const std::vector<float> z(16, 1.5f);
  w::set_area(0.2, 0.2, 0.8, 0.8);
  w::pg_new_plot(w::pg_type_contour, 3, 4, 4, w::pg_style_surface);
  for (int k = 1; k <= 3; ++k) w::pg_set_style(k, 4, 0, 0, 197, 197);
  w::pg_units(0, 0, 1, 1);
  // Data, z range and levels all have zero extent here, so any scaling that divides by the span
  // unguarded would yield a NaN or an infinity.
  w::pg_units_z(1.5, 1.5);
  w::pg_elevation(35);
  w::pg_rotation(-30);
  w::pg_contour(z, std::vector<double>{1.5, 1.5, 1.5});
  w::set_colour(120);
  w::pg_scale_x("TN");
  w::pg_scale_y("TN");
  w::pg_scale_z("TN");
  w::pg_label_z("Density");
  w::pg_key(std::vector<std::string>{"1.500", "1.500", "1.500"}, w::justify_right);
  EXPECT_EQ(hl::transcript().back(), "pg_key 3 entries");
  ASSERT_FALSE(ops().empty());
  for (const auto& op : ops())
    for (double v : op.xy) {
      ASSERT_TRUE(std::isfinite(v));
      // Labels and the key may reach somewhat outside the 0..1 target, so the bounds are loose;
      // they are there to catch finite but runaway coordinates.
      EXPECT_GE(v, -0.2);
      EXPECT_LE(v, 1.2);
    }
  // 9 quads of the surface, each filled then outlined
  EXPECT_EQ(std::count_if(ops().begin(), ops().end(),
                          [](const auto& op) { return op.kind == w::detail::op_kind::polygon && op.fill == w::fill_solid; }),
            9 + 3);  // and the key's three swatches
}

TEST_F(Drawing, ScalesLabelsAndTitleInTheCurrentColour) {
  w::set_area(0.2, 0.2, 0.8, 0.8);
  w::pg_new_plot(w::pg_type_contour, 1, 2, 2, w::pg_style_lines);
  w::pg_units(0, 0, 1, 0.5);
  w::set_colour(120);
  w::pg_border();
  w::pg_scale_x("TN");
  w::pg_scale_y("TN");
  w::pg_label_positions(0.65, 0.45, 0.5);
  w::pg_label_x("x/a");
  w::pg_label_y("y/b", "9");
  w::pg_title("Silicon", w::justify_left);
  std::vector<std::string> texts;
  for (const auto& op : ops()) {
    EXPECT_EQ(op.rgb, w::palette_rgb(120));
    if (op.kind == w::detail::op_kind::text) texts.push_back(op.text);
  }
  // The order is that of the drawing calls: the numbers of x, those of y, then the labels and the
  // title. The decimals follow the steps 0.2 and 0.1.
  const std::vector<std::string> expected = {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0",
                                             "0.0", "0.1", "0.2", "0.3", "0.4", "0.5",
                                             "x/a", "y/b", "Silicon"};
  EXPECT_EQ(texts, expected);
  // Counted from the end: the title is the last op, the y label the one before it and the x label
  // the third from last, so each must add exactly one op.
  const auto& y_label = ops()[ops().size() - 2];
  EXPECT_EQ(y_label.angle, 90);
  // Label positions are fractions of the area's side, not of the target: 0.2 + 0.45 x 0.6 = 0.47.
  EXPECT_NEAR(y_label.xy[1], 0.2 + 0.45 * 0.6, 1e-12);
  const auto& x_label = ops()[ops().size() - 3];
  EXPECT_NEAR(x_label.xy[0], 0.2 + 0.65 * 0.6, 1e-12);
  EXPECT_EQ(ops().back().justify, w::justify_left);
  EXPECT_NEAR(ops().back().xy[0], 0.2, 1e-12);
}

TEST_F(Drawing, TheSurfacesScalesThinTheirTicksButKeepTheirDecimals) {
  const std::vector<float> z = {-1.8f, 0.0f, 0.0f, 1.8f};
  w::set_area(0.2, 0.2, 0.8, 0.8);
  w::pg_new_plot(w::pg_type_contour, 1, 2, 2, w::pg_style_surface);
  w::pg_units(0, 0, 1, 1);
  w::pg_units_z(-1.8, 1.8);
  w::pg_surface(z, std::vector<double>{0.0});
  // Remembers where the surface's own ops end, so that only texts added by the scale are
  // collected.
  const size_t before = ops().size();
  w::pg_scale_z("N");
  std::vector<std::string> texts;
  for (size_t k = before; k < ops().size(); ++k)
    if (ops()[k].kind == w::detail::op_kind::text) texts.push_back(ops()[k].text);
  // Every second of the seven ticks is left out. The rest are 1 apart, but keep the one decimal of
  // the step 0.5; formatted for a step of 1 they would lose it.
  EXPECT_EQ(texts, (std::vector<std::string>{"-1.5", "-0.5", "0.5", "1.5"}));  // of -1.5 .. 1.5 by 0.5
  EXPECT_EQ(hl::transcript().back(), "pg_scale_z \"N\" 4 ticks");
}

}  // namespace
