// The fit-parameter dialog of the time-of-flight fit and the entry of the fit's three
// roads.
#include <cmath>
#include <numbers>

#include "fortio.h"
#include "host.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_dialog.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_mouse.h"
#include "pvu_pik.h"
#include "pvu_plot.h"
#include "pvu_prf.h"
#include "pvu_tof.h"
#include "pvu_fit_input.h"
#include "pvu_irf.h"
#include "pvu_tof_fit.h"
#include "pvu_tof_model.h"

using plotvue_params::pv;
namespace td = tof_diffraction;

namespace pvu_tof {
// Raised by tof_peakmod_procedure after a resolution file is chosen and lowered by the dialog once
// the coefficients have become start values. It stays raised while dtt is not above eps, because
// the conversion needs a d-spacing, which is TOF divided by dtt.
bool resolution_pending = false;
}

// The resolution reader (it gives dtt and Sig-2, Sig-1, Sig-0 to the fit itself) and the
// input-file reader (one fit per block).
namespace {
void read_irf_file(const char* answer) { pvu_irf::read_irf_file(answer); }
void take_tof_resolution() {}
// The blocks share one ierr by reference. A block that apply_tof_block refuses is not fitted and
// leaves ierr as it was, so the caller must set it beforehand.
void tof_profile_fitting_start(int& ierr) {
  pvu_fit_input::tof_profile_fitting_start([&](const pvu_pik::tof_block& block) {
    if (pvu_fit_input::apply_tof_block(block)) pvu_tof_fit::tof_profile_fitting(ierr);
  });
}
}  // namespace

