// io_formats::read_cif_atom and readn_set_xtal_structure_molcr of the
// standard library.
#include "TSLB_form_cif.h"

namespace io_formats {

// Both functions hand their arguments unchanged to shared readers in detail and fix only the final
// flag.
void read_cif_atom(std::span<const std::string> lines, int& line_first, int line_last, int& n_atoms,
                   atom_module::atom_list_type& atoms) {
  // With false, only a digit cuts the chemical symbol to one letter: "O2-" gives "O", but "O-2"
  // gives "O-".
  detail::read_cif_atom_sites(lines, line_first, line_last, n_atoms, atoms, false);
}

void readn_set_xtal_structure_molcr(std::string_view file_name, molecular_crystals::molecular_crystal_type& crystal,
                                    const std::string* mode, const int* phase, job_info_type* job,
                                    file_list_type* file_list) {
  // The optional pointers go through untested, null included.
  detail::read_structure_molcr(file_name, crystal, mode, phase, job, file_list, true);
}

}  // namespace io_formats
