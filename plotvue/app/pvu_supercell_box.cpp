// Command 4095: the selected positions handed to the supercell search program in its
// input file (.SAT), through three dialogs: the first asks the title, counts, data kind,
// crystal system, search kind and the cell; the second the parameters of the commensurate
// or incommensurate search.  Every value is kept for the next call.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_dialog.h"
#include "pvu_safe_write.h"
#include "pvu_supercell.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

namespace dlg = pvu_dialog;
namespace sc = supercell_module;

constexpr const char* title = "Input parameters for SuperCELL";

// Fills a dialog's item array by item number, counted from 1. The same numbers are used to read
// the answers back, so renumbering an item here means changing its reads too.
template <std::size_t N>
struct item_builder {
  std::array<realwin::dialog_item, N>& items;
  void item(int number, const realwin::dialog_item_values& v) {
    realwin::set_dialog_item(items[static_cast<std::size_t>(number - 1)], v);
  }
  void heading(int number, const char* text, int x, int y, int width = 0) {
    item(number, {.kind = realwin::item_text, .label = text, .x = x, .y = y, .width = width, .font = pv.bold_font});
  }
  void label(int number, const char* text, int x, int y, int width = 0) {
    item(number, {.kind = realwin::item_text, .label = text, .x = x, .y = y, .width = width});
  }
  void field(int number, std::string text, int x, int y, int width = 40) {
    item(number, {.kind = realwin::item_edit, .text = std::move(text), .x = x, .y = y, .width = width});
  }
  void group(int number, const char* text, int x, int y) {
    item(number, {.kind = realwin::item_group, .label = text, .x = x, .y = y});
  }
  void radio(int number, std::string text, bool on, int x, int y, int width) {
    item(number, {.kind = realwin::item_radio, .label = std::move(text), .value = on ? 1 : 0, .x = x, .y = y,
                  .width = width});
  }
  // The value is fixed at 0: a tick is set up as off each time the dialog opens, whatever was
  // ticked before.
  void tick(int number, const char* text, int x, int y) {
    item(number, {.kind = realwin::item_tick, .label = text, .value = 0, .x = x, .y = y});
  }
  // Label and field pairs in three columns.
  void triple(int first, const std::array<const char*, 3>& labels, const std::array<std::string, 3>& values,
              const std::array<int, 3>& label_x, const std::array<int, 3>& field_x, int y) {
    // Labels take the odd places and fields the even ones of the six numbers: first = 21 gives
    // labels 21, 23, 25 and fields 22, 24, 26.
    for (std::size_t c = 0; c < 3; ++c) {
      label(first + 2 * static_cast<int>(c), labels[c], label_x[c], y);
      field(first + 2 * static_cast<int>(c) + 1, values[c], field_x[c], y);
    }
  }
};

std::string text_of(float v) { return dlg::real_text(v); }
// Passing through float is exact for whole numbers up to 16777216, far above the counts entered
// here.
std::string text_of(int v) { return dlg::real_text(static_cast<float>(v)); }

const std::string& text_at(std::span<const realwin::dialog_item> items, int number) {
  return items[static_cast<std::size_t>(number - 1)].text;
}

// Free-format reads that never fail the dialog: the fallback on a failed read.
int read_int(std::span<const realwin::dialog_item> items, int number, int fallback) {
  int v = 0;
  return fortio::read_list_str(text_at(items, number), v).iostat == 0 ? v : fallback;
}
float read_real(std::span<const realwin::dialog_item> items, int number, float fallback) {
  float v = 0;
  return fortio::read_list_str(text_at(items, number), v).iostat == 0 ? v : fallback;
}

void warn(const std::string& text) { realwin::message_box(text, std::nullopt, realwin::mb_icon_warning); }

// The wavelength of the plot: the pattern on screen when one is plotted, else the first
// plotted pattern in the plot's order; 0 when none qualifies.
float plot_wavelength() {
  // Pattern numbers start at 1; one outside the array gives 0, which the caller takes as "no
  // wavelength".
  const auto wave = [](int k) {
    return k >= 1 && k <= pv.longueur_d_onde.size() ? pv.longueur_d_onde(k) : 0.0f;
  };
  if (pv.nb_pattern_to_plot == 1) return wave(pv.num_file_on_screen);
  // A zero step would never leave the loop below.
  if (pv.step_file == 0) return 0;
  // The plot order may run backwards: first 5, last 1 and step -2 tries 5, 3, 1, so the end test
  // follows the sign of the step.
  for (int k = pv.first_file; pv.step_file > 0 ? k <= pv.last_file : k >= pv.last_file; k += pv.step_file)
    if (k >= 1 && k <= pv.trace_pattern.size() && pv.trace_pattern(k)) return wave(k);
  return 0;
}

