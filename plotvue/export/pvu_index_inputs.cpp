// The dichotomy indexing program's input file and its dialog (command 4091).
#include "pvu_index_inputs.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_dialog.h"
#include "pvu_safe_write.h"
#include "pvu_text.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace pvu_index_inputs {

// The values last read from the DIKHOT form, kept between calls so that the form opens with them
// again.
dikhot_parameters dikhot;
bool dikhot_defined = false;

float ito_zero_shift = 0, mcmaille_zero_shift = 0;
// 0 means that no spacing type has been chosen yet, which dialog_box_treor refuses. A choice stays
// for the later calls.
int treor_choice = 0;

std::string input_name(std::string_view data_file_name, std::string_view suffix) {
  // The folder is dropped, so the result is a bare name.
  std::string name = std::filesystem::path(std::string(data_file_name)).filename().string();
  // Cuts at the last "." alone: "run.1.dat" with the suffix ".ito" gives "run.1.ito". An empty
  // data name leaves just the suffix.
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return fortio::trim(name) + std::string(suffix);
}

std::string zuz04_name(std::string_view data_file_name) { return input_name(data_file_name, ".zuz04"); }

std::string date_stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm t{};
  localtime_r(&now, &t);
  // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
  return fortio::write_str("(I2.2,'-',I2.2,'-',I4.4,'  at ',I2.2,':',I2.2,':',I2.2)", t.tm_mday, t.tm_mon + 1,
                           t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
}

namespace {
// The data-file, format and title lines both indexing inputs begin with.
std::string source_lines(const std::string& data_file, int instrm, const std::string& title, const char* blank) {
  // The line is written even when the title is empty, with the caller's text in its place, so the
  // lines after it keep their position.
  const std::string t = fortio::trim(title);
  return "! DATA FILE: " + fortio::trim(data_file) + "\n! INSTRM:" + fortio::write_str("(I3)", instrm) + "\n " +
         (t.empty() ? std::string(blank) : t) + "\n";
}
// The data lines: one value, or position, intensity and background.
std::string value_lines(const std::vector<std::array<float, 3>>& lines, int isup) {
  // isup chooses the shape of every line: with 1 all three values are written, otherwise the
  // position alone and the other two entries of the array are ignored.
  std::string out;
  for (const auto& v : lines)
    out += (isup == 1 ? fortio::write_str("(3(2X,F12.5))", v[0], v[1], v[2]) : fortio::write_str("(2X,F12.5)", v[0])) +
           "\n";
  return out;
}
}  // namespace

// Builds the whole file in memory: the comment and source lines, four lines of parameters, then
// the data. The parameters stand in fixed columns, and the text after "!" names them in the order
// written, so a change to one needs the same change to the other.
std::string zuz04_text(const zuz04_file& f) {
  const dikhot_parameters& p = f.par;
  std::string out;
  const auto line = [&](const std::string& text) { out += text + '\n'; };
  line("# Input file for WDIKHOT04 (created by Plotvue)");
  line("# created by Plotvue: " + f.stamp);
  out += source_lines(f.data_file, f.instrm, p.title, " DIKHOT input parameters: ");
  line(fortio::write_str("(8(1X,I3),22X,A)", p.n, p.itype, p.systems[0], p.systems[1], p.systems[2], p.systems[3],
                         p.systems[4], p.systems[5], "! N,ITYPE,JC,JT,JH,JO,JM,JTR "));
  line(fortio::write_str("(3(1X,F5.1),2(1X,F8.1),2(1X,F5.1),6X,A)", p.amax, p.bmax, p.cmax, p.volmin, p.volmax,
                         p.bemin, p.bemax, "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"));
  line(fortio::write_str("(1X,F8.5,3(1X,F8.3),18X,A)", p.wave, p.poimol, p.dens, p.delden,
                         "! WAVE,POIMOL,DENS,DELDEN"));
  // The ISUP written here is the one given to value_lines below, so the flag and the shape of the
  // data lines agree.
  line(fortio::write_str("(2(1X,F8.3),4(1X,I3),20X,A)", p.eps, p.fom, p.n_imp, p.zero_search, p.zero_refinement,
                         f.isup, "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, ISUP"));
  return out + value_lines(f.lines, f.isup);
}

