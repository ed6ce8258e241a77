// valenzo_parameters.h - the state of GValenzo, one instance for the life of the program.
#pragma once

#include <string>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_symmetry.h"
#include "valenzo_tsf.h"
#include "winteracter.h"

namespace valenzo_parameters {

extern int message_type;                  // type of the last message of the loop
extern winteracter::message_record message;
extern std::string file_root;             // folder and name of the input file, no extension
extern std::string code;                  // the code of files: names every file of the job
extern std::string working_folder;        // the folder the dialog shows
extern std::string suite_folder;          // PRAVON; blank when not set
extern int input_error;                   // 1 when the last check of the dialog failed
extern valenzo_tsf::input_data input;     // what the dialog edits

// The structure as the library read it from the last file loaded or imported.
extern crystal_types::crystal_cell_type cell;
extern crystallographic_symmetry::spacegroup_type space_group;
extern atom_module::atom_list_type atoms;
extern io_formats::file_list_type file_lines;

// Back to the state at program start (tests run several programs in one process).
void reset();

}  // namespace valenzo_parameters
