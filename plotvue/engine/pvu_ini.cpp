/*
 * Prepares the program's shared state, pv, at start, on a reset and when the pattern arrays change
 * size. Folders come from the environment, the settings path from those folders, the array sizes
 * from the settings file; then the arrays are allocated, filled with defaults and overlaid with
 * the settings. The order matters: sizes must be known before allocation, and init_param writes
 * into arrays that must already exist. Warnings about bad sizes arise before the log file is
 * started, so they are held until log_dimension_warnings. A reset also writes plotvue.dir, whose
 * first line read_dimensions takes as the working folder at the next start.
 */
#include "pvu_ini.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "peak_fit_state.h"
#include "pvu_log.h"
#include "pvu_paths.h"
#include "pvu_set.h"

using plotvue_params::pv;

namespace cw_peak_fit {
// Values and codes of the constant-wavelength fit live outside pv, so init_param does not clear
// them; reinitialisation zeroes both itself.
parameters_type vs;
int itype = 0;
}  // namespace cw_peak_fit

namespace {

// Refilled by each call of get_dimensions_arrays and kept after logging, so logging twice without
// a new reading would repeat the warnings.
std::vector<std::string> dimension_warnings;

// An environment variable as a folder: one trailing separator removed; blank when unset.
std::string folder_from_environment(const char* variable, bool& set) {
  const char* value = std::getenv(variable);
  const std::string text = value ? fortio::trim(value) : std::string();
  // A variable that is defined but blank counts as unset.
  set = !fortio::trim(text).empty();
  return set ? pvu_paths::without_one_trailing_separator(text) : std::string();
}

void folders_from_environment() {
  pv.pravon_path_name = folder_from_environment("PRAVON", pv.pravon_getenv);
  // pravon_dir keeps its earlier value when PRAVON is unset, whereas the two path names become
  // blank.
  if (pv.pravon_getenv) pv.pravon_dir = pvu_paths::join(pv.pravon_path_name, "pravon.dir");
  pv.plotvue_path_name = folder_from_environment("PLOTVUE", pv.plotvue_getenv);
}

// The value field of a DIMENSIONS OF ARRAYS line: between the first "=" and the first "!".
bool dimension_value(const std::string& line, int& value) {
  // "Max_Points = 80000 ! points" yields the field "80000". Without "=" the field starts at the
  // beginning of the line, so a bare number is accepted as well. value is written only on success,
  // which lets the caller preload its fallback.
  std::size_t from = line.find('=');
  from = from == std::string::npos ? 0 : from + 1;
  std::size_t to = line.find('!', from);
  if (to == std::string::npos) to = line.size();
  const std::string field = fortio::trim(line.substr(from, to - from));
  if (fortio::trim(field).empty()) return false;
  int v = 0;
  if (!fortio::read_list_str(field, v)) return false;
  value = v;
  return true;
}

}  // namespace

