// valenzo_procedures.h - GValenzo: the window, its structure-input dialog and commands,
// the structure file, CIF import, the run of valenzo and the viewers of its files.  All
// procedures work on the module data of valenzo_parameters.
#pragma once

#include <string>
#include <vector>

#include "winteracter.h"

namespace valenzo_procedures {

// Resource identifiers.
inline constexpr int menu_id = 30001, toolbar_id = 30101, dialog_id = 101;
inline constexpr int cmd_run = 40002, cmd_help = 40003, cmd_exit = 40004, cmd_new = 40005,
                     cmd_open = 40006, cmd_view_bvs = 40007, cmd_save = 40008,
                     cmd_save_as = 40009, cmd_view_tpcr = 40010, cmd_file_exit = 40011,
                     cmd_view_results = 40012, cmd_import_cif = 40013, cmd_view_summary = 40014,
                     cmd_edit_input = 40102;
inline constexpr int fld_code = 1002, fld_workdir = 1022, fld_browse = 1023, fld_title = 1004,
                     fld_space_group = 1006, fld_cell = 1012, fld_distances = 1009,
                     fld_restraints = 1011, fld_dmax = 1014, fld_tolerance = 1016,
                     fld_atom_count = 1020, fld_atoms = 1013, fld_parameter_count = 1025,
                     fld_parameters = 1015;

const winteracter::menu_resource& menu();
const winteracter::toolbar_resource& toolbar();
const winteracter::dialog_resource& dialog();

// The command line (at most one argument).
void line_arguments(const std::vector<std::string>& args);
void main_window();

void init_values();
void select_tsf_file();
// Loads <file root>.tsf into the dialog; false when nothing was loaded.
bool load_information();
// Reads <file root>.tsf into the input data; false when the file is refused.
bool read_tsf_file();
void fill_dialog();
void read_dialog();
void updating_dialog();
void select_workdir();
bool save_tsf_file();
void saveas_tsf_file();
void select_cif_file();

void run_program(const std::string& program);
// Shows <code>.<extension>, or the file named.
void view_editor(const std::string& extension, const std::string& file = {});
void help_window();

// Start-up, message loop and end; the exit status of the program.
int main_program(const std::vector<std::string>& args);

}  // namespace valenzo_procedures
