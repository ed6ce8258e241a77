// The positions and rotations of the four texts drawn around the plot.
#include <array>
#include <string>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_box.h"
#include "pvu_dialog.h"
#include "pvu_log.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace {

// Links a row of the dialog to its legend in pv; through the pointer the fields show, store and
// log the same object.
struct legend_row {
  const char* label;      // the row's label in the dialog
  const char* log_label;  // the label of its log line
  plotvue_params::legend_type* legend;
};

// The order is shared with the tests table, and row 2 must stay the main legend, because the check
// at k == 8 counts on it.
std::array<legend_row, 4> rows() {
  return {{{"X legend:", " X legend:", &pv.legend_X},
           {"Y legend:", " Y legend:", &pv.legend_Y},
           {"Main legend:", " Main legend:", &pv.legend_main},
           {"Files names:", " files names:", &pv.legend_filename}}};
}

// The test of each field, in reading order: accepted range and the refusal's message.
struct field_test {
  // Both bounds are accepted values; only a number beyond them brings up the message.
  float low, high;
  const char* message;
};
// Stands for no lower limit, being close to the most negative float. The main legend's X needs it,
// since a negative value there asks for the centred format.
constexpr float no_low = -3.0e38f;
// Three entries per row in the order X, Y, rotation, so the entry for a field is 3 * row + column.
// Entry 6 is the X position of the main legend.
constexpr std::array<field_test, 12> tests = {{
    {0, 1, "!! X position in the 0. - 1. range !!"},
    {0, 1, "!! Y position in the 0. - 1. range !!"},
    {0, 360, "!! Rotation value 0. - 360. range !!"},
    {0, 1, "!! X position in the 0. - 1. range !!"},
    {0, 1, "!! Y position in the 0. - 1. range !!"},
    {0, 360, "!! Rotation value in the 0. - 360. range !!"},
    {no_low, 1, "!! X < 1. !!"},
    {0, 1, "!! Y position in the 0. - 1. range !!"},
    {0, 360, "!! Rotation in the 0. - 360. range !!"},
    {0, 1, "!! X position in the 0. - 1. range !!"},
    {0, 1, "!! Y position in the 0. - 1. range !!"},
    {0, 360, "!! Rotation in the 0. - 360. range !!"},
}};

// Returns a reference, so one function serves both to fill the fields and to store the typed
// values.
float& value_of(plotvue_params::legend_type& l, int column) {
  return column == 0 ? l.position_X : column == 1 ? l.position_Y : l.rotation;
}

void warn(const char* message) { realwin::message_box(message, "WARNING !"); }

// The font again with the rotation; a handle that names no font is left alone.
void rotate(int& font, float rotation) {
  // select_font is given the old font's own properties with a new angle, and the handle is
  // replaced in place through the reference.
  realwin::font_data d;
  if (!realwin::get_font_data(font, d)) return;
  font = realwin::select_font(d.face, d.size, d.italic, d.underline, d.strikeout, d.bold, rotation);
}

}  // namespace

void select_legends_positions() {
  static std::array<realwin::dialog_item, 21> items;
  const auto r = rows();
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = pvu_box::field("X position [0.-1.]:", 20), .x = 100, .y = 10, .width = 90});
  set_dialog_item(items[1], {.kind = realwin::item_text, .label = pvu_box::field("Y position [0.-1.]:", 20), .x = 200, .y = 10, .width = 90});
  set_dialog_item(items[2], {.kind = realwin::item_text, .label = pvu_box::field("Rotation [0.-360.]:", 20), .x = 300, .y = 10, .width = 90});
  for (int row = 0; row < 4; ++row) {
    // After three headings, each row takes four items. Row 2 has its label in items[11] and its
    // values in items[12] to items[14].
    const std::size_t base = 3 + 4 * static_cast<std::size_t>(row);
    const int y = 32 + 11 * row;
    set_dialog_item(items[base], {.kind = realwin::item_text, .label = r[static_cast<std::size_t>(row)].label, .x = 10,
                                  .y = y, .width = 80, .font = pv.bold_font});
    for (int column = 0; column < 3; ++column)
      set_dialog_item(items[base + 1 + static_cast<std::size_t>(column)],
                      {.kind = realwin::item_edit,
                       .text = pvu_dialog::real_text(value_of(*r[static_cast<std::size_t>(row)].legend, column)),
                       .x = 100 + 100 * column, .y = y, .width = 50});
  }
  set_dialog_item(items[19], {.kind = realwin::item_ok, .label = "OK", .x = 150, .y = 87});
  set_dialog_item(items[20], {.kind = realwin::item_cancel, .label = "Cancel", .x = 250, .y = 87});

  const int result = pvu_dialog::show(items, "Enter positions and rotation values:", 400);
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;

  // Visits the fields in reading order, k = 3 * row + column, and stores a value as soon as it
  // passes, so later tests can use it.
  for (int k = 0; k < 12; ++k) {
    const int row = k / 3, column = k % 3;
    float v = 0;
    // Field numbers count from 1, hence 5 for the first value at items[4]. For row 2, column 2
    // this is 5 + 8 + 2 = 15, which is items[14].
    if (!pvu_dialog::field_reader(items).real(5 + 4 * row + column, v).ok()) return;
    const field_test& t = tests[static_cast<std::size_t>(k)];
    if (v < t.low || v > t.high) {
      warn(t.message);
      return;
    }
    value_of(*r[static_cast<std::size_t>(row)].legend, column) = v;
    // k = 8 is the rotation of the main legend. Its X was stored at k = 6, so both values compared
    // here are the new ones: X = -1 with a rotation of 90 is refused.
    if (k == 8 && pv.legend_main.position_X < 0 && pv.legend_main.rotation > pv.eps) {
      warn("!! Centered format and non zero rotation value are incompatible !!");
      return;
    }
  }

  // The fonts are changed after all twelve values have passed, so a refused entry leaves them as
  // they are.
  rotate(pv.legend_main.font, pv.legend_main.rotation);
  rotate(pv.legend_X.font, pv.legend_X.rotation);
  // The symbol font turns with the X legend and has no field of its own.
  rotate(pv.symbol_font, pv.legend_X.rotation);
  rotate(pv.legend_Y.font, pv.legend_Y.rotation);
  rotate(pv.legend_filename.font, pv.legend_filename.rotation);
  pv.click_on_ok = true;

  if (!pv.log_file) return;
  // Reached after a confirmed dialog alone. Each line has a label of 17 characters, two positions
  // of 6 and a rotation of 5.
  for (const legend_row& row : r)
    write_log_file(pvu_box::field(row.log_label, 17) + fortio::edit("F6.3", row.legend->position_X) +
                   fortio::edit("F6.3", row.legend->position_Y) + fortio::edit("F5.1", row.legend->rotation));
}
