// The starting parameters of a constant-wavelength peak fit: range, wavelengths,
// background ends, the global profile parameters and every peak's four values, each with
// its refinement tick, the peaks kept in the list, the cycles and the resolution output.
// The dialog answers the fit driver through pv.add_peaks, pv.load_irf_file and
// pv.peakmod_calcul.
#include <array>
#include <string>
#include <vector>

#include "fortio.h"
#include "host.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_dialog.h"
#include "pvu_pf_files.h"
#include "pvu_pik.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace {

namespace fit = cw_peak_fit;

// Parameters are numbered from 1 while the vector starts at 0. Numbers 1 to 9 are the global
// profile values, the background ends start at 10, and peak k holds four values from n_ba + 10 +
// 4(k - 1): with two ends, peak 1 has 12 to 15 and peak 2 has 16 to 19.
float& par(int j) { return fit::vs.pv[static_cast<std::size_t>(j - 1)]; }
// Uses the numbering of par. The fit run counts nonzero codes as its varied parameters, so a value
// that changes place must take its code along.
int& code(int j) { return fit::vs.code[static_cast<std::size_t>(j - 1)]; }

// Item numbers (from 1) of the dialog of n peaks.
struct layout {
  // The peak count at opening. Items are looked up with it until the reading ends, even if
  // pv.npeak is to shrink afterwards.
  int n;
  // Peak k (from 1): its number, then value j (0 position .. 3 eta shift) and its tick.
  int peak_text(int k) const { return 46 + 9 * (k - 1) + 1; }
  // With j from 0 to 3, peak 2 has its number at item 56, its position at 57 with the tick at 58,
  // and its eta shift at 63 with the tick at 64; peak 3 starts at 65.
  int peak_edit(int k, int j) const { return peak_text(k) + 1 + 2 * j; }
  int peak_tick(int k, int j) const { return peak_edit(k, j) + 1; }
  int cycles_text() const { return 46 + 9 * n + 1; }
  int cycles_edit() const { return cycles_text() + 1; }
  int first_button() const { return cycles_edit() + 1; }
  // The four buttons occupy first_button() to first_button() + 3, so the tick of peak 1 follows
  // directly.
  int keep_tick(int k) const { return first_button() + 3 + k; }
  int first_radio() const { return keep_tick(n) + 1; }
  // 46 fixed items come first, then 9 per peak, 2 for the cycles, 4 buttons, one keep tick per
  // peak and 3 radios. One peak gives 65, which is also the number of its last radio.
  int count() const { return 10 * n + 55; }
};

// The global rows: label, the parameter shown, x of the label and y.
struct global_row {
  const char* label;
  int parameter;
  int x, y;
};
// The row order sets the item numbers and differs from the parameter order: row 1 shows parameter
// 10 in items 12 to 14. The ratio must stay first because read_accepted reads it from item 10 by
// number. Eleven rows end at item 41, just before the column headings at 42.
constexpr std::array<global_row, 11> global_rows = {{
    {"I(Ka2)/I(Ka1) ratio:", 1, 280, 16},
    {"Left background:", 10, 10, 27},
    {"Right background:", 11, 145, 27},
    {"Asymmetry (S_L):", 2, 10, 38},
    {"Asymmetry (D_L):", 3, 145, 38},
    {"U:", 4, 10, 49},
    {"V:", 5, 145, 49},
    {"W:", 6, 280, 49},
    {"Z:", 7, 10, 60},
    {"Eta0:", 8, 10, 71},
    {"X:", 9, 145, 71},
}};
// Items of global row r: its label, edit field and tick (from 9).
int global_item(std::size_t r) { return 9 + 3 * static_cast<int>(r); }

void text_item(realwin::dialog_item& item, std::string label, int x, int y, int width = 60) {
  set_dialog_item(item, {.kind = realwin::item_text, .label = std::move(label), .x = x, .y = y, .width = width});
}
void edit_item(realwin::dialog_item& item, float value, int x, int y, int width = 50) {
  set_dialog_item(item, {.kind = realwin::item_edit, .text = pvu_dialog::real_text(value), .x = x, .y = y, .width = width});
}
void tick_item(realwin::dialog_item& item, bool on, int x, int y) {
  set_dialog_item(item, {.kind = realwin::item_tick, .value = on ? 1 : 0, .x = x, .y = y, .width = 10});
}

