// Tesslib module io_formats: readers of the library's keyword structure files
// (.tsf) and job descriptions, of CIF and SHELX files, the common structure-file
// entry, and the CIF and SHELX templates.
//
// Conventions of this module
// - A structure file is read from memory: an array of text lines (numbered from
//   1 at the interface) and a line range, first and last line both included.
// - Texts are std::string of their declared length, blank-padded; an output text
//   that is empty on entry takes the result at its natural length.
// - Optional arguments are pointers (nullptr when absent).
// - Error pair err_form / err_form_mess (150 characters, blank-padded), cleared
//   by init_err_form. Procedures never print their failures.
#pragma once

#include <string>
#include <vector>

namespace io_formats {

// ---------------------------------------------------------------- error state
extern bool err_form;
extern std::string err_form_mess;  // 150 characters, blank-padded

void init_err_form();

// The lines of a loaded structure file: nlines texts of 132 characters each,
// blank-padded; line(i) counts from 1.
struct file_list_type {
  int nlines = 0;
  std::vector<std::string> lines;
  std::string& line(int i) { return lines.at(static_cast<std::size_t>(i - 1)); }
  const std::string& line(int i) const { return lines.at(static_cast<std::size_t>(i - 1)); }
};

// ---- keyword structure files, job description, molecular crystals from keyword files

// ---- CIF and SHELX readers, structure-file entry, CIF and SHELX templates

}  // namespace io_formats