void read_dimensions() {
  folders_from_environment();
  // The message does not stop the start: the search goes on with plotvue.set in the current
  // folder, and without the PLOTVUE fallback.
  if (!pv.plotvue_getenv) {
    pv.trash_box = plotvue_host::current().message_box(
        " The PLOTVUE/PRAVON environment variable has not been set or activated (Close "
        "Plotvue and re-open it / Close your Windows and re-open it)",
        "");
  }
  // A bare name, hence relative to the current folder; it stands unless plotvue.dir gives a
  // working folder or the fallback below replaces it.
  pv.plotvue_file_setup = "plotvue.set";
  pv.data_directory.clear();

  if (pv.plotvue_getenv) {
    pv.plotvue_dir = pvu_paths::join(pv.plotvue_path_name, "plotvue.dir");
    if (pvu_paths::file_exists(pv.plotvue_dir)) {
      macros::text_lines dir;
      std::string line;
      if (macros::text_lines::load(pv.plotvue_dir, 132, dir) && dir.next(line))
        pv.data_directory = pvu_paths::with_trailing_separator(fortio::adjustl(line));
      pv.plotvue_file_setup = pvu_paths::join(pv.data_directory, "plotvue.set");
      pv.wdikhot04_file_setup = pvu_paths::join(pv.data_directory, "wdikhot04.ini");
      pv.zelvard_file_setup = pvu_paths::join(pv.data_directory, "zelvard.ini");
    }
  }
  // The settings of the working folder take precedence over those of the PLOTVUE folder. The
  // fallback path is not tested here, so it may name a file that does not exist;
  // get_dimensions_arrays then uses its defaults.
  if (!pvu_paths::file_exists(pv.plotvue_file_setup) && pv.plotvue_getenv)
    pv.plotvue_file_setup = pvu_paths::join(pv.plotvue_path_name, "plotvue.set");
  // The settings of the folder the program started in stay those of every later reset,
  // wherever the file dialogs move the current folder.
  if (pvu_paths::file_exists(pv.plotvue_file_setup)) {
    // The error_code overload reports failure without throwing, in which case the path found above
    // is kept as it is.
    std::error_code ec;
    const auto full = std::filesystem::absolute(pv.plotvue_file_setup, ec);
    if (!ec) pv.plotvue_file_setup = full.lexically_normal().string();
  }
  // Same precedence as for plotvue.set, except that without PLOTVUE the path becomes blank instead
  // of staying a bare name.
  if (!pvu_paths::file_exists(pv.wdikhot04_file_setup))
    pv.wdikhot04_file_setup =
        pv.plotvue_getenv ? pvu_paths::join(pv.plotvue_path_name, "wdikhot04.ini") : "";
  if (!pvu_paths::file_exists(pv.zelvard_file_setup))
    pv.zelvard_file_setup =
        pv.plotvue_getenv ? pvu_paths::join(pv.plotvue_path_name, "zelvard.ini") : "";
  get_dimensions_arrays();
}

void get_dimensions_arrays() {
  constexpr int default_patterns = 15, default_points = 50000, default_reflections = 6000;
  dimension_warnings.clear();
  // The defaults are stored first because each early return below must leave usable sizes behind.
  pv.MaxCourbes = default_patterns;
  pv.MaxPoints = default_points;
  pv.MaxRefl = default_reflections;
  if (!pvu_paths::file_exists(pv.plotvue_file_setup)) {
    // Without a settings file the point limit is 15000; a file that cannot be loaded, or that
    // lacks the section, leaves it at 50000.
    pv.MaxPoints = 15000;
    return;
  }
  macros::text_lines file;
  if (!macros::text_lines::load(fortio::trim(pv.plotvue_file_setup), 132, file)) return;
  std::string keyword = "DIMENSIONS OF ARRAYS", line;
  bool found = false;
  macros::recherche(file, keyword, found, line);
  if (!found) return;

  // The three lines of the section are matched by their order, not by their names: key serves the
  // warning text alone. Reordering this table would assign the sizes to the wrong fields.
  struct maximum {
    int& field;
    int fallback;
    const char* key;
  } maxima[] = {{pv.MaxCourbes, default_patterns, "Max_Patterns"},
                {pv.MaxPoints, default_points, "Max_Points"},
                {pv.MaxRefl, default_reflections, "Max_Refl"}};
  for (auto& m : maxima) {
    int value = m.fallback;
    // A missing or unreadable value silently gives the fallback, while a readable one below 1 is
    // also reported: "Max_Refl = 0" stores 6000 and queues a warning. There is no upper limit
    // here.
    if (file.next(line) && dimension_value(line, value) && value < 1) {
      dimension_warnings.push_back(" => WARNING: " + std::string(m.key) + " = " +
                                   std::to_string(value) + " in " +
                                   fortio::trim(pv.plotvue_file_setup) + " is below 1: " +
                                   std::to_string(m.fallback) + " is used");
      value = m.fallback;
    }
    m.field = value;
  }
}

void log_dimension_warnings() {
  if (!pv.log_file) return;
  for (const auto& w : dimension_warnings) write_log_file(w);
}

