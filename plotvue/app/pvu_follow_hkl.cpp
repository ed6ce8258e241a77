// One reflection followed through the runs of a sequential refinement: the cyclic
// reflection list chosen (command 97) or just written by a series, the choice of the
// reflection and of the quantity (intensity or position), the curve over the runs, and
// the previous/next reflection buttons.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_dialog.h"
#include "pvu_ini.h"
#include "pvu_series.h"
#include "pvu_seq.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace {

// The reflections of the list's first run, which the dialog offers, and their labels.
std::vector<pvu_seq::reflection_line> reflections;
// Runs parallel to reflections: labels[i] belongs to reflections[i]. Both are refilled together in
// lecture_pncyc_hkl_list, so the one range check on reflections in read_pncyc_hkl_file covers the
// labels too.
std::vector<std::string> labels;
bool with_vectors = false;

// The run numbers of the message, the first ten of them.
std::string run_numbers(const std::vector<int>& runs) {
  std::string text;
  for (std::size_t i = 0; i < runs.size() && i < 10; ++i) text += (i ? ", " : "") + std::to_string(runs[i]);
  if (runs.size() > 10) text += ", ...";
  return text;
}

// Largest minus smallest value, and 0 for an empty vector. The plotting code compares it with
// 0.0001 to tell a constant series from one that varies.
float spread(const std::vector<float>& v) {
  if (v.empty()) return 0;
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return *hi - *lo;
}

}  // namespace

void select_pncyc_hkl_file() {
  std::string file;
  const std::array<realwin::file_filter, 1> filters = {{{"Cyclic PRAVON HKL files", "*_pncyc.hkl"}}};
  if (realwin::get_open_file_name(file, "Select cyclic hkl file", pv.data_directory, filters) == 0) return;
  pv.scroll_name.PNCYC_hkl = file;
  std::string name;
  realwin::split_path(file, name, pv.data_directory);
  lecture_pncyc_hkl_list();
}

void lecture_pncyc_hkl_list() {
  const std::vector<pvu_seq::hkl_block> blocks = pvu_seq::read_pncyc_file(fortio::trim(pv.scroll_name.PNCYC_hkl));
  // A file without blocks, or one whose first run lists no reflection, leaves the previous list,
  // labels and selection as they were.
  if (blocks.empty() || blocks.front().reflections.empty()) return;
  with_vectors = blocks.front().vectors;
  reflections = blocks.front().reflections;
  labels.clear();
  for (const auto& r : reflections) labels.push_back(pvu_seq::reflection_label(r, with_vectors));
  pv.PNCYC.nb_ref = static_cast<int>(reflections.size());
  // A selection kept from a longer list could point past the end of this one. It falls back to 0,
  // meaning none chosen, for which the dialog proposes entry 1.
  if (pv.PNCYC.selected_hkl > pv.PNCYC.nb_ref) pv.PNCYC.selected_hkl = 0;
  hkl_list_dialog_box();
  dessin();
  modification_menus();
  if (!pv.hkl_buttons) modif_toolbar_hkl();
}

void hkl_list_dialog_box() {
  static std::array<realwin::dialog_item, 5> items;
  static int courier = 0;
  // The font number is kept between calls; a font is selected again only on the first call or when
  // get_font_data fails for the number held.
  if (realwin::font_data data; courier == 0 || !realwin::get_font_data(courier, data))
    courier = realwin::select_font("Courier New", 10);
  const int chosen = pv.PNCYC.selected_hkl >= 1 ? pv.PNCYC.selected_hkl : 1;
  set_dialog_item(items[0], {.kind = realwin::item_list, .value = chosen, .x = 10, .y = 10, .width = 100,
                             .font = courier, .list = labels});
  set_dialog_item(items[1], {.kind = realwin::item_radio, .label = "Intensity", .value = 1, .x = 10, .y = 95, .width = 60});
  set_dialog_item(items[2], {.kind = realwin::item_radio, .label = "Position", .value = 0, .x = 70, .y = 95, .width = 60});
  pvu_dialog::ok_cancel(items[3], items[4], 115);
  const int result = pvu_dialog::show(items, "Select reflexion to plot:", 130);
  pv.click_on_ok = false;
  if (result == realwin::id_ok) {
    pv.click_on_ok = true;
    // List positions count from 1. The inner max keeps the upper bound at 1 or more, because
    // std::clamp is undefined when its upper bound is below the lower one.
    pv.PNCYC.selected_hkl = std::clamp(items[0].value, 1, std::max(1, pv.PNCYC.nb_ref));
    pv.PNCYC.mode = pvu_dialog::chosen_radio(items, 2, 2) == 2 ? "position" : "intensity";
  }
  // Reached after a cancel as well: the curve is then rebuilt for the earlier selection, or
  // nothing is loaded if that is still 0.
  read_pncyc_hkl_file();
}

