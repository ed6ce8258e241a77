// Texts at the reflection marks of a refinement profile: the indices, positions and
// satellite suffixes, the merging of coincident reflections, the excluded regions and the
// frame, the level under each text, the per-phase switches, and the fast merging and
// level look-up against the plain scan they replace.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fortio.h"
#include "plot_fixture.h"
#include "pvu_refl.h"

using plotvue_params::pv;
using strings = std::vector<std::string>;

namespace {

struct refl {
  float x;
  const char* hkl;
  int phase = 1;
  int vector = 0;
};

class ReflectionTexts : public plot_test::plot_fixture {
 protected:
  // A refinement profile of 2theta 10 .. 60: observed and calculated curves flat at
  // 100 and 120 except where given, the reflections as pattern 4.
  void profile(const std::vector<refl>& reflections) {
    std::vector<float> x, obs, calc;
    for (int i = 0; i <= 50; ++i) {
      x.push_back(10.0f + static_cast<float>(i));
      obs.push_back(100.0f);
      calc.push_back(120.0f);
    }
    pattern(1, x, obs);
    pattern(2, x, calc);
    pattern(3, x, std::vector<float>(x.size(), -20.0f));
    std::vector<float> rx;
    for (const auto& r : reflections) rx.push_back(r.x);
    pattern(4, rx, std::vector<float>(rx.size(), -40.0f));
    for (std::size_t i = 0; i < reflections.size(); ++i) {
      const int n = static_cast<int>(i) + 1;
      pv.hkl(n) = reflections[i].hkl;
      pv.num_phase(n) = reflections[i].phase;
      pv.I_vect_K(n) = reflections[i].vector;
    }
    pv.file_.RIETVELD = pv.prof_fit_type.Pravon = true;
    for (int p = 1; p <= 16; ++p) pv.write_indices_reflexion(p) = pv.write_position_reflexion(p) = true;
    pv.indices_hkl.write = true;
    pv.write_position = false;
    dessin();
  }
  static strings texts() {
    strings out;
    for (const auto& t : pvu_refl::reflection_texts()) out.push_back(t.text);
    return out;
  }
  static double screen_y(float level) {
    return pv.cadre.bas - (level - pvu_plot::core.y_axis_min) * pv.coef_gr_Y - 0.025;
  }
};

}  // namespace

// The example of a satellite with both switches on, and the suffixes of one- and
// two-digit vectors.
TEST_F(ReflectionTexts, IndicesPositionsAndSatellites) {
  profile({{31.2345f, "( 1 1 0)", 1, 2}, {40.0f, "( 2 0 0)", 1, 12}, {45.0f, "( 2 1 1)", 1, 3}, {50.0f, "( 2 2 0)"}});
  pv.write_position = true;
  EXPECT_EQ(texts(), (strings{"( 1 1 0) + k2       31.2345", "( 2 0 0) + k12       40.0000",
                              "( 2 1 1) + k3       45.0000", "( 2 2 0)       50.0000"}));
  pv.indices_hkl.write = false;
  // Positions alone keep the leading blanks of their field (the text runs upwards).
  EXPECT_EQ(texts(), (strings{"     31.2345", "     40.0000", "     45.0000", "     50.0000"}));
  // Outside a profile plot a vector adds nothing (a reflections file).
  pv.indices_hkl.write = true;
  pv.write_position = false;
  pv.prof_fit_type.Pravon = false;
  pv.nb_pattern_to_plot = 3;
  EXPECT_EQ(texts(), (strings{"( 1 1 0)", "( 2 0 0)", "( 2 1 1)", "( 2 2 0)"}));
}