void windows_or_dos_version(plotvue_params::program_type& program) {
  const std::string v = macros::l_case(program.version);
  // A version starting with "w" or "W" returns with nb_dos_arg untouched; the branches below
  // always set it.
  if (!v.empty() && v.front() == 'w') return;
  const std::size_t n = v.size();
  // The digit is taken from a closing "(n)" and limited to 3: "(2)" gives 2, "(7)" gives 3, and
  // "(0)" or "(x)" gives 0.
  if (n >= 3 && v[n - 3] == '(' && v[n - 1] == ')') {
    const char c = v[n - 2];
    const int d = (c >= '0' && c <= '9') ? c - '0' : 0;
    program.nb_dos_arg = d < 1 ? 0 : (d > 3 ? 3 : d);
  } else {
    program.nb_dos_arg = 0;
  }
}

// Needs allocated arrays, and overwrites the file name, format number, titles and counters.
// Callers that want to keep any of these must save them first, as reallocate_arrays does.
void init_param() {
  folders_from_environment();
  pv.log_file_name = pvu_paths::join(pv.plotvue_path_name, "plotvue.log");

  pv.X_space = 1;
  pv.scale_Y = {true, false, false};
  pv.data_2theta = true;
  pv.fichier_pgf = true;
  pv.plot_in_positive_order = true;
  pv.nb_det_moy = 1.0f;
  pv.eps = 1.0E-6f;
  pv.nb_iter = 1;
  pv.peak_search_jobtyp = 1;
  pv.common_pen_width = 1;
  // The colour of the settings' EXCLUDED REGION COLOR section when there is no file.
  pv.excluded_region_color = 192 + 256 * 192 + 65536 * 192;
  // Minima start very high and maxima very low, so comparing an ordinary value with either one
  // replaces it. The limits of each pattern further down start the same way.
  for (float* f : {&pv.Xmini, &pv.Ymini, &pv.zoom_Xmin, &pv.zoom_Ymin, &pv.user_zoom_xmin,
                   &pv.user_zoom_ymin, &pv.Yobs_mini})
    *f = 1.0E9f;
  for (float* f : {&pv.Xmaxi, &pv.Ymaxi, &pv.zoom_Xmax, &pv.zoom_Ymax, &pv.user_zoom_xmax,
                   &pv.user_zoom_ymax, &pv.Yobs_maxi, &pv.max_sigY})
    *f = -1.0E9f;
  for (float* f : {&pv.delta_x, &pv.delta_y, &pv.X_range, &pv.Y_range}) *f = -1.0f;
  pv.file_format.XRF = 100;
  pv.file_format.GSAS = 11;
  pv.file_format.pgf = -1;
  pv.prof_fit_format.PEAKMOD = 100;
  pv.prof_fit_format.Pravon = 101;
  pv.prof_fit_format.JANA2000 = 102;
  pv.prof_fit_format.Rietan2000 = 103;
  pv.prof_fit_format.Debvin = 104;
  pv.MIC_format = {201, 202, 203, 204};
  pv.PNCYC = {0, 0, "intensity"};
  pv.WHP_X_legende = "d* (A-1)";
  pv.WHP_Y_legende = "Beta* x1000 (A-1)";
  pv.ASS_X_legende = "beta* / d*2 (A)";
  pv.ASS_Y_legende = "(beta* / d*)2 ";
  pv.grad_X.write = pv.grad_Y.write = true;
  pv.legend_filename.write = true;
  pv.indices_hkl.write = false;
  for (bool* b : {&pv.grad_auto_X, &pv.grad_auto_Y, &pv.auto_Xmin, &pv.auto_Xmax, &pv.auto_Ymin,
                  &pv.auto_Ymax, &pv.auto_first_grad_X, &pv.auto_first_grad_Y,
                  &pv.auto_last_grad_X, &pv.auto_last_grad_Y, &pv.X_line_down, &pv.X_line_up,
                  &pv.Y_line_left, &pv.Y_line_right, &pv.plot_equiF2_line, &pv.hidden_part})
    *b = true;

  for (bool* b :
       {&pv.run_Plotvue_by_command_line, &pv.click_on_tic, &pv.click_on_background_point,
        &pv.click_on_point, &pv.orientation_paysage, &pv.impression, &pv.sup_file,
        &pv.trace_sigma, &pv.SEQ_file_order, &pv.format_correct, &pv.Lecture_ok,
        &pv.fichier_tampon, &pv.fichier_pvu, &pv.PN_Xtal, &pv.sintheta_plot,
        &pv.F2calc_F2obs_plot, &pv.Flipping_ratio_plot, &pv.hkl_indices, &pv.WHP_plot,
        &pv.ASS_plot, &pv.data_tof, &pv.data_energy, &pv.data_single_crystal, &pv.caglioti_IRF,
        &pv.NPROF7_IRF, &pv.uxd_type, &pv.data_CPS, &pv.sort_X_values, &pv.multi_pattern,
        &pv.multi_prf_in_folder, &pv.shift_X_input, &pv.shift_Y_input, &pv.modif_curseur,
        &pv.powder_toolbar_enabled, &pv.hkl_buttons, &pv.PRF_buttons, &pv.create_Background,
        &pv.select_points, &pv.integration, &pv.peakmod_calcul, &pv.peakmod_again,
        &pv.add_peaks, &pv.remove_peaks, &pv.load_irf_file, &pv.peak_search,
        &pv.auto_peak_search, &pv.background_search, &pv.auto_background_search,
        &pv.fit_from_pik, &pv.fit_from_CWL_PIK, &pv.fit_from_TOF_PIK, &pv.create_IRF_file,
        &pv.IPC_file_exist, &pv.create_IRF_file_previous_run, &pv.zoom, &pv.focus,
        &pv.mouse_zoom_rect, &pv.wl, &pv.coef_p1, &pv.save_as_PRN, &pv.change_wl,
        &pv.reload_PRF, &pv.plot_in_excluded_regions, &pv.plot_linear_fit, &pv.lines_3d,
        &pv.plot_zero_difference, &pv.write_position, &pv.reflexion_file, &pv.same_for_all,
        &pv.change, &pv.change_legende, &pv.draw_vert_line, &pv.draw_horiz_line,
        &pv.modif_pattern_color, &pv.modif_pattern_marker, &pv.modif_pattern_style,
        &pv.modif_pattern_pen_width, &pv.modif_font, &pv.centroide, &pv.stop_HKLrama})
    *b = false;
  pv.file_ = {};
  pv.PAN_file = {};
  pv.prof_fit_type = {};

  // Npat has to be zero before the room test that follows: 0 + 1 <= MaxCourbes then holds for any
  // size of at least 1, so sup_file ends up true despite the false given above.
  for (int* i : {&pv.npts, &pv.npts_IRF, &pv.compteur, &pv.selected_BANK, &pv.Npat,
                 &pv.nb_pattern_to_plot, &pv.num_file_on_screen, &pv.special_pat, &pv.sup,
                 &pv.Num_file_format, &pv.selected_tics_file, &pv.nb_section_to_plot,
                 &pv.num_section_to_plot, &pv.gsas_type, &pv.PN_NPATT, &pv.num_PN_NPATT,
                 &pv.nb_prf_in_folder, &pv.index_prf, &pv.nb_item, &pv.tmp_nb_item,
                 &pv.temp_nb_item, &pv.nb_item_multi, &pv.nb_item_fit, &pv.lines3D_step,
                 &pv.common_color, &pv.fit_file_format, &pv.BG_num, &pv.selected_points_number,
                 &pv.peakmod_selected_point, &pv.npeak, &pv.NPHASE,
                 &pv.nombre_de_regions_exclues, &pv.nb_angular_ranges})
    *i = 0;
  // Room for a computed curve after the loaded patterns (none loaded yet).
  pv.sup_file = pv.Npat + 1 <= pv.MaxCourbes;
  for (float* f : {&pv.THmin, &pv.THmax, &pv.step, &pv.Theta_ini, &pv.Theta_fin, &pv.Theta_step,
                   &pv.shift_x, &pv.shift_y, &pv.offset_x, &pv.offset_y, &pv.total_shift_x,
                   &pv.total_shift_y, &pv.total_offset_x, &pv.total_offset_y, &pv.X_line_value,
                   &pv.Y_line_value, &pv.Y_delta, &pv.GLB1, &pv.GLB8, &pv.GLB9,
                   &pv.decalage_difference})
    *f = 0.0f;
  for (std::string* t : {&pv.file_name, &pv.PRF_reduit, &pv.fichier_reduit, &pv.fit_file_name,
                         &pv.sup_comment, &pv.pvu_legende, &pv.experiment_date,
                         &pv.legend_X.text, &pv.legend_Y.text, &pv.legend_main.text})
    t->clear();
  // Assigning {} clears the whole record, so the irf entry is carried across by hand; the NEW
  // entry of file_type is kept in the same way.
  const std::string irf = pv.scroll_name.irf;
  pv.scroll_name = {};
  pv.scroll_name.irf = irf;
  const std::string new_file = pv.file_type.NEW;
  pv.file_type = {};
  pv.file_type.NEW = new_file;

  // Indices start at 1. The bound tests the size of data_file alone, so the other per-pattern
  // arrays must be at least as long.
  for (int p = 1; p <= pv.MaxCourbes && p <= pv.data_file.size(); ++p) {
    pv.data_file(p) = {};
    pv.PN_format(p) = -99;
    pv.MIC_Format_Fichier(p) = 0;
    pv.nombre_de_points(p) = 0;
    pv.my_diffracto(p) = 0;
    pv.Moniteur(p) = 0;
    pv.step_size(p) = 0;
    pv.longueur_d_onde(p) = 0;
    pv.p1(p) = 0;
    pv.Xmin(p) = 1.0E9f;
    pv.Ymin(p) = 1.0E9f;
    pv.Xmax(p) = -1.0E9f;
    pv.Ymax(p) = -1.0E9f;
    pv.trace_pattern(p) = true;
  }
  for (int k = 1; k <= pv.trace_section.size(); ++k) pv.trace_section(k) = true;
  // As above, hkl stands for its parallel arrays in the bound.
  for (int r = 1; r <= pv.MaxRefl && r <= pv.hkl.size(); ++r) {
    pv.Codage_reflexion(r) = 0;
    pv.I_vect_K(r) = 0;
    pv.num_phase(r) = 0;
    pv.num_lamda(r) = 0;
    pv.hkl(r).clear();
  }
  for (int k = 1; k <= 30 && k <= pv.ALOW.size(); ++k) pv.ALOW(k) = pv.AHIGH(k) = 0;
}

