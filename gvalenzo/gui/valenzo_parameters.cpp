// valenzo_parameters.cpp - GValenzo's module data.
#include "valenzo_parameters.h"

namespace valenzo_parameters {

// Holds the job state that the window's procedures share, and puts every item of it back to its
// starting value on request.
int message_type = 0;
winteracter::message_record message{};
std::string file_root{};
std::string code{};
std::string working_folder{};
std::string suite_folder{};
int input_error = 0;
valenzo_tsf::input_data input{};
crystal_types::crystal_cell_type cell{};
crystallographic_symmetry::spacegroup_type space_group{};
atom_module::atom_list_type atoms{};
io_formats::file_list_type file_lines{};

void reset() {
  message_type = 0;
  message = {};
  file_root.clear();
  code.clear();
  working_folder.clear();
  suite_folder.clear();
  input_error = 0;
  input = {};
  cell = {};
  space_group = {};
  // natoms is set to 0 as well, so a count test such as natoms < 1 finds the list empty.
  atom_module::deallocate_atom_list(atoms);
  atoms.natoms = 0;
  file_lines = {};
}

}  // namespace valenzo_parameters
