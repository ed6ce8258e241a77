// The search thresholds, the one-integer entry, the excluded regions, the kind of a
// GSAS file's data and the page orientation.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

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

namespace pvu_box {
// The Ka1 line of the anode of each doublet search (Cu, Mo, Co), in angstroms: the
// search keeps the Ka1 member of every doublet, so the pattern's later conversions use it.
float doublet_wavelength(int jobtyp) {
  switch (jobtyp) {
    case 2: return 1.540598f;
    case 3: return 0.70926f;
    case 4: return 1.78892f;
    // A job type without a doublet, such as 1 for single peaks, has no line of its own and gives
    // 0; the peak search dialog calls this only for job types from 2 up, so that 0 does not
    // replace a pattern's wavelength for a single-peak search.
    default: return 0;
  }
}
}  // namespace pvu_box

// Asks for the three thresholds, the kind of search and the smoothing count, and stores them in
// pv. The items are filled from pv on the first call only; later calls show what the fields held
// last. pv.click_on_ok becomes true only when every field has been read.
void dialog_box_peak_thresholds() {
  static std::array<realwin::dialog_item, 15> items;
  static bool defined = false;
  if (!defined) {
    if (pv.help_files) plotvue_ins_text("4.1 Automatic peak search", "4.4 Select background");
    // Matches the "3" placed in the iterations field below, so the setting and the first display
    // agree.
    pv.nb_iter = 3;
    // These two helpers take array indices from 0, whereas the calls that read the dialog use item
    // numbers from 1: the field written by value(1, ...) is read back as item 2.
    const auto label = [&](std::size_t i, const char* text, int y) {
      set_dialog_item(items[i], {.kind = realwin::item_text, .label = text, .x = 10, .y = y, .width = 250});
    };
    const auto value = [&](std::size_t i, std::string text, int y) {
      set_dialog_item(items[i], {.kind = realwin::item_edit, .text = std::move(text), .x = 200, .y = y, .width = 40});
    };
    label(0, "Peak threshold: [default= 0.02]: ", 10);
    value(1, pvu_dialog::real_text(pv.peak_critere), 10);
    label(2, "Shoulder threshold: [default= 2.]: ", 23);
    value(3, pvu_dialog::real_text(pv.shoulder_critere), 23);
    label(4, "Background threshold: [default= 0.05]: ", 36);
    value(5, pvu_dialog::real_text(pv.background_critere), 36);
    constexpr std::array<const char*, 4> modes = {"Search single peaks", "Search Cu Ka1/Ka2 doublets",
                                                  "Search Mo Ka1/Ka2 doublets", "Search Co Ka1/Ka2 doublets"};
    // Job types run from 1 to 4 while k runs from 0, so button k stands for job type k + 1; the Mo
    // search, job type 3, is k = 2 and sits in items[8].
    for (int k = 0; k < 4; ++k)
      set_dialog_item(items[static_cast<std::size_t>(6 + k)],
                      {.kind = realwin::item_radio, .label = modes[static_cast<std::size_t>(k)],
                       .value = pv.peak_search_jobtyp == k + 1 ? 1 : 0, .x = 10, .y = 59 + 10 * k, .width = 150});
    label(10, "Iterations num. for smoothing [0-10 /default= 3]: ", 115);
    value(11, "3", 115);
    set_dialog_item(items[12], {.kind = realwin::item_tick, .label = "Display Bragg peaks positions", .value = 0, .x = 10,
                                .y = 141, .width = 250});
    set_dialog_item(items[13], {.kind = realwin::item_ok, .label = "OK", .x = 50, .y = 167});
    set_dialog_item(items[14], {.kind = realwin::item_cancel, .label = "Cancel", .x = 150, .y = 167});
    defined = true;
  }
  const int result = pvu_dialog::show(items, "", 250);
  // Blank threshold fields get the defaults quoted in their labels before anything is read. This
  // comes ahead of the Cancel test, so the filled text also stays in the static items after a
  // Cancel.
  pvu_dialog::fill_blank_fields(items, {{2, "0.02"}, {4, "2."}, {6, "0.05"}});
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  // The reads come after the Cancel test, so a cancelled dialog leaves the thresholds alone. A
  // field that fails to read ends the call with pv.click_on_ok still false.
  if (!pvu_dialog::field_reader(items)
           .real(2, pv.peak_critere)
           .real(4, pv.shoulder_critere)
           .real(6, pv.background_critere)
           .ok())
    return;
  // The four radio buttons are items 7 to 10, and the result counts from 1 within that group. Zero
  // means that no button is on, in which case the previous job type stays.
  if (const int mode = pvu_dialog::chosen_radio(items, 7, 4); mode != 0) pv.peak_search_jobtyp = mode;
  const int k = pv.num_file_on_screen;
  // A doublet search overwrites the wavelength of the pattern on screen, provided its number lies
  // within the array. A single-peak search leaves the wavelength as it was.
  if (pv.peak_search_jobtyp >= 2 && k >= 1 && k <= pv.longueur_d_onde.size())
    pv.longueur_d_onde(k) = pvu_box::doublet_wavelength(pv.peak_search_jobtyp);
  if (!pvu_dialog::field_reader(items).integer(12, pv.nb_iter).ok()) return;
  // A count outside 0 to 10 is replaced by the default and not clamped to the nearest limit: 12
  // becomes 3, not 10.
  if (pv.nb_iter < 0 || pv.nb_iter > 10) pv.nb_iter = 3;
  pv.write_position = pvu_dialog::is_on(items, 13);
  pv.click_on_ok = true;
}