// Builds the source lines, the data, a blank line and then the keywords, each ended by a comma, up
// to the closing END*.
std::string treor_text(const treor_input& in) {
  std::string out = source_lines(in.data_file, in.instrm, in.title, " TREOR input parameters: ");
  out += value_lines(in.lines, in.isup) + " \n";
  out += fortio::write_str("(2X,A,I1,A)", "CHOICE=", in.choice, ",") + "\n";
  out += fortio::write_str("(2X,A,F8.5,A)", "WAVE=", in.wavelength, ",") + "\n";
  // MONO is left out when no positive maximum angle is given, as MERIT is further down for its
  // limit.
  if (in.beta_max > 0) out += fortio::write_str("(2X,A,F6.2,A)", "MONO=", in.beta_max, ",") + "\n";
  out += fortio::write_str("(2X,A,F7.0,A)", "VOL=", in.vol_max, ",") + "\n";
  // Unlike MONO and MERIT this keyword is always written; a value of zero or less becomes 20.
  out += fortio::write_str("(2X,A,F5.0,A)", "CEM=", in.cell_edge_max > 0 ? in.cell_edge_max : 20.0f, ",") + "\n";
  if (in.merit > 0) out += fortio::write_str("(2X,A,F5.0,A)", "MERIT=", in.merit, ",") + "\n";
  return out + "  END*\n";
}

// Gives the reason the file cannot be written, or an empty text when it can. The length test
// covers the whole list of lines, not the number N typed in the form.
std::string zuz04_refusal(const zuz04_file& f) {
  if (f.par.itype < 1 || f.par.itype > 4) return "! Choose the spacing data type of the lines !";
  if (static_cast<int>(f.lines.size()) > dikhot_max_lines)
    return "! WDIKHOT04 reads at most " + std::to_string(dikhot_max_lines) + " lines: " +
           std::to_string(f.lines.size()) + " lines in the list !";
  return {};
}

std::string ito_text(const small_input& in) {
  const std::string title = fortio::trim(in.title);
  std::string out = "NAME= " + (title.empty() ? std::string(" ITO input parameters: ") : title) + "\n";
  // Below 0.001 the wavelength counts as not given: the control line is then a lone 9 and holds no
  // wavelength.
  if (in.wavelength >= 0.001f)
    out += fortio::write_str("(I1,A,A,I1,3I2,2F5.2,F10.5,I2,2I1,5I2)", 0, "0", " ", 4, 0, 0, 0, 3.0f, 4.5f,
                             in.wavelength, 0, 0, 0, 3, 6, 6, 6, 0) + "\n";
  else
    out += "9\n";
  out += fortio::write_str("(4F10.5)", in.zero_shift, 4.0f, 14.0f, 0.0f) + "\n";
  // Positions alone are written, even when the lines come from the peak search and hold
  // intensities.
  for (const auto& v : in.lines) out += fortio::write_str("(F10.5)", v[0]) + "\n";
  // A zero position closes the list before END.
  return out + "0.0 \nEND\n";
}

std::string mcmaille_text(const small_input& in) {
  const std::string title = fortio::trim(in.title);
  std::string out = (title.empty() ? std::string(" McMaille input parameters: ") : title) + "\n";
  out += "! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)\n";
  out += fortio::write_str("(F10.6,2X,F8.3,2X,A)", in.wavelength, in.zero_shift, "3") + "\n";
  out += "! List of 2theta positions, intensity (min.=20)\n";
  // Lines from the peak search have their own intensities. Picked points have none in the list, so
  // each gets 100.0, above the minimum of 20 that the comment line in the file states.
  for (const auto& v : in.lines)
    out += (in.peaks ? fortio::write_str("(2(2X,F12.5))", v[0], v[1]) : fortio::write_str("(F10.5,2X,A)", v[0], " 100.0")) +
           "\n";
  return out;
}

