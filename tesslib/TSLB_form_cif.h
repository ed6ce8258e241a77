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

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"

namespace molecular_crystals {
struct molecular_crystal_type;
}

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
//
// Line arrays are spans of texts; a line may have any length (the loader
// gives 132 characters). Ranges are 1-based and inclusive; a range reaching
// outside the array is cut to it.

// A range of one scale.
struct interval_type {
  float low = 0.0f;
  float high = 0.0f;
};

// The job of a keyword structure file. The arrays count patterns, phases and
// command lines from entry 0 (entry k-1 is pattern k); an empty array is an
// unallocated one (cmd stays empty when num_cmd is 0).
struct job_info_type {
  std::string title = std::string(120, ' ');
  int num_phases = 0;
  int num_patterns = 0;
  int num_cmd = 0;
  std::vector<std::string> Patt_typ;  // 16 characters each, upper case
  std::vector<std::string> Phas_nam;  // 128 characters each
  std::vector<std::string> cmd;       // 128 characters each
  std::vector<interval_type> range_stl;     // sin(theta)/lambda, 1/angstrom
  std::vector<interval_type> range_q;       // 4 pi sin(theta)/lambda, 1/angstrom
  std::vector<interval_type> range_d;       // d-spacing, angstrom
  std::vector<interval_type> range_2theta;  // degrees
  std::vector<interval_type> range_Energy;
  std::vector<interval_type> range_tof;
  std::vector<interval_type> Lambda;        // the two wavelengths, angstrom
  std::vector<float> ratio;
  std::vector<float> dtt1;
  std::vector<float> dtt2;
};

// A list of named points (fractional coordinates); entry k-1 is point k.
// The readers grow the arrays when they are shorter than the points read.
struct point_list_type {
  int num_points = 0;
  std::vector<std::string> names;  // 12 characters each
  std::vector<int> tags;
  std::vector<std::array<float, 3>> point_coords;
};

// One line each. read_cell: the first word must be "CELL" (first four
// characters, any case) and exactly six numbers follow; line keeps what is
// left after the keyword. read_atom: an "ATOM label symbol x y z [biso occ
// moment charge]" line into a fresh atom (label up to the 10 characters the
// atom holds, numbers with uncertainties, charge from the symbol when none is
// given). read_uvals: six tensor values with uncertainties after the first
// word, of the kind "u_ij", "b_ij" or "beta". Each clears the error state.
void read_cell(std::string& line, std::array<float, 6>& cell);
void read_atom(std::string_view line, atom_module::atom_type& atom);
void read_uvals(std::string_view line, atom_module::atom_type& atom, std::string_view kind);

// Keyword readers: the first line of lines(first..last) holding the keyword
// anywhere (any case; blank lines and "!" comments skipped, except by
// read_file_spg, which takes comments too). Each clears the error state.
// read_file_cellc: exactly six numbers. read_file_cellt: exactly six numbers
// with uncertainties, the cell built in the A frame; a cell that cannot be
// built is reported too. read_file_spg: the text after "spgr" ("subg" when
// subgroup is true) as written, cut or padded to spg's length (empty: natural
// length). read_file_transf: twelve numbers, the matrix row by row and the
// origin shift. read_file_lambda ("wave", never fails) and
// read_file_rngsintl ("rngsl", never fails): up to 3 and 2 numbers over the
// defaults 1.54056, 1.54056, 0 and 0, 1.
void read_file_cellc(std::span<const std::string> lines, int first, int last,
                     std::array<float, 6>& cell);
void read_file_cellt(std::span<const std::string> lines, int first, int last,
                     crystal_types::crystal_cell_type& cell);
void read_file_spg(std::span<const std::string> lines, int first, int last, std::string& spg,
                   bool subgroup = false);
void read_file_transf(std::span<const std::string> lines, int first, int last,
                      crystal_types::rmat3& matrix, crystal_types::rvec3& origin);
void read_file_lambda(std::span<const std::string> lines, int first, int last, float& lambda1,
                      float& lambda2, float& ratio);
void read_file_rngsintl(std::span<const std::string> lines, int first, int last, float& smin,
                        float& smax);

// Every line of the range with "ATOM" in columns 1-4, in file order; a
// "U_IJ", "B_IJ" or "BETA" line right after an atom line (looked at even past
// the range) makes it anisotropic. A line that fails is dropped; the error
// state is that of the last atom read. The list (points) grows when the
// caller's array is too short; natoms (num_points) is the count read.
void read_file_atomlist(std::span<const std::string> lines, int first, int last,
                        atom_module::atom_list_type& list);
void read_file_pointlist(std::span<const std::string> lines, int first, int last,
                         point_list_type& points);

// Cell, space group and atoms of one phase of a keyword structure file of
// nlines lines (at most lines.size() are read): phase 1 when absent, phases
// 1 to 21 ("phase_" blocks; a file without them is one phase), anything else
// refused. The job description of the phase is read when job is given.
// Tensors come back as beta values; multiplicities from the group. A cell or
// space group that cannot be built is an error.
void readn_set_xtal_tsf(std::span<const std::string> lines, int nlines,
                        crystal_types::crystal_cell_type& cell,
                        crystallographic_symmetry::spacegroup_type& group, atom_module::atom_list_type& list,
                        const int* phase = nullptr, job_info_type* job = nullptr);

// The job keywords (TITLE, NPATT, PATT_n, PHASE_n, CMDL) of lines(first..last).
// Leaves the io_formats error state alone; an unreadable pattern line shows in
// the field reader's error code (string_utilities::findfmt_error_code).
void get_job_info(std::span<const std::string> lines, int first, int last, job_info_type& job);

// The MOLE blocks of a keyword file, with their XYZ_FRAME lines, into
// crystal.Mol (crystal.Cell must hold the cell). A file without molecule
// lines leaves the crystal and the error state alone.
void readn_set_xtal_tsf_molec(std::span<const std::string> lines, int nlines,
                              molecular_crystals::molecular_crystal_type& crystal);

// ---- CIF and SHELX readers, structure-file entry, CIF and SHELX templates

}  // namespace io_formats
