// Stepping to the previous or next reflection of a refinement profile (toolbar buttons
// 2013 and 2014): the lines of the picked-reflection window, coincident reflections, the
// strict plot range, the ends of the list, and the one-point curve "selected_(hkl)".
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "pvu_reflwin.h"

namespace hl = realwin::headless;
using plotvue_params::pv;
using strings = std::vector<std::string>;

namespace {

class ReflectionPicking : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    std::vector<float> x, y;
    for (int i = 0; i <= 40; ++i) x.push_back(20.0f + static_cast<float>(i)), y.push_back(100.0f);
    pattern(1, x, y);
    pattern(2, x, y);
    pattern(3, x, y);
    // 30 is the plot's lower bound; three reflections at 40.
    pattern(4, {30.0f, 35.0f, 40.0f, 40.0f, 40.0f, 45.0f, 58.0f}, {-5, -5, -5, -5, -5, -5, -5});
    const char* indices[] = {"(1 0 0)", "(1 1 0)", "(1 1 1)", "(2 0 0)", "(0 0 2)", "(2 1 0)", "(3 0 0)"};
    for (int i = 1; i <= 7; ++i) {
      pv.hkl(i) = indices[i - 1];
      pv.num_phase(i) = 1;
      pv.I_vect_K(i) = 0;
    }
    pv.I_vect_K(6) = 1;
    pv.vecteur_k(1, 1) = "( 0 0 1/2)";
    pv.PRF_pattern(4) = {3 * 256, 7, 0.4f, 1, 1};
    pv.file_.RIETVELD = pv.prof_fit_type.Pravon = true;
    pv.sup_file = true;
    pv.X_space = 1;
    pv.zoom = true;
    pv.zoom_Xmin = 30, pv.zoom_Xmax = 50;
    pv.auto_first_grad_X = pv.auto_last_grad_X = false;
    dessin();
    pvu_plot::core.x_axis_min = 30, pvu_plot::core.x_axis_max = 50;
  }
  static bool call(int number) {
    int window = 0, wparam = 0, lparam = 0;
    return rw_control(number, window, wparam, lparam);
  }
  static strings window_lines() {
    return realwin::window_exists(pv.hkl_info_window) ? realwin::scroll_lines(pv.hkl_info_window) : strings{};
  }
  static float picked() { return pv.X(1, pv.Npat + 1); }
};

}  // namespace

// Next from nothing picked takes the first reflection strictly inside the plot; the
// three at 40 come in one step; the next step goes beyond them; previous comes back.
TEST_F(ReflectionPicking, StepsThroughThePlot) {
  call(2014);
  EXPECT_EQ(window_lines(), strings{"    2      35.0000   (1 1 0)  1"});
  EXPECT_EQ(picked(), 35.0f);
  call(2014);
  EXPECT_EQ(window_lines(), (strings{"    2      35.0000   (1 1 0)  1", "    3      40.0000   (1 1 1)  1",
                                     "    4      40.0000   (2 0 0)  1", "    5      40.0000   (0 0 2)  1"}));
  EXPECT_EQ(picked(), 40.0f);
  call(2014);
  EXPECT_EQ(window_lines().back(), "    6      45.0000   (2 1 0)  1    ( 0 0 1/2)");
  call(2013);
  EXPECT_EQ(window_lines().size(), 8u);  // 5, 4, 3 downwards
  EXPECT_EQ(window_lines().back(), "    3      40.0000   (1 1 1)  1");
  EXPECT_EQ(picked(), 40.0f);
  EXPECT_EQ(hl::find_window(" number  Bragg position     ( h k l)       phase    kx  ky  kz"), pv.hkl_info_window);
}

// The picked curve after the loaded ones: one point, red, no line, the marker of the
// reflection rows, drawn over the plot; a red reflection row leaves its colour alone.
TEST_F(ReflectionPicking, PickedCurve) {
  call(2014);
  const int p = pv.Npat + 1;
  EXPECT_EQ(pv.sup, 1);
  EXPECT_EQ(pv.nombre_de_points(p), 1);
  EXPECT_EQ(pv.Y(1, p), -5.0f);
  EXPECT_TRUE(pv.trace_pattern(p));
  EXPECT_EQ(pv.data_file(p).title, "selected_(hkl)");
  EXPECT_EQ(pv.pattern(p).color, 255);
  EXPECT_EQ(pv.pattern(p).type, 7);
  EXPECT_EQ(pv.pattern(p).size, 0.4f);
  EXPECT_EQ(pv.pattern(p).style, 0);
  EXPECT_TRUE(pvu_plot::core.overlay_picked);
  EXPECT_EQ(pvu_plot::core.picked_pattern, p);
  pv.pattern(p).color = 77;
  pv.PRF_pattern(4).color = 255;
  call(2014);
  EXPECT_EQ(pv.pattern(p).color, 77);
}

// At the ends no line is added and the curve goes to the last (next) or the first
// (previous) reflection, inside the plot or not; with no room for another curve, or in
// a plot without reflections, the buttons do nothing.
TEST_F(ReflectionPicking, EndsAndRefusals) {
  for (int i = 0; i < 4; ++i) call(2014);
  const auto lines = window_lines().size();
  EXPECT_EQ(picked(), 58.0f);
  call(2014);
  EXPECT_EQ(window_lines().size(), lines);
  EXPECT_EQ(picked(), 58.0f);
  pv.X(1, pv.Npat + 1) = 30.0f;  // on the bound: never a stop
  call(2013);
  EXPECT_EQ(window_lines().size(), lines);
  EXPECT_EQ(picked(), 30.0f);

  pv.sup_file = false;
  pv.X(1, pv.Npat + 1) = 35.0f;
  call(2014);
  EXPECT_EQ(picked(), 35.0f);
  pv.sup_file = true;
  pv.prof_fit_type.Pravon = pv.file_.RIETVELD = false;
  call(2014);
  EXPECT_EQ(picked(), 35.0f);
}

// The line a mouse pick appends: the window is made once and brought to the front; the
// peak-fit window has its own title.
TEST_F(ReflectionPicking, InformationWindows) {
  affichage_info_reflexions("a");
  const int window = pv.hkl_info_window;
  affichage_info_reflexions("b");
  EXPECT_EQ(pv.hkl_info_window, window);
  EXPECT_EQ(realwin::scroll_lines(window), (strings{"a", "b"}));
  affichage_info_reflexions_xrf("c");
  EXPECT_EQ(hl::find_window(" number  Bragg position     Integr_int.     FWHM(\xB0)        Eta         HG(\xB0)"
                            "        HL(\xB0)     betaG(\xB0)     betaL(\xB0)      beta(\xB0)"),
            pv.xrf_info_window);
  struct {
    bool* flag;
    const char* title;
  } titles[] = {{&pv.WHP_plot, " number  1/d (\xC5-1)          beta_star x1000      ( h k l)"},
                {&pv.ASS_plot, " number  beta*/d*2 (\xC5-1)    (beta*/d*)**2        ( h k l)"},
                {&pv.fichier_pgf_comm, " number    Bragg_position   comment"}};
  pv.prof_fit_type.Pravon = false;
  for (const auto& t : titles) {
    *t.flag = true;
    EXPECT_EQ(pvu_reflwin::picked_window_header(), t.title);
    *t.flag = false;
  }
  pv.prof_fit_type.JANA2000 = true;
  pv.X_space = 3;
  EXPECT_EQ(pvu_reflwin::picked_window_header(), " number  d (\xC5)              ( h k l)       phase");
}
