// The main window's callbacks, status bar and menu and toolbar state of the plotting
// program, and the clock its dated lines use.
#pragma once

#include <ctime>
#include <string>

// Status-bar layouts: the normal six items, the three of a point-picking mouse mode, and
// those three blank.  They fill menu_module::status_bar and nb_status_in_status_bar.
int general_status_bar();
int new_status();
int clear_status();

// The main window's paint callback: the introduction screen.
void introduction_proc(int context);
// The main window's close callback: asks, saves pending points, writes plotvue.dir and
// last.pgf, removes the scratch files, logs the quit and ends the program
// (fortio::program_stop).  0: the user declined.
int shutdown_check(int& window);
// Paints the main window again with the introduction screen over introduction_brush.
void show_introduction();
// Empties the plot area and hides the three toolbar groups.
void effacer_ecran();

// Menu and toolbar state.
int redefinition_menus();
int modification_menus();
int modif_powder_toolbar();
int modif_toolbar_hkl();
int modif_toolbar_prf();

// The local date and time of dated log lines: the wall clock, or the headless kit's fixed
// clock so that a scripted run writes the same lines wherever it runs.
std::tm plotvue_clock();
// " Date: dd/mm/yyyy     Time: hh:mm:ss" of t (the dated lines of the log).
std::string dated(const std::tm& t);
