// Stacked and 3-D views: shifts by rank, offsets, the 3-D step and its joining lines,
// and the horizontal and vertical guide lines.
#include <array>
#include <cmath>
#include <string>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_dialog.h"
#include "pvu_log.h"
#include "pvu_text.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace {

// The two-field layout of the shift and offset dialogs.
void pair_items(std::span<realwin::dialog_item> items, const char* x_label, float x, const char* y_label, float y) {
  // Counting from 1 as the reading helpers do, the two edit fields are items 2 and 4; both callers
  // read by those numbers, so reordering the items here would break them.
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = x_label, .x = 10, .y = 10, .width = 50, .font = pv.bold_font});
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(x), .x = 50, .y = 10, .width = 50});
  set_dialog_item(items[2], {.kind = realwin::item_text, .label = y_label, .x = 10, .y = 21, .width = 50, .font = pv.bold_font});
  set_dialog_item(items[3], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(y), .x = 50, .y = 21, .width = 50});
  set_dialog_item(items[4], {.kind = realwin::item_ok, .label = "OK", .x = 50, .y = 43, .width = 30});
  set_dialog_item(items[5], {.kind = realwin::item_cancel, .label = "Cancel", .x = 100, .y = 43, .width = 30});
}

// F10.4 gives ten columns with four decimals, so 1.5 is logged after its label as four blanks and
// 1.5000.
void log_xy(float x, float y) {
  pvu_dialog::log_line(std::string(18, ' ') + "X:" + fortio::edit("F10.4", x));
  pvu_dialog::log_line(std::string(18, ' ') + "Y:" + fortio::edit("F10.4", y));
}

}  // namespace

// Asks for a shift increment and applies it to the plot. The fields are rebuilt on each call, so
// the dialog opens with the current pv.shift_x and pv.shift_y. A field that cannot be read ends
// the routine before the totals, the curves or the drawing are touched.
void dialog_box_shifts() {
  static std::array<realwin::dialog_item, 6> items;
  pair_items(items, "X shift:", pv.shift_x, "Y shift:", pv.shift_y);
  if (pvu_dialog::show(items, "Enter X and Y shift values:", 150) != realwin::id_ok) {
    // Clearing both flags on Cancel makes plot_3d_options go back to steps derived from the axis
    // ranges.
    pv.shift_X_input = pv.shift_Y_input = false;
    return;
  }
  pvu_dialog::fill_blank_fields(items, {{2, "0.0"}, {4, "0.0"}});
  if (!pvu_dialog::field_reader(items).real(2, pv.shift_x).real(4, pv.shift_y).ok()) return;
  // shift_x holds the latest increment while the total accumulates: entering 2 and then 3 leaves 3
  // in shift_x and adds 5 to the total.
  pv.total_shift_x += pv.shift_x;
  pv.total_shift_y += pv.shift_y;
  // An amount within 1e-6 of zero needs no recalculation, and it leaves the input flag as it was.
  if (std::fabs(pv.shift_x) > 1e-6f) {
    shift_calc("X", pv.shift_x);
    pv.shift_X_input = true;
  }
  if (std::fabs(pv.shift_y) > 1e-6f) {
    shift_calc("Y", pv.shift_y);
    pv.shift_Y_input = true;
  }
  log_xy(pv.shift_x, pv.shift_y);
  dessin();
}

// Offsets either one pattern or, with pv.same_for_all, the group of traced patterns. A blank field
// counts as 0.0 in the shared case; for a single pattern it goes to the reader as it stands.
void dialog_box_offsets(int pattern) {
  static std::array<realwin::dialog_item, 6> items;
  pair_items(items, "X offset: ", pv.offset_x, "Y offset: ", pv.offset_y);
  const bool all = pv.same_for_all;
  const std::string title = all ? "Same offset values for all curves:" : pvu_box::pattern_label(pattern);
  const int result = pvu_dialog::show(items, title, 150);
  if (all) pvu_dialog::fill_blank_fields(items, {{2, "0.0"}, {4, "0.0"}});
  // Cleared before the first return, so Cancel or an unreadable field leaves it false; it becomes
  // true again at the very end.
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  if (!pvu_dialog::field_reader(items).real(2, pv.offset_x).real(4, pv.offset_y).ok()) return;
  pv.total_offset_x += pv.offset_x;
  pv.total_offset_y += pv.offset_y;
  // The bare return fixes the lambda's return type as void, so returning the call to offset_calc
  // compiles only while that function is void too.
  const auto apply = [&](const char* axis, float amount) {
    if (std::fabs(amount) <= 1e-6f) return;
    if (!all) return offset_calc(axis, amount, pattern);
    // The loop runs past Npat through the pv.sup further patterns and skips those whose trace flag
    // is off.
    for (int i = 1; i <= pv.Npat + pv.sup; ++i)
      if (pv.trace_pattern(i)) offset_calc(axis, amount, i);
  };
  apply("X", pv.offset_x);
  apply("Y", pv.offset_y);
  if (!all) pvu_dialog::log_line(std::string(5, ' ') + ". " + title);
  log_xy(pv.offset_x, pv.offset_y);
  pv.click_on_ok = true;
}

