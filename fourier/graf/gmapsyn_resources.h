// gmapsyn's window resources: the main menu and toolbar, the input-data dialog
// with its eight tab pages, the "running" note and the About box, with the
// identifiers the program uses.
#pragma once

#include "winteracter.h"

namespace gmapsyn_resources {

inline constexpr int menu_id = 30001;
inline constexpr int toolbar_id = 30101;

// Popups of the main menu.
inline constexpr int popup_file = 40001;
inline constexpr int popup_edit = 40011;
inline constexpr int popup_calc = 40021;
inline constexpr int popup_help = 40023;

// Commands.
inline constexpr int cmd_fourier = 40005;
inline constexpr int cmd_exit = 40007;
inline constexpr int cmd_edit_atoms = 40009;
inline constexpr int cmd_edit_title = 40010;
inline constexpr int cmd_output = 40008;
inline constexpr int cmd_edit_reflec = 40012;
inline constexpr int cmd_edit_cell = 40013;
inline constexpr int cmd_edit_space = 40014;
inline constexpr int cmd_edit_fourier = 40015;
inline constexpr int cmd_about = 40016;
inline constexpr int cmd_edit_datafile = 40017;
inline constexpr int cmd_edit_listinfo = 40019;
inline constexpr int cmd_edit_search = 40020;
inline constexpr int cmd_plot = 40022;
inline constexpr int cmd_quit = 40024;
inline constexpr int cmd_new = 40025;
inline constexpr int cmd_open = 40026;
inline constexpr int cmd_save = 40027;
inline constexpr int cmd_printfile = 40028;
inline constexpr int cmd_help = 40029;

// Dialogs.
inline constexpr int dlg_running = 107;
inline constexpr int dlg_loading = 112;
inline constexpr int fld_loading_bar = 1048;
inline constexpr int dlg_about = 113;
inline constexpr int dlg_input = 116;
inline constexpr int tab_datafile = 102;
inline constexpr int tab_cell = 103;
inline constexpr int tab_spacegroup = 104;
inline constexpr int tab_listinfo = 105;
inline constexpr int tab_fourier = 106;
inline constexpr int tab_searchpeaks = 109;
inline constexpr int tab_reflections = 115;
inline constexpr int tab_atoms = 118;

// Fields of dialog 116 and its pages.
inline constexpr int fld_title = 1147;
inline constexpr int fld_tabs = 1002;
// Data Files
inline constexpr int fld_codefile = 1028;
inline constexpr int fld_workdir = 1078;
inline constexpr int btn_change = 1082;
inline constexpr int fld_output = 1049;
inline constexpr int chk_binary = 1063;
// Cell Parameters: a, b, c, alpha, beta, gamma
inline constexpr int fld_cell[6] = {1008, 1009, 1010, 1011, 1012, 1013};
// Space Group
inline constexpr int rad_number = 1021;
inline constexpr int rad_hm = 1022;
inline constexpr int rad_hall = 1023;
inline constexpr int spin_number = 1020;
inline constexpr int combo_hm = 1017;
inline constexpr int combo_hall = 1018;
// Fourier Calculations
inline constexpr int combo_synthesis = 1016;
inline constexpr int fld_f000 = 1014;
inline constexpr int fld_scale = 1015;
inline constexpr int rad_auto = 1019;
inline constexpr int rad_user_grid = 1024;
inline constexpr int spin_grid[3] = {1025, 1026, 1027};
// Atoms List
inline constexpr int rad_no_atoms = 1003;
inline constexpr int rad_atom_file = 1004;
inline constexpr int rad_atom_list = 1005;
inline constexpr int fld_atom_file = 1006;
inline constexpr int btn_browse_atoms = 1271;
inline constexpr int spin_atoms = 1268;
inline constexpr int grid_atoms = 1007;
// Reflections.  The kit's fields of a dialog and its pages share one set of
// identifiers, so this tab's Browse button has its own.
inline constexpr int fld_reflection_file = 1050;
inline constexpr int btn_browse_reflections = 1272;
// h, k, l, Fo, Fc, sigma, phase, A, B
inline constexpr int spin_columns[9] = {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
inline constexpr int fld_smin = 1077;
inline constexpr int fld_smax = 1149;
inline constexpr int fld_sigma = 1150;
// Search Peaks
inline constexpr int chk_search = 1031;
inline constexpr int spin_peaks = 1030;
inline constexpr int fld_peaks_file = 1123;
// Output Information
inline constexpr int chk_list_atoms = 1064;
inline constexpr int chk_geometry = 1118;
inline constexpr int fld_dmin = 1119;
inline constexpr int fld_dmax = 1122;
// About
inline constexpr int fld_version = 1033;
inline constexpr int fld_date = 1058;

inline constexpr const char* version_text = "04.04";
inline constexpr const char* date_text = "April - 2005";
inline constexpr const char* main_title = "Graphic Mapsyn Program";

const winteracter::menu_resource& main_menu();
const winteracter::toolbar_resource& main_toolbar();
// Registers the eight tab pages; then dialog 116 loads with them.
void register_pages();
const winteracter::dialog_resource& input_dialog();
const winteracter::dialog_resource& running_dialog();
// "Loading...": the progress bar of the map loader, 0 to 100.
const winteracter::dialog_resource& loading_dialog();
const winteracter::dialog_resource& about_dialog();

}  // namespace gmapsyn_resources