void definition_couleurs() {
  // The smallest of the requested count and the two array sizes limits the copy, so a palette
  // shorter than MaxCourbes leaves the remaining patterns as they are.
  auto copy = [](auto& to, const auto& from, int n) {
    for (int k = 1; k <= n && k <= to.size() && k <= from.size(); ++k) to(k) = from(k);
  };
  copy(pv.pattern, pv.set_pattern, pv.MaxCourbes);
  copy(pv.PRF_pattern, pv.set_PRF_pattern, 4);
  copy(pv.XRF_pattern, pv.set_XRF_pattern, 5);
  copy(pv.MIC_pattern, pv.set_MIC_pattern, pv.MaxCourbes);
}

namespace {

// plotvue.dir: the working folder, then the file last chosen and its format number.
void write_plotvue_dir() {
  // With either folder unknown, the existing plotvue.dir is left alone, since opening it below
  // would empty it.
  if (fortio::trim(pv.data_directory).empty() || fortio::trim(pv.plotvue_path_name).empty())
    return;
  pv.plotvue_dir = pvu_paths::join(pv.plotvue_path_name, "plotvue.dir");
  std::ofstream out(pv.plotvue_dir, std::ios::trunc);
  if (!out) return;
  out << fortio::trim(pv.data_directory) << '\n';
  // The second and third lines are written together or not at all.
  if (!fortio::trim(pv.scroll_name.selected).empty())
    out << fortio::trim(pv.scroll_name.selected) << '\n' << fortio::edit("I4", pv.Num_file_format) << '\n';
}

}  // namespace

