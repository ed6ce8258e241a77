// The plot range, the frame (width, lines and tics, sides drawn), the graduations, the
// grid and the axis legends.
#include <array>
#include <utility>
#include <string>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_dialog.h"
#include "pvu_log.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace {

// "Xmin (" + the value's text cut to 26 characters + ") : ", in 32 characters.
std::string limit_label(const char* start, float value) {
  // The trim makes room for the closing part: the 6 characters of "Xmin (" and an untrimmed text
  // of 26 would fill all 32, and ") : " would be cut off.
  std::string text = pvu_dialog::real_text(value, 26);
  return (start + fortio::trim(text) + ") : ").substr(0, 32);
}

// One row of a scroll-bar dialog: label at x 5, scroll bar at x 85, its value at x 140.
void scroll_row(std::span<realwin::dialog_item> items, std::size_t first, const char* label, int value, int high, int y) {
  // A row takes three items in a fixed order: label, bar, value. The order matters, because
  // horiz_scroll_proc writes the number into the item just after the bar and the dialogs read the
  // setting from items[first + 1].
  set_dialog_item(items[first], {.kind = realwin::item_text, .label = label, .x = 5, .y = y, .width = 80});
  // The lowest value is 0 and the caller gives the highest, so the value stored after OK needs no
  // range test of its own.
  set_dialog_item(items[first + 1], {.kind = realwin::item_hscroll, .value = value, .x = 85, .y = y, .width = 50,
                                     .callback = horiz_scroll_proc, .min_value = 0, .max_value = high, .step = 1});
  set_dialog_item(items[first + 2],
                  {.kind = realwin::item_text, .label = pvu_dialog::real_text(static_cast<float>(value), 32), .x = 140,
                   .y = y, .width = 20});
}

std::string yes_no(bool on) { return on ? "yes" : "no"; }

}  // namespace

// Keeps the number beside a scroll bar in step with the bar. The index counts from 1: for index 2
// the bar is items[1] and its number is items[2], the slot scroll_row gave it.
int horiz_scroll_proc(std::span<realwin::dialog_item> items, int index) {
  realwin::dialog_item& bar = items[static_cast<std::size_t>(index - 1)];
  const std::string text = pvu_box::field(fortio::edit("I4", bar.value), 5);
  // A bar that is the last item has no number after it; the test keeps the update inside the span.
  if (static_cast<std::size_t>(index) < items.size()) realwin::update_dialog_item_s(items[static_cast<std::size_t>(index)], text);
  realwin::update_dialog_item_s(bar, bar.value);
  return 0;  // the dialog stays open
}

void dialog_box_focus() {
  static std::array<realwin::dialog_item, 6> items;
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = limit_label("Xmin (", pv.Xmini), .x = 10, .y = 10, .width = 100});
  // The edit fields start from the current zoom window, while the labels beside them show the full
  // extent of the data.
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(pv.zoom_Xmin), .x = 100, .y = 10, .width = 50});
  set_dialog_item(items[2], {.kind = realwin::item_text, .label = limit_label("Xmax (", pv.Xmaxi), .x = 10, .y = 21, .width = 100});
  set_dialog_item(items[3], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(pv.zoom_Xmax), .x = 100, .y = 21, .width = 50});
  set_dialog_item(items[4], {.kind = realwin::item_ok, .label = "OK", .x = 66, .y = 43, .width = 30});
  set_dialog_item(items[5], {.kind = realwin::item_cancel, .label = "Cancel", .x = 133, .y = 43, .width = 30});
  const int result = pvu_dialog::show(items, "Select X plot extrema:", 200);
  pvu_dialog::fill_blank_fields(items, {{2, "0.0"}, {4, "0.0"}});
  // Cleared before the result is tested, so after Cancel pv.focus is false, and neither the window
  // nor the drawing changes.
  pv.focus = false;
  if (result != realwin::id_ok) return;
  pv.focus = true;
  if (!pvu_dialog::field_reader(items).real(2, pv.zoom_Xmin).real(4, pv.zoom_Xmax).ok()) return;
  // Limits typed the wrong way round are put in order (test_min_max only repairs a window
  // that lies outside the data or has no width).
  if (pv.zoom_Xmin > pv.zoom_Xmax) std::swap(pv.zoom_Xmin, pv.zoom_Xmax);
  // The order of the next steps counts: the X window is put right first, then the Y values that
  // depend on it are worked out, and dessin comes last so that it draws the final window.
  macros::test_min_max(pv.zoom_Xmin, pv.zoom_Xmax, pv.zoom_Ymin, pv.zoom_Ymax);
  // Done for a Pravon profile alone, and before the Y extrema are calculated.
  if (pv.prof_fit_type.Pravon) position_y3y4();
  calcul_yextrema_range();
  pvu_dialog::log_line(std::string(18, ' ') + "X:" + fortio::edit("F10.4", pv.zoom_Xmin) + fortio::edit("F10.4", pv.zoom_Xmax));
  dessin();
}