// Coincident reflections share the text of the first; excluded ones get no text and are
// no members; outside the frame nothing is written or merged.
TEST_F(ReflectionTexts, MergingExcludedRegionsAndFrame) {
  struct {
    const char* what;
    std::vector<refl> reflections;
    float low, high;  // an excluded region (none when low > high)
    strings expected;
  } cases[] = {
      {"two coincident", {{20.0f, "(1)"}, {20.000004f, "(2)"}, {30.0f, "(3)"}}, 1, 0, {"(1)  (2)", "(3)"}},
      {"three coincident", {{20.0f, "(1)"}, {20.0f, "(2)"}, {20.0f, "(3)"}, {30.0f, "(4)"}}, 1, 0, {"(1)  (3)", "(4)"}},
      {"apart by 1E-4", {{20.0f, "(1)"}, {20.0001f, "(2)"}}, 1, 0, {"(1)", "(2)"}},
      // Phase after phase: the merged member is the one passed over, not the next one.
      {"not neighbours in the list", {{20.0f, "(1)"}, {30.0f, "(2)"}, {20.0f, "(3)"}}, 1, 0, {"(1)  (3)", "(2)"}},
      {"an excluded one between members",
       {{20.0f, "(1)"}, {25.0f, "(2)"}, {20.0f, "(3)"}, {30.0f, "(4)"}}, 24, 26, {"(1)  (3)", "(4)"}},
      {"outside the frame merges nothing", {{5.0f, "(1)"}, {5.0f, "(2)"}, {30.0f, "(3)"}}, 1, 0, {"(3)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    profile(c.reflections);
    pv.nombre_de_regions_exclues = c.low <= c.high ? 1 : 0;
    pv.ALOW(1) = c.low;
    pv.AHIGH(1) = c.high;
    pv.zoom = true;
    pv.zoom_Xmin = 10, pv.zoom_Xmax = 60;
    dessin();
    EXPECT_EQ(texts(), c.expected);
  }
}

// The text stands above the higher of the two curves at the next point; above the frame
// it starts just below the top; past the last point it takes the last point's level.
TEST_F(ReflectionTexts, LevelUnderTheText) {
  profile({{20.5f, "(a)"}, {30.5f, "(b)"}, {60.5f, "(c)"}});
  pv.Y(12, 2) = 300;  // X = 21: the calculated curve peaks
  pv.Y(22, 1) = 1.0e6f;  // X = 31: the observed curve far above the frame
  pv.Y(51, 1) = 400;  // X = 60: the last point
  pv.zoom = true;
  pv.zoom_Xmin = 10, pv.zoom_Xmax = 61, pv.zoom_Ymin = 0, pv.zoom_Ymax = 500;
  dessin();
  const auto t = pvu_refl::reflection_texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_NEAR(t[0].y, screen_y(300), 1e-6);
  EXPECT_NEAR(t[1].y, 1.2 * pv.cadre.haut - 0.025, 1e-6);
  EXPECT_NEAR(t[2].y, screen_y(400), 1e-6);
  const double xs = pv.cadre.gauche + (20.5 - pvu_plot::core.x_axis_min) * pv.coef_gr_X - 0.01;
  EXPECT_NEAR(t[0].x, xs, 1e-6);
}

// In a plot of the refinement program's profile the per-phase switches hold for the
// indices and the positions; in a plot of a reflections file they do not.
TEST_F(ReflectionTexts, PerPhaseSwitches) {
  profile({{20.0f, "(1)", 1}, {30.0f, "(2)", 2}, {40.0f, "(3)", 3}});
  pv.write_position = true;
  pv.write_indices_reflexion(2) = false;
  pv.write_position_reflexion(3) = false;
  EXPECT_EQ(texts(), (strings{"(1)       20.0000", "       30.0000", "(3)"}));
  pv.prof_fit_type.Pravon = false;
  pv.file_.RIETVELD = false;
  pv.reflexion_file = true;
  pv.nb_pattern_to_plot = 3;
  EXPECT_EQ(texts(), (strings{"(1)       20.0000", "(2)       30.0000", "(3)       40.0000"}));
}

// The texts go into the plot's recording in the reflection-text font and colour.
TEST_F(ReflectionTexts, DrawnByTheRedraw) {
  pv.indices_hkl.color = 77;
  profile({{20.0f, "( 1 0 0)"}});
  const auto lines = lines_starting("text ");
  const auto t = pvu_refl::reflection_texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "text " + plot_test::fx(t[0].x) + " " + plot_test::fx(t[0].y) + " colour=77 bg=-1 \"( 1 0 0)\""),
            lines.end());
}

