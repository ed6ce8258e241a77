/*
 * Asks for the format of a file to read and leaves its number in pv.Num_file_format: 1-14 for data
 * files, 51-57 for raw data and 100-104 for Rietveld files, with 0 after a cancel. The three
 * format dialogs share run_format_dialog, which is driven by a format_family record, and each
 * keeps its own items between openings. reset_format_dialogs discards those items, so that the
 * next opening is built again from the remembered formats. The question for INSTRM = 11 files
 * stands apart and builds its dialog on each call.
 */
#include "pvu_box0.h"

#include <array>
#include <string>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_dialog.h"
#include "pvu_text.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

// One format dialog: its family's table, texts and remembered choice.
struct format_family {
  // At most 14, since the item array has 17 places and three go to the label, OK and Cancel.
  int buttons;
  plotvue_params::farray<plotvue_params::file_extension_type>& table;
  const char* label;
  const char* title;
  const char* instructions;  // heading in the instructions file, or nullptr
  // With offset 50, button 3 stands for format 53, and a remembered 53 selects button 3 again.
  int offset;                // format number of button i is offset + i
  int& remembered;
};

struct format_dialog_items {
  std::array<realwin::dialog_item, 17> items{};  // label, up to 14 buttons, OK, Cancel
  bool built = false;
};
format_dialog_items data_items, raw_items, rietveld_items;

// The chosen button (1..n), or 0 when none is chosen.
int run_format_dialog(const format_family& f, format_dialog_items& d) {
  if (pv.help_files && f.instructions) plotvue_ins_text(f.instructions, "1.2  open");
  // Only the items in use are shown: 5 buttons give a span of 8, with OK and Cancel directly after
  // the last button.
  const std::span<realwin::dialog_item> items(d.items.data(), static_cast<std::size_t>(f.buttons + 3));
  // The items are filled once. Later openings reuse them as the last one left them and do not look
  // at the remembered format again.
  if (!d.built) {
    realwin::set_dialog_item(items[0], {.kind = realwin::item_text, .label = f.label, .x = 10, .y = 10, .width = 200});
    // A remembered number outside this family matches no button, and the dialog opens with none
    // selected.
    const int chosen = f.remembered - f.offset;
    for (int i = 1; i <= f.buttons; ++i) {
      // A table with fewer entries than buttons gives blank labels instead of being read past its
      // end.
      const std::string text = i <= f.table.size() ? fortio::trim(f.table(i).type) : std::string();
      realwin::set_dialog_item(items[static_cast<std::size_t>(i)],
                               {.kind = realwin::item_radio, .label = fortio::trim(fortio::adjustl(text)),
                                .value = i == chosen ? 1 : 0, .x = 15, .y = 31 + 11 * (i - 1), .width = 200});
    }
    pvu_dialog::ok_cancel(items[static_cast<std::size_t>(f.buttons + 1)],
                          items[static_cast<std::size_t>(f.buttons + 2)], 31 + 11 * (f.buttons - 1) + 22);
    d.built = true;
  }
  const int result = pvu_dialog::show(items, "      " + std::string(f.title) + "      ", 230);
  // The instructions are closed after OK and Cancel alike, and the handle is zeroed so that it is
  // not used again.
  if (pv.Plotvue_ins_window != 0 && realwin::window_exists(pv.Plotvue_ins_window)) {
    realwin::destroy_window(pv.Plotvue_ins_window);
    pv.Plotvue_ins_window = 0;
  }
  // -1 marks a cancel, as distinct from 0 for OK with no button on. dialog_box_format keeps the
  // current number on 0, while the other two dialogs set it to 0.
  if (result != realwin::id_ok) return -1;
  // Items are counted from 1 here: the label is 1, so the first button is 2.
  return pvu_dialog::chosen_radio(items, 2, f.buttons);
}

}  // namespace

void dialog_box_format() {
  const format_family f{14, pv.plotvue_data_file, "Format of data file:", "Format of the data file",
                        "the data files format:", 0, pv.my_default_format};
  const int i = run_format_dialog(f, data_items);
  if (i < 0) {
    pv.Num_file_format = 0;
  } else if (i > 0) {
    pv.my_default_format = pv.Num_file_format = i;
  }
}

void dialog_box_format_raw_data() {
  const format_family f{7, pv.plotvue_raw_data_file, "Format of raw data file:", "Format of the raw data file",
                        "the raw data files format:", 50, pv.my_raw_data_default_format};
  const int i = run_format_dialog(f, raw_items);
  pv.Num_file_format = i > 0 ? 50 + i : 0;
  if (i > 0) pv.my_raw_data_default_format = 50 + i;
}

void select_rietveld_format() {
  const format_family f{5, pv.prof_fit_file, "Format of Rietveld/profile data file:", "Format of Rietveld data file",
                        nullptr, 99, pv.my_rietveld_default_format};
  pv.click_on_ok = false;
  const int i = run_format_dialog(f, rietveld_items);
  if (i < 0) {
    pv.Num_file_format = 0;
    return;
  }
  // OK counts as confirmed even with no button on; the number is then 0 and no profile type is
  // set.
  pv.click_on_ok = true;
  pv.Num_file_format = i > 0 ? 99 + i : 0;
  if (i == 0) return;
  pv.my_rietveld_default_format = 99 + i;
  switch (pv.Num_file_format) {
    case 100: pv.prof_fit_type.PEAKMOD = true; break;
    case 101: pv.prof_fit_type.Pravon = true; break;
    case 102: pv.prof_fit_type.JANA2000 = true; break;
    case 103: pv.prof_fit_type.Rietan2000 = true; break;
    default: pv.prof_fit_type.Debvin = true; break;
  }
}

// The items are local, so each call starts on normalised data. After a cancel click_on_ok is false
// and normalised keeps its value.
void instrm11_data_type(int& normalised) {
  std::array<realwin::dialog_item, 4> items{};
  realwin::set_dialog_item(items[0], {.kind = realwin::item_radio, .label = "normalised data", .value = 1, .x = 10, .y = 10, .width = 150});
  realwin::set_dialog_item(items[1], {.kind = realwin::item_radio, .label = "raw un-normalised data", .value = 0, .x = 10, .y = 20, .width = 150});
  pvu_dialog::ok_cancel(items[2], items[3], 40);
  pv.click_on_ok = false;
  if (pvu_dialog::show(items, "INSTRM = 11 data file:", 170) != realwin::id_ok) return;
  pv.click_on_ok = true;
  normalised = pvu_dialog::is_on(items, 1) ? 1 : 0;
}

// Assigning empty records also clears built, which is what makes the next opening fill the items
// anew.
void pvu_box0::reset_format_dialogs() {
  data_items = {};
  raw_items = {};
  rietveld_items = {};
}