namespace {

// The lines the file gets: the picked points (their slot follows the patterns), or the
// peak list with its intensities and backgrounds (kept in the search's result slot).
std::vector<std::array<float, 3>> data_lines(int& isup) {
  std::vector<std::array<float, 3>> lines;
  // Set before the early return below, so the caller gets a valid flag even with an empty list.
  isup = pv.peak_search ? 1 : 0;
  const int slot = pv.peak_search ? pv.Npat : pv.Npat + 1;
  // Covers both arrays: the slot must have a point count and a column in X.
  if (slot < 1 || slot > pv.nombre_de_points.size() || slot > pv.X.extent2()) return lines;
  // The count is cut to the rows X really has.
  const int n = std::min(pv.nombre_de_points(slot), pv.X.extent1());
  for (int i = 1; i <= n; ++i) {
    if (!pv.peak_search) {
      lines.push_back({pv.X(i, slot), 0, 0});
    } else if (i <= pv.position_pic.size() && i <= pv.intensite_pic.size() && i <= pv.background_pic.size()) {
      lines.push_back({pv.position_pic(i), pv.intensite_pic(i), pv.background_pic(i)});
    }
  }
  return lines;
}

void first_call() {
  dikhot = dikhot_parameters{};
  // The default error of 0.03 is meant for 2theta data; for other data it starts at 0 and is left
  // to the user.
  dikhot.eps = pv.data_2theta ? 0.03f : 0.0f;
  dikhot_defined = true;
}

std::string shortest(int value) { return fortio::trim(fortio::write_str("(I12)", value)); }

}  // namespace
}  // namespace pvu_index_inputs

