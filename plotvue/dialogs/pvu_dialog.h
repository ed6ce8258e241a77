// pvu_dialog - the one way every plotvue dialog is built, run and read back.
//
// A dialog routine owns a fixed array of kit items (kept for the life of the program),
// fills it from plotvue_params, shows it with show(), writes the default text into every
// edit field left blank, and on OK reads its fields back in item order with a
// field_reader: the first field that cannot be read stops the reading silently, so the
// settings read before it keep their new values and the later ones stay as they were.
// The routine sets its OK flag (usually pv.click_on_ok) only once everything was taken.
//
//   static std::array<realwin::dialog_item, 5> items;
//   set_dialog_item(items[0], {.kind = realwin::item_text, .label = "Step:", .x = 5, .y = 10});
//   set_dialog_item(items[1], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(step), ...});
//   ...
//   const int result = pvu_dialog::show(items, "Step", 150);
//   pvu_dialog::fill_blank_fields(items, {{2, "0.05"}});
//   pv.click_on_ok = false;
//   if (result == realwin::id_ok) {
//     pvu_dialog::field_reader read(items);
//     if (!read.real(2, step).ok()) return;
//     pv.click_on_ok = true;
//     pvu_dialog::log_line("   => step: " + pvu_dialog::real_text(step));
//   }
//
// Items are numbered from 1 in these helpers, as in the dialogs' descriptions.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "realwin.h"

namespace pvu_dialog {

using realwin::dialog_item;

// A real setting as the text of an edit field: its shortest fixed-point text
// (macros::transf_variable_text_formate), cut to width characters.
std::string real_text(float value, std::size_t width = 16);

// Shows the dialog modally in the dialog font (position chosen by the kit) and returns
// the result of the button that closed it: realwin::id_ok (1) or realwin::id_cancel (2).
int show(std::span<dialog_item> items, std::string_view title, int width = 0);

// The default text of one edit field (item number from 1).
struct blank_default {
  int item = 0;
  std::string_view text;
};
// Writes its default text into each listed edit field whose text is blank (all spaces).
void fill_blank_fields(std::span<dialog_item> items, std::initializer_list<blank_default> defaults);

// True when the text holds nothing but blanks.
bool is_blank(std::string_view text);

// Free-format reads of the edit fields into their settings, in the order they are asked
// for.  Each read records its status in pv.ier; after the first one that fails (a text
// that is no value of the setting's type) every later read leaves its setting alone.
class field_reader {
 public:
  explicit field_reader(std::span<const dialog_item> items) : items_(items) {}
  field_reader& real(int item, float& setting);
  field_reader& real(int item, double& setting);
  field_reader& integer(int item, int& setting);
  // A text field: the first free-format item of its text (a word, or a quoted text).
  field_reader& word(int item, std::string& setting);
  // Every read so far succeeded.
  bool ok() const { return ok_; }

 private:
  const dialog_item& at(int item) const;
  template <class T>
  field_reader& read(int item, T& setting);
  std::span<const dialog_item> items_;
  bool ok_ = true;
};

// The chosen radio button among items first .. first + count - 1: its position in the
// group counted from 1, or 0 when none is chosen.
int chosen_radio(std::span<const dialog_item> items, int first, int count);
// The state of a check box or radio button (item from 1).
bool is_on(std::span<const dialog_item> items, int item);

// Defines the OK and Cancel buttons side by side on row y (OK at the left).
void ok_cancel(dialog_item& ok, dialog_item& cancel, int y);

// Writes one composed log line, trimmed, when the log is on.
void log_line(std::string_view line);

}  // namespace pvu_dialog
