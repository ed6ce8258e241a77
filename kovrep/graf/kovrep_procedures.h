// kovrep_procedures.h - gkovrep: the window, its input dialog and commands, the input
// file, the run of kovrep and the viewers of its files.  All procedures work on the
// module data of kovrep_parameters.
#pragma once

#include <string>
#include <vector>

#include "winteracter.h"

namespace kovrep_procedures {

// Resource identifiers.
inline constexpr int menu_id = 30001, toolbar_id = 30101, dialog_id = 101;
inline constexpr int cmd_run = 40002, cmd_help = 40003, cmd_exit = 40004, cmd_new = 40005,
                     cmd_open = 40006, cmd_view_bsr = 40007, cmd_save = 40008,
                     cmd_save_as = 40009, cmd_view_pn = 40010, cmd_file_exit = 40011,
                     cmd_view_results = 40012, cmd_edit_input = 40102;
inline constexpr int fld_code = 1002, fld_workdir = 1022, fld_browse = 1023, fld_title = 1004,
                     fld_space_group = 1006, fld_kvec = 1007, fld_zone = 1012,
                     fld_polar = 1015, fld_axial = 1016, fld_whole_cell = 1017,
                     fld_explicit_subl = 1025, fld_atom_count = 1020, fld_atoms = 1013;

const winteracter::menu_resource& menu();
const winteracter::toolbar_resource& toolbar();
const winteracter::dialog_resource& dialog();

// The command line (at most one argument).
void line_arguments(const std::vector<std::string>& args);
void main_window();

void init_values();
void select_smb_file();
void load_information();
void fill_dialog();
void read_dialog();
void updating_dialog();
void select_workdir();
bool save_smb_file();
void saveas_smb_file();

void run_program(const std::string& program);
void view_editor(const std::string& extension);
void help_window();

// Start-up, message loop and end; the exit status of the program.
int main_program(const std::vector<std::string>& args);

}  // namespace kovrep_procedures