namespace {

using pvu_dialog::dialog_item;

// Item numbers (from 1) of the dialog for n peaks.
struct layout {
  int n;
  static constexpr int first_peak = 38;
  int peak_text(int k) const { return first_peak + 13 * (k - 1); }   // k from 1
  // j runs from 0 to 5 over a peak's six parameters. Edit and tick alternate after the number
  // label, hence the step of 2.
  int peak_edit(int k, int j) const { return peak_text(k) + 1 + 2 * j; }
  int peak_tick(int k, int j) const { return peak_edit(k, j) + 1; }
  int cycles() const { return first_peak + 13 * n + 1; }
  int ok() const { return cycles() + 1; }
  int stay(int k) const { return ok() + 4 + (k - 1); }
  int count() const { return 14 * n + 43; }
};

// The globals: label, parameter index (from 1), x of the label, y.
struct global_row {
  const char* label;
  int index, x, y;
};
// The order here is the order on screen, and it fixes the item numbers: row r (from 0) has its
// label at 7 + 3r, its edit at 8 + 3r and its tick at 9 + 3r. Indices 7 and 8 are the two
// background values, which sit just after the six globals in the parameter vector.
constexpr global_row global_rows[] = {
    {"Left background:", 7, 10, 27}, {"Right background:", 8, 145, 27}, {"Global-Alpha:", 1, 10, 38},
    {"Global-Beta:", 2, 145, 38},    {"Sig_2:", 3, 10, 49},            {"Sig_1:", 4, 145, 49},
    {"Sig_0:", 5, 280, 49},          {"Global_eta:", 6, 10, 60}};

void set(dialog_item& item, int kind, std::string label, std::string text, int value, int x, int y, int width = 0) {
  realwin::set_dialog_item(item, {.kind = kind, .label = std::move(label), .text = std::move(text), .value = value,
                                  .x = x, .y = y, .width = width});
}

std::string number(float x) { return pvu_dialog::real_text(x); }

// The resolution file's alpha, beta, sigma coefficients and mixing at the middle of the range.
void take_resolution_values() {
  auto& p = td::vs.pv;
  // With a range of 10000 to 20000 and dtt = 5000, d is 30000 / 10000 = 3, so d2 is 9 and d4 is
  // 81.
  const float d = (td::tof_init + td::tof_fin) / (2.0f * td::dtt);
  const float d2 = d * d, d4 = d2 * d2;
  p[0] = pv.alfa0 + pv.alfa1 / d;
  p[1] = pv.beta0 + pv.beta1 / d4;
  // The Gaussian and Lorentzian widths are combined by the Thompson-Cox-Hastings fifth-power
  // formula into one FWHM h, and the share hl / h then gives the pseudo-Voigt mixing.
  const float hg = std::sqrt(8.0f * std::numbers::ln2_v<float> * (pv.sig2 * d4 + pv.sig1 * d2 + pv.sig0));
  const float hl = pv.gamma2 * d2 + pv.gamma1 * d + pv.gamma0;
  const float h = std::pow(std::pow(hg, 5.0f) + 2.69269f * std::pow(hg, 4.0f) * hl +
                               2.42843f * std::pow(hg, 3.0f) * hl * hl + 4.47163f * hg * hg * std::pow(hl, 3.0f) +
                               0.07842f * hg * std::pow(hl, 4.0f) + std::pow(hl, 5.0f),
                           0.2f);
  // No width at all: start from a Gaussian shape.
  const float q = h > 0 ? hl / h : 0.0f;
  // A purely Lorentzian peak has q = 1 and gets 1.36603 - 0.47719 + 0.11116 = 1.0; a purely
  // Gaussian one has q = 0 and gets 0.
  p[5] = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
}

// The handle is not reset after the window is destroyed, so the window_exists test is what keeps a
// second call from acting on an old handle.
void close_instructions() {
  if (pv.Plotvue_ins_window != 0 && realwin::window_exists(pv.Plotvue_ins_window))
    realwin::destroy_window(pv.Plotvue_ins_window);
}

// These three flags are how the dialog tells the loop in tof_peakmod_procedure what the user
// chose. All three false together with Lecture_ok true ends that loop without a fit.
void requests(bool add, bool load, bool calcul) {
  pv.add_peaks = add;
  pv.load_irf_file = load;
  pv.peakmod_calcul = calcul;
}

// The start values just accepted, for the save of the dialog.
void keep_start_values() {
  auto& b = pvu_pik::tof_start_values;
  // The reset matters because background and peaks are filled with push_back: without it a second
  // acceptance would append to the first one's entries.
  b = {};
  b.tof_init = td::tof_init;
  b.tof_fin = td::tof_fin;
  b.ncyc = td::c.icyc;
  b.weight = td::c.iw;
  b.corr = td::c.corrmax;
  b.percent = td::c.percent;
  b.dtt = td::dtt;
  for (int j = 0; j < 6; ++j) {
    b.global[j] = td::vs.pv[j];
    b.global_code[j] = td::vs.code[j];
  }
  for (int j = 0; j < td::nbac; ++j) b.background.push_back({td::bac_pos[j], td::vs.pv[6 + j], td::vs.code[6 + j]});
  // Must run after the dialog has packed the kept peaks and updated npeak, since it reads npeak
  // consecutive groups of six that start right behind the background values.
  for (int k = 0; k < pv.npeak; ++k) {
    pvu_pik::tof_peak p;
    for (int l = 0; l < 6; ++l) {
      p.values[l] = td::vs.pv[6 + td::nbac + 6 * k + l];
      p.codes[l] = td::vs.code[6 + td::nbac + 6 * k + l];
    }
    b.peaks.push_back(p);
  }
}

}  // namespace