// The accepted width goes to pv.cadre.largeur_tmp. pv.cadre.largeur, which fills the field at each
// opening, is not changed here, so applying the new width is left to the code that reads
// largeur_tmp.
void dialog_box_frame_width() {
  static std::array<realwin::dialog_item, 4> items;
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = "Frame width [0.2-0.8]: ", .x = 10, .y = 10, .width = 70,
                             .font = pv.bold_font});
  // The bounds 0.2 and 0.8 stand in the label, in this item and in the test after OK; a change to
  // one must be made in all three.
  set_dialog_item(items[1], {.kind = realwin::item_edit_real, .text = fortio::edit("F4.2", pv.cadre.largeur), .x = 100,
                             .y = 10, .width = 30, .real_value = pv.cadre.largeur, .real_min = 0.2, .real_max = 0.8,
                             .real_step = 0.01, .format = "(F4.2)"});
  set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK", .x = 25, .y = 34});
  set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel", .x = 75, .y = 34});
  const int result = pvu_dialog::show(items, "", 150);
  pvu_dialog::fill_blank_fields(items, {{2, "0.0"}});
  pv.click_on_ok = false;
  if (result == realwin::id_ok) {
    // Read into a local variable, so that text which cannot be read leaves largeur_tmp alone.
    float width = 0;
    if (!pvu_dialog::field_reader(items).real(2, width).ok()) return;
    // Both bounds are accepted. 0.5 is stored, while 1.0 leaves the former largeur_tmp in place
    // and the dialog still counts as confirmed.
    if (width >= 0.2f && width <= 0.8f) pv.cadre.largeur_tmp = width;
    pv.click_on_ok = true;
  }
  // Also reached after Cancel, when it logs the width that stays in force.
  pvu_dialog::log_line(std::string(5, ' ') + ". frame width = " + fortio::edit("F6.3", pv.cadre.largeur_tmp));
}

namespace {
// Ties one scroll-bar row to the variable it edits. The pointer is used three times: to show the
// value, to store it after OK and to log it.
struct frame_row {
  const char* label;
  const char* log_label;
  int* setting;
};
// The same link for a tick box, with a bool that becomes 1 or 0 in the item.
struct frame_side {
  const char* label;
  const char* log_label;
  bool* setting;
};
}  // namespace

