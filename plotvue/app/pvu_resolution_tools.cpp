// The resolution tools and their dialogs: the diffractometer presets, the user's own
// U, V, W, Z, the Caglioti and IRF curves (written, then loaded as patterns), and the
// choice of a resolution file and its kind.
#include "pvu_resolution_tools.h"

#include <array>
#include <string>

#include "fortio.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_dialog.h"
#include "pvu_file.h"
#include "pvu_irf.h"
#include "pvu_resolution.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;
namespace res = pvu_resolution;

namespace {

// Parameters are counted from 1, so value(4) is element 3 of the array. It returns a reference:
// the dialogs read their fields through it straight into the fit's own values.
float& value(int j) { return cw_peak_fit::vs.pv[static_cast<std::size_t>(j - 1)]; }
// Counted like value(). A nonzero code marks a parameter that the fit refines.
int code(int j) { return cw_peak_fit::vs.code[static_cast<std::size_t>(j - 1)]; }

// Gives a number as the trimmed text a field starts with, so that no padding ends up in the edit
// box.
std::string field_text(float x) { return fortio::trim(pvu_dialog::real_text(x)); }

void text_item(realwin::dialog_item& item, std::string label, int y, int options = 0) {
  set_dialog_item(item, {.kind = realwin::item_text, .label = std::move(label), .x = 10, .y = y, .width = 330,
                         .options = options});
}
void edit_item(realwin::dialog_item& item, std::string label, std::string text, int y) {
  set_dialog_item(item, {.kind = realwin::item_edit, .label = std::move(label), .text = std::move(text), .x = 130,
                         .y = y, .width = 80});
}

// A blank field reads as "0.0"; four U, V, W (and Z or X) fields that all read as zero
// ("0", "0.0", "0.") put W at 0.05.
void zero_fields_default(std::span<realwin::dialog_item> items, int first) {
  // Items are counted from 1 here, as in the field reader, so item 3 is items[2].
  const auto field = [&](int i) -> std::string& { return items[static_cast<std::size_t>(i - 1)].text; };
  const auto is_zero = [](const std::string& text) {
    // Starting at 1 means a read that leaves x untouched is not taken for a zero. Text that cannot
    // be read counts as not zero, so W is then left alone.
    float x = 1;
    return fortio::read_list_str(text, x).ok() && x == 0.0f;
  };
  bool all_zero = true;
  for (int i = first; i < first + 4; ++i) {
    if (pvu_dialog::is_blank(field(i))) field(i) = "0.0";
    all_zero = all_zero && is_zero(field(i));
  }
  // Four zeros would make the width zero at every angle. With W = 0.05 the formula gives
  // SQRT(0.05), about 0.224.
  if (all_zero) field(first + 2) = "0.05";
}

// The limits' fields: blank 2theta min reads "0.0", blank 2theta max "179.".
void limit_fields_default(std::span<realwin::dialog_item> items, int first) {
  pvu_dialog::fill_blank_fields(items, {{first, "0.0"}, {first + 1, "179."}});
}

// Reads the limits of items first, first + 1 into l and corrects them.
bool read_limits(std::span<const realwin::dialog_item> items, int first, float& t_min, float& t_max) {
  // The fields are read into a copy, so a field that cannot be read leaves the caller's limits as
  // they were.
  res::limits l{t_min, t_max};
  if (!pvu_dialog::field_reader(items).real(first, l.min).real(first + 1, l.max).ok()) return false;
  res::correct_limits(l);
  t_min = l.min;
  t_max = l.max;
  return true;
}

// Loads a curve file as a pattern (format 1).
void load_curve(const char* file) {
  // The format and the name have to be set before lecture_fichier(), which takes no arguments.
  // Callers look at pv.Lecture_ok afterwards to decide whether to redraw.
  pv.Num_file_format = 1;
  pv.file_name = file;
  lecture_fichier();
}

}  // namespace