// Builds the dialog from the fit state, shows it once, and writes the accepted entries back. The
// outcome is passed on in the request flags and in Lecture_ok; Lecture_ok false makes the caller
// show the dialog again.
void tof_dialog_box_peakmod_parameters() {
  auto& vs = td::vs;
  td::nbac = 2;
  if (td::c.icyc == 0) td::c.icyc = 30;
  const int n = pv.npeak;
  const layout at{n};
  // This runs before the items are built, so that the fields show the values taken from the file.
  if (pvu_tof::resolution_pending && td::dtt > pv.eps) {
    take_resolution_values();
    pvu_tof::resolution_pending = false;
  }
  std::vector<dialog_item> items(static_cast<std::size_t>(at.count()));
  auto item = [&](int i) -> dialog_item& { return items[static_cast<std::size_t>(i - 1)]; };
  // On a first showing the backgrounds, positions and intensities are ticked whatever their codes
  // say. After a fit, peakmod_again is set and the ticks follow the stored codes, which preserves
  // the user's last choice.
  const bool fresh = !pv.peakmod_again;
  set(item(1), realwin::item_text, "Xmin:", "", 0, 10, 5);
  set(item(2), realwin::item_edit, "", number(td::tof_init), 0, 70, 5, 50);
  set(item(3), realwin::item_text, "Xmax:", "", 0, 145, 5);
  set(item(4), realwin::item_edit, "", number(td::tof_fin), 0, 205, 5, 50);
  set(item(5), realwin::item_text, "d to TOF coeff.:", "", 0, 10, 16);
  set(item(6), realwin::item_edit, "", number(td::dtt), 0, 70, 16, 50);
  int i = 7;
  for (const auto& g : global_rows) {
    const bool ticked = g.index >= 7 && fresh ? true : vs.code[g.index - 1] != 0;
    set(item(i), realwin::item_text, g.label, "", 0, g.x, g.y);
    set(item(i + 1), realwin::item_edit, "", number(vs.pv[g.index - 1]), 0, g.x + 60, g.y, 50);
    set(item(i + 2), realwin::item_tick, "", "", ticked ? 1 : 0, g.x + 115, g.y, 10);
    i += 3;
  }
  const char* heads[7] = {" Peak", " TOF-bragg", " Intensity", " Shift_sigma", " Shift_alpha", " Shift_beta", " Shift_Eta"};
  const int head_x[7] = {5, 65, 140, 225, 305, 385, 465};
  for (int h = 0; h < 7; ++h) set(item(31 + h), realwin::item_text, heads[h], "", 0, head_x[h], 82);
  for (int k = 1; k <= n; ++k) {
    const int y = 82 + 11 * k;
    set(item(at.peak_text(k)), realwin::item_text, std::to_string(k), "", 0, 10, y);
    for (int j = 0; j < 6; ++j) {
      // Slot of parameter j of peak k: six globals, then nbac background values, then six per
      // peak. With nbac = 2, the intensity (j = 1) of peak 2 is in slot 15.
      const int m = 6 + td::nbac + 6 * (k - 1) + j;
      const bool ticked = fresh && j < 2 ? true : vs.code[m] != 0;
      set(item(at.peak_edit(k, j)), realwin::item_edit, "", number(vs.pv[m]), 0, 50 + 80 * j, y, 50);
      set(item(at.peak_tick(k, j)), realwin::item_tick, "", "", ticked ? 1 : 0, 105 + 80 * j, y, 10);
    }
  }
  const int yc = 104 + 11 * n;
  set(item(at.cycles() - 1), realwin::item_text, "Number of cycles:", "", 0, 10, yc);
  set(item(at.cycles()), realwin::item_edit, "", number(static_cast<float>(td::c.icyc)), 0, 70, yc, 20);
  const int kinds[4] = {realwin::item_ok, realwin::item_cancel, realwin::item_button_9, realwin::item_button_3};
  const char* captions[4] = {"OK", "Cancel", "Add peak(s)", "Load IRF file"};
  for (int b = 0; b < 4; ++b) set(item(at.ok() + b), kinds[b], captions[b], "", 0, 50 + 100 * b, yc + 22);
  // The stay ticks come last in the numbering although they are drawn beside the peak numbers.
  // They start ticked, so an untouched dialog keeps the peaks that lie inside the range.
  for (int k = 1; k <= n; ++k) set(item(at.stay(k)), realwin::item_tick, "", "", 1, 25, 82 + 11 * k, 10);

  const int result = pvu_dialog::show(items, "Starting parameters for TOF data profile fitting procedure", 550);
  if (result == realwin::id_cancel) {
    requests(false, false, false);
    pv.Lecture_ok = true;
    close_instructions();
    return;
  }
  if (result == realwin::item_button_3) {
    requests(false, true, false);
    pv.Lecture_ok = true;
    select_irf_file();
    close_instructions();
    return;
  }
  // With Cancel and the IRF button dealt with above, a result other than OK is taken as the
  // request to add peaks.
  if (result != realwin::id_ok) {
    requests(true, false, true);
    pv.Lecture_ok = true;
    close_instructions();
    return;
  }

  // A field the user has emptied counts as zero, so it has to be filled in before the reader goes
  // over the items.
  for (auto& it : items)
    if (it.kind == realwin::item_edit && pvu_dialog::is_blank(it.text)) it.text = "0.0";
  pvu_dialog::field_reader read(items);
  if (!read.real(2, td::tof_init).real(4, td::tof_fin).ok()) return;
  // The two background points are tied to the ends of the range, so a changed Xmin or Xmax moves
  // them too.
  td::bac_pos[0] = td::tof_init;
  td::bac_pos[1] = td::tof_fin;
  if (!read.real(6, td::dtt).ok()) return;
  // The coefficient is also recorded for the pattern on screen, provided that its number is a
  // valid index into p1.
  if (pv.num_file_on_screen >= 1 && pv.num_file_on_screen <= pv.p1.size()) pv.p1(pv.num_file_on_screen) = td::dtt;
  // Positions cannot be turned into d-spacings without this coefficient, so Lecture_ok is cleared
  // and the caller's inner loop brings the dialog back.
  if (td::dtt < pv.eps) {
    realwin::message_box(" d to TOF coefficient must absolutely be entered !", "Warning!");
    requests(false, false, false);
    pv.Lecture_ok = false;
    return;
  }
  // Values are read in this order of parameter indices, not in screen order, and the row is looked
  // up from the index. Index 1, for example, is found in row 2, whose edit is item 14. The lookup
  // has no end test and relies on the table holding each of 1 to 8.
  for (int g : {7, 8, 1, 2, 3, 4, 5, 6}) {
    int row = 0;
    while (global_rows[row].index != g) ++row;
    if (!read.real(8 + 3 * row, vs.pv[g - 1]).ok()) return;
  }
  // Peak values are collected here first and reach the parameter vector only after the selection
  // below, because a kept peak may move to a lower slot.
  std::vector<std::array<float, 6>> rows(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k)
    for (int j = 0; j < 6; ++j)
      if (!read.real(at.peak_edit(k, j), rows[k - 1][j]).ok()) return;
  if (!read.integer(at.cycles(), td::c.icyc).ok()) return;
  if (td::c.icyc > 99) td::c.icyc = 99;

  for (int row = 0; row < 8; ++row)
    vs.code[global_rows[row].index - 1] = pvu_dialog::is_on(items, 9 + 3 * row) ? 1 : 0;
  std::vector<std::array<int, 6>> codes(static_cast<std::size_t>(n));
  bool any_marked = false;
  for (int k = 1; k <= n; ++k) {
    for (int j = 0; j < 6; ++j) codes[k - 1][j] = pvu_dialog::is_on(items, at.peak_tick(k, j)) ? 1 : 0;
    any_marked = any_marked || pvu_dialog::is_on(items, at.stay(k));
  }
  // The peaks that stay: marked (all when none is), strictly inside the range; each keeps
  // its own row of values and codes.
  int kept = 0;
  for (int k = 1; k <= n; ++k) {
    const bool marked = !any_marked || pvu_dialog::is_on(items, at.stay(k));
    const float pos = rows[k - 1][0];
    // Written as a negated test so that a position that is not a number is dropped as well. A peak
    // exactly on either limit is dropped too.
    if (!marked || !(pos > td::tof_init && pos < td::tof_fin)) continue;
    // The kept peaks are packed without gaps. If peaks 1 and 3 of three stay, peak 3 moves from
    // slots 20-25 to slots 14-19.
    const int m = 6 + td::nbac + 6 * kept;
    for (int j = 0; j < 6; ++j) {
      vs.pv[m + j] = rows[k - 1][j];
      vs.code[m + j] = codes[k - 1][j];
    }
    ++kept;
  }
  if (kept != n && kept > 0) pv.peakmod_selected_point = 2 * kept + 2;
  pv.npeak = kept;
  if (kept == 0) {
    realwin::message_box(" !! No reflexions in the TOF range !!", "Warning!");
    if (pv.log_file) {
      write_log_file(" => !! No reflexions in the TOF range !!");
      write_log_file(" ");
    }
  }
  td::icont = 0;
  // The calculation request is raised even when no peak was kept. The caller then skips the fit
  // because npeak is 0, but the raised flag sends it back to the dialog.
  requests(false, false, true);
  pv.Lecture_ok = true;
  if (pv.file_.PEAKMOD) {
    keep_start_values();
    save_as_peakmod_tof_file();
  }
  close_instructions();
}

