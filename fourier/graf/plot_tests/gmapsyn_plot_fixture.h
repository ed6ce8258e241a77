// The viewer's tests: a fresh program window with a small analytic map loaded, and the
// transcript of the headless kit to look into.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "gmapsyn_plot.h"
#include "gmapsyn_test_maps.h"
#include "winteracter_headless.h"

namespace gmapsyn_test {

namespace wi = winteracter;
namespace hl = winteracter::headless;
using gmapsyn_parametros::map_data;
using gmapsyn_parametros::view_settings;

class PlotMode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("gmapsyn_plot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    gmapsyn_test::fresh_viewer();
    wi::close_main_window();  // the program's window: menu, main toolbar, status bar
    wi::main_window_options options;
    options.title = "Graphic Mapsyn Program";
    options.menu = &gmapsyn_resources::main_menu();
    options.toolbars = {&gmapsyn_resources::main_toolbar()};
    wi::open_main_window(options);
    wi::set_status_parts({5000, 3000, -1});
    gmapsyn_test::write_map((dir / "job.bin").string(), gmapsyn_test::map_spec{});
    gmapsyn_test::load((dir / "job.bin").string());
    ASSERT_FALSE(gmapsyn_parametros::gmapsyn_state.error_flag);
    menu_plot::plot_settings = {};
    for (int k = 0; k < 20; ++k) {
      view_settings.level_style[k].colour = 197 + k;
      wi::set_palette(197 + k, 10 * k, 255 - 10 * k, 0);
    }
    hl::clear_transcript();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  static bool has_line(const std::string& line) {
    const auto& t = hl::transcript();
    return std::find(t.begin(), t.end(), line) != t.end();
  }
  std::filesystem::path dir;
};

// The text a field was last given (put_real, put_integer) in the transcript; blank when none.
inline std::string last_put(const std::string& call, int field) {
  const std::string head = call + " " + std::to_string(field) + " ";
  std::string text;
  for (const auto& l : hl::transcript())
    if (l.rfind(head, 0) == 0) text = l.substr(head.size());
  if (text.size() >= 2 && text.front() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

}  // namespace gmapsyn_test
