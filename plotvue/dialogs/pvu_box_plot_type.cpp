// The plot-type dialog of a single-crystal profile.
#include <array>

#include "plotvue_params.h"
#include "pvu_dialog.h"
#include "pvu_prf.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

void select_plot_type() {
  // The choices keep their state from one use to the next.
  static std::array<realwin::dialog_item, 6> items;
  // Makes the set-up below run once. The start state is therefore the second button, intensity
  // against sinTheta/lambda, with sorting off.
  static bool defined = false;
  if (!defined) {
    set_dialog_item(items[0], {.kind = realwin::item_radio, .label = "F2calc = F2obs plot", .value = 0, .width = 200});
    set_dialog_item(items[1],
                    {.kind = realwin::item_radio, .label = "Intensity = f(sinTheta/lambda) plot", .value = 1, .width = 200});
    set_dialog_item(items[2], {.kind = realwin::item_radio, .label = "Flipping ratio: I+/I-", .value = 0, .width = 200});
    set_dialog_item(items[3], {.kind = realwin::item_tick, .label = "Sort data by increasing X values", .value = 0, .width = 200});
    set_dialog_item(items[4], {.kind = realwin::item_ok, .label = "OK"});
    set_dialog_item(items[5], {.kind = realwin::item_cancel, .label = "Cancel"});
    defined = true;
  }
  // Cleared before the dialog opens, so leaving it without OK reports false and keeps the four
  // plot flags below unchanged.
  pv.click_on_ok = false;
  if (pvu_dialog::show(items, "Select your plot type:", 100) != realwin::id_ok) return;
  pv.click_on_ok = true;
  // Field numbers count from 1 in the order of the items: 1 to 3 are the radio buttons for the
  // kind of plot, and 4 is the tick box for sorting, which is independent of them. Inserting an
  // item means renumbering these calls.
  pv.F2calc_F2obs_plot = pvu_dialog::is_on(items, 1);
  pv.sintheta_plot = pvu_dialog::is_on(items, 2);
  pv.Flipping_ratio_plot = pvu_dialog::is_on(items, 3);
  pv.sort_X_values = pvu_dialog::is_on(items, 4);
}
