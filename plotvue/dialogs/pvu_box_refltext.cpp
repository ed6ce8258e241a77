// The reflection texts written beside the reflection marks, and the kind of a
// microstructure plot.
#include <array>
#include <string>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_dialog.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

// One tick box serves two settings: with pv.reflexion_file set its state goes to
// pv.indices_hkl.write, otherwise to pv.write_position. The pvu_dialog helpers number items from
// 1, so item 1 is items[0]. Any answer but OK returns before the setting is stored and before the
// redraw.
void reflexion_text_dialog_box1() {
  static std::array<realwin::dialog_item, 3> items;
  static bool defined = false;
  if (!defined) {
    set_dialog_item(items[0], {.kind = realwin::item_tick,
                               .label = pv.reflexion_file ? "Write reflexions comments" : "Write reflexions position",
                               .value = pv.write_position ? 1 : 0, .width = 100});
    set_dialog_item(items[1], {.kind = realwin::item_ok, .label = "OK", .x = 30, .y = 30});
    set_dialog_item(items[2], {.kind = realwin::item_cancel, .label = "Cancel", .x = 80, .y = 30});
    defined = true;
  }
  if (pvu_dialog::show(items, "- Reflexion text -", 150) != realwin::id_ok) return;
  (pv.reflexion_file ? pv.indices_hkl.write : pv.write_position) = pvu_dialog::is_on(items, 1);
  dessin();
}

// Builds a table with one row per phase and two ticks in each, then copies the ticks back into the
// per-phase flags once OK is pressed.
void reflexion_text_dialog_box3() {
  static std::vector<realwin::dialog_item> items;
  static int built = -1;
  const int phases = pv.NPHASE;
  // The static items are kept between calls, ticks included, and are rebuilt when pv.nb_item
  // changes or the phase count no longer fits. The size is one heading, three items per phase and
  // two buttons, so 2 phases need 9 items.
  if (built != pv.nb_item || items.size() != static_cast<std::size_t>(3 * phases + 3)) {
    items.assign(static_cast<std::size_t>(3 * phases + 3), {});
    set_dialog_item(items[0], {.kind = realwin::item_text, .label = " Phase      Write indices     Write position", .x = 10,
                               .y = 10, .width = 150, .font = pv.bold_font});
    for (int p = 1; p <= phases; ++p) {
      const int y = 20 + 10 * p;
      // Index of the row's first item, counted from 0 after the heading: phase 1 starts at 1 and
      // phase 2 at 4, with the indices tick at +1 and the position tick at +2. The loop that reads
      // the ticks back must use the same formula.
      const std::size_t at = 1 + 3 * static_cast<std::size_t>(p - 1);
      // The flag arrays may be shorter than the phase count, so a phase beyond their end is shown
      // unticked instead of being read out of range.
      const bool indices = p <= pv.write_indices_reflexion.size() && pv.write_indices_reflexion(p);
      const bool positions = p <= pv.write_position_reflexion.size() && pv.write_position_reflexion(p);
      set_dialog_item(items[at], {.kind = realwin::item_text, .label = fortio::edit("I2", p) + ":", .x = 10, .y = y, .width = 10});
      set_dialog_item(items[at + 1], {.kind = realwin::item_tick, .value = indices ? 1 : 0, .x = 60, .y = y, .width = 10});
      set_dialog_item(items[at + 2], {.kind = realwin::item_tick, .value = positions ? 1 : 0, .x = 110, .y = y, .width = 10});
    }
    const int y = 20 + 10 * phases + 20;
    set_dialog_item(items[static_cast<std::size_t>(3 * phases + 1)], {.kind = realwin::item_ok, .label = "OK", .x = 25, .y = y, .width = 30});
    set_dialog_item(items[static_cast<std::size_t>(3 * phases + 2)],
                    {.kind = realwin::item_cancel, .label = "Cancel", .x = 75, .y = y, .width = 30});
    built = pv.nb_item;
  }
  const int result = pvu_dialog::show(items, "- Reflexion text -", 150);
  pv.click_on_ok = false;
  if (result != realwin::id_ok) {
    pv.indices_hkl.write = pv.write_position = false;  // Cancel turns the reflection texts off
    return;
  }
  for (int p = 1; p <= phases; ++p) {
    const std::size_t at = 1 + 3 * static_cast<std::size_t>(p - 1);
    // A tick for a phase beyond the end of the flag array is dropped, matching the guard used when
    // the row was built.
    if (p <= pv.write_indices_reflexion.size()) pv.write_indices_reflexion(p) = items[at + 1].value == 1;
    if (p <= pv.write_position_reflexion.size()) pv.write_position_reflexion(p) = items[at + 2].value == 1;
  }
  // OK turns on both overall switches whatever was ticked; the per-phase flags carry the detailed
  // choice.
  pv.indices_hkl.write = pv.write_position = true;
  dessin();
}

// Chooses between the two microstructure plots. The first choice sets the kind, and a later call
// accepts only that same kind until both flags are cleared elsewhere.
void pnmic_dialog_box() {
  static std::array<realwin::dialog_item, 4> items;
  static bool defined = false;
  if (!defined) {
    set_dialog_item(items[0], {.kind = realwin::item_radio, .label = "Williamson Hall plot", .value = 1, .x = 5, .y = 10, .width = 110});
    set_dialog_item(items[1], {.kind = realwin::item_radio, .label = "Average size-strain plot", .value = 0, .x = 5, .y = 21, .width = 110});
    set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK", .x = 5, .y = 43});
    set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel", .x = 55, .y = 43});
    defined = true;
  }
  const int result = pvu_dialog::show(items, "- Select microstructural plot -", 150);
  // Cleared before the answer is examined, so both Cancel and a refused mix leave it false; only
  // the last line reports success.
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  const bool whp = pvu_dialog::is_on(items, 1);
  // With neither flag set, the choice is free and exactly one of the two is turned on.
  if (!pv.WHP_plot && !pv.ASS_plot) {
    pv.WHP_plot = whp;
    pv.ASS_plot = !whp;
  } else if (pv.WHP_plot != whp) {
    realwin::message_box("WHP and ASS plots can not be mixed: please Reset !!", "");
    return;
  }
  pv.click_on_ok = true;
}
