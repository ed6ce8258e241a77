/*
 * Turns settings into edit-field text, runs the dialog and converts the edited text back into
 * settings. A caller normally goes through show, then fill_blank_fields, then a field_reader,
 * because the reader parses whatever text the items hold at that moment. Item numbers count from 1
 * and are converted to array positions here.
 */
#include "pvu_dialog.h"

#include <stdexcept>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_log.h"

using plotvue_params::pv;

namespace pvu_dialog {

// The cut drops characters and does not round, so a text longer than width loses its last digits.
std::string real_text(float value, std::size_t width) {
  std::string text;
  macros::transf_variable_text_formate(value, text);
  if (text.size() > width) text.resize(width);
  return text;
}

int show(std::span<dialog_item> items, std::string_view title, int width) {
  return realwin::dialog_box(items, title, 0, 0, width, pv.dialog_box_font);
}

// An empty text is blank as well, since the search finds nothing; a tab is not.
bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

void fill_blank_fields(std::span<dialog_item> items, std::initializer_list<blank_default> defaults) {
  for (const blank_default& d : defaults) {
    // A wrong item number is a coding mistake and not user input, hence an exception.
    if (d.item < 1 || static_cast<std::size_t>(d.item) > items.size())
      throw std::out_of_range("dialog item number");
    dialog_item& it = items[static_cast<std::size_t>(d.item - 1)];
    if (is_blank(it.text)) it.text = std::string(d.text);
  }
}

const dialog_item& field_reader::at(int item) const {
  if (item < 1 || static_cast<std::size_t>(item) > items_.size()) throw std::out_of_range("dialog item number");
  return items_[static_cast<std::size_t>(item - 1)];
}

// Defining the template in this source file is enough because it is private and its callers, the
// typed readers below, are here too.
template <class T>
field_reader& field_reader::read(int item, T& setting) {
  if (!ok_) return *this;
  // Starting from the current setting means a read that succeeds without assigning anything leaves
  // the setting as it was.
  T value = setting;
  const fortio::io_status st = fortio::read_list_str(at(item).text, value);
  // Skipped reads return before this point, so pv.ier keeps the status of the read that failed.
  pv.ier = st.iostat;
  if (st.iostat != 0) {
    ok_ = false;
    return *this;
  }
  setting = value;
  return *this;
}

field_reader& field_reader::real(int item, float& setting) { return read(item, setting); }
field_reader& field_reader::real(int item, double& setting) { return read(item, setting); }
field_reader& field_reader::integer(int item, int& setting) { return read(item, setting); }
field_reader& field_reader::word(int item, std::string& setting) {
  std::string value(256, ' ');
  read(item, value);
  // Without this test a failed read would replace the setting with the trimmed blank buffer.
  if (ok_) setting = fortio::trim(value);
  return *this;
}

// Positions outside the array are passed over without an exception. With first = 4 and count = 3,
// a marked item 5 returns 2.
int chosen_radio(std::span<const dialog_item> items, int first, int count) {
  for (int k = 0; k < count; ++k) {
    const int i = first + k;
    if (i >= 1 && static_cast<std::size_t>(i) <= items.size() && items[static_cast<std::size_t>(i - 1)].value == 1)
      return k + 1;
  }
  return 0;
}

bool is_on(std::span<const dialog_item> items, int item) {
  if (item < 1 || static_cast<std::size_t>(item) > items.size()) throw std::out_of_range("dialog item number");
  return items[static_cast<std::size_t>(item - 1)].value == 1;
}

void ok_cancel(dialog_item& ok, dialog_item& cancel, int y) {
  realwin::set_dialog_item(ok, {.kind = realwin::item_ok, .label = "OK", .x = 10, .y = y, .width = 50});
  realwin::set_dialog_item(cancel, {.kind = realwin::item_cancel, .label = "Cancel", .x = 70, .y = y, .width = 50});
}

void log_line(std::string_view line) {
  if (pv.log_file) write_log_file(fortio::trim(line));
}

}  // namespace pvu_dialog
