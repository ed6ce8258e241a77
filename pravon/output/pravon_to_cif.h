// pravon_to_cif: the CIF files of a run. The structure CIF "<job code>.cif"
// (a submission template with one global block and one block per phase) and
// the powder-profile CIF "<data file>_prof.cif" (one block per pattern: the
// instrument template, agreement factors, the points used and the reflection
// list). Both write valid CIF 1.1: block names hold only printable
// non-blank characters and are unique in their file, values that hold blanks
// are quoted.
#pragma once

#include <string>
#include <string_view>

namespace pravon_to_cif {

// The block of pattern n in file_name. A file this run already wrote a block
// to gets the new block appended (two patterns of one data file); any other
// file is created anew. The file stays open on the CIF channel until the
// next CIF file is opened. name_length is the declared length of the name.
void write_cif_powder_profile(std::string_view file_name, int n, int name_length);
// The structure CIF: mode 0 single crystal (Cry != 0), 1 powder; phases
// 1..number_of_phases (0: one block for phase 0). Closes the CIF channel
// first, creates the file anew and closes it at the end; the profile files
// of the run are then forgotten (the next run replaces them).
void write_cif_template(std::string_view file_name, int mode, int number_of_phases, int name_length);

// The unit the CIF files are written on (-1 when none is open).
extern int cif_unit;
// Forgets which profile files this run wrote (the start of a new run).
void reset_profile_files();

// A data block name from a text: every character that a block name cannot
// hold (blank or non-printable) becomes "_", cut to the 75 characters CIF
// allows; an empty text gives fallback.
std::string block_name(std::string_view text, std::string_view fallback);
// A CIF value for a text: bare when it can stand alone, else quoted.
std::string cif_value(std::string_view text);

}  // namespace pravon_to_cif
