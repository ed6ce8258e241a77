// What the plotting program's shell calls in its plotting core, readers, pattern tools,
// profile fitting, plot-settings dialogs and external-program launchers.  Until those
// subsystems are built, plotvue_standins (standins.cpp) gives each call a temporary body
// that records it in standin_calls() and changes only the fields named with it; the
// library that builds a subsystem replaces its part of that file at link level.
#pragma once

#include <functional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "pvu_box0.h"
#include "pvu_file.h"
#include "realwin.h"

// ---- plotting core and plot files
void dessin();
void linear_y_scale();
void sqrt_y_scale();
void log_y_scale();
void calcul_yextrema_range();
void new_dialog_box_zoom();
void plot_patterns(int target);
void save_as_pvu();
// name "last": the plot at exit, written to last_pgf_path() without a dialog.
void save_as_pgf(std::string_view name);
void create_postscript_file();
void create_hpgl_file();
void create_bmp_file();
// The offer to open a file just written in its viewer: kind "BMP", "PS" or "HGL".
void launch_appli(std::string_view kind);
// ---- pattern-file readers and exports
void save_background_points();
void save_selected_points();
void save_as_sup_file(int pattern);
void save_as_multi_file();
void save_as_xy_file();
void save_as_instrm_0_file();
void save_as_single_scans();
// The peak list of the automatic search (.APS, or .PRN while save_as_PRN is set) and the
// peak-fit start files of the fit-parameter dialogs (built: export/).
void save_peak_search_results();
void save_as_peakmod_cwl_file();
void save_as_peakmod_tof_file();
// Opens the file in the text editor of the settings and returns at once.
void edition_fichier(std::string_view file);
// ---- plotting core: reflection texts and lists (the plot cycle calls them)
void display_reflexion_text(int context);
// Refreshes the reflection-list window when it exists.
void liste_hkl();
// ---- pattern tools
void display_file_infos();
// The automatic peak or background search over the shown pattern: its result becomes
// one more pattern (Npat + 1); the peak search clears peak_search when it finds none.
void automatic_search();
// Centroids of the current pattern, drawn into the context.
void calcul_centroide(int context);
// The mouse callbacks the plot cycle installs: the default zoom mode, then one per tool.
int mouse_zoom(const realwin::mouse_event& event);
int mouse_background(const realwin::mouse_event& event);
int selected_points_proc(const realwin::mouse_event& event);
int integration_proc(const realwin::mouse_event& event);
int add_peaks_proc(const realwin::mouse_event& event);
int remove_peaks_proc(const realwin::mouse_event& event);
// ---- profile fitting: peak picking for the constant-wavelength and time-of-flight fits
int cwl_peakmod_proc(const realwin::mouse_event& event);
int tof_peakmod_proc(const realwin::mouse_event& event);
// The fit's resolution file: the user chooses one and it is read (sets click_on_ok, IRESO
// and scroll_name.irf).
void select_irf_file();
// The starting-parameter dialog of the constant-wavelength fit (answers through
// add_peaks, load_irf_file and peakmod_calcul).
void cwl_dialog_box_peakmod_parameters();
// The constant-wavelength fit driver: the dialog, then the fit, while the user asks.
void cwl_peakmod_procedure();
// The result window of a constant-wavelength fit (chi-square, the n fitted points and
// their weights) with the per-fit records of the growing result files, and the plot of
// the fit (x, observed, calculated, and the n x npeak single-peak curves stored peak
// after peak; ierr 0 after a normal run).
void cwl_xrf_output_window(float chi2, int n, std::span<const float> yobs, std::span<const float> ycalc,
                           std::span<const float> w);
void cwl_fit_final_plot(std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc,
                        std::span<const float> ysub, int n, int ierr);