// Shifts the patterns by rank for the 3-D look. A step typed in dialog_box_shifts is kept with its
// own sign; otherwise it is 1% of the X range and 2% of the Y range. With "-", ranges of 100 and
// 500 give steps of -1 and -10.
void plot_3d_options(std::string_view sign) {
  const float direction = sign == "-" ? -1.0f : 1.0f;
  if (!pv.shift_X_input) pv.shift_x = direction * 0.01f * pv.X_range;
  if (!pv.shift_Y_input) pv.shift_y = direction * 0.02f * pv.Y_range;
  pv.total_shift_x += pv.shift_x;
  pv.total_shift_y += pv.shift_y;
  // s refers to the stored style, so these assignments replace what patterns 1 to Npat had before.
  for (int i = 1; i <= pv.Npat; ++i) {
    plotvue_params::pattern_style_type& s = pv.pattern(i);
    s.color = 255;
    s.type = 1;
    s.size = 0;
    s.pen_width = 2;
  }
  if (std::fabs(pv.shift_x) >= 1e-5f) shift_calc("X", pv.shift_x);
  if (std::fabs(pv.shift_y) >= 1e-5f) shift_calc("Y", pv.shift_y);
  pv.common_color = 255;
  pv.modif_pattern_color = pv.modif_pattern_marker = pv.modif_pattern_pen_width = true;
  // Needs exactly "+", whereas the direction above is positive for anything other than "-".
  pv.hidden_part = sign == "+";
  // The joining lines start switched off here; dialog_box_3dlines_step turns them on.
  pv.lines_3d = false;
  pv.legend_filename.write = false;
}

// Asks how many points lie between joining lines, counted on the last loaded pattern. The items
// are defined on the first call and kept, while the point count and the title are worked out each
// time.
void dialog_box_3dlines_step() {
  static std::array<realwin::dialog_item, 3> items;
  static bool defined = false;
  pv.click_on_ok = false;
  // With nothing loaded there is no last pattern whose points the step counts.
  if (pv.Npat < 1) {
    warning_no_file();
    return;
  }
  const int n = pv.nombre_de_points(pv.Npat);
  if (!defined) {
    // A step of 0 means no lines, so the first showing offers 1 instead.
    if (pv.lines3D_step == 0) pv.lines3D_step = 1;
    set_dialog_item(items[0], {.kind = realwin::item_edit_integer, .text = std::to_string(pv.lines3D_step),
                               .value = pv.lines3D_step, .width = 40, .min_value = 0, .max_value = n - 1, .step = 1});
    set_dialog_item(items[1], {.kind = realwin::item_ok, .label = "OK"});
    set_dialog_item(items[2], {.kind = realwin::item_cancel, .label = "Cancel"});
    defined = true;
  }
  const std::string title = "Enter the step to plot 3D lines (1-" + fortio::edit("I6", n - 1) + "): ";
  const int result = pvu_dialog::show(items, title, 150);
  // A blank entry becomes 0, which switches the lines off below.
  pvu_dialog::fill_blank_fields(items, {{1, "0"}});
  if (result != realwin::id_ok) return;
  pv.click_on_ok = true;
  if (!pvu_dialog::field_reader(items).integer(1, pv.lines3D_step).ok()) return;
  pv.lines_3d = pv.lines3D_step > 0;
  // The step cannot exceed the distance from the first point to the last: with n = 100, an entry
  // of 250 becomes 99.
  if (pv.lines3D_step > n - 1) pv.lines3D_step = n - 1;
}

// Sets the position and visibility of one guide line. "X" selects the vertical line and anything
// else the horizontal one; value and drawn are references, so the shared code below writes
// straight into the chosen settings.
void select_xy_line_value(std::string_view axis) {
  static std::array<realwin::dialog_item, 5> items;
  const bool vertical = axis == "X";
  const float low = vertical ? pv.first_X : pv.first_y;
  const float high = vertical ? pv.last_X : pv.last_y;
  float& value = vertical ? pv.X_line_value : pv.Y_line_value;
  bool& drawn = vertical ? pv.draw_vert_line : pv.draw_horiz_line;
  // Limits the range text to 17 characters to fit the label. Bounds of 1.25 and 150.75 give "1.25
  // - 150.75) : ", exactly 17; a longer text loses its end.
  const std::string range = (fortio::trim(pvu_dialog::real_text(low)) + " - " + fortio::trim(pvu_dialog::real_text(high)) +
                             ") : ").substr(0, 17);
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = "Enter " + std::string(axis) + " value (" + range, .x = 10,
                             .y = 10, .width = 200});
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(value), .x = 120, .y = 10, .width = 50});
  set_dialog_item(items[2], {.kind = realwin::item_tick, .label = vertical ? "Draw vertical line " : "Draw horizontal line ",
                             .value = drawn ? 1 : 0, .x = 10, .y = 32, .width = 150});
  set_dialog_item(items[3], {.kind = realwin::item_ok, .label = "OK", .x = 73, .y = 54, .width = 30});
  set_dialog_item(items[4], {.kind = realwin::item_cancel, .label = "Cancel", .x = 146, .y = 54, .width = 30});
  const int result = pvu_dialog::show(items, vertical ? "Draw vertical line:" : "Draw horizontal line:", 220);
  pvu_dialog::fill_blank_fields(items, {{2, "0.0"}});
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  if (!pvu_dialog::field_reader(items).real(2, value).ok()) return;
  // Taking the smaller and larger bound keeps the test right on a reversed axis: bounds of 90 and
  // 10 still accept 10 to 90, both ends included.
  if (value < std::min(low, high) || value > std::max(low, high)) return;
  drawn = pvu_dialog::is_on(items, 3);
  pv.click_on_ok = true;
}
