// The native X kind of the data, the wavelength of a pattern and the conversion
// constant p1 of time-of-flight and energy data.
#include <array>
#include <string>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_box.h"
#include "pvu_dialog.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

// Chooses which of the three X kinds the data have. The items are defined once, so the radio marks
// carry over to the next call, and choice remembers the last selection.
void dialog_box_x_space() {
  static std::array<realwin::dialog_item, 6> items;
  static bool defined = false;
  static int choice = 1;
  if (!defined) {
    set_dialog_item(items[0], {.kind = realwin::item_radio, .label = "2Theta (deg.)", .value = 1, .width = 200});
    set_dialog_item(items[1], {.kind = realwin::item_radio, .label = "t.o.f. (microsec.)", .value = 0, .width = 200});
    set_dialog_item(items[2], {.kind = realwin::item_radio, .label = "Energy (KeV)", .value = 0, .width = 200});
    set_dialog_item(items[3], {.kind = realwin::item_text});
    set_dialog_item(items[4], {.kind = realwin::item_ok, .label = "OK"});
    set_dialog_item(items[5], {.kind = realwin::item_cancel, .label = "Cancel"});
    defined = true;
  }
  if (pvu_dialog::show(items, "Select the X data space:", 100) != realwin::id_ok) return;
  // chosen_radio gives 0 when no button is marked; keeping the earlier choice then holds the
  // legend index below within 0 to 2.
  if (const int chosen = pvu_dialog::chosen_radio(items, 1, 3); chosen != 0) choice = chosen;
  static constexpr std::array<const char*, 3> legends = {"2 Theta (deg.)", "t.o.f. (microsec.)", "Energy (Kev)"};
  pv.legend_X.text = legends[static_cast<std::size_t>(choice - 1)];
  // Exactly one of the three flags ends up true. coefficient_passage tests the last two to word
  // its question.
  pv.data_2theta = choice == 1;
  pv.data_tof = choice == 2;
  pv.data_energy = choice == 3;
}

// Asks for the wavelength of one pattern and reports acceptance through both pv.wl and
// pv.click_on_ok.
void select_longueurdonde(int pattern) {
  static std::array<realwin::dialog_item, 4> items;
  const std::string label =
      pv.prof_fit_type.Pravon && pv.PN_Xtal ? fortio::trim(pv.PRF_reduit) : pvu_box::pattern_label(pattern);
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = label});
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(pv.longueur_d_onde(pattern))});
  set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK"});
  set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel"});
  // The title says "new" only when pv.change_wl is set and the pattern is not the one on screen.
  // In the titles \xC5 is the single Latin-1 byte for the angstrom sign; a hexadecimal digit typed
  // right after it would be absorbed into the escape.
  const bool copy = pattern != pv.num_file_on_screen && pv.change_wl;
  const int result = pvu_dialog::show(items, copy ? " Enter new wavelength (\xC5):" : " Enter wavelength (\xC5):", 100);
  pv.wl = pv.click_on_ok = false;
  // A blank field is treated like Cancel here, with no default filled in.
  if (result != realwin::id_ok || pvu_dialog::is_blank(items[1].text)) return;
  float value = 0;
  // Reading into a local first protects the stored wavelength: 1.5406 is taken, while 0.1 or less
  // is refused and the old value stays.
  if (!pvu_dialog::field_reader(items).real(2, value).ok() || value <= 0.1f) return;
  pv.longueur_d_onde(pattern) = value;
  pv.wl = pv.click_on_ok = true;
}

// Asks for p1 of one pattern, with the formula for the current data kind in the title.
void coefficient_passage(int pattern) {
  static std::array<realwin::dialog_item, 4> items;
  static std::string title;  // kept when the data are neither of the two kinds
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = pvu_box::pattern_label(pattern), .width = 100});
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(pv.p1(pattern))});
  set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK"});
  set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel"});
  // Time of flight is tested first, so it decides the title if both flags are set.
  if (pv.data_tof)
    title = "Enter p1 coefficient: t.o.f. = p1 . d(\xC5):";
  else if (pv.data_energy)
    title = "Enter p1 coefficient: energy (KeV) = p1 / d(\xC5):";
  const int result = pvu_dialog::show(items, title, 100);
  pv.coef_p1 = false;
  if (result != realwin::id_ok || pvu_dialog::is_blank(items[1].text)) return;
  // The reader writes directly into the pattern's p1, so that accessor has to yield a reference.
  if (!pvu_dialog::field_reader(items).real(2, pv.p1(pattern)).ok()) return;
  // The flag reports a usable coefficient, one above pv.eps, and not merely that OK was pressed.
  pv.coef_p1 = pv.p1(pattern) > pv.eps;
}
