// The commands of gmapsyn's main window: File and Edit (menu_file),
// Calculations (menu_calc), Help (menu_help), and the program itself.
#pragma once

#include <string>
#include <vector>

namespace menu_file {

// Classifies codefile by the three characters after its first ".": sets
// work_folder, input_file, binary_file or ascii_file and file_kind; a missing
// file or an unknown kind shows its message and sets error_flag.
void file_validation();
void menu_f_new();
void menu_f_open();
void menu_f_save();
void menu_f_printfile();

// The Edit items: the input-data dialog on their tab.
void menu_e_title();
void menu_e_datafile();
void menu_e_cell();
void menu_e_space();
void menu_e_atoms();
void menu_e_listinfo();
void menu_e_fourier();
void menu_e_reflec();
void menu_e_search();

}  // namespace menu_file

namespace menu_calc {

// Runs fourier on input_file and waits. fourier_done: it ran and ended with
// status 0; map_written: the map it was to write is this run's (binary_file
// then names it); error_flag: it did not start or failed.
void menu_c_fourier();
// Shows fourier's listing in the listing window.
void menu_c_visual();

// The listing fourier writes for an input: its name up to and including the
// first "." followed by "fout" (or "out").
std::string listing_name(const std::string& input_file, const char* extension = "fout");

}  // namespace menu_calc

namespace menu_help {
void menu_h_help();
void menu_h_about();
}  // namespace menu_help

namespace gmapsyn_main {

// The program: start-up, the main loop and the exit sequence. args are the
// command-line arguments after the program name.
int main_program(const std::vector<std::string>& args);

// Asks about unsaved edits, then changed settings; keeps the work folder for
// the next start and closes the main window.
void exit_sequence();

// Waits for the kit's next message into message_type and message.
void next_message();

}  // namespace gmapsyn_main