// Shows the form, moves its fields into dikhot, writes the input file and offers to edit it and to
// run the program. click_on_ok becomes true once the file is written; every earlier way out leaves
// it false.
void dialog_box_dikhot04() {
  using namespace pvu_index_inputs;
  namespace dlg = pvu_dialog;
  static std::array<realwin::dialog_item, 51> items;
  if (!dikhot_defined) first_call();
  if (pv.help_files) windik_ins_affichage();
  const int count = pv.peak_search ? pv.npeak : pv.selected_points_number;
  const int k = pv.num_file_on_screen;
  const bool has_pattern = k >= 1 && k <= pv.longueur_d_onde.size();
  // The default wavelength goes into the pattern itself before the form opens, so it stays there
  // even if the form is cancelled.
  if (has_pattern && pv.longueur_d_onde(k) < 0.01f) pv.longueur_d_onde(k) = 1.5406f;
  const float wave = has_pattern ? pv.longueur_d_onde(k) : dikhot.wave;

  const auto item = [&](int number, const realwin::dialog_item_values& v) {
    // Item numbers count from 1 and the array from 0. The reading code further down uses the same
    // numbers, so renumbering an item means changing its read as well.
    set_dialog_item(items[static_cast<std::size_t>(number - 1)], v);
  };
  const auto heading = [&](int number, const char* text, int x, int y, int width = 0) {
    item(number, {.kind = realwin::item_text, .label = text, .x = x, .y = y, .width = width, .font = pv.bold_font});
  };
  const auto label = [&](int number, const char* text, int x, int y, int width = 0) {
    item(number, {.kind = realwin::item_text, .label = text, .x = x, .y = y, .width = width});
  };
  const auto field = [&](int number, std::string text, int x, int y, int width) {
    item(number, {.kind = realwin::item_edit, .text = std::move(text), .x = x, .y = y, .width = width});
  };
  const auto real = [](float v) { return dlg::real_text(v); };

  heading(1, "* TITLE:", 10, 10);
  // fixlen cuts a long title to 64 characters and pads a short one; the next line takes the
  // padding off again.
  field(2, fortio::fixlen(pv.legend_main.text, 64), 50, 10, 200);
  items[1].text = fortio::trim(items[1].text);
  heading(3, "* NUMBER OF LINES USED:", 10, 25);
  // Proposes at most 20 lines: 35 peaks give 20 and 12 peaks give 12. The user may type more, up
  // to the count available.
  field(4, shortest(std::min(count, 20)), 120, 25, 25);
  heading(5, "* SPACING DATA TYPE:", 10, 35);
  constexpr std::array<const char*, 4> spacing = {"1:  Theta bragg in degrees", "2:  2-theta angle in degrees",
                                                  "3:  d-spacing in angstroms",
                                                  "4:  Q specified in Q-units as E+04/d**2"};
  // The button follows the X space: 2theta marks the second and d the third. In another space none
  // is marked and, unless the user picks one, dikhot.itype keeps its earlier value.
  for (int b = 0; b < 4; ++b)
    item(6 + b, {.kind = realwin::item_radio, .label = spacing[static_cast<std::size_t>(b)],
                 .value = (pv.X_space == 1 && b == 1) || (pv.X_space == 3 && b == 2) ? 1 : 0, .x = 20,
                 .y = 45 + 10 * b, .width = 200});
  heading(10, "* TESTED CRYSTAL SYMMETRY:", 10, 90, 200);
  constexpr std::array<const char*, 6> systems = {"cubic", "tetragonal", "hexagonal", "orthorhombic", "monoclinic",
                                                  "triclinic"};
  for (int s = 0; s < 6; ++s)
    item(11 + s, {.kind = realwin::item_tick, .label = systems[static_cast<std::size_t>(s)], .value = 0,
                  .x = 20 + 60 * s, .y = 100, .width = 55});
  heading(17, "* UNIT CELL LIMITS:", 10, 115, 100);
  const std::array<const char*, 5> cell_labels = {"Amax (\xC5):", "Bmax (\xC5):", "Cmax (\xC5):",
                                                  "BEmin (\xB0):", "BEmax (\xB0):"};
  const std::array<float, 5> cell = {dikhot.amax, dikhot.bmax, dikhot.cmax, dikhot.bemin, dikhot.bemax};
  constexpr std::array<int, 5> cell_x = {20, 100, 180, 260, 340}, cell_field_x = {55, 135, 215, 295, 380};
  // Each limit takes two numbers, the label and then its field: c = 0 gives 18 and 19, c = 3 gives
  // 24 and 25. That is why Amax is read from item 19 and BEmin from item 25.
  for (int c = 0; c < 5; ++c) {
    const auto cs = static_cast<std::size_t>(c);
    label(18 + 2 * c, cell_labels[cs], cell_x[cs], 125);
    field(19 + 2 * c, real(cell[cs]), cell_field_x[cs], 125, 40);
  }
  // The literal is split after C5 because the 3 that follows is a hexadecimal digit and would be
  // taken into the escape.
  label(28, "VOLmin (\xC5" "3):", 20, 140);
  field(29, real(dikhot.volmin), 65, 140, 40);
  label(30, "VOLmax (\xC5" "3):", 120, 140);
  field(31, real(dikhot.volmax), 170, 140, 40);
  heading(32, "* EXPERIMENTAL PARAMETERS:", 10, 155, 200);
  const std::array<const char*, 4> exp_labels = {"Wavelength (\xC5):", "Mol. weight (g):", "Density (g/cm3):",
                                                 "Density error:"};
  const std::array<float, 4> experiment = {wave, dikhot.poimol, dikhot.dens, dikhot.delden};
  constexpr std::array<int, 4> exp_x = {20, 120, 220, 320}, exp_field_x = {75, 175, 275, 370};
  // The fields fall on 34, 36, 38 and 40, the numbers read back below.
  for (int e = 0; e < 4; ++e) {
    const auto es = static_cast<std::size_t>(e);
    label(33 + 2 * e, exp_labels[es], exp_x[es], 165);
    field(34 + 2 * e, real(experiment[es]), exp_field_x[es], 165, 40);
  }
  heading(41, "* DIKHOT PARAMETERS:", 10, 180, 200);
  label(42, "Data absolute error (EPS):", 20, 190, 150);
  field(43, real(dikhot.eps), 125, 190, 40);
  label(44, "Lower figure of merit (FOM):", 220, 190, 150);
  field(45, real(dikhot.fom), 315, 190, 40);
  label(46, "Max. number of impurity lines (eg 3 or -3):", 20, 205, 150);
  field(47, shortest(dikhot.n_imp), 160, 205, 40);
  item(48, {.kind = realwin::item_tick, .label = "A priori search of zero_shift", .value = 0, .x = 20, .y = 220,
            .width = 100});
  // This tick and the one before it start from fixed values each time the form opens, so the
  // earlier choice is not shown again.
  item(49, {.kind = realwin::item_tick, .label = "Zero shift refinement", .value = 1, .x = 20, .y = 230,
            .width = 100});
  item(50, {.kind = realwin::item_ok, .label = "OK", .x = 150, .y = 255});
  item(51, {.kind = realwin::item_cancel, .label = "Cancel", .x = 250, .y = 255});

  const int result = dlg::show(items, "Input parameters for DIKHOT", 450);
  pv.click_on_ok = false;
  // Closes the help window on Cancel and after the file is written. When a field is refused the
  // window stays open, so the user can still read it.
  const auto close_instructions = [] {
    if (realwin::window_exists(pv.WinDIK_ins_window)) realwin::destroy_window(pv.WinDIK_ins_window);
  };
  if (result != realwin::id_ok) return close_instructions();

  dikhot.title = fortio::trim(items[1].text);
  if (!dlg::field_reader(items).integer(4, dikhot.n).ok()) return;
  // N can not exceed the points at hand: 20 typed with 12 peaks gives 12.
  dikhot.n = std::min(dikhot.n, count);
  if (const int type = dlg::chosen_radio(items, 6, 4); type != 0) dikhot.itype = type;
  bool any_system = false;
  for (int s = 0; s < 6; ++s) {
    dikhot.systems[static_cast<std::size_t>(s)] = dlg::is_on(items, 11 + s) ? 1 : 0;
    any_system = any_system || dlg::is_on(items, 11 + s);
  }
  // With no symmetry ticked the search falls back to cubic, so the file never has all six flags at
  // 0.
  if (!any_system) dikhot.systems[0] = 1;
  float read_wave = wave;
  dlg::field_reader read(items);
  read.real(19, dikhot.amax).real(21, dikhot.bmax).real(23, dikhot.cmax);
  read.real(29, dikhot.volmin).real(31, dikhot.volmax);
  read.real(25, dikhot.bemin).real(27, dikhot.bemax);
  read.real(34, read_wave);
  // Tested halfway on purpose: a good wavelength is stored in the pattern even if one of the
  // fields read after it turns out unreadable.
  if (read.ok()) {
    dikhot.wave = read_wave;
    if (has_pattern) pv.longueur_d_onde(k) = read_wave;
  }
  read.real(36, dikhot.poimol).real(38, dikhot.dens).real(40, dikhot.delden);
  read.real(43, dikhot.eps).real(45, dikhot.fom).integer(47, dikhot.n_imp);
  if (!read.ok()) return;
  // n_imp may be negative, so its size is compared. 20 lines with -3 pass, while 3 lines with 3
  // are refused, since no line would be left to index.
  if (dikhot.n <= std::abs(dikhot.n_imp)) {
    realwin::message_box("! Number of impurity lines = Number of peaks !", "Plotvue: DIKHOT input file");
    return;
  }
  dikhot.zero_search = dlg::is_on(items, 48) ? 1 : 0;
  dikhot.zero_refinement = dlg::is_on(items, 49) ? 1 : 0;

  zuz04_file file;
  file.par = dikhot;
  file.stamp = date_stamp();
  if (k >= 1 && k <= pv.data_file.size())
    file.data_file = std::filesystem::path(pv.data_file(k).name).filename().string();
  if (k >= 1 && k <= pv.PN_format.size()) file.instrm = pv.PN_format(k);
  // data_lines also sets file.isup, so it has to run before zuz04_text.
  file.lines = data_lines(file.isup);
  if (const std::string why = zuz04_refusal(file); !why.empty()) {
    realwin::message_box(why, "Plotvue: DIKHOT input file", realwin::mb_icon_warning);
    return;
  }
  // The name has no folder part, so the file lands in the program's current directory and not
  // beside the data file.
  const std::string name = fortio::trim(fortio::fixlen(zuz04_name(file.data_file), 256));
  if (!pvu_safe_write::write_whole_file(name, zuz04_text(file))) return;
  pv.file_type.ZUZ = name;
  realwin::message_box(fortio::trim(fortio::fixlen(name + " file has been created", 128)));
  pv.click_on_ok = true;
  close_instructions();

  // The two questions treat a closed box differently: editing needs a Yes, while the run below
  // starts on anything but No.
  if (realwin::message_box("Edit DIKHOT04 input file ?", "", realwin::mb_yes_no | realwin::mb_icon_question) ==
      realwin::id_yes)
    edition_fichier(name);
  if (realwin::message_box("Run DIKHOT04 ?", "", realwin::mb_yes_no | realwin::mb_icon_question) != realwin::id_no)
    execute(6, fortio::trim(pv.dikhot.path), name);
}