// The resets of every opening, kept whichever button closes the dialog.
void opening_resets() {
  // This fixes where the peak values start, so it has to precede the filling and the reading of
  // the dialog.
  fit::n_ba = 2;
  // Without a known resolution file U and V restart at zero and unticked, while W keeps its value
  // and code.
  if (!pv.IRF_known) {
    par(4) = par(5) = 0;
    code(4) = code(5) = 0;
  }
  par(7) = 0;
  code(7) = 0;
  // X keeps its value when IRESO is -1, but its tick is cleared in either case.
  if (pv.IRESO != -1) par(9) = 0;
  code(9) = 0;
  if (par(8) < 0.0001f) {
    par(8) = 0.0001f;
    code(8) = 0;
  }
  if (fit::c.icyc == 0) fit::c.icyc = 30;
  // A vanishing intensity ratio is refilled from pv.ratio_I, which the last accepted dialog
  // stored.
  if (par(1) < pv.eps) par(1) = pv.ratio_I;
}

void define_items(std::vector<realwin::dialog_item>& items, const layout& at, std::array<float, 2> lambda) {
  auto item = [&items](int i) -> realwin::dialog_item& { return items[static_cast<std::size_t>(i - 1)]; };
  const int n = at.n;
  // On a first opening some ticks are proposed on top of the stored codes. Once a fit has set
  // peakmod_again, the ticks show the codes alone, so the user's earlier choice is kept.
  const bool fresh = !pv.peakmod_again;
  text_item(item(1), "Xmin:", 10, 5);
  edit_item(item(2), fit::ain, 70, 5);
  text_item(item(3), "Xmax:", 145, 5);
  edit_item(item(4), fit::afin, 205, 5);
  text_item(item(5), "lambda1 (\xC5):", 10, 16);
  edit_item(item(6), lambda[0], 70, 16);
  text_item(item(7), "lambda2 (\xC5):", 145, 16);
  edit_item(item(8), lambda[1], 205, 16);
  for (std::size_t r = 0; r < global_rows.size(); ++r) {
    const auto& g = global_rows[r];
    const int first = global_item(r);
    bool on = code(g.parameter) != 0;
    if (fresh && (g.parameter == 10 || g.parameter == 11)) on = true;
    // W is proposed for several peaks when IRESO is 0; a single peak gets its own FWHM shift
    // ticked further down instead.
    if (g.parameter == 6 && fresh && n > 1 && pv.IRESO == 0) on = true;
    if (g.parameter == 8 && fresh && pv.IRESO != -1) on = true;
    text_item(item(first), g.label, g.x, g.y);
    edit_item(item(first + 1), par(g.parameter), g.x + 60, g.y);
    tick_item(item(first + 2), on, g.x + 115, g.y);
  }
  const std::array<const char*, 5> heads = {" Peak", " Position", " Intensity", " Shift FWHM", " Shift eta"};
  const std::array<int, 5> head_x = {5, 65, 140, 225, 305};
  for (int h = 0; h < 5; ++h)
    text_item(item(42 + h), heads[static_cast<std::size_t>(h)], head_x[static_cast<std::size_t>(h)], 93);
  for (int k = 1; k <= n; ++k) {
    const int y = 93 + 11 * k;
    text_item(item(at.peak_text(k)), fortio::trim(pvu_dialog::real_text(static_cast<float>(k))), 10, y, 30);
    for (int j = 0; j < 4; ++j) {
      const int p = fit::n_ba + 10 + 4 * (k - 1) + j;
      bool on = code(p) != 0;
      if (fresh && (j <= 1 || (j == 2 && n == 1))) on = true;
      edit_item(item(at.peak_edit(k, j)), par(p), 50 + 80 * j, y);
      tick_item(item(at.peak_tick(k, j)), on, 105 + 80 * j, y);
    }
  }
  // Two rows below the last peak: three peaks end at y = 126 and the cycles stand at 148.
  const int yc = 115 + 11 * n;
  text_item(item(at.cycles_text()), "Number of cycles:", 10, yc);
  edit_item(item(at.cycles_edit()), static_cast<float>(fit::c.icyc), 70, yc, 20);
  const std::array<int, 4> kinds = {realwin::item_ok, realwin::item_cancel, realwin::item_button_9,
                                    realwin::item_button_3};
  const std::array<const char*, 4> captions = {"OK", "Cancel", "Add peak(s)", "Load IRF file"};
  for (int b = 0; b < 4; ++b)
    set_dialog_item(item(at.first_button() + b), {.kind = kinds[static_cast<std::size_t>(b)],
                                                  .label = captions[static_cast<std::size_t>(b)], .x = 50 + 100 * b,
                                                  .y = yc + 22});
  for (int k = 1; k <= n; ++k) tick_item(item(at.keep_tick(k)), true, 25, 93 + 11 * k);
  const std::array<const char*, 3> outputs = {"no .IRF/.IPC output file", "Create .IRF file", "Create .IPC file"};
  // Exactly one radio starts on, and the .IRF choice wins if both flags are set.
  const std::array<bool, 3> chosen = {!pv.create_IRF_file && !pv.create_IPC_file, pv.create_IRF_file,
                                      !pv.create_IRF_file && pv.create_IPC_file};
  for (int r = 0; r < 3; ++r)
    set_dialog_item(item(at.first_radio() + r),
                    {.kind = realwin::item_radio, .label = outputs[static_cast<std::size_t>(r)],
                     .value = chosen[static_cast<std::size_t>(r)] ? 1 : 0, .x = 150 + 90 * r, .y = yc, .width = 90});
}

