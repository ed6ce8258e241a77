// The plotting program started for a benchmark: headless kit, a fresh state in the
// temporary folder without PLOTVUE, its arrays sized, the main window open.
#pragma once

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
