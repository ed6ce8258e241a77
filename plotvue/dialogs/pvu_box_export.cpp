// The X ranges of the INSTRM=0 and XY exports, and the count unit of .UXD files.
#include <array>
#include <string>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_box.h"
#include "pvu_dialog.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace {

// A number as the two range dialogs write it: F10.4 in 16 characters.
std::string f10(float value) { return pvu_box::field(fortio::edit("F10.4", value), 16); }
// Inside a label: without its trailing blanks, its leading ones kept; the label cut to 32.
std::string label(const std::string& start, float value, const std::string& end) {
  // The length is cut after joining, so the closing text is what goes if a label is too long.
  // "2theta_min (" has 12 characters, the number 10 and " deg.) : " 9, which gives 31 and fits.
  return (start + fortio::trim(f10(value)) + end).substr(0, 32);
}

// Returns void, so a void caller can write "return refuse(...)" to show the message and leave in
// one statement. range_accepted joins it to false with a comma: the message comes first, then
// false is returned.
void refuse(const std::string& message) { realwin::message_box(message, ""); }

// The range checks both exports make; false after a message.
bool range_accepted() {
  // Equal limits pass. The tests read pv.Theta_ini and pv.Theta_fin, so the typed fields must have
  // been read into them before this is called.
  if (pv.Theta_ini > pv.Theta_fin) return refuse("!! 2theta_min > 2theta_max !!"), false;
  if (pv.Theta_ini < pv.Xmini) return refuse(" !! 2theta_min < " + f10(pv.Xmini) + " !!"), false;
  // Theta_fin is not compared with pv.Xmaxi here; dialog_box_2theta_limits does that itself, with
  // a margin of one step.
  if (pv.Theta_ini > pv.Xmaxi) return refuse(" !! 2theta_min > " + f10(pv.Xmaxi) + " !!"), false;
  return true;
}

// Fills items[0] to items[3] for both range dialogs. Field numbers count from 1, so the two edit
// fields are 2 and 4 in the callers' fill_blank_fields and field_reader calls; moving a row here
// means changing those numbers too.
void range_rows(std::span<realwin::dialog_item> items) {
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = label("2theta_min (", pv.Xmini, " deg.) : "), .x = 10, .y = 10, .width = 100});
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = f10(pv.Theta_ini), .x = 120, .y = 10, .width = 50});
  set_dialog_item(items[2], {.kind = realwin::item_text, .label = label("2theta_max (", pv.Xmaxi, " deg.) : "), .x = 10, .y = 21, .width = 100});
  set_dialog_item(items[3], {.kind = realwin::item_edit, .text = f10(pv.Theta_fin), .x = 120, .y = 21, .width = 50});
}

}  // namespace