// The shorter form of the peak search dialog. It shares pv.background_critere and pv.nb_iter with
// that dialog, so a value accepted here is also the one that search uses, although each dialog
// keeps its own static field texts.
void dialog_box_background_threshold() {
  static std::array<realwin::dialog_item, 6> items;
  static bool defined = false;
  if (!defined) {
    pv.nb_iter = 3;
    set_dialog_item(items[0], {.kind = realwin::item_text, .label = "Background threshold: [default= 0.05]: ", .x = 10,
                               .y = 10, .width = 250});
    set_dialog_item(items[1], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(pv.background_critere), .x = 200,
                               .y = 10, .width = 20});
    set_dialog_item(items[2], {.kind = realwin::item_text, .label = "Iterations num. for smoothing [0-10 / default= 3]: ",
                               .x = 10, .y = 36, .width = 250});
    set_dialog_item(items[3], {.kind = realwin::item_edit, .text = "3", .x = 200, .y = 36, .width = 20});
    set_dialog_item(items[4], {.kind = realwin::item_ok, .label = "OK", .x = 50, .y = 62});
    set_dialog_item(items[5], {.kind = realwin::item_cancel, .label = "Cancel", .x = 150, .y = 62});
    defined = true;
  }
  const int result = pvu_dialog::show(items, "", 250);
  pvu_dialog::fill_blank_fields(items, {{2, "0.05"}});
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  if (!pvu_dialog::field_reader(items).real(2, pv.background_critere).integer(4, pv.nb_iter).ok()) return;
  // Same rule as in the peak search: anything outside 0 to 10 falls back to 3.
  if (pv.nb_iter < 0 || pv.nb_iter > 10) pv.nb_iter = 3;
  pv.click_on_ok = true;
}

// Asks for one integer whose label, limits and dialog width depend on how the given text begins.
// The value is both the number first shown and the place for the answer, and the items are rebuilt
// on each call so that they follow the caller's value.
void dialog_box_enter_integer(std::string_view what, int& value) {
  static std::array<realwin::dialog_item, 4> items;
  const std::string w(what);
  std::string label;
  int width = 200, low = 0, high = 0;
  // Only the beginning is compared, and the whole text is then put into the label, so the caller
  // can add words after the keyword.
  if (w.starts_with("iterations")) {
    label = "Number of " + w + " for smoothing procedure:", high = 100;
  } else if (w.starts_with("excluded regions")) {
    label = "Number of " + w + " (<10):", width = 150, high = 10;
  } else if (w.starts_with("points in window")) {
    label = "Number of " + w + " for Fourier filtering:", high = 1000;
  } else if (w.starts_with("hkl")) {
    // Reflexions are numbered from 1, so a zero passed in is raised before it is shown; this
    // change to the caller's variable stays even after Cancel.
    if (value == 0) value = 1;
    label = " Number of (hkl) reflexion (1-" + std::to_string(pv.Npat) + "): ", low = 1, high = pv.Npat;
  }
  // Cuts the label to at most 64 characters; a shorter one is unchanged.
  label = label.substr(0, 64);
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = label, .x = 5, .y = 10, .width = 250, .font = pv.bold_font});
  set_dialog_item(items[1], {.kind = realwin::item_edit_integer, .text = std::to_string(value), .value = value, .x = 50,
                             .width = 25, .min_value = low, .max_value = high, .step = 1});
  set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK", .x = 25, .y = 43});
  set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel", .x = 75, .y = 43});
  const int result = pvu_dialog::show(items, "", width);
  pvu_dialog::fill_blank_fields(items, {{2, "0"}});
  pv.click_on_ok = false;
  if (result == realwin::id_ok) {
    if (!pvu_dialog::field_reader(items).integer(2, value).ok()) return;
    pv.click_on_ok = true;
  }
  // The upper limit is applied again here, and also after Cancel, because the caller's own value
  // may exceed it: 1500 points in a window become 1000. The lower limit is given to the field
  // only.
  value = std::min(value, high);
}