// The selected positions: X of the selection curve, rows 1 to n.
int curve_points() {
  // The selection curve lies after the patterns and the supplementary curves: Npat = 3 and sup = 1
  // give slot 4. A slot outside the arrays counts as no points, and the count is held to the rows
  // that X really has.
  const int slot = pv.Npat + pv.sup;
  if (slot < 1 || slot > pv.nombre_de_points.size() || slot > pv.X.extent2()) return 0;
  return std::clamp(pv.nombre_de_points(slot), 0, pv.X.extent1());
}
std::vector<float> positions(int n) {
  std::vector<float> x;
  // No bound is tested here: n must not exceed curve_points(), which create_sat_file ensures by
  // lowering NOBS first.
  for (int i = 1; i <= n; ++i) x.push_back(pv.X(i, pv.Npat + pv.sup));
  return x;
}

// Puts defaults into the kept values, shows them, then reads the answers back. click_on_ok becomes
// true at the very end, so Cancel or a refused number leaves it false and save_as_supercell_file
// goes no further.
void dialog_box_supercell() {
  static std::array<realwin::dialog_item, 36> items;
  item_builder<36> b{items};
  auto& v = sc::sat;
  // An edge that is zero, negative or below 0.001 is proposed as 5, and such an angle as 90; any
  // larger value from an earlier call is shown again.
  for (float* edge : {&sc::a, &sc::b, &sc::c})
    if (*edge < 0.001f) *edge = 5.0f;
  for (float* angle : {&sc::alpha, &sc::beta, &sc::gamma})
    if (*angle < 0.001f) *angle = 90.0f;
  // The wavelength of the plot takes precedence over the one kept from the last call; with
  // neither, 1.0 is proposed.
  if (const float w = plot_wavelength(); w != 0) v.sat_wavelength = w;
  if (v.sat_wavelength < 0.001f) v.sat_wavelength = 1.0f;

  b.heading(1, "* line_1: TITLE", 10, 10);
  b.field(2, fortio::trim(fortio::fixlen(pv.legend_main.text, 64)), 70, 10, 200);
  b.heading(3, "* line_2:", 10, 32);
  b.label(4, "NOBS:", 20, 43);
  b.field(5, text_of(pv.selected_points_number), 50, 43);
  b.label(6, "TOL:", 100, 43);
  b.field(7, text_of(v.tol), 130, 43);
  b.label(8, "NSOL:", 180, 43);
  b.field(9, text_of(v.nsol), 210, 43);
  b.group(10, "IDAT:", 20, 54);
  // With another X space neither radio is on; if the user then picks none, the idat of the last
  // call is kept when the answers are read.
  b.radio(11, "1: 2Theta (deg)", pv.X_space == 1 && pv.data_2theta, 50, 65, 80);
  b.radio(12, "2: 1/d (A-1)", pv.X_space == 5, 50, 75, 80);
  b.group(13, "IND:", 150, 54);
  constexpr std::array<const char*, 3> systems = {"triclinic", "monoclinic", "orthorhombic"};
  // The crystal system starts at triclinic and the search kind at commensurate on each call, not
  // at the last choice.
  for (int s = 0; s < 3; ++s) b.radio(14 + s, systems[static_cast<std::size_t>(s)], s == 0, 180, 65 + 10 * s, 80);
  b.group(17, "KVT:", 280, 54);
  b.radio(18, "0: commensurate", true, 310, 65, 80);
  b.radio(19, "1: incommensurate", false, 310, 75, 80);
  b.heading(20, "* line_3: Cell parameters and wavelength:", 10, 107, 250);
  // The six cell fields get the even numbers 22 to 32, the ones that the table of fields below
  // reads.
  b.triple(21, {"a (A):", "b (A):", "c (A):"}, {text_of(sc::a), text_of(sc::b), text_of(sc::c)}, {20, 120, 220},
           {70, 170, 270}, 118);
  b.triple(27, {"Alfa (\xB0):", "Beta (\xB0):", "Gamma (\xB0):"},
           {text_of(sc::alpha), text_of(sc::beta), text_of(sc::gamma)}, {20, 120, 220}, {70, 170, 270}, 129);
  b.label(33, "wavelength (A):", 20, 140);
  b.field(34, text_of(v.sat_wavelength), 70, 140);
  b.item(35, {.kind = realwin::item_ok, .label = "OK", .x = 150, .y = 165});
  b.item(36, {.kind = realwin::item_cancel, .label = "Cancel", .x = 250, .y = 165});

  const int result = dlg::show(items, title, 400);
  // Cleared before the result is looked at, since the flag is shared by the dialogs and may still
  // be true from an earlier one.
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;

  v.sat_title = fortio::trim(text_at(items, 2)).substr(0, sc::title_length);
  // Unreadable text and 0 both become 1. A negative number is kept, and create_sat_file then
  // passes no positions.
  v.nobs = read_int(items, 5, 1);
  if (v.nobs == 0) v.nobs = 1;
  // A blank TOL becomes 0.0, which is under the 0.00001 limit and so ends as 0.03, like a typed 0
  // or a negative value. A blank NSOL becomes 5 directly.
  dlg::fill_blank_fields(items, {{7, "0.0"}, {9, "5"}});
  v.tol = read_real(items, 7, 0.03f);
  if (v.tol < 0.00001f) v.tol = 0.03f;
  v.nsol = read_int(items, 9, 5);
  if (v.nsol <= 0) v.nsol = 5;
  if (const int idat = dlg::chosen_radio(items, 11, 2); idat != 0) v.idat = idat;
  // chosen_radio gives the place within the group, or 0 when none is on; the maximum turns that 0
  // into the first choice.
  v.ind = std::max(1, dlg::chosen_radio(items, 14, 3));
  // The labels count from 0 but the places from 1: the second radio, "1: incommensurate", is
  // stored as 1 and anything else as 0.
  v.kvt = dlg::chosen_radio(items, 18, 2) == 2 ? 1 : 0;

  static constexpr std::array<const char*, 7> refused = {
      "! Erroneous A parameter value !",    "! Erroneous B parameter value !",
      "! Erroneous C parameter value !",    "! Erroneous Alfa parameter value !",
      "! Erroneous Beta parameter value !", "! Erroneous Gamma parameter value !",
      "! Erroneous Wavelength value !"};
  // In the same order as the messages above and the values in read: entry 3, for example, is field
  // 28, the Alfa message and sc::alpha.
  static constexpr std::array<int, 7> fields = {22, 24, 26, 28, 30, 32, 34};
  std::array<float, 7> read{};
  // The first refused field ends the dialog with its message. The numbers are gathered in read and
  // stored after the loop, so a refusal leaves the cell and wavelength as they were, although the
  // title, counts and choices above have already been taken.
  for (std::size_t f = 0; f < fields.size(); ++f) {
    int flag = 0;
    sc::verif_edit_box(text_at(items, fields[f]), flag);
    if (flag == 1) return warn(refused[f]);
    read[f] = read_real(items, fields[f], 0);
  }
  sc::a = read[0], sc::b = read[1], sc::c = read[2];
  sc::alpha = read[3], sc::beta = read[4], sc::gamma = read[5];
  v.sat_wavelength = read[6];
  pv.click_on_ok = true;
}