// ------------------------------------------------------------------------- entry --

namespace {

void reload_item(int state) { realwin::update_menu_item(menu_module::item(612), state); }

void fit_flags_off() { requests(false, false, false); }

// The resolution file of the fit read; its sigma coefficients and d-to-TOF constant
// become the fit's.  False (with the reader's messages) when it could not be read.
bool read_tof_resolution() {
  pv.IRESO = 5;
  pv.Lecture_ok = true;
  read_irf_file("yes");
  if (!pv.Lecture_ok) return false;
  take_tof_resolution();
  return true;
}

void show_result(int ierr) {
  // A failed fit has no profile to load; only the two progress windows are closed, if they are
  // still there.
  if (ierr != 0) {
    for (int* w : {&pv.reading_data_box, &pv.tmp_window})
      if (*w != 0 && realwin::window_exists(*w)) realwin::destroy_window(*w);
    return;
  }
  const std::string chosen = fortio::trim(pv.scroll_name.selected);
  const auto dot = chosen.rfind('.');
  // The name is the selected file's with its last extension replaced: run1.dat gives run1_TOF.prf.
  pv.file_name = (dot == std::string::npos ? chosen : chosen.substr(0, dot)) + "_TOF.prf";
  pv.Num_file_format = pv.prof_fit_format.Pravon;
  // Emptying the pattern list first makes the loaded profile replace the curves on screen instead
  // of joining them.
  pv.Npat = 0;
  pv.nb_pattern_to_plot = 0;
  pv.grad_auto_X = pv.grad_auto_Y = true;
  pv.prof_fit_type.Pravon = true;
  lecture_rietveld_file();
  // False when the next pattern index would reach MaxCourbes, the same limit that add_pattern
  // applies.
  pv.sup_file = pv.Npat + 1 != pv.MaxCourbes;
  if (!pv.Lecture_ok) return;
  pv.zoom = pv.focus = false;
  pv.powder_toolbar_enabled = true;
  init_grad();
  dessin();
  reload_item(realwin::menu_enabled);
}

}  // namespace

