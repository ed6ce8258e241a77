// Frame and graduations: the automatic graduation values, the labels' decimals, and what
// the frame drawing puts into the recording (sides, tics, grid, labels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "plot_fixture.h"

using plot_test::pv;
using namespace pvu_plot;

namespace {

class Frame : public plot_test::plot_fixture {
 protected:
  // A plot window with everything automatic, graduated and scaled as dessin does it.
  void window(float x0, float x1, float y0, float y1) {
    pv.zoom_Xmin = x0, pv.zoom_Xmax = x1, pv.zoom_Ymin = y0, pv.zoom_Ymax = y1;
    pv.cadre.largeur = 0.7f, pv.cadre.gauche = 0.15f, pv.cadre.droite = 0.85f;
    new_graduations();
    pv.delta_x = x1 - x0, pv.delta_y = y1 - y0;
  }
  std::vector<std::string> frame() {
    return drawn([](int c) { new_trace_cadre(c); });
  }
  static std::vector<std::string> texts(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.starts_with("text ")) out.push_back(l.substr(l.rfind(" \"") + 2, l.size() - l.rfind(" \"") - 3));
    return out;
  }
  static long count(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
  }
};

TEST_F(Frame, AutomaticGraduationsEncloseTheWindow) {
  struct {
    float min, max, step;
    int count;
    float first, last;
  } cases[] = {
      {0, 100, 10, 10, 0, 100},
      {0, 37, 4, 10, 0, 40},
      {0, 1, 0.1f, 10, 0, 1},
      {2.5f, 7.3f, 0.5f, 10, 2.5f, 7.5f},
      {-50, 50, 10, 10, -50, 50},
      {20, 80, 6, 10, 20, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + " - " + std::to_string(c.max));
    float lo = c.min, hi = c.max, step = 0, first = 0, last = 0;
    int count = 0;
    graduations_automatiques(lo, hi, step, count, first, last);
    EXPECT_NEAR(step, c.step, 1e-6 * c.step * 10);
    EXPECT_NEAR(first, c.first, 1e-5);
    EXPECT_NEAR(last, c.last, 1e-5);
    EXPECT_GE(last, c.max - 1e-5);
    EXPECT_NEAR(lo, c.min, 1e-5);  // the window comes back unscaled
    EXPECT_NEAR(hi, c.max, 1e-5);
    EXPECT_EQ(count, c.count);
  }
}

// A typed first graduation with an automatic last one: the last graduation, where the frame
// ends, reaches the end of the window so that no data fall beyond the frame.
TEST_F(Frame, TypedFirstGraduationKeepsTheWholeWindow) {
  pv.grad_auto_X = true, pv.auto_first_grad_X = false, pv.auto_last_grad_X = true;
  pv.first_grad_X = 5;
  window(0, 100, 0, 10);
  EXPECT_FLOAT_EQ(pv.borne_inf_x, 5);
  EXPECT_FLOAT_EQ(pv.div_x, 10);
  EXPECT_GE(pv.borne_sup_x, 100);
  EXPECT_FLOAT_EQ(core.x_axis_min, 0);  // a typed first: the frame starts at the window
  EXPECT_FLOAT_EQ(core.x_axis_max, pv.borne_sup_x);
}