// The commensurate search: largest multiples of the cell, number of trials, crystal system and the
// tolerances on the cell. As in the first dialog, click_on_ok is true just when the answers were
// taken.
void dialog_box_kvt_0() {
  static std::array<realwin::dialog_item, 34> items;
  item_builder<34> b{items};
  auto& v = sc::sat;
  // A maximum of 0 is proposed as 5, but a field the user empties is read as 1.
  for (int* m : {&v.i_amax, &v.i_bmax, &v.i_cmax})
    if (*m == 0) *m = 5;
  b.item(1, {.kind = realwin::item_text, .label = "=> Input parameter for a commensurate supercell search:", .x = 10,
             .y = 10, .width = 300});
  b.heading(2, "* line_5:", 10, 32);
  b.triple(3, {"i_Amax:", "i_Bmax:", "i_Cmax:"}, {text_of(v.i_amax), text_of(v.i_bmax), text_of(v.i_cmax)},
           {20, 100, 180}, {50, 130, 210}, 43);
  b.heading(9, "* line_6:", 10, 65);
  b.label(10, "NTRIALS:", 20, 76);
  b.field(11, text_of(v.ntrials), 55, 76);
  b.group(12, "CSYSTEM:", 105, 76);
  constexpr std::array<const char*, 7> systems = {"triclinic",  "monoclinic", "orthorhombic", "tetragonal",
                                                  "rhomboedric", "hexagonal", "cubic"};
  // Items 13 to 19, the label number being the value stored in csystem: the fourth radio, "4:
  // tetragonal", gives 4.
  for (int s = 0; s < 7; ++s)
    b.radio(13 + s, std::to_string(s + 1) + ": " + systems[static_cast<std::size_t>(s)], s == 0, 145, 87 + 10 * s,
            100);
  b.heading(20, "* line_7:", 10, 179);
  // Three edges, then three angles. The two rows have fields 22, 24, 26 and 28, 30, 32, one
  // unbroken run of even numbers that the reading loop counts on.
  const auto& d = v.delta_cell;
  b.triple(21, {"delta_A:", "delta_B:", "delta_C:"}, {text_of(d[0]), text_of(d[1]), text_of(d[2])}, {20, 120, 220},
           {70, 170, 270}, 190);
  b.triple(27, {"delta_Alfa:", "delta_Beta:", "delta_Gamma:"}, {text_of(d[3]), text_of(d[4]), text_of(d[5])},
           {20, 120, 220}, {70, 170, 270}, 201);
  b.item(33, {.kind = realwin::item_ok, .label = "OK", .x = 100, .y = 226});
  b.item(34, {.kind = realwin::item_cancel, .label = "Cancel", .x = 200, .y = 226});

  const int result = dlg::show(items, title, 350);
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  dlg::fill_blank_fields(items, {{4, "1"}, {6, "1"}, {8, "1"}, {11, "1"}, {22, "0.0"}, {24, "0.0"}, {26, "0.0"},
                                 {28, "0.0"}, {30, "0.0"}, {32, "0.0"}});
  // Unreadable text and 0 become 1; a negative count goes through unchanged.
  const auto count = [&](int number) {
    const int n = read_int(items, number, 1);
    return n == 0 ? 1 : n;
  };
  v.i_amax = count(4), v.i_bmax = count(6), v.i_cmax = count(8), v.ntrials = count(11);
  v.csystem = std::max(1, dlg::chosen_radio(items, 13, 7));
  // Index k is field 22 + 2k: k = 3, delta_Alfa, is read from field 28.
  for (std::size_t k = 0; k < 6; ++k) v.delta_cell[k] = read_real(items, 22 + 2 * static_cast<int>(k), 0.0f);
  pv.click_on_ok = true;
}