// The output choice; the "_PF.IPC" file needs resolution data that could be read.
void take_output_choice(std::span<const realwin::dialog_item> items, const layout& at) {
  for (int r = 0; r < 3; ++r) {
    if (!pvu_dialog::is_on(items, at.first_radio() + r)) continue;
    // The first radio matches neither comparison, so it clears both flags.
    pv.create_IRF_file = r == 1;
    pv.create_IPC_file = r == 2;
    if (r != 2) continue;
    if (!pv.IRF_known) {
      plotvue_host::current().message_box("!! I.R.F. missing !!", "Plotvue");
      pv.create_IPC_file = false;  // nothing to correct the widths with
    } else {
      pv.file_name = pv.scroll_name.irf;
      if (!pv.Lecture_ok) {
        plotvue_host::current().message_box("Problem reading the " + fortio::trim(pv.scroll_name.irf) + " IRF file",
                                            "Plotvue");
        pv.IRF_known = false;
        pv.create_IPC_file = false;
      }
    }
  }
}

// Keeps the peaks marked to stay that lie strictly inside the range, each with its four
// values and their codes, in dialog order.
void rebuild_peak_list(const std::vector<bool>& keep) {
  const int n = pv.npeak;
  int kept = 0;
  for (int k = 1; k <= n; ++k) {
    const int from = fit::n_ba + 10 + 4 * (k - 1);
    const float position = par(from);
    // A position equal to a range end is dropped, and so is a NaN, since it fails both
    // comparisons.
    if (!keep[static_cast<std::size_t>(k - 1)] || !(position > fit::ain && position < fit::afin)) continue;
    // The list is packed in place. kept is at most k - 1, so the target never lies beyond the
    // source and no unread peak is overwritten: when peak 1 of 2 goes, parameters 16 to 19 move to
    // 12 to 15.
    const int to = fit::n_ba + 10 + 4 * kept;
    for (int j = 0; j < 4; ++j) {
      par(to + j) = par(from + j);
      code(to + j) = code(from + j);
    }
    ++kept;
  }
  if (kept == 0) {
    plotvue_host::current().message_box(" !! No reflexions in the angular range !!", "Warning!");
    pvu_dialog::log_line(" => !! No reflexions in the angular range !!");
    pvu_dialog::log_line(" ");
    // interactive_fit starts no fit while the peak count is zero.
    pv.npeak = 0;
    return;
  }
  // Adjusted just when peaks were dropped; three remaining peaks give 8.
  if (kept < n) pv.peakmod_selected_point = 2 * kept + 2;
  pv.npeak = kept;
}