// pv.click_on_ok is the verdict. It becomes true on the last line alone, while layout and the
// Theta values may already have changed when a later test refuses the range.
void dialog_box_2theta_limits(int& layout) {
  static std::array<realwin::dialog_item, 10> items;
  pv.click_on_ok = false;
  const int k = pv.num_file_on_screen;
  // The pattern number counts from 1. A number outside the table, 0 included, gives n = 0 and ends
  // in the message below instead of an access outside the array.
  const int n = k >= 1 && k <= pv.nombre_de_points.size() ? pv.nombre_de_points(k) : 0;
  // The start step divides the data range by the intervals between the points.
  if (n < 2) {
    refuse("! At least two points are needed to export a pattern !");
    return;
  }
  // The limits restart from the full data range at each opening, so a range typed earlier is not
  // offered again here, unlike in the XY dialog.
  pv.Theta_ini = pv.Xmini;
  pv.Theta_fin = pv.Xmaxi;
  // n points have n - 1 intervals: data from 10 to 110 in 1001 points give 100 / 1000 = 0.1. The
  // test on n above keeps the divisor at 1 or more.
  pv.Theta_step = (pv.Xmaxi - pv.Xmini) / static_cast<float>(n - 1);
  range_rows(items);
  set_dialog_item(items[4], {.kind = realwin::item_text, .label = label("Step in 2theta (", pv.Theta_step, " deg.):"), .x = 10, .y = 32, .width = 100});
  set_dialog_item(items[5], {.kind = realwin::item_edit, .text = f10(pv.Theta_step), .x = 120, .y = 32, .width = 50});
  set_dialog_item(items[6], {.kind = realwin::item_radio, .label = "Pravon/Plotvue format", .value = 1, .x = 10, .y = 54, .width = 125});
  set_dialog_item(items[7], {.kind = realwin::item_radio, .label = "Checkcell format", .value = 0, .x = 10, .y = 65, .width = 125});
  set_dialog_item(items[8], {.kind = realwin::item_ok, .label = "OK", .x = 73, .y = 87, .width = 30});
  set_dialog_item(items[9], {.kind = realwin::item_cancel, .label = "Cancel", .x = 146, .y = 87, .width = 30});
  const int result = pvu_dialog::show(items, "Select X plot extrema:", 220);
  // A blank field becomes 0.0 before the fields are read. A blank step is therefore refused by the
  // last test, not by the reader.
  pvu_dialog::fill_blank_fields(items, {{2, "0.0"}, {4, "0.0"}, {6, "0.0"}});
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  if (!pvu_dialog::field_reader(items).real(2, pv.Theta_ini).real(4, pv.Theta_fin).real(6, pv.Theta_step).ok()) return;
  // 1 stands for the Pravon/Plotvue layout and 0 for Checkcell; field 7 is items[6].
  layout = pvu_dialog::is_on(items, 7) ? 1 : 0;
  if (!range_accepted()) return;
  // The end may pass the data by up to one step: with Xmaxi = 110 and a step of 0.1, 110.1 is the
  // bound.
  if (pv.Theta_fin > pv.Xmaxi + pv.Theta_step) return refuse(" !! 2theta_max > " + f10(pv.Xmaxi) + " !!");
  // The export steps through the range: a step that is not positive never ends it.
  if (pv.Theta_step <= 0) return refuse("!! 2theta step <= 0 !!");
  pv.click_on_ok = true;
}

void dialog_box_2theta_limits_xy() {
  static std::array<realwin::dialog_item, 6> items;
  // Two limits below pv.eps count as not chosen yet and are replaced by the full range. Otherwise
  // the dialog shows what pv.Theta_ini and pv.Theta_fin hold, which may come from the other range
  // dialog or from get_num_file_on_screen_features.
  if (pv.Theta_ini < pv.eps && pv.Theta_fin < pv.eps) {
    pv.Theta_ini = pv.Xmini;
    pv.Theta_fin = pv.Xmaxi;
  }
  range_rows(items);
  set_dialog_item(items[4], {.kind = realwin::item_ok, .label = "OK", .x = 73, .y = 43, .width = 30});
  set_dialog_item(items[5], {.kind = realwin::item_cancel, .label = "Cancel", .x = 146, .y = 43, .width = 30});
  const int result = pvu_dialog::show(items, "Save data as XY file in a selected 2theta range:", 220);
  pvu_dialog::fill_blank_fields(items, {{2, "0.0"}, {4, "0.0"}});
  // Set to false after the dialog, so Cancel, an unreadable field and a refused range look the
  // same to the caller.
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  if (!pvu_dialog::field_reader(items).real(2, pv.Theta_ini).real(4, pv.Theta_fin).ok()) return;
  if (!range_accepted()) return;
  pv.click_on_ok = true;
}

void dialog_box_cps(int& per_second) {
  static std::array<realwin::dialog_item, 4> items;
  set_dialog_item(items[0], {.kind = realwin::item_radio, .label = "Countings", .value = 1, .x = 30, .y = 10, .width = 100});
  set_dialog_item(items[1], {.kind = realwin::item_radio, .label = "Counts per second", .value = 0, .x = 30, .y = 20, .width = 100});
  set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK", .x = 30, .y = 50});
  set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel", .x = 80, .y = 50});
  const int result = pvu_dialog::show(items, ".UXD data:", 150);
  pv.click_on_ok = result == realwin::id_ok;
  // The first radio button means plain counts, so its being on gives 0 and its being off gives 1.
  // Cancel leaves per_second as the caller set it.
  if (pv.click_on_ok) per_second = pvu_dialog::is_on(items, 1) ? 0 : 1;
}