// The incommensurate search: lattice, harmonics, direction and constraints of K, its range and
// divisions. The lattice, axis and ticks start from fixed settings at each call, while the number
// fields show the kept values.
void dialog_box_kvt_1() {
  static std::array<realwin::dialog_item, 47> items;
  item_builder<47> b{items};
  auto& v = sc::sat;
  b.item(1, {.kind = realwin::item_text, .label = "=> Input parameters for a incommensurate supercell search:",
             .x = 10, .y = 10, .width = 300});
  b.heading(2, "* line_5:", 10, 32);
  b.group(3, "ILAT:", 20, 43);
  constexpr std::array<const char*, 5> lattices = {"1. primitive lattice", "2. rhomboedral lattice on hexagonal indices",
                                                   "3. F-centered lattice", "4. I-centered lattice",
                                                   "5. C-centered lattice"};
  for (int l = 0; l < 5; ++l) b.radio(4 + l, lattices[static_cast<std::size_t>(l)], l == 0, 50, 54 + 10 * l, 160);
  b.label(9, "N_harmonic:", 225, 43);
  b.field(10, text_of(v.n_harmonic), 275, 43);
  b.heading(11, "* line_6:", 10, 115);
  b.group(12, "IAXE:", 20, 126);
  constexpr std::array<const char*, 3> axes = {"1. K // a*", "2. K // b*", "3. K // c*"};
  for (int x = 0; x < 3; ++x) b.radio(13 + x, axes[static_cast<std::size_t>(x)], x == 0, 50, 137 + 10 * x, 150);
  b.tick(16, "Kx = Ky", 100, 136);
  b.tick(17, "Ky = Kz", 100, 146);
  b.tick(18, "Kx = Kz", 100, 156);
  b.tick(19, "Kx = 0.", 150, 136);
  b.tick(20, "Ky = 0.", 150, 146);
  b.tick(21, "Kz = 0.", 150, 156);
  b.tick(22, "ICOND", 225, 125);
  b.heading(23, "* line_7:", 10, 177);
  // k_range holds a minimum and maximum pair per axis, Kx in 0 and 1, Ky in 2 and 3, Kz in 4 and
  // 5, whereas the dialog shows a row of minima above a row of maxima.
  const auto& k = v.k_range;
  b.triple(24, {"Kx_min:", "Ky_min:", "Kz_min:"}, {text_of(k[0]), text_of(k[2]), text_of(k[4])}, {20, 100, 180},
           {50, 130, 210}, 188);
  b.triple(30, {"Kx_max:", "Ky_max:", "Kz_max:"}, {text_of(k[1]), text_of(k[3]), text_of(k[5])}, {20, 100, 180},
           {50, 130, 210}, 199);
  b.heading(36, "* line_8:", 10, 221);
  b.triple(37, {"N_div_a:", "N_div_b:", "N_div_c:"},
           {text_of(v.n_div[0]), text_of(v.n_div[1]), text_of(v.n_div[2])}, {20, 100, 180}, {50, 130, 210}, 232);
  b.heading(43, "* line_9:", 10, 254);
  b.label(44, "R_admis:", 20, 265);
  b.field(45, text_of(v.r_admis), 50, 265);
  b.item(46, {.kind = realwin::item_ok, .label = "OK", .x = 100, .y = 290});
  b.item(47, {.kind = realwin::item_cancel, .label = "Cancel", .x = 200, .y = 290});

  const int result = dlg::show(items, title, 350);
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;
  // An emptied field counts as 1, the K limits included; the fallbacks in the reads below apply to
  // text that is not a number.
  dlg::fill_blank_fields(items, {{10, "1"}, {25, "1"}, {27, "1"}, {29, "1"}, {31, "1"}, {33, "1"}, {35, "1"},
                                 {38, "1"}, {40, "1"}, {42, "1"}, {45, "1"}});
  v.ilat = std::max(1, dlg::chosen_radio(items, 4, 5));
  v.n_harmonic = read_int(items, 10, 0);
  v.iaxe = std::max(1, dlg::chosen_radio(items, 13, 3));
  const auto flag = [&](int number) { return dlg::is_on(items, number) ? 1 : 0; };
  v.ixy = flag(16), v.iyz = flag(17), v.ixz = flag(18);
  v.ix0 = flag(19), v.iy0 = flag(20), v.iz0 = flag(21);
  v.icond = flag(22);
  // The K range and the divisions are taken with ICOND ticked; without it, whatever was typed
  // there is dropped and the earlier values stay.
  if (v.icond == 1) {
    // Fields in the order Kx min, Ky min, Kz min, Kx max, Ky max, Kz max.
    constexpr std::array<std::size_t, 6> slot = {0, 2, 4, 1, 3, 5};
    constexpr std::array<int, 6> field = {25, 27, 29, 31, 33, 35};
    // Turns the row order of the dialog into the pair order of k_range: f = 3 is Kx_max, read from
    // field 31 and stored in slot 1.
    for (std::size_t f = 0; f < 6; ++f) v.k_range[slot[f]] = read_real(items, field[f], 0.0f);
    for (std::size_t d = 0; d < 3; ++d) v.n_div[d] = read_int(items, 38 + 2 * static_cast<int>(d), 1);
  }
  v.r_admis = read_real(items, 45, 1.0f);
  pv.click_on_ok = true;
}

