// A plotting-program state for the screen-plot tests: started with its defaults, the
// main window open (1280 x 1024 pixels, headless), patterns put straight into the state.
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"
#include "pvu_plot.h"
#include "realwin_headless.h"

namespace plot_test {

using plotvue_params::pv;

// A window fraction as the display-list dump writes it.
inline std::string fx(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v);
  return b;
}

// The dispatcher on one command, as a menu item or toolbar button sends it.
inline bool call(int number) {
  int window = 0, wparam = 0, lparam = 0;
  return rw_control(number, window, wparam, lparam);
}

// The message boxes shown since the transcript was cleared, one line each.
inline std::vector<std::string> message_boxes() {
  std::vector<std::string> out;
  for (const auto& line : realwin::headless::transcript())
    if (line.starts_with("message_box ")) out.push_back(line);
  return out;
}

class plot_fixture : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    fresh();
  }
  // A started program again, in the same folder (for tables of cases).
  void fresh() {
    realwin::headless::reset();
    realwin::initialize_realwin();
    plotvue_params::pv = plotvue_params::state_type{};
    menu_module::clear();
    start_plotvue();
    pv.run_Plotvue_by_command_line = true;  // the window without its message loop
    rw_main();
    pv.run_Plotvue_by_command_line = false;
    pvu_plot::core = {};
    pvu_plot::log_clamped.clear();
    plotvue_standins::standin_calls().clear();
    realwin::headless::clear_transcript();
  }


 public:
  // Pattern p (1-based) with these points, plotted, named name; the loaded count follows.
  void pattern(int p, const std::vector<float>& x, const std::vector<float>& y,
               const std::string& name = "", int style = 1, int colour = 255) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      pv.X(static_cast<int>(i) + 1, p) = x[i];
      pv.Y(static_cast<int>(i) + 1, p) = y[i];
    }
    pv.nombre_de_points(p) = static_cast<int>(x.size());
    pv.trace_pattern(p) = true;
    const std::string n = name.empty() ? "pattern" + std::to_string(p) + ".xy" : name;
    pv.data_file(p).name = "/data/" + n;
    pv.data_file(p).title = n;
    plotvue_params::pattern_style_type s{colour, 0, 0.0f, style, 1};
    pv.pattern(p) = pv.set_pattern(p) = s;
    pv.Npat = std::max(pv.Npat, p);
    pv.nb_pattern_to_plot = pv.Npat;
    pv.Lecture_ok = true;
  }

  // The points of examples/plotvue/si_cu.xy (2-theta, counts).
  static std::pair<std::vector<float>, std::vector<float>> silicon_points() {
    std::ifstream in(std::string(EXAMPLES_DIR) + "/si_cu.xy");
    std::vector<float> x, y;
    for (std::string line; std::getline(in, line);) {
      std::istringstream s(line);
      float a, b;
      if (!line.starts_with('!') && s >> a >> b) x.push_back(a), y.push_back(b);
    }
    return {x, y};
  }

  // examples/plotvue/si_cu.xy (Cu K-alpha, 2-theta) as pattern 1, on screen, its file in
  // the scratch folder's data/.  The automatic peak search over it (Cu doublets: the
  // K-alpha-1 peaks kept) gives the peak list of the indexing and supercell tests.
  void silicon_peaks() {
    const auto [x, y] = silicon_points();
    pattern(1, x, y, "si_cu.xy");
    pv.data_file(1).name = (dir_ / "data" / "si_cu.xy").string();
    pv.data_file(1).format = 1;
    pv.PN_format(1) = 0;
    pv.data_2theta = true;
    pv.longueur_d_onde(1) = 1.540598f;
    pv.num_file_on_screen = 1;
    pv.borne_inf_x = 20, pv.borne_sup_x = 120;
    pv.X_space = 1;
    pv.peak_critere = 0.02f, pv.shoulder_critere = 2.0f, pv.background_critere = 0.05f;
    pv.nb_iter = 3;
    pv.peak_search_jobtyp = 2;
    pv.peak_search = true;
    pv.background_search = false;
    automatic_search();
    ASSERT_TRUE(pv.peak_search);
    ASSERT_GT(pv.npeak, 5);
  }

  // Pattern 1, the one on screen: 401 points, X 0..20, flat 100 with Gaussian peaks of
  // 1000 at 5 and 15.
  void two_peaks_pattern() {
    std::vector<float> x, y;
    for (int i = 0; i <= 400; ++i) {
      const float t = 0.05f * static_cast<float>(i);
      x.push_back(t);
      y.push_back(100.0f + 1000.0f * (std::exp(-0.5f * (t - 5) * (t - 5) / 0.04f) +
                                      std::exp(-0.5f * (t - 15) * (t - 15) / 0.04f)));
    }
    pattern(1, x, y, "two.xy");
    pv.num_file_on_screen = 1;
  }

  // The ramp 0, 1, ... n-1 against itself.
  void ramp(int p, int n, int colour = 255) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i);
    pattern(p, v, v, "", 1, colour);
  }

  static std::vector<std::string> dump_lines() {
    std::vector<std::string> out;
    std::istringstream in(realwin::headless::dump(realwin::main_window()));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  static std::vector<std::string> lines_starting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : dump_lines())
      if (l.starts_with(prefix)) out.push_back(l);
    return out;
  }
  // Records what f draws into the main window, alone.
  template <class F>
  static std::vector<std::string> drawn(F&& f) {
    const int context = realwin::start_autopaint(realwin::main_window());
    f(context);
    realwin::end_autopaint(context);
    return dump_lines();
  }
};

}  // namespace plot_test