namespace {

// The form of the ITO and McMaille dialogs; false when cancelled or a field unreadable
// (a wavelength read stays in the pattern).
bool small_dialog(const char* title, float& zero_shift, pvu_index_inputs::small_input& in) {
  namespace dlg = pvu_dialog;
  // Items are numbered from 1, as in the DIKHOT form: 2 is the title, 5 the wavelength and 7 the
  // zero shift.
  static std::array<realwin::dialog_item, 9> items;
  const int k = pv.num_file_on_screen;
  const bool has_pattern = k >= 1 && k <= pv.longueur_d_onde.size();
  // With no pattern on screen the field starts at 0, and the value read then goes to the input
  // file alone.
  float wave = has_pattern ? pv.longueur_d_onde(k) : 0.0f;
  const auto item = [&](int number, const realwin::dialog_item_values& v) {
    set_dialog_item(items[static_cast<std::size_t>(number - 1)], v);
  };
  item(1, {.kind = realwin::item_text, .label = "* TITLE:", .x = 10, .y = 10, .font = pv.bold_font});
  item(2, {.kind = realwin::item_edit, .text = fortio::trim(fortio::fixlen(pv.legend_main.text, 64)), .x = 50, .y = 10,
           .width = 150});
  item(3, {.kind = realwin::item_text, .label = "* EXPERIMENTAL PARAMETERS:", .x = 10, .y = 25, .width = 200,
           .font = pv.bold_font});
  item(4, {.kind = realwin::item_text, .label = "Wavelength (\xC5):", .x = 20, .y = 35});
  item(5, {.kind = realwin::item_edit, .text = dlg::real_text(wave), .x = 75, .y = 35, .width = 40});
  item(6, {.kind = realwin::item_text, .label = "zero_shift:", .x = 120, .y = 35});
  item(7, {.kind = realwin::item_edit, .text = dlg::real_text(zero_shift), .x = 160, .y = 35, .width = 40});
  item(8, {.kind = realwin::item_ok, .label = "OK", .x = 50, .y = 60});
  item(9, {.kind = realwin::item_cancel, .label = "Cancel", .x = 150, .y = 60});
  if (dlg::show(items, title, 250) != realwin::id_ok) return false;
  in.title = fortio::trim(items[1].text);
  dlg::field_reader read(items);
  // Read and stored before the zero shift, so an unreadable zero shift does not lose the
  // wavelength.
  if (!read.real(5, wave).ok()) return false;
  if (has_pattern) pv.longueur_d_onde(k) = wave;
  // zero_shift refers to the caller's remembered value, so what is typed here is proposed the next
  // time that form opens.
  if (!read.real(7, zero_shift).ok()) return false;
  in.wavelength = wave;
  in.zero_shift = zero_shift;
  int isup = 0;
  in.lines = pvu_index_inputs::data_lines(isup);
  // Tells mcmaille_text whether the lines hold intensities of their own.
  in.peaks = isup == 1;
  return true;
}

// Writes the text under the pattern's name with the suffix; remembers the name and says
// the file was created.  The name, or "" when the file could not be written.
std::string written_input(std::string_view suffix, const std::string& text, std::string& remembered) {
  const int k = pv.num_file_on_screen;
  const std::string data = k >= 1 && k <= pv.data_file.size() ? pv.data_file(k).name : std::string();
  const std::string name = fortio::trim(fortio::fixlen(pvu_index_inputs::input_name(data, suffix), 256));
  // On a failed write the remembered name stays as it was and no box announces a file.
  if (!pvu_safe_write::write_whole_file(name, text)) return {};
  remembered = name;
  realwin::message_box(fortio::trim(fortio::fixlen(name + " file has been created", 128)));
  return name;
}

}  // namespace