TEST_F(Frame, LabelsTakeTheDecimalsTheirValuesNeed) {
  using L = std::vector<std::string>;
  EXPECT_EQ(graduation_labels(0, 0.1f, 10), (L{"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}));
  EXPECT_EQ(graduation_labels(0, 10, 10), (L{"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
  EXPECT_EQ(graduation_labels(2.5f, 0.25f, 2), (L{"2.50", "2.75", "3.00"}));
  EXPECT_EQ(graduation_labels(-0.3f, 0.1f, 3), (L{"-0.3", "-0.2", "-0.1", "0.0"}));
}

TEST_F(Frame, ManualGraduationsDivideTheirRange) {
  pv.grad_auto_X = false, pv.auto_first_grad_X = false, pv.auto_last_grad_X = false;
  pv.first_grad_X = 10, pv.last_grad_X = 30, pv.grad_X.nb = 4;
  window(0, 40, 0, 1);
  EXPECT_FLOAT_EQ(pv.div_x, 5);
  EXPECT_FLOAT_EQ(core.x_axis_min, 0);
  EXPECT_FLOAT_EQ(core.x_axis_max, 40);
  EXPECT_FLOAT_EQ(pv.coef_gr_X, 0.7f / 40);
  // The tics stand at the values: 10 lies a quarter into the frame.
  const auto lines = frame();
  std::vector<std::string> labels = texts(lines);
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 5), (std::vector<std::string>{"10", "15", "20", "25", "30"}));
}

TEST_F(Frame, SidesTicsAndLabelsByTheirSwitches) {
  struct {
    const char* name;
    void (*set)();
    long frame_sides, labels;
    bool minor;
  } cases[] = {
      {"defaults", [] {}, 4, 11 + 11, true},
      {"negative Y labels off", [] { pv.write_neg_grad = false; }, 4, 11 + 6, true},
      {"frame thickness 0", [] { pv.frame_line_thickness = 0; }, 0, 11 + 11, true},
      {"one minor interval", [] { pv.X_tics_number = pv.Y_tics_number = 1; }, 4, 22, false},
      {"no labels", [] { pv.grad_X.write = pv.grad_Y.write = false; }, 4, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.grad_X.write = pv.grad_Y.write = true;
    pv.frame_line_thickness = 1;
    pv.write_neg_grad = true;
    pv.X_tics_number = pv.Y_tics_number = 5;
    pv.minor_X_tics.thickness = pv.minor_Y_tics.thickness = 1;
    pv.major_X_tics.thickness = pv.major_Y_tics.thickness = 2;
    pv.grille_X = pv.grille_Y = false;
    c.set();
    window(0, 100, -50, 50);
    const auto lines = frame();
    // The sides are the four lines along the whole frame.
    const auto& f = pv.cadre;
    auto fx = [](double v) { char b[32]; std::snprintf(b, sizeof b, "%.4f", v); return std::string(b); };
    const std::string sides[] = {
        "line " + fx(f.gauche) + " " + fx(f.haut) + " " + fx(f.droite) + " " + fx(f.haut),
        "line " + fx(f.droite) + " " + fx(f.haut) + " " + fx(f.droite) + " " + fx(f.bas),
        "line " + fx(f.droite) + " " + fx(f.bas) + " " + fx(f.gauche) + " " + fx(f.bas),
        "line " + fx(f.gauche) + " " + fx(f.bas) + " " + fx(f.gauche) + " " + fx(f.haut)};
    long found = 0;
    for (const auto& s : sides) found += count(lines, s);
    EXPECT_EQ(found, c.frame_sides);
    const auto t = texts(lines);
    EXPECT_EQ(static_cast<long>(t.size()), c.labels);
    if (std::string(c.name) == "negative Y labels off") {
      EXPECT_EQ(std::vector<std::string>(t.end() - 6, t.end()), (std::vector<std::string>{"0", "10", "20", "30", "40", "50"}));
    }
    // Major tics on both sides of both axes: 11 X values top and bottom, 11 Y values
    // left and right; minor ones 4 per interval on the same sides.
    const long majors = 2 * 11 + 2 * 11, minors = 2 * 40 + 2 * 40;
    EXPECT_EQ(count(lines, "line "), c.frame_sides + majors + (c.minor ? minors : 0));
  }
}

TEST_F(Frame, GridLinesReplaceTheMajorTics) {
  pv.frame_line_thickness = 0;
  pv.grille_X = true, pv.grille_Y = false;
  pv.X_tics_number = pv.Y_tics_number = 1;
  pv.major_X_tics.thickness = pv.major_Y_tics.thickness = 1;
  window(0, 100, 0, 10);
  const auto lines = frame();
  // 11 X grid lines over the whole height, and 2 x 11 Y tics.
  long full_height = 0;
  for (const auto& l : lines) {
    double x0, y0, x1, y1;
    if (std::sscanf(l.c_str(), "line %lf %lf %lf %lf", &x0, &y0, &x1, &y1) == 4 && x0 == x1 &&
        std::fabs(std::fabs(y1 - y0) - pv.cadre.hauteur) < 1e-4)
      ++full_height;
  }
  EXPECT_EQ(full_height, 11);
  EXPECT_EQ(count(lines, "line "), 11 + 22);
}

}  // namespace
