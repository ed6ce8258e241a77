// Single-crystal scans one reflection at a time: stepping through the scans of one file
// or of a numbered series, picking one from a list, and the animated run.
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_dialog.h"
#include "pvu_file.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace pvu_box {
// plot_another_hkl reads a scan file through this function object, so the reader can be replaced.
// It must hold a callable: calling an empty std::function throws.
std::function<void()> read_scan_file = [] { lecture_fichier(); };
// The time each scan stays on the screen in hklrama. Even with 0 the run yields once per scan, so
// the stop button still works.
float hklrama_pause_seconds = 1.0f;

// Replaces the extension by the scan number in at least three digits: "scan.012" with 13 gives
// "scan.013", and with 7 "scan.007". The name must contain a dot, otherwise its whole text is
// lost; plot_another_hkl tests that first.
std::string scan_file_name(const std::string& name, int number) {
  // Numbers outside 0 to 999 are written without padding. For 1000 the count 3 - 4 below would
  // wrap round to a huge unsigned value.
  if (number < 0 || number > 999) return name.substr(0, name.rfind('.') + 1) + std::to_string(number);
  const std::string digits = std::to_string(number);
  return name.substr(0, name.rfind('.') + 1) + std::string(3 - digits.size(), '0') + digits;
}
}  // namespace pvu_box

void get_num_file_on_screen_features() {
  const int k = pv.num_file_on_screen;
  // In a file of several scans one scan is drawn at a time, so every trace is switched off before
  // the current one is switched on.
  if (pv.file_.multi_scans) {
    pv.nb_pattern_to_plot = 1;
    for (int i = 1; i <= pv.trace_pattern.size(); ++i) pv.trace_pattern(i) = false;
    if (k >= 1) {
      pv.pattern(k).color = 255;
      pv.trace_pattern(k) = true;
    }
    pv.modif_pattern_color = true;
  }
  // Without a valid pattern the legend, the range and the tmp_ copies stay as they were.
  if (k < 1 || k > pv.data_file.size()) return;
  pv.legend_main.text = pv.data_file(k).comment;
  const int n = pv.nombre_de_points(k);
  pv.Theta_ini = n > 0 ? pv.X(1, k) : 0;
  pv.Theta_fin = n > 0 ? pv.X(n, k) : 0;
  // Needs two points for a step; one point gives 0 rather than a division by zero. Three points
  // from 10 to 11 give 0.5.
  pv.Theta_step = n > 1 ? (pv.Theta_fin - pv.Theta_ini) / static_cast<float>(n - 1) : 0;
  for (int i = 1; i <= n && i <= pv.tmp_X.size(); ++i) {
    pv.tmp_X(i) = pv.X(i, k);
    pv.tmp_Y(i) = pv.Y(i, k);
    // The sigmas may be missing or cover fewer points or patterns than the data; 0 is stored where
    // there is none.
    pv.tmp_sigY(i) = pv.sigY.allocated() && i <= pv.sigY.extent1() && k <= pv.sigY.extent2() ? pv.sigY(i, k) : 0;
  }
  pv.tmp_npts = n;
  pv.tmp_data_2theta = pv.data_2theta;
  pv.tmp_data_tof = pv.data_tof;
  pv.tmp_legende_principale = pv.legend_main.text;
  pv.tmp_file_format = pv.data_file(k).format;
  pv.tmp_file_name = pv.data_file(k).name;
  pv.tmp_fichier_reduit = fortio::trim(pv.data_file(k).title);
}