// OK: every field read in order; false when one cannot be read (the dialog then ends
// without its closing steps).
bool read_accepted(std::vector<realwin::dialog_item>& items, const layout& at, std::array<float, 2>& lambda) {
  for (auto& item : items)
    if (item.kind == realwin::item_edit && pvu_dialog::is_blank(item.text)) item.text = "0.0";
  // Values go straight into the shared fit state, so a failure part way leaves the fields read
  // before it changed.
  pvu_dialog::field_reader read(items);
  if (!read.real(2, fit::ain).real(4, fit::afin).ok()) return false;
  // The two background ends sit on the limits of the fitted range.
  fit::bac_pos[0] = fit::ain;
  fit::bac_pos[1] = fit::afin;
  if (!read.real(6, lambda[0]).real(8, lambda[1]).ok()) return false;
  pv.alpha1 = fit::rla1 = lambda[0];
  pv.alpha2 = fit::rla2 = lambda[1];
  if (!read.real(10, par(1)).ok()) return false;
  pv.ratio_I = par(1);
  // The ratio was read above. Each number here has a row in the table, which is what ends the
  // search below: parameter 10 is found in row 1 and read from item 13.
  for (int p : {10, 11, 2, 3, 4, 5, 6, 7, 8, 9}) {
    std::size_t r = 0;
    while (global_rows[r].parameter != p) ++r;
    if (!read.real(global_item(r) + 1, par(p)).ok()) return false;
  }
  for (int k = 1; k <= at.n; ++k)
    for (int j = 0; j < 4; ++j)
      if (!read.real(at.peak_edit(k, j), par(fit::n_ba + 10 + 4 * (k - 1) + j)).ok()) return false;
  if (!read.integer(at.cycles_edit(), fit::c.icyc).ok()) return false;
  if (fit::c.icyc > 99) fit::c.icyc = 99;

  // Every tick gives its parameter's code, the U, V, Z and X ones included.
  for (std::size_t r = 0; r < global_rows.size(); ++r)
    code(global_rows[r].parameter) = pvu_dialog::is_on(items, global_item(r) + 2) ? 1 : 0;
  for (int k = 1; k <= at.n; ++k)
    for (int j = 0; j < 4; ++j)
      code(fit::n_ba + 10 + 4 * (k - 1) + j) = pvu_dialog::is_on(items, at.peak_tick(k, j)) ? 1 : 0;

  std::vector<bool> keep(static_cast<std::size_t>(at.n), false);
  bool any = false;
  for (int k = 1; k <= at.n; ++k) any |= keep[static_cast<std::size_t>(k - 1)] = pvu_dialog::is_on(items, at.keep_tick(k));
  // With no peak marked to stay, the marks are ignored and the whole list goes on to the range
  // test.
  if (!any) keep.assign(keep.size(), true);

  take_output_choice(items, at);
  // This must follow the reading of the range, the values and the ticks, because it tests
  // positions against the range and moves values with their codes.
  rebuild_peak_list(keep);

  // A missing second wavelength or ratio selects job type 2, for which the fit run zeroes
  // parameter 1 and its code. Otherwise rla is the wavelength ratio: 1.5444 over 1.5406 gives
  // about 1.0025.
  if (fit::rla1 < pv.eps || fit::rla2 < pv.eps || par(1) < pv.eps) {
    fit::jobtyp = 2;
    fit::rla = 1.0f;
  } else {
    fit::rla = fit::rla2 / fit::rla1;
    fit::jobtyp = 1;
  }
  fit::icont = 0;
  fit::inter = 1;
  pv.add_peaks = false;
  pv.load_irf_file = false;
  pv.peakmod_calcul = true;
  if (pv.file_.PEAKMOD) {
    const auto& c = fit::c;
    // Built after the peak list is packed, so that the saved block has the final count.
    pvu_pik::cw_start_values = pvu_pf_files::fit_state_block({c.icyc, c.iw, c.corrmax, c.constr, c.percent}, pv.npeak);
    save_as_peakmod_cwl_file();
  }
  return true;
}

}  // namespace

void cwl_dialog_box_peakmod_parameters() {
  pv.create_IRF_file_previous_run = pv.create_IRF_file;
  // The dialog works on copies, so pv.alpha1 and pv.alpha2 change on OK alone.
  std::array<float, 2> lambda = {pv.alpha1, pv.alpha2};
  opening_resets();

  const layout at{pv.npeak};
  std::vector<realwin::dialog_item> items(static_cast<std::size_t>(at.count()));
  define_items(items, at, lambda);
  const int result = pvu_dialog::show(items, "Starting parameters for CWL data profile fitting procedure", 450);

  if (result == realwin::item_ok) {
    if (!read_accepted(items, at, lambda)) return;
  } else if (result == realwin::item_cancel) {
    // With the three flags off, the loop in interactive_fit ends.
    pv.add_peaks = pv.load_irf_file = pv.peakmod_calcul = false;
  } else if (result == realwin::item_button_3) {
    // This flag makes interactive_fit open the dialog again. The edited fields are not read on
    // this road, so the new dialog shows the stored values.
    pv.load_irf_file = true;
    pv.add_peaks = pv.peakmod_calcul = false;
    select_irf_file();
  } else {
    // interactive_fit tests add_peaks first, so it returns to picking peaks although
    // peakmod_calcul is set too.
    pv.add_peaks = pv.peakmod_calcul = true;
    pv.load_irf_file = false;
  }

  if (par(8) < 0.0001f) par(8) = 0.0002f;
  // The asymmetry is on exactly while one of its two parameters is.
  fit::asymmetry_on = par(2) > 1e-6f || par(3) > 1e-6f;
  if (plotvue_host::current().window_exists(pv.Plotvue_ins_window)) {
    plotvue_host::current().destroy_window(pv.Plotvue_ins_window);
    // A zero handle keeps later code from using the destroyed window.
    pv.Plotvue_ins_window = 0;
  }
}