// The last step, reached after both dialogs were accepted: NOBS is brought down to what the
// selection holds, the file name is asked, and the text is written in one go.
void create_sat_file() {
  auto& v = sc::sat;
  // NOBS holds at most the points of the selection curve.
  if (const int available = curve_points(); v.nobs > available) {
    warn("! NOBS = " + std::to_string(v.nobs) + ": only " + std::to_string(available) +
         " selected points, " + std::to_string(available) + " positions written !");
    // Lowered in the kept values themselves, so that the count in the file agrees with the
    // positions written: 20 asked with 12 selected gives 12. It stays lowered even if the file
    // choice is then cancelled.
    v.nobs = available;
  }
  const std::array<realwin::file_filter, 1> filters{{{"Save as SuperCell input file", "*.SAT"}}};
  if (realwin::get_save_file_name(sc::sat_file_name, "Save as SuperCell input file", fortio::trim(pv.data_directory),
                                  filters) == 0)
    return;
  std::string name, folder;
  macros::get_name_directory(fortio::trim(sc::sat_file_name), name, folder);
  // The chosen folder becomes the working folder before the write, so it is kept even when the
  // write fails.
  pv.data_directory = folder;
  // A negative NOBS would be no valid count for positions, hence the floor at 0. The message that
  // the file was created comes after a successful write.
  if (!pvu_safe_write::write_whole_file(fortio::trim(sc::sat_file_name),
                                        sc::sat_text(v, sc::cell(), positions(std::max(v.nobs, 0)))))
    return;
  realwin::message_box(name + " has been created");
}

}  // namespace

// The dialogs report through click_on_ok alone, so it is tested after each step. The second dialog
// clears it first, so the final test speaks for that dialog and not for the one before.
void save_as_supercell_file() {
  dialog_box_supercell();
  if (!pv.click_on_ok) return;
  if (sc::sat.kvt == 0)
    dialog_box_kvt_0();
  else
    dialog_box_kvt_1();
  if (pv.click_on_ok) create_sat_file();
}