// Adds no default wavelength: one below 0.001 goes through, and ito_text writes its short control
// line for it.
void dialog_box_ito() {
  pvu_index_inputs::small_input in;
  if (!small_dialog("Input parameters for ITO", pvu_index_inputs::ito_zero_shift, in)) return;
  written_input(".ito", pvu_index_inputs::ito_text(in), pv.file_type.ITO);
}

void dialog_box_mcmaille() {
  pvu_index_inputs::small_input in;
  if (!small_dialog("Input parameters for McMaille", pvu_index_inputs::mcmaille_zero_shift, in)) return;
  const int k = pv.num_file_on_screen;
  // This input has no form without a wavelength, so a missing one is replaced before the text is
  // built, and the pattern gets the same value.
  if (in.wavelength < 0.001f) {
    in.wavelength = 1.54056f;
    if (k >= 1 && k <= pv.longueur_d_onde.size()) pv.longueur_d_onde(k) = in.wavelength;
  }
  written_input("_mcmy.dat", pvu_index_inputs::mcmaille_text(in), pv.file_type.MCMY);
}

// Follows the path of the DIKHOT dialog with fewer fields: form, checks, file, then the offers to
// edit and run. The limits start from the defaults of treor_input on every call; of the form's
// choices, the spacing type is remembered in treor_choice.
void dialog_box_treor() {
  namespace dlg = pvu_dialog;
  using pvu_index_inputs::treor_choice;
  static std::array<realwin::dialog_item, 23> items;
  pvu_index_inputs::treor_input in;
  if (pv.help_files) treor_ins_affichage();
  const int k = pv.num_file_on_screen;
  const bool has_pattern = k >= 1 && k <= pv.longueur_d_onde.size();
  // Stored in the pattern before the form opens, so it remains after a Cancel.
  if (has_pattern && pv.longueur_d_onde(k) < 0.01f) pv.longueur_d_onde(k) = 1.540598f;
  in.wavelength = has_pattern ? pv.longueur_d_onde(k) : 1.540598f;
  const auto item = [&](int number, const realwin::dialog_item_values& v) {
    set_dialog_item(items[static_cast<std::size_t>(number - 1)], v);
  };
  const auto heading = [&](int number, const char* text, int y, int width = 0) {
    item(number, {.kind = realwin::item_text, .label = text, .x = 10, .y = y, .width = width, .font = pv.bold_font});
  };
  // Places a label at the given number and its field at the next one, so pair(8, ...) is read back
  // from item 9 and pair(15, ...) from item 16.
  const auto pair = [&](int number, const char* text, int x, int field_x, int y, float value) {
    item(number, {.kind = realwin::item_text, .label = text, .x = x, .y = y});
    item(number + 1, {.kind = realwin::item_edit, .text = dlg::real_text(value), .x = field_x, .y = y, .width = 40});
  };
  heading(1, "* Title:", 10);
  item(2, {.kind = realwin::item_edit, .text = fortio::trim(fortio::fixlen(pv.legend_main.text, 64)), .x = 50, .y = 10,
           .width = 200});
  heading(3, "* Spacing data type:", 20);
  constexpr std::array<const char*, 3> spacing = {"1:  Theta bragg in degrees", "2:  2-theta angle in degrees",
                                                  "3:  d-spacing in angstroms"};
  for (int b = 0; b < 3; ++b)
    item(4 + b, {.kind = realwin::item_radio, .label = spacing[static_cast<std::size_t>(b)],
                 .value = (pv.X_space == 1 && b == 1) || (pv.X_space == 3 && b == 2) ? 1 : 0, .x = 20,
                 .y = 30 + 10 * b, .width = 200});
  heading(7, "* Unit cell limits:", 65, 100);
  pair(8, "VOLmax (\xC5" "3)      :", 20, 80, 80, in.vol_max);
  pair(10, "BETAmax (\xB0)      :", 130, 190, 80, in.beta_max);
  pair(12, "Cell edge max (A):", 20, 80, 90, in.cell_edge_max);
  heading(14, "* Experimental parameters:", 105, 200);
  pair(15, "Wavelength (\xC5):", 20, 80, 115, in.wavelength);
  pair(17, "zero_shift:", 130, 190, 115, in.zero_shift);
  heading(19, "* Figure of merit as stop limit:", 130, 200);
  pair(20, "MERIT:", 20, 75, 140, in.merit);
  item(22, {.kind = realwin::item_ok, .label = "OK", .x = 50, .y = 165});
  item(23, {.kind = realwin::item_cancel, .label = "Cancel", .x = 150, .y = 165});

  const int result = dlg::show(items, "Input parameters for TREOR", 300);
  // Cleared here and set again after the write, so a caller can tell a finished file from a
  // cancelled or refused form.
  pv.click_on_ok = false;
  const auto close_instructions = [] {
    if (realwin::window_exists(pv.TREOR_ins_window)) realwin::destroy_window(pv.TREOR_ins_window);
  };
  if (result != realwin::id_ok) return close_instructions();
  in.title = fortio::trim(items[1].text);
  // The buttons count from 1 and CHOICE is one higher: the 2theta button, the second, gives 3.
  // With no button marked the earlier choice stays.
  if (const int b = dlg::chosen_radio(items, 4, 3); b != 0) treor_choice = b + 1;
  dlg::field_reader read(items);
  // Any unreadable field among these four ends the dialog before the wavelength is stored in the
  // pattern.
  if (!read.real(9, in.vol_max).real(11, in.beta_max).real(13, in.cell_edge_max).real(16, in.wavelength).ok()) return;
  if (in.wavelength < pv.eps) in.wavelength = 1.5405981f;
  if (has_pattern) pv.longueur_d_onde(k) = in.wavelength;
  if (!read.real(18, in.zero_shift).real(21, in.merit).ok()) return;
  in.choice = treor_choice;
  // Reached with 0 when no type has been chosen in this or an earlier call and the X space marked
  // no button.
  if (in.choice == 0) {
    realwin::message_box("! Choose the spacing data type of the lines !", "Plotvue: TREOR input file",
                         realwin::mb_icon_warning);
    return;
  }
  if (k >= 1 && k <= pv.data_file.size()) in.data_file = std::filesystem::path(pv.data_file(k).name).filename().string();
  if (k >= 1 && k <= pv.PN_format.size()) in.instrm = pv.PN_format(k);
  // Fills in.isup as well, which treor_text needs to shape the data lines.
  in.lines = pvu_index_inputs::data_lines(in.isup);
  const std::string name = written_input(".inp", pvu_index_inputs::treor_text(in), pv.file_type.TREOR);
  // An empty name means that the write failed; click_on_ok then stays false and the help window
  // stays open.
  if (name.empty()) return;
  pv.click_on_ok = true;
  close_instructions();
  if (realwin::message_box("Edit ZELVARD input file ?", "", realwin::mb_yes_no | realwin::mb_icon_question) ==
      realwin::id_yes)
    edition_fichier(name);
  // click_on_ok is read again after the editor call, so the run is offered only if it is still
  // set.
  if (pv.click_on_ok &&
      realwin::message_box("Run ZELVARD ?", "", realwin::mb_yes_no | realwin::mb_icon_question) != realwin::id_no)
    execute(5, fortio::trim(pv.treor.path), name);
}