// Takes one of three roads: a direct fit after a peak search, the fits of an input file's blocks,
// or the dialog loop for peaks picked with the mouse. The callbacks are installed first because
// each road ends in the fit, which reports through them.
void tof_peakmod_procedure() {
  pvu_tof::install_fit_ui();
  int ierr = 0;
  if (pv.peak_search) {
    const int k = pv.num_file_on_screen;
    if (k >= 1 && k <= pv.my_diffracto.size() && pv.my_diffracto(k) == 0) {
      dialog_box_diffractometer();
      // Still 0 after the question means that no diffractometer was chosen, and the fit is not
      // started.
      if (pv.my_diffracto(k) == 0) return;
    }
    pvu_tof_fit::tof_profile_fitting(ierr);
    show_result(ierr);
    return;
  }
  if (pv.fit_from_pik) {
    tof_profile_fitting_start(ierr);
    if (!pv.click_on_ok) {
      pv.peak_search = false;
      return;
    }
    show_result(ierr);
    return;
  }

  pv.nb_item = 14 * pv.npeak + 43;
  // Only a first pass asks for and reads the resolution file and scales the intensities. After a
  // fit, peakmod_again skips this, otherwise refined intensities would be multiplied by a width
  // again.
  if (!pv.peakmod_again) {
    if (fortio::trim(pv.scroll_name.irf).empty()) {
      std::string file = pv.scroll_name.irf;
      if (plotvue_host::current().choose_existing_file(file, "Select an IRF file (IRESO=5):", "IRF files", "*.IRF"))
        pv.scroll_name.irf = file;
    }
    if (fortio::trim(pv.scroll_name.irf).empty()) {
      fit_flags_off();
      reload_item(realwin::menu_enabled);
      init_grad();
      dessin();
      return;
    }
    if (!read_tof_resolution()) {
      // The failure has been dealt with at this point, so the flag is raised again and later code
      // does not take it for its own error.
      pv.Lecture_ok = true;
      fit_flags_off();
      reload_item(pv.file_.INSTRM14 ? realwin::menu_grayed : realwin::menu_enabled);
      init_grad();
      dessin();
      return;
    }
    // Start intensities: the picked height times the Gaussian FWHM at the peak's d.  Without
    // a d-to-TOF constant the heights stay (the dialog asks for the constant).
    if (td::dtt > pv.eps) {
      const auto& p = td::vs.pv;
      for (int k = 0; k < pv.npeak; ++k) {
        const int m = 6 + td::nbac + 6 * k;
        const float d = p[m] / td::dtt;
        // The variance is Sig_0 + Sig_1 d² + Sig_2 d⁴, from slots 4, 3 and 2. With Sig_1 = 4, the
        // others 0 and d = 2 it is 16, the FWHM is 2.3548 × 4 = 9.42, and a height of 100 becomes
        // an intensity of about 942.
        const float var = p[4] + p[3] * d * d + p[2] * d * d * d * d;
        td::vs.pv[m + 1] *= std::sqrt(8.0f * std::numbers::ln2_v<float> * var);
      }
    }
    pvu_tof::resolution_pending = true;
  }
  bool fitted = false;
  do {
    do {
      tof_dialog_box_peakmod_parameters();
    } while (!pv.Lecture_ok);
    if (pv.add_peaks) {
      // Adding peaks with the mouse is not offered for time-of-flight data: back to the dialog.
      realwin::message_box("! This option is not currenly available !", "Plotvue:");
      pv.add_peaks = false;
      pv.peakmod_calcul = false;
      pv.load_irf_file = true;  // shows the dialog again
      // In a do loop, continue jumps to the condition at the bottom, so load_irf_file has to be
      // true here or the loop would end. It also skips the line below that would mark the
      // resolution as pending.
      continue;
    }
    if (pv.load_irf_file) pvu_tof::resolution_pending = true;
    if (pv.npeak != 0 && pv.peakmod_calcul) {
      pvu_tof_fit::tof_profile_fitting(ierr);
      pvu_plot::calcul_extrema();
      pv.peakmod_calcul = false;
      // From now on the dialog treats the parameters as refined ones: it keeps their codes and the
      // first-pass preparation is left out.
      pv.peakmod_again = true;
      general_status_bar();
      fitted = true;
      break;
    }
  } while (pv.load_irf_file || pv.peakmod_calcul);
  // Reached without a fit, as after Cancel: the picked peaks are discarded so that the next
  // attempt starts from none.
  if (!fitted) {
    pv.peakmod_again = false;
    new_status();
    pv.npeak = 0;
    if (pv.IRF_IRESO_window != 0 && realwin::window_exists(pv.IRF_IRESO_window))
      realwin::destroy_window(pv.IRF_IRESO_window);
  }
  reload_item(realwin::menu_enabled);
  init_grad();
  if (!pv.add_peaks) dessin();
}

// Returns false for a command it does not handle, so the caller can offer it elsewhere; true means
// that the command was consumed, whatever the fit's outcome.
bool tof_fit_command(int command) {
  if (command != 614) return false;
  if (pv.log_file) write_log_file("> Profile fitting from a PIK file:");
  reinitialisation();
  pv.fit_from_pik = true;
  pv.fit_from_TOF_PIK = true;
  pv.fit_from_CWL_PIK = false;
  tof_peakmod_procedure();
  // The three flags hold only for this run. Left set, fit_from_pik would send the next
  // mouse-picked fit down the input-file road.
  pv.fit_from_pik = pv.fit_from_TOF_PIK = pv.fit_from_CWL_PIK = false;
  if (pv.Npat != 0) modification_menus();
  return true;
}