// Edits the limits of the regions already counted in pv.nombre_de_regions_exclues. Each region has
// a row with its number and two fields, and OK copies the rows back to pv.ALOW and pv.AHIGH in
// order.
void dialog_box_excluded_regions() {
  static std::vector<realwin::dialog_item> items;
  static int built = -1;
  const int n = pv.nombre_de_regions_exclues;
  // The rows are built again only when pv.nb_item changes; until then the fields keep the text
  // last shown.
  if (built != pv.nb_item) {
    // Two headings, three items per region and two buttons make 3n + 4, so 2 regions need 10. A
    // larger pv.nb_item only adds empty items at the end.
    items.assign(static_cast<std::size_t>(std::max(pv.nb_item, 3 * n + 4)), {});
    set_dialog_item(items[0], {.kind = realwin::item_text, .label = "Lower limit", .x = 30, .y = 10, .font = pv.bold_font});
    set_dialog_item(items[1], {.kind = realwin::item_text, .label = "Upper limit", .x = 80, .y = 10, .font = pv.bold_font});
    for (int k = 1; k <= n; ++k) {
      const int y = 20 + 11 * k;
      const std::size_t at = 2 + 3 * static_cast<std::size_t>(k - 1);
      set_dialog_item(items[at], {.kind = realwin::item_text, .label = pvu_dialog::real_text(static_cast<float>(k)), .x = 10, .y = y});
      set_dialog_item(items[at + 1], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(pv.ALOW(k)), .x = 25, .y = y, .width = 45});
      set_dialog_item(items[at + 2], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(pv.AHIGH(k)), .x = 75, .y = y, .width = 45});
    }
    const int y = 20 + 11 * n + 20;
    set_dialog_item(items[static_cast<std::size_t>(3 * n + 2)], {.kind = realwin::item_ok, .label = "OK", .x = 50, .y = y});
    set_dialog_item(items[static_cast<std::size_t>(3 * n + 3)], {.kind = realwin::item_cancel, .label = "Cancel", .x = 100, .y = y});
    built = pv.nb_item;
  }
  const int result = pvu_dialog::show(items, "Enter excluded regions limits:");
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  pv.click_on_ok = true;
  for (int k = 1; k <= n; ++k) {
    // Region 1 has its lower field in items[3], which is item 4, and region 2 has item 7; the
    // upper field is the next item.
    const int lower = 4 + 3 * (k - 1);  // item numbers from 1
    pvu_dialog::fill_blank_fields(items, {{lower, "0.0"}, {lower + 1, "0.0"}});
    // Each row is stored as soon as it is read, so when a row fails, the regions before it already
    // have their new limits.
    if (!pvu_dialog::field_reader(items).real(lower, pv.ALOW(k)).real(lower + 1, pv.AHIGH(k)).ok()) return;
    // A reversed pair collapses to an empty range at the lower limit: 30 to 20 becomes 30 to 30.
    // The two numbers are not swapped.
    if (pv.AHIGH(k) < pv.ALOW(k)) pv.AHIGH(k) = pv.ALOW(k);
  }
  pv.plot_in_excluded_regions = true;
}

// Sets whether the data just read are time of flight, and refuses a kind that differs from the
// patterns already present. There is no Cancel button, so the radio state is used whatever way the
// dialog closes.
void dialog_box_2theta_tof() {
  static std::array<realwin::dialog_item, 3> items;
  static bool defined = false;
  if (!defined) {
    set_dialog_item(items[0], {.kind = realwin::item_radio, .label = "Constant Wavelength data", .value = 1, .width = 110});
    set_dialog_item(items[1], {.kind = realwin::item_radio, .label = "Time of flight data", .value = 0, .width = 110});
    set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK"});
    defined = true;
  }
  pvu_dialog::show(items, "      Type of GSAS data       ", 120);
  const bool tof = pvu_dialog::is_on(items, 2);
  // With at most one pattern there is nothing to conflict with, so the kind may change freely;
  // with more, only the kind already in force passes.
  if (pv.Npat <= 1 || pv.data_tof == tof) {
    pv.data_tof = tof;
    return;
  }
  const char* message = tof ? "! Time of flight data cannot be mixed with constant wavelength data !"
                            : "! Constant wavelength data can not be midex with time of flight data !";
  pv.trash_box = realwin::message_box(message, "");
  if (pv.log_file) {
    write_log_file(tof ? " => ! Time of flight data cannot be mixed with constant wavelength data !"
                       : " => ! Constant wavelength data cannot be mixed with time of flight data !");
    write_log_file(" ");
  }
  // Tells the reading code that the file was rejected; pv.data_tof keeps the kind of the earlier
  // patterns.
  pv.Lecture_ok = false;
}

// The two buttons are opposites of one flag, so reading the first is enough. Without an OK the
// orientation stays as it was.
void orientation_box() {
  static std::array<realwin::dialog_item, 3> items;
  static bool defined = false;
  if (!defined) {
    set_dialog_item(items[0], {.kind = realwin::item_radio, .label = "Lanscape", .value = pv.orientation_paysage ? 1 : 0, .width = 100});
    set_dialog_item(items[1], {.kind = realwin::item_radio, .label = "Portrait (Half)", .value = pv.orientation_paysage ? 0 : 1, .width = 100});
    set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK"});
    defined = true;
  }
  if (pvu_dialog::show(items, "      Orientation       ", 100) == realwin::id_ok)
    pv.orientation_paysage = pvu_dialog::is_on(items, 1);
}