void read_pncyc_hkl_file() {
  const int selected = pv.PNCYC.selected_hkl;
  if (selected < 1 || selected > static_cast<int>(reflections.size())) return;
  // The file is read anew at each call, also for each step of the buttons, while the reflection to
  // look for comes from the list held in memory.
  const std::vector<pvu_seq::hkl_block> blocks = pvu_seq::read_pncyc_file(fortio::trim(pv.scroll_name.PNCYC_hkl));
  const bool position = fortio::trim(pv.PNCYC.mode) == "position";
  const pvu_seq::reflection_line& which = reflections[static_cast<std::size_t>(selected - 1)];
  const std::string& label = labels[static_cast<std::size_t>(selected - 1)];
  pvu_seq::followed_points points = pvu_seq::follow_reflection(blocks, which, position);
  if (!points.missing.empty())
    pv.trash_box = realwin::message_box("! Reflection " + label + " is not listed in run(s) " +
                                            run_numbers(points.missing) + ": skipped !",
                                        "Plotvue");
  const int n = static_cast<int>(points.x.size());
  if (n == 0) return;
  if (n > pv.MaxPoints) reallocate_arrays(pv.MaxCourbes, n, {.data_directory = true});
  // Tested after the possible reallocation above, since the sigma array has to cover MaxPoints
  // rows before the loop below writes to it.
  if (!pv.sigY.allocated() || pv.sigY.extent1() < pv.MaxPoints) plotvue_params::allocate_sigma_arrays();

  pv.prof_fit_type = {};
  pv.file_ = {};
  pv.file_.SEQ = true;
  pv.zoom = pv.focus = false;
  pv.sup = 0;
  pv.Npat = 1;
  // When the abscissa hardly varies, the rank of the point replaces it: three runs all at 300 are
  // drawn at 1, 2 and 3. A single point has spread 0 and is therefore drawn at 1.
  const bool file_order = spread(points.x) < 0.0001f;
  for (int i = 1; i <= n; ++i) {
    pv.X(i, 1) = file_order ? static_cast<float>(i) : points.x[static_cast<std::size_t>(i - 1)];
    pv.Y(i, 1) = points.y[static_cast<std::size_t>(i - 1)];
    pv.sigY(i, 1) = points.sigma[static_cast<std::size_t>(i - 1)];
  }
  pv.nombre_de_points(1) = n;
  pv.data_file(1) = {.format = 0, .name = label, .title = label, .comment = {}};
  pv.trace_pattern(1) = true;
  pv.nb_pattern_to_plot = 1;
  pv.Lecture_ok = true;
  // The label is cut after 13 characters to set the vector part behind k#. It must hold at least
  // 13 characters here, as substr throws when its start lies past the end.
  pv.legend_main.text = which.ivk == 0 || !with_vectors
                            ? label
                            : label.substr(0, 13) + "  \\ k#" + fortio::trim(label.substr(13));
  pv.legend_Y.text = position ? "Bragg position" : "Intensity (arb. units)";
  pv.SEQ_file_order = file_order;
  if (file_order) pv.legend_X.text = "file order";
  // Error bars are drawn only if the sigmas differ among themselves by at least 0.0001; a column
  // of equal values, zeros included, switches them off.
  pv.trace_sigma = spread(points.sigma) >= 0.0001f;
  pv.sigma(1) = pv.trace_sigma;
  pv.file_.PNCYC_hkl = true;
  pv.num_file_on_screen = 1;
}

// Stops at both ends without reading or drawing again: with 12 reflections and number 12 selected,
// a step of +1 gives 13, so the selection stays at 12.
void plot_following_hkl(int step) {
  const int next = pv.PNCYC.selected_hkl + step;
  if (next < 1) {
    pv.PNCYC.selected_hkl = 1;
    return;
  }
  if (next > pv.PNCYC.nb_ref) {
    pv.PNCYC.selected_hkl = pv.PNCYC.nb_ref;
    return;
  }
  pv.PNCYC.selected_hkl = next;
  read_pncyc_hkl_file();
  dessin();
}