void dialog_box_frame_features() {
  // 33 items: 9 rows of 3 (0 to 26), 4 tick boxes (27 to 30), then OK and Cancel. Adding a row or
  // a side shifts the later indices, which are written as numbers below.
  static std::array<realwin::dialog_item, 33> items;
  // The order of this table is the order on the screen and in the log. The entries point into pv,
  // so a store through setting changes the program's settings at once.
  const std::array<frame_row, 9> rows = {{
      {"Frame line thickness:", "Frame line thickness   : ", &pv.frame_line_thickness},
      {"Major X tics thickness:", "Major X tics thickness : ", &pv.major_X_tics.thickness},
      {"Major Y tics thickness:", "Major Y tics thickness : ", &pv.major_Y_tics.thickness},
      {"Minor X tics thickness:", "Minor X tics thickness : ", &pv.minor_X_tics.thickness},
      {"Minor Y tics thickness:", "Minor Y tics thickness : ", &pv.minor_Y_tics.thickness},
      {"Major X tics length:", "Major X tics length    : ", &pv.major_X_tics.length},
      {"Major Y tics length:", "Major Y tics length    : ", &pv.major_Y_tics.length},
      {"Minor X tics length:", "Minor X tics length    : ", &pv.minor_X_tics.length},
      {"Minor Y tics length:", "Minor Y tics length    : ", &pv.minor_Y_tics.length},
  }};
  const std::array<frame_side, 4> sides = {{
      {"Draw down X line", "Draw down  X line    : ", &pv.X_line_down},
      {"Draw up X line", "Draw up    X line    : ", &pv.X_line_up},
      {"Draw left Y line", "Draw left  Y line    : ", &pv.Y_line_left},
      {"Draw right Y line", "Draw right Y line    : ", &pv.Y_line_right},
  }};
  // Row r starts at item 3r and at height 10 + 11r. The last row, r = 8, uses items 24 to 26 at
  // height 98, just above the tick boxes, which start at 120.
  for (std::size_t r = 0; r < rows.size(); ++r)
    scroll_row(items, 3 * r, rows[r].label, *rows[r].setting, 9, 10 + 11 * static_cast<int>(r));
  for (std::size_t s = 0; s < sides.size(); ++s)
    set_dialog_item(items[27 + s], {.kind = realwin::item_tick, .label = sides[s].label, .value = *sides[s].setting ? 1 : 0,
                                    .x = 5, .y = 120 + 11 * static_cast<int>(s), .width = 150});
  set_dialog_item(items[31], {.kind = realwin::item_ok, .label = "OK", .x = 25, .y = 175});
  set_dialog_item(items[32], {.kind = realwin::item_cancel, .label = "Cancel", .x = 75, .y = 175});
  const int result = pvu_dialog::show(items, "Select frame features:", 160);
  pv.click_on_ok = false;
  if (result == realwin::id_ok) {
    pv.click_on_ok = true;
    // The bar is the second item of its row: row 2, the major Y tics thickness, is read from
    // items[7]. Nothing is stored before OK, so Cancel keeps all the settings.
    for (std::size_t r = 0; r < rows.size(); ++r) *rows[r].setting = items[3 * r + 1].value;
    for (std::size_t s = 0; s < sides.size(); ++s) *sides[s].setting = items[27 + s].value == 1;
  }
  // The log lines are written after Cancel as well; they read the settings through the table and
  // so show the values in force.
  if (!pv.log_file) return;
  write_log_file("> New frame features:");
  for (const frame_row& r : rows) write_log_file(std::string(5, ' ') + r.log_label + fortio::edit("I4", *r.setting));
  for (const frame_side& s : sides) write_log_file(std::string(5, ' ') + s.log_label + yes_no(*s.setting));
}

// A major interval count of 0 means automatic graduations. The dialog shows and reads that 0, and
// the flags grad_auto_X and grad_auto_Y are derived from it.
void dialog_box_graduations() {
  static std::array<realwin::dialog_item, 14> items;
  // With automatic graduations the bar shows 0, whatever number pv.grad_X.nb still holds. Pressing
  // OK without moving the bar therefore keeps the automatic mode.
  scroll_row(items, 0, "Number of major X intervals: ", pv.grad_auto_X ? 0 : pv.grad_X.nb, 10, 10);
  scroll_row(items, 3, "Number of major Y intervals: ", pv.grad_auto_Y ? 0 : pv.grad_Y.nb, 10, 21);
  // The minor counts have no automatic flag: 0 is stored like any other number.
  scroll_row(items, 6, "Number of minor X intervals: ", pv.X_tics_number, 10, 32);
  scroll_row(items, 9, "Number of minor Y intervals: ", pv.Y_tics_number, 10, 43);
  set_dialog_item(items[12], {.kind = realwin::item_ok, .label = "OK", .x = 25, .y = 65});
  set_dialog_item(items[13], {.kind = realwin::item_cancel, .label = "Cancel", .x = 75, .y = 65});
  const int result = pvu_dialog::show(items, "Select numbers of X and Y graduations:", 160);
  if (result == realwin::id_ok) {
    // Items 1, 4, 7 and 10 are the bars of the four rows, which start at items 0, 3, 6 and 9.
    pv.grad_X.nb = items[1].value;
    pv.grad_Y.nb = items[4].value;
    pv.X_tics_number = items[7].value;
    pv.Y_tics_number = items[10].value;
    // Must follow the stores above, since it tests the new counts: a bar at 6 gives nb = 6 and
    // turns the automatic mode off, a bar at 0 turns it on.
    pv.grad_auto_X = pv.grad_X.nb == 0;
    pv.grad_auto_Y = pv.grad_Y.nb == 0;
    dessin();
  }
  if (!pv.log_file) return;
  write_log_file("> Number of major X and Y intervals: " + fortio::edit("I3", pv.grad_X.nb) + fortio::edit("I3", pv.grad_Y.nb));
  write_log_file("> Number of minor X and Y intervals: " + fortio::edit("I3", pv.X_tics_number) +
                 fortio::edit("I3", pv.Y_tics_number));
}