void reinitialisation() {
  auto& host = plotvue_host::current();
  for (int* window :
       {&pv.Plotvue_ins_window, &pv.Plotvue_news_window, &pv.Pravon_ins_window,
        &pv.Pravon_news_window, &pv.centroide_window, &pv.integration_window,
        &pv.liste_hkl_window, &pv.hkl_info_window, &pv.reflexions_list_window,
        &pv.peakmod_window, &pv.peakmod_text_window, &pv.peakmod_chi2_window,
        &pv.background_points_window, &pv.selected_points_window, &pv.peaks_window,
        &pv.background_window, &pv.xrf_info_window, &pv.file_infos_window, &pv.sg_infos_window,
        &pv.sg_infos_output_window, &pv.mw_window, &pv.linear_fit_window, &pv.IRF_IRESO_window,
        &pv.CTN_window, &pv.reading_data_box, &pv.tmp_window, &pv.tmp_window_2}) {
    // The host may already have closed a window whose handle is still stored, hence the check;
    // zeroing the handle marks the window as absent.
    if (*window != 0 && host.window_exists(*window)) host.destroy_window(*window);
    *window = 0;
  }
  host.release_mouse_events();
  // Must come before init_param, which clears both the selected file name and the format number
  // written here.
  write_plotvue_dir();
  host.effacer_ecran();
  cw_peak_fit::vs.pv.fill(0.0f);
  cw_peak_fit::vs.code.fill(0);

  // The old arrays are released before the sizes are read again, because get_dimensions_arrays
  // changes the Max fields that describe them.
  plotvue_params::deallocate_arrays();
  get_dimensions_arrays();
  plotvue_params::allocate_arrays();
  init_param();
  // Read after init_param so that the settings replace the defaults; the colours are copied after
  // that because they come from the settings.
  read_plotvue_set(false);
  definition_couleurs();
  log_dimension_warnings();

  host.general_status_bar();
  host.redefinition_menus();
  host.redefine_main_window_introduction();
  host.set_powder_toolbar();
}

