// Command 916: the dialog naming the editor and the applications files are handed to.
#include <array>
#include <string>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_dialog.h"
#include "pvu_tools_cmd.h"
#include "realwin.h"

using plotvue_params::pv;

namespace browse_dialog_box {

namespace {

// Seven rows of three items (label, edit field, Browse button) fill 0 to 20, OK is 21 and Cancel
// 22. Another entry in rows needs three more items here, and moves both buttons and the upper
// limit tested in browse_exe.
std::array<realwin::dialog_item, 23> items;

struct row {
  const char* label;
  const char* browse_title;
  std::string plotvue_params::state_type::*value;  // nullptr: the editor's path
};
constexpr std::array<row, 7> rows = {{
    {"Editor:", "Select editor", nullptr},
    {"Browser:", "Select Internet browse", &plotvue_params::state_type::system_browser},
    {"PostScript viewer:", "Select PostScript viewer", &plotvue_params::state_type::system_PS_viewer},
    {"PDF reader:", "Select PDF reader", &plotvue_params::state_type::system_PDF_reader},
    {"Bitmap viewer:", "Select BMP viewer", &plotvue_params::state_type::system_BMP_viewer},
    {"HGL reader:", "Select HGL viewer", &plotvue_params::state_type::system_HGL_viewer},
    {"CIF reader:", "Select CIF viewer", &plotvue_params::state_type::system_CIF_viewer},
}};

// Returns a reference, so the same lookup fills the edit fields and later stores them.
std::string& value_of(const row& r) { return r.value ? pv.*(r.value) : pv.my_editor.path; }

// Removes one pair of quotes, and only when both ends carry one. The size test keeps a lone quote
// from counting as both ends.
std::string unquoted(std::string text) {
  text = fortio::trim(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

int browse_exe(std::span<realwin::dialog_item> dialog, int index) {
  // index counts from 1, so the Browse buttons are 3, 6, ... 21. Index 6 gives row 1, and its edit
  // field is dialog[4], which is items[3 * 1 + 1].
  if (index % 3 != 0 || index < 3 || index > 21) return 0;
  const row& r = rows[static_cast<std::size_t>(index / 3 - 1)];
  std::string file = unquoted(value_of(r));
  // Programs carry no extension here: every file may be chosen.
  const std::array<realwin::file_filter, 1> filters{{{"executable file", "*"}}};
  if (realwin::get_open_file_name(file, r.browse_title, "", filters, realwin::ofn_file_must_exist) == 0) return 0;
  // Only the dialog field changes here; the setting itself waits for OK in
  // define_system_applications.
  realwin::update_dialog_item_s(dialog[static_cast<std::size_t>(index - 2)], fortio::trim(file));
  return 0;
}

void define_system_applications() {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Rows are 20 apart, from y = 10 to y = 130, which leaves the buttons at 170 clear.
    const int y = 10 + 20 * static_cast<int>(r);
    realwin::set_dialog_item(items[3 * r], {.kind = realwin::item_text, .label = rows[r].label, .x = 10, .y = y});
    realwin::set_dialog_item(items[3 * r + 1], {.kind = realwin::item_edit, .text = fortio::trim(value_of(rows[r])),
                                                .x = 75, .y = y, .width = 200});
    realwin::set_dialog_item(items[3 * r + 2], {.kind = realwin::item_button_3, .label = "Browse", .x = 290, .y = y,
                                                .callback = browse_exe});
  }
  realwin::set_dialog_item(items[21], {.kind = realwin::item_ok, .label = "OK", .x = 60, .y = 170});
  realwin::set_dialog_item(items[22], {.kind = realwin::item_cancel, .label = "Cancel", .x = 160, .y = 170});
  // A Cancel must not leave an earlier dialog's OK standing: the settings would be
  // rewritten on it.
  pv.click_on_ok = false;
  if (pvu_dialog::show(items, "Define system applications:", 350) != realwin::id_ok) return;
  // Each field goes back through the row that filled it; an emptied field is stored as an empty
  // string.
  for (std::size_t r = 0; r < rows.size(); ++r) value_of(rows[r]) = fortio::trim(items[3 * r + 1].text);
  pv.click_on_ok = true;
}

}  // namespace browse_dialog_box