// The merging by one sort and the level by bisection give the texts of the plain scans
// (every later reflection compared; pattern 1 searched from its second point), on
// unsorted reflections with many coincidences, excluded regions, and a pattern 1 whose X
// decreases (after a conversion to d) or wanders.
TEST_F(ReflectionTexts, SameTextsAsThePlainScan) {
  std::mt19937 random(7);
  for (int shape = 0; shape < 3; ++shape) {
    SCOPED_TRACE(shape);
    fresh();
    std::vector<refl> reflections;
    std::vector<std::string> names;
    std::uniform_int_distribution<int> slot(0, 59);
    for (int i = 0; i < 400; ++i) {
      names.push_back("(" + std::to_string(i) + ")");
      reflections.push_back({10.0f + 0.8f * static_cast<float>(slot(random)), "", 1 + i % 3, i % 5 == 0 ? i % 13 : 0});
    }
    profile(reflections);
    for (int i = 1; i <= 400; ++i) pv.hkl(i) = names[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= 51; ++j) {
      pv.Y(j, 1) = static_cast<float>(random() % 1000);
      pv.Y(j, 2) = static_cast<float>(random() % 1000);
      if (shape == 1) pv.X(j, 1) = 60.0f - static_cast<float>(j - 1);
      if (shape == 2) pv.X(j, 1) = 10.0f + static_cast<float>(random() % 50);
    }
    pv.nombre_de_regions_exclues = 2;
    pv.ALOW(1) = 14, pv.AHIGH(1) = 16, pv.ALOW(2) = 40, pv.AHIGH(2) = 41;
    pv.write_position = true;
    pv.write_indices_reflexion(2) = false;
    pv.zoom = true;
    pv.zoom_Xmin = 12, pv.zoom_Xmax = 50, pv.zoom_Ymin = 0, pv.zoom_Ymax = 800;
    dessin();

    strings expected;
    std::vector<double> heights;
    const int n = pv.nombre_de_points(4);
    std::vector<bool> merged(static_cast<std::size_t>(n) + 1, false);
    for (int i = 1; i <= n; ++i) {
      const float x = pv.X(i, 4);
      bool out = false;
      for (int r = 1; r <= 2; ++r) out = out || (x >= pv.ALOW(r) && x <= pv.AHIGH(r));
      if (out || merged[static_cast<std::size_t>(i)]) continue;
      const double xs = pv.cadre.gauche + (x - pvu_plot::core.x_axis_min) * pv.coef_gr_X;
      int j = 2;
      while (j <= 51 && !(pv.X(j, 1) > x)) ++j;
      if (j > 51) j = 51;
      double ys = pv.cadre.bas - (std::max(pv.Y(j, 1), pv.Y(j, 2)) - pvu_plot::core.y_axis_min) * pv.coef_gr_Y;
      if (ys < pv.cadre.haut) ys = 1.2 * pv.cadre.haut;
      if (xs < pv.cadre.gauche || xs > pv.cadre.droite) continue;
      std::string text = pv.hkl(i);
      for (int m = i + 1; m <= n; ++m) {
        if (std::fabs(pv.X(m, 4) - x) < 1.0e-5f) {
          text = pv.hkl(i) + "  " + pv.hkl(m);
          merged[static_cast<std::size_t>(m)] = true;
        }
      }
      if (pv.I_vect_K(i) != 0) text += " + k" + std::to_string(pv.I_vect_K(i));
      if (pv.num_phase(i) == 2) text.clear();
      text = fortio::trim(text) + "  " + fortio::trim(fortio::edit("F12.4", x));
      expected.push_back(text);
      heights.push_back(ys - 0.025);
    }
    const auto got = pvu_refl::reflection_texts();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t t = 0; t < got.size(); ++t) {
      EXPECT_EQ(got[t].text, expected[t]) << t;
      EXPECT_NEAR(got[t].y, heights[t], 1e-6) << t;
    }
  }
}