// The items are static and built on the first call only, so my_U to my_Z supply the starting texts
// once. Later calls reopen the dialog with the texts the items still hold.
void dialog_box_u_v_w() {
  static std::array<realwin::dialog_item, 8> items;
  static bool defined = false;
  if (!defined) {
    text_item(items[0], "Enter U,V,W,Z instrumental parameters:", 10);
    text_item(items[1], "(Modified Caglioti formula: FWHM = SQRT(U.tg2(q) + V.tg(q) + W) + Z/cos(q))", 23);
    const std::array<std::pair<const char*, float>, 4> fields = {
        {{"U:", pv.my_U}, {"V:", pv.my_V}, {"W:", pv.my_W}, {"Z:", pv.my_Z}}};
    for (std::size_t k = 0; k < 4; ++k)
      edit_item(items[2 + k], fields[k].first, field_text(fields[k].second), 40 + 13 * static_cast<int>(k));
    pvu_dialog::ok_cancel(items[6], items[7], 100);
    defined = true;
  }
  const int result = pvu_dialog::show(items, "Instrumental resolutions:", 350);
  // The defaults are filled in before the button is looked at, so they also stay in the static
  // items after Cancel.
  zero_fields_default(items, 3);
  // The flag goes back to true only on the last line, so Cancel and an unreadable field look the
  // same to the caller.
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  if (!pvu_dialog::field_reader(items).real(3, value(4)).real(4, value(5)).real(5, value(6)).real(6, value(7)).ok())
    return;
  // The user's values follow the fit's only once all four fields have been read.
  pv.my_U = value(4), pv.my_V = value(5), pv.my_W = value(6), pv.my_Z = value(7);
  pv.click_on_ok = true;
}

// Shows eight radio rows, seven presets and the user's own values, and records the chosen row for
// the pattern on screen and as the last choice.
void dialog_box_diffractometer() {
  static std::array<realwin::dialog_item, 15> items;
  static bool defined = false;
  // Items of the eight rows (from 1).
  static constexpr std::array<int, 8> row_items = {2, 3, 4, 7, 8, 9, 10, 12};
  if (!defined) {
    int y = 10;
    // Each call moves down 12 before giving the position, so the first row stands at 22. The blank
    // line and heading before row 4 take 58 and 70, which puts that row at 82.
    const auto next = [&] { return y += 12; };
    text_item(items[0], "X-Rays powder diffractometer:", y);
    for (int row = 1; row <= 8; ++row) {
      // Rows and items are numbered apart because text lines stand between the rows: row 4 is item
      // 7, since items 5 and 6 are the blank line and the neutron heading.
      const int i = row_items[static_cast<std::size_t>(row - 1)];
      if (row == 4) {
        // The texts between the rows carry this option so that the eight radios stay one group,
        // with one choice across both headings.
        text_item(items[4], "", next(), realwin::text_joins_radio_group);
        text_item(items[5], "Neutron powder diffractometer:", next(), realwin::text_joins_radio_group);
      }
      if (row == 8) text_item(items[10], "", next(), realwin::text_joins_radio_group);
      set_dialog_item(items[static_cast<std::size_t>(i - 1)],
                      {.kind = realwin::item_radio, .label = res::row_label(row), .value = row == 1 ? 1 : 0, .x = 10,
                       .y = next(), .width = 330});
    }
    text_item(items[12], "", next());
    pvu_dialog::ok_cancel(items[13], items[14], next() + 6);
    defined = true;
  }
  const int result = pvu_dialog::show(items, "      Select your diffractometer:      ", 360);
  const int k = pv.num_file_on_screen;
  // Guards the index into my_diffracto. With no such pattern the choice is still applied and kept
  // in last_choice, but not recorded for a pattern.
  const bool has_pattern = k >= 1 && k <= pv.my_diffracto.size();
  // This comes before the test for Cancel, so cancelling leaves the pattern at 0 while last_choice
  // keeps its value.
  if (has_pattern) pv.my_diffracto(k) = 0;
  if (result != realwin::id_ok) return;
  // When OK is pressed with no radio on, the loop changes nothing and the previous choice is
  // recorded again.
  int choice = res::last_choice;
  for (int row = 1; row <= 8; ++row) {
    if (!pvu_dialog::is_on(items, row_items[static_cast<std::size_t>(row - 1)])) continue;
    if (row < res::own_values_row) {
      res::apply_preset(row);
      choice = row;
    } else {
      // The nested dialog reports through pv.click_on_ok, which is read right after it. Cancelling
      // it gives choice 0, not the earlier one.
      dialog_box_u_v_w();
      choice = pv.click_on_ok ? res::own_values_row : 0;
    }
    break;
  }
  if (has_pattern) pv.my_diffracto(k) = choice;
  res::last_choice = choice;
  res::log_choice(choice);
}