void reallocate_arrays(int max_courbes, int max_points, carried_fields carried) {
  // init_param does not touch these tmp fields, so they carry the values over the reset. The
  // optional ones are saved and restored under the same flag; restoring without saving would bring
  // back a stale value.
  pv.tmp_file_name = pv.file_name;
  pv.tmp_file_format = pv.Num_file_format;
  pv.tmp_logical_var = pv.run_Plotvue_by_command_line;
  if (carried.num_file_on_screen) pv.tmp_integer = pv.num_file_on_screen;
  if (carried.data_directory) pv.tmp_directory = pv.data_directory;
  if (carried.main_title) pv.tmp_legende_principale = pv.legend_main.text;

  plotvue_params::deallocate_arrays();
  // A request of 0 or less becomes 1. MaxRefl keeps its current value.
  pv.MaxCourbes = max_courbes < 1 ? 1 : max_courbes;
  pv.MaxPoints = max_points < 1 ? 1 : max_points;
  plotvue_params::allocate_arrays();
  read_plotvue_set(false);
  definition_couleurs();
  // Here the defaults are applied after the settings, unlike at start or reset, so a field set by
  // both ends with its init_param value.
  init_param();

  pv.file_name = pv.tmp_file_name;
  pv.Num_file_format = pv.tmp_file_format;
  pv.run_Plotvue_by_command_line = pv.tmp_logical_var;
  if (carried.num_file_on_screen) pv.num_file_on_screen = pv.tmp_integer;
  if (carried.data_directory) pv.data_directory = pv.tmp_directory;
  if (carried.main_title) pv.legend_main.text = pv.tmp_legende_principale;
}

void start_plotvue() {
  read_dimensions();
  plotvue_params::allocate_arrays();
  plotvue_params::allocate_tmp_arrays();
  init_param();
  read_plotvue_set(true);
  // The log is started once the settings have been read, and only if their file exists; the held
  // warnings can be written from then on.
  if (pvu_paths::file_exists(pv.plotvue_file_setup)) start_new_log_file();
  definition_couleurs();
  log_dimension_warnings();
}