void dialog_box_write_grad() {
  static std::array<realwin::dialog_item, 4> items;
  static bool defined = false;
  // The items are set up on the first call and are static, so later openings start from the state
  // the tick boxes were left in.
  if (!defined) {
    set_dialog_item(items[0], {.kind = realwin::item_tick, .label = "Write X graduations", .value = 1, .width = 100});
    set_dialog_item(items[1], {.kind = realwin::item_tick, .label = "Write Y graduations", .value = 1, .width = 100});
    set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK"});
    set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel"});
    defined = true;
  }
  // Any result other than OK returns before the flags are stored and without a new drawing.
  if (pvu_dialog::show(items, "- Write graduations - ", 100) != realwin::id_ok) return;
  pv.grad_X.write = items[0].value == 1;
  pv.grad_Y.write = items[1].value == 1;
  dessin();
}

void dialog_box_grille() {
  static std::array<realwin::dialog_item, 4> items;
  static bool defined = false;
  // pv.grille_X and pv.grille_Y give the ticks their start values at the first opening only; after
  // that the static items carry the state.
  if (!defined) {
    set_dialog_item(items[0], {.kind = realwin::item_tick, .label = "X Grid ", .value = pv.grille_X ? 1 : 0, .x = 50, .y = 10});
    set_dialog_item(items[1], {.kind = realwin::item_tick, .label = "Y Grid ", .value = pv.grille_Y ? 1 : 0, .x = 50, .y = 22});
    set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK", .x = 15, .y = 46});
    set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel", .x = 75, .y = 46});
    defined = true;
  }
  if (pvu_dialog::show(items, "- Plot Grid - ", 125) != realwin::id_ok) return;
  pv.grille_X = items[0].value == 1;
  pv.grille_Y = items[1].value == 1;
  dessin();
}

void dialog_box_legende() {
  static std::array<realwin::dialog_item, 8> items;
  // Row r has its label in items[2r] and its text in items[2r + 1], which is field 2r + 2. That
  // gives the fields 2, 4 and 6 named in the fill_blank_fields call.
  const std::array<std::pair<const char*, std::string*>, 3> rows = {
      {{"X legend: ", &pv.legend_X.text}, {"Y legend: ", &pv.legend_Y.text}, {"Main title: ", &pv.legend_main.text}}};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int y = 10 + 20 * static_cast<int>(r);
    set_dialog_item(items[2 * r], {.kind = realwin::item_text, .label = rows[r].first, .x = 10, .y = y});
    set_dialog_item(items[2 * r + 1], {.kind = realwin::item_edit, .text = *rows[r].second, .x = 60, .y = y, .width = 150});
  }
  set_dialog_item(items[6], {.kind = realwin::item_ok, .label = "OK", .x = 60, .y = 70});
  set_dialog_item(items[7], {.kind = realwin::item_cancel, .label = "Cancel", .x = 110, .y = 70});
  const int result = pvu_dialog::show(items, "Enter plot legend:", 250);
  pvu_dialog::fill_blank_fields(items, {{2, " "}, {4, " "}, {6, " "}});
  // pv.change_legende is how the caller learns the outcome. This dialog stores and logs the texts
  // but does not draw them.
  pv.change_legende = false;
  if (result != realwin::id_ok) return;
  pv.change_legende = true;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // A text with nothing left after the trim is stored as a single blank, so the three legends
    // are at least one character long after OK.
    std::string text = fortio::trim(items[2 * r + 1].text);
    *rows[r].second = text.empty() ? " " : text;
  }
  pvu_dialog::log_line(std::string(10, ' ') + ". legend on X: " + pv.legend_X.text);
  pvu_dialog::log_line(std::string(10, ' ') + ". legend on Y: " + pv.legend_Y.text);
  pvu_dialog::log_line(std::string(10, ' ') + ". main legend: " + pv.legend_main.text);
}