// Asks for U, V, W, Z and the 2theta range of the Caglioti curve. The results go to the fit's
// values 4-7, to my_U to my_Z and to the two arguments.
void dialog_box_caglioti_params(float& two_theta_min, float& two_theta_max) {
  static std::array<realwin::dialog_item, 10> items;
  static bool defined = false;
  if (!defined) {
    text_item(items[0], "Enter U,V,W,Z  instrumental parameters:", 10);
    text_item(items[1], "[Modified Caglioti formula: FWHM = SQRT(U.tg2(q) + V.tg(q) + W) + Z/cos(q)]", 23);
    // The fit's own values and range when it refines all four, the user's otherwise.
    const bool fitted = code(4) != 0 && code(5) != 0 && code(6) != 0 && code(7) != 0;
    // One code of zero among the four is enough to take the user's values instead. This is decided
    // on the first call only, when the items are built.
    const std::array<float, 4> uvwz = fitted ? std::array<float, 4>{value(4), value(5), value(6), value(7)}
                                             : std::array<float, 4>{pv.my_U, pv.my_V, pv.my_W, pv.my_Z};
    const std::array<const char*, 4> names = {"U:", "V:", "W:", "Z:"};
    for (std::size_t k = 0; k < 4; ++k) edit_item(items[2 + k], names[k], field_text(uvwz[k]), 40 + 13 * static_cast<int>(k));
    edit_item(items[6], "2theta_min (deg.):", field_text(fitted ? cw_peak_fit::ain : two_theta_min), 100);
    edit_item(items[7], "2theta_max (deg.):", field_text(fitted ? cw_peak_fit::afin : two_theta_max), 113);
    pvu_dialog::ok_cancel(items[8], items[9], 135);
    defined = true;
  }
  const int result = pvu_dialog::show(items, "Instrumental resolutions:", 350);
  zero_fields_default(items, 3);
  limit_fields_default(items, 7);
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  if (!pvu_dialog::field_reader(items).real(3, value(4)).real(4, value(5)).real(5, value(6)).real(6, value(7)).ok())
    return;
  pv.my_U = value(4), pv.my_V = value(5), pv.my_W = value(6), pv.my_Z = value(7);
  // The four parameters are already stored here. If the limits cannot be read, click_on_ok stays
  // false and fwhm_calculation() writes no curve.
  if (!read_limits(items, 7, two_theta_min, two_theta_max)) return;
  pv.click_on_ok = true;
}

// Works like the Caglioti dialog with two more parameters, but its fields go to my_U to my_Z alone
// and the fit's values are not touched.
void dialog_box_irf_hg_hl(float& two_theta_min, float& two_theta_max) {
  static std::array<realwin::dialog_item, 13> items;
  static bool defined = false;
  if (!defined) {
    text_item(items[0], "Enter IRF parameters:", 10);
    text_item(items[1], "  HG**2 = U.tan**2(theta) + V.tan(theta) + W", 23);
    text_item(items[2], "  HL    = X.tan(theta) + Y/cos(theta) + Z", 36);
    const std::array<std::pair<const char*, float>, 6> fields = {
        {{"U:", pv.my_U}, {"V:", pv.my_V}, {"W:", pv.my_W}, {"X:", pv.my_X}, {"Y:", pv.my_Y}, {"Z:", pv.my_Z}}};
    for (std::size_t k = 0; k < 6; ++k)
      edit_item(items[3 + k], fields[k].first, field_text(fields[k].second), 53 + 13 * static_cast<int>(k));
    edit_item(items[9], "2theta_min (deg.):", field_text(two_theta_min), 135);
    edit_item(items[10], "2theta_max (deg.):", field_text(two_theta_max), 148);
    pvu_dialog::ok_cancel(items[11], items[12], 170);
    defined = true;
  }
  const int result = pvu_dialog::show(items, "Instrumental resolutions:", 350);
  // The first parameter is item 4 here, so the four fields tested are U, V, W and X, and W is item
  // 6.
  zero_fields_default(items, 4);
  limit_fields_default(items, 10);
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  if (!pvu_dialog::field_reader(items)
           .real(4, pv.my_U)
           .real(5, pv.my_V)
           .real(6, pv.my_W)
           .real(7, pv.my_X)
           .real(8, pv.my_Y)
           .real(9, pv.my_Z)
           .ok())
    return;
  if (!read_limits(items, 10, two_theta_min, two_theta_max)) return;
  pv.click_on_ok = true;
}

namespace {

// The limits of a tool before its dialog: 0 and 150 until the tool has run.
void start_limits(res::limits& l) {
  // Two zeros stand for limits not yet set. Since the dialogs change these limits by reference, a
  // range of 10 to 120 entered once is offered again next time.
  if (l.min == 0.0f && l.max == 0.0f) l = {0.0f, 150.0f};
}

}  // namespace