// Moves by step scans, inside the loaded file or, for a numbered series, to another file. end
// reports that there was nowhere to go. The multi-scan branch never clears it, so the caller must
// start with false.
void plot_another_hkl(int& step, bool& end) {
  if (pv.file_.multi_scans) {
    const int wanted = pv.num_file_on_screen + step;
    // std::max keeps the upper bound at 1 or more, as std::clamp needs low <= high. With Npat = 5,
    // scan 5 and step 1, wanted is 6, the result 5, and end becomes true.
    pv.num_file_on_screen = std::clamp(wanted, 1, std::max(1, pv.Npat));
    // Stepping past either end of the scans shows the end scan again and ends a run.
    if (wanted != pv.num_file_on_screen) end = true;
    get_num_file_on_screen_features();
    dessin();
    return;
  }
  const std::string name = fortio::trim(pv.file_name);
  const std::size_t dot = name.rfind('.');
  // A name that cannot be stepped has no next scan either: a run over it ends.
  int number = 0;
  if (dot == std::string::npos || fortio::read_list_str(name.substr(dot + 1), number).iostat != 0) {
    end = true;
    return;
  }
  const std::string next = pvu_box::scan_file_name(name, number + step);
  std::error_code ec;
  // A gap in the numbering ends the run too. The test comes before any change to pv, so the
  // present scan stays loaded and shown.
  if (!std::filesystem::is_regular_file(next, ec)) {
    end = true;
    return;
  }
  end = false;
  // read_scan_file takes no arguments, so the name, the pattern count and the format have to be in
  // pv before it is called.
  pv.file_name = next;
  pv.Npat = 0;
  pv.Num_file_format = 57;
  pvu_box::read_scan_file();
  dessin();
  if (realwin::window_exists(pv.file_infos_window)) display_file_infos();
  pv.sup = 0;
  pv.peak_search = pv.background_search = false;
}

void select_hkl_dialog_box(int& chosen) {
  std::vector<realwin::dialog_item> items(3);
  std::vector<std::string> list;
  // The list follows the pattern order, so a position in it can serve as a pattern number.
  for (int i = 1; i <= pv.Npat; ++i) list.push_back(fortio::trim(pv.data_file(i).name));
  set_dialog_item(items[0], {.kind = realwin::item_list, .value = chosen, .width = 80, .list = list});
  set_dialog_item(items[1], {.kind = realwin::item_ok, .label = "OK"});
  set_dialog_item(items[2], {.kind = realwin::item_cancel, .label = "Cancel"});
  const int result = pvu_dialog::show(items, "Select reflexion to plot:", 100);
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  chosen = items[0].value;
  pv.click_on_ok = true;
}

void select_hkl_reflexion() {
  int chosen = 0;
  select_hkl_dialog_box(chosen);
  if (!pv.click_on_ok) return;
  // Turns the chosen scan into a relative step: from scan 3, choosing 7 gives 4. In a multi-scan
  // file a choice of 0 leads to wanted = 0, which is clamped to scan 1.
  int step = chosen - pv.num_file_on_screen;
  bool end = false;
  plot_another_hkl(step, end);
}

namespace {
// Tests each window first, so it can be called again after the stop button has already closed
// them. The box goes before the window it was opened in.
void close_stop_window() {
  if (realwin::window_exists(pv.stop_box)) realwin::destroy_window(pv.stop_box);
  if (realwin::window_exists(pv.tmp_window_2)) realwin::destroy_window(pv.tmp_window_2);
}
}  // namespace

// Does not end the run itself: it sets a flag that hklrama looks at after plotting and during the
// pause.
int proc_stop_hklrama(std::span<realwin::dialog_item>, int) {
  close_stop_window();
  pv.stop_HKLrama = true;
  return 0;
}

void hklrama(std::string_view action) {
  static std::array<realwin::dialog_item, 1> stop_items;
  pv.stop_HKLrama = false;
  if (action == "stop") return;
  // Any action other than "stop" and "rewind" runs forwards.
  int step = action == "rewind" ? -1 : 1;
  bool end = false;
  bool first = true;
  while (!end) {
    plot_another_hkl(step, end);
    if (first) {
      first = false;
      // Closes what an earlier run may have left open before its handles are overwritten.
      close_stop_window();
      pv.tmp_window_2 = realwin::create_window("", 0.8, 0.05, 0.15, 0.08);
      set_dialog_item(stop_items[0],
                      {.kind = realwin::item_button_3, .label = "Stop HKLrama", .width = 130, .callback = proc_stop_hklrama});
      pv.stop_box = realwin::dialog_box(stop_items, "", 0, 0, 150, pv.dialog_box_font, pv.tmp_window_2,
                                        realwin::dialog_modeless);
    }
    if (pv.stop_HKLrama || end) break;
    // The pause lets the kit run the stop button's callback.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration<float>(pvu_box::hklrama_pause_seconds);
    // The wait is cut into slices of about 10 ms, so a click on the button takes effect quickly
    // instead of after the whole pause.
    do {
      realwin::temporary_yield();
      if (pv.stop_HKLrama) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    // The break inside the wait leaves that inner loop alone; this one ends the run before another
    // scan is plotted.
    if (pv.stop_HKLrama) break;
  }
  close_stop_window();
}
