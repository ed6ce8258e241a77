// The plotting program started for a benchmark: headless kit, a fresh state in the
// temporary folder without PLOTVUE, its arrays sized, the main window open.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "host.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_ini.h"
#include "realwin.h"
#include "realwin_headless.h"

// host: the program's host over the kit (nullptr: the engine's null host); max_refl 0
// keeps the default reflection count.
inline void start_plotvue_for_bench(int max_courbes, int max_points, plotvue_host::host* host,
                                    int max_refl = 0) {
  using plotvue_params::pv;
  setenv("REALWIN_BACKEND", "headless", 1);
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  unsetenv("PLOTVUE");
  realwin::headless::reset();
  realwin::initialize_realwin();
  pv = plotvue_params::state_type{};
  menu_module::clear();
  plotvue_host::set_host(host);
  start_plotvue();
  if (max_refl > 0) pv.MaxRefl = max_refl;
  reallocate_arrays(max_courbes, max_points);
  pv.run_Plotvue_by_command_line = true;
  rw_main();
}

// Patterns 1 to patterns of points each, 10 to 120 degrees: a peak every 7.3 degrees over
// a background rising with the pattern's number, each drawn in its own colour with the
// marker type and size; the patterns read and all plotted.
inline void peak_patterns_for_bench(int patterns, int points, int marker_type, float marker_size) {
  using plotvue_params::pv;
  for (int p = 1; p <= patterns; ++p) {
    for (int i = 1; i <= points; ++i) {
      const float x = 10.0f + 110.0f * static_cast<float>(i - 1) / static_cast<float>(points - 1);
      pv.X(i, p) = x;
      pv.Y(i, p) = 100.0f + 20.0f * p + 5000.0f * std::exp(-std::pow(std::fmod(x, 7.3f) - 3.6f, 2.0f) * 20.0f);
    }
    pv.nombre_de_points(p) = points;
    pv.trace_pattern(p) = true;
    pv.pattern(p) = pv.set_pattern(p) = {255 + 40 * p, marker_type, marker_size, 1, 1};
  }
  pv.Npat = pv.nb_pattern_to_plot = patterns;
  pv.Lecture_ok = true;
}