void fwhm_calculation() {
  // The dialog is shown also when a preset is recorded: it offers the preset's values
  // through the fit's (refined) parameters or the user's, and the limits.
  start_limits(res::caglioti_limits);
  dialog_box_caglioti_params(res::caglioti_limits.min, res::caglioti_limits.max);
  if (!pv.click_on_ok) return;
  // The file has to be written before load_curve() can read it back as a pattern, so a failed
  // write ends the tool.
  if (!res::write_caglioti_file(res::caglioti_limits)) return;
  realwin::message_box("Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file ");
  pv.caglioti_IRF = true;
  load_curve("caglioti.xy");
  if (pv.Lecture_ok) {
    dessin();
    modification_menus();
  }
}

// Runs in the same order as fwhm_calculation(): limits, dialog, files, message, loading, redraw.
// Each step that fails ends it.
void irf_calculation() {
  start_limits(res::irf_limits);
  dialog_box_irf_hg_hl(res::irf_limits.min, res::irf_limits.max);
  if (!pv.click_on_ok) return;
  if (!res::write_irf_files(res::irf_limits)) return;
  realwin::message_box("\"IRF_HG.xy\" (Gaussian part) and \"IRF_HL.xy\" (lorentzian part) files have been created ");
  pv.NPROF7_IRF = true;
  pv.IRF_known = true;
  // The three curves become patterns one after the other, and a single redraw follows the last
  // one.
  for (const char* file : {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"}) load_curve(file);
  if (pv.Lecture_ok) {
    dessin();
    modification_menus();
  }
}

// Unlike the other dialogs here, this one builds its items on every call, so the row switched on
// follows the present kind of data.
void select_ireso_value() {
  static constexpr std::array<std::pair<const char*, int>, 7> kinds = {{{"IRESO = -1", -1},
                                                                       {"IRESO =  1", 1},
                                                                       {"IRESO =  2", 2},
                                                                       {"IRESO =  3", 3},
                                                                       {"IRESO =  4", 4},
                                                                       {"IRESO =  5 (TOF data)", 5},
                                                                       {"IRESO =  8 (idem IRESO=4 with S_", 8}}};
  std::array<realwin::dialog_item, 9> items;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    // Exactly one row starts switched on: IRESO 5 for time-of-flight data, IRESO 4 otherwise.
    const bool start = pv.data_tof ? kinds[k].second == 5 : kinds[k].second == 4;
    set_dialog_item(items[k], {.kind = realwin::item_radio, .label = kinds[k].first, .value = start ? 1 : 0, .x = 10,
                               .y = 10 + 12 * static_cast<int>(k), .width = 200});
  }
  pvu_dialog::ok_cancel(items[7], items[8], 100);
  const int result = pvu_dialog::show(items, "Select IRESO value:", 220);
  pv.click_on_ok = false;
  pv.IRESO = 0;
  if (result != realwin::id_ok) return;
  // Rows count from 1 and 0 means none is on. Row 7 gives kinds[6], IRESO 8; with no row on, IRESO
  // stays 0.
  if (const int row = pvu_dialog::chosen_radio(items, 1, 7); row != 0) pv.IRESO = kinds[static_cast<std::size_t>(row - 1)].second;
  // After OK exactly one of the two data flags is true: IRESO 5 sets data_tof, any other value
  // data_2theta. Cancel returns earlier and leaves both alone.
  pv.data_tof = pv.IRESO == 5;
  pv.data_2theta = !pv.data_tof;
  pv.click_on_ok = true;
}

void select_irf_file() {
  // Cleared before the file dialog, so that cancelling there is not mistaken for an earlier OK.
  pv.click_on_ok = false;
  std::string file = fortio::trim(pv.scroll_name.irf);
  const realwin::file_filter filters[] = {{"IRF files", "*.IRF"}};
  if (realwin::get_open_file_name(file, "Select an IRF file:", pv.data_directory, filters, realwin::ofn_file_must_exist) ==
      0)
    return;
  // The name is stored before the kind is asked, so it is offered again even if the kind dialog is
  // cancelled.
  pv.scroll_name.irf = file;
  select_ireso_value();
  if (pv.click_on_ok) pvu_irf::read_irf_file("yes");
}

// True means the number was recognised, also when the user cancelled the tool. False leaves the
// command to the caller.
bool resolution_command(int command) {
  switch (command) {
    case 617:
      pvu_dialog::log_line("> FWHM calculation (Caglioti formula)");
      fwhm_calculation();
      return true;
    case 618:
      pvu_dialog::log_line("> IRF calculation");
      irf_calculation();
      return true;
    case 619:
      pvu_dialog::log_line("> Select and read IRF file");
      select_irf_file();
      return true;
    default: return false;
  }
}