// One constant-wavelength fit run on the fit state (ierr: callers set it to 0), and the
// commands of the constant-wavelength fit (611-613): true when it was one.
void cwl_profile_fitting(int& ierr);
bool cw_fit_command(int command);
// The resolution preset of the pattern on screen (pv.my_diffracto), and the
// time-of-flight fit driver.
void dialog_box_diffractometer();
void tof_peakmod_procedure();
// The mouse callback of a text window: a drag selects text.
int drag_proc(const realwin::mouse_event& event);
// ---- external programs: the reflection followed in a cyclic refinement's list (step -1
// or +1), and the structure viewer ("manu": on a viewer file the user chooses)
void plot_following_hkl(int step);
void launch_pn_studio(std::string_view mode);
// ---- the indexing and supercell hand-overs of the selected peaks (dialog_box_dikhot04:
// export/pvu_index_inputs.cpp)
void dialog_box_dikhot04();
// Starts external program number `program` (its path) on one input file, not waiting
// (built: app/pvu_process.cpp).
void execute(int program, std::string_view path, std::string_view file);
void dialog_box_treor();
void dialog_box_ito();
void dialog_box_mcmaille();
void save_as_supercell_file();
// ---- plot-settings dialogs
void dialog_box_select_sections();
void dialog_box_select_detecteurs();
void new_dialog_box_select_files();
void orientation_box();
void dialog_box_focus();
void dialog_box_shifts();
void dialog_box_offsets(int pattern);
void dialog_box_same_for_all(std::string_view property);
void plot_3d_options(std::string_view sign);
void dialog_box_3dlines_step();
void dialog_box_frame_width();
void dialog_box_frame_features();
void dialog_box_graduations();
void dialog_box_grille();
// One integer: what is asked ("excluded regions", "iterations", "points in window",
// "hkl") sets the label and the bounds; the value is clamped to the upper bound.
void dialog_box_enter_integer(std::string_view what, int& value);
void dialog_box_excluded_regions();
void change_pattern_color();
void dialog_box_select_marker(int pattern);
void dialog_box_select_style(int pattern);
void dialog_box_select_pen_width(int pattern);
void select_xy_line_value(std::string_view axis);
void select_hkl_reflexion();
// The Text menu's dialogs: texts of the reflections, the three legends, which axes are
// graduated with numbers.
void reflexion_text_dialog_box1();
void reflexion_text_dialog_box3();
void dialog_box_legende();
void dialog_box_write_grad();
// ---- reflection lists: a reflection file read in (built: app/pvu_fil2.cpp), the list
// window drawn anew
void open_reflections_file();
void display_liste_reflexions();
// ---- the commands of other menus (calculations, points, X space, text, external
// programs, tools, help, toolbar-only buttons): one recorded call per command number.
void other_command(int command);

namespace plotvue_standins {
// The calls recorded since the last clear, in order ("dessin", "save_as_pgf last", ...).
std::vector<std::string>& standin_calls();
}  // namespace plotvue_standins

// Where the plot at exit goes and where "plotvue last" finds it: last.pgf in the PLOTVUE
// folder, or in the current folder when PLOTVUE is unset.
std::string last_pgf_path();

// ---- pattern-file readers: refinement profiles, microstructure files and the .pgf plot
// file (pvu_plotfiles.h); lecture_fichier and lecture_fichier_tampon are in pvu_file.h
void lecture_rietveld_file();
void lecture_mic_file();
void lecture_fichier_pgf();

// The reading box of the readers, and its end (the calls of the external-program part).
void create_reading_data_box(std::string_view state);
void close_reading_data_box();

namespace plotvue_standins {
// When set (the program's run), every recorded call is also written on standard output
// as "plotvue: <call>".
extern bool echo;
// When set (tests), runs after each call is recorded, with the call's text: a test sees
// the state at that moment or plays what the real subsystem would leave in it (the
// reader stand-ins have set Lecture_ok by then).
extern std::function<void(const std::string& call)> on_call;
}  // namespace plotvue_standins

// ---- file-opening calls (the format dialogs are built: pvu_box0.h)
void pnmic_dialog_box();
void lecture_fichier_pvu();
#include "pvu_xscale.h"  // shift_calc, offset_calc, position_y3y4

