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
#include "TSLB_geom_calc.h"
#include "TSLB_symmetry.h"

namespace molecular_crystals {
struct molecular_crystal_type;
}

namespace io_formats {

// ---------------------------------------------------------------- error state
extern bool err_form;
extern std::string err_form_mess;  // 150 characters, blank-padded
// What a reader or writer changed without failing (a label that would
// have repeated another once cut to the record's ten characters, or to
// SHELX's four, and was written otherwise), one text each; cleared by
// init_err_form.
extern std::vector<std::string> form_warnings;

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
// state is that of the last atom read. The atom list grows when the
// caller's array is too short; natoms is the count read.
void read_file_atomlist(std::span<const std::string> lines, int first, int last,
                        atom_module::atom_list_type& list);
// One point per atom line (name = label, tag 0, coordinates x, y, z) into a
// list sized by geom_calculations::allocate_point_list; num_points is the
// count read. A list without room for every point keeps those that fit and
// sets the error state.
void read_file_pointlist(std::span<const std::string> lines, int first, int last,
                         geom_calculations::point_list_type& points);

// Cell, space group and atoms of one phase of a keyword structure file of
// nlines lines (at most lines.size() are read): phase 1 when absent, phases
// 1 to 21 ("phase_" blocks; a file without them is one phase), anything else
// refused. The job description of the phase is read when job is given.
// Tensors come back as beta values; multiplicities from the group
// (site_multiplicity). Without a "spgr" line, "Symm" lines (one operator
// each, as write_tsf writes a group of no table setting) give the group.
// Tabs separate words as blanks do. A cell or space group that cannot be
// built is an error.
void readn_set_xtal_tsf(std::span<const std::string> lines, int nlines,
                        crystal_types::crystal_cell_type& cell,
                        crystallographic_symmetry::spacegroup_type& group, atom_module::atom_list_type& list,
                        const int* phase = nullptr, job_info_type* job = nullptr);

// The job keywords (TITLE, NPATT, PATT_n, PHASE_n, CMDL) of lines(first..last).
// Leaves the io_formats error state alone; an unreadable pattern line shows in
// the field reader's error code (string_utilities::findfmt_error_code).
void get_job_info(std::span<const std::string> lines, int first, int last, job_info_type& job);

// The MOLE blocks of a keyword file, with their XYZ_FRAME lines, into
// crystal.Mol (crystal.Cell must hold the cell). A molecule line is one that
// begins with "MOLE" (left-adjusted, any case); N_Mol is the number of blocks
// read. A frame line gives Centre, Orientation (in the molecule's own
// rotation kind) and Euler_Matrix. The error state is the block reader's of
// the last block; a failing block stops the reading. A file without molecule
// lines leaves the crystal and the error state alone.
void readn_set_xtal_tsf_molec(std::span<const std::string> lines, int nlines,
                              molecular_crystals::molecular_crystal_type& crystal);

// ---- CIF and SHELX readers, structure-file entry, CIF and SHELX templates
//
// The readers take the line array, the first line of the range (moved where
// each reader says) and its last line; a range reaching outside the array is
// cut to it. Nothing is read or written past an array or a text.

// 8 pi^2 as a single-precision constant: B = 8 pi^2 U.
inline constexpr float eight_pi2 = 78.95683f;
// Capacity of an operator list: the largest space group has 192 operators.
inline constexpr int max_file_operators = 192;

// ------------------------------------------------------------------- CIF
// Data names are compared without regard to case. Both the names of the
// older core dictionary (_symmetry_space_group_name_H-M, _symmetry_equiv_
// pos_as_xyz, ...) and the current ones (_space_group_name_H-M_alt,
// _space_group_name_Hall, _space_group_symop_operation_xyz) are read. A value
// is one CIF token: a bare word, a text between apostrophes or between
// double quotes (closed by the same quote followed by a blank), or a
// semicolon text field; "?" and "." stand for no value. A loop ends where a
// CIF loop ends: at the next data name, loop_, data_, save_, global_ or at
// the end of the range; blank lines and "#" comments inside it are ignored.

// _cell_length_a/b/c, _cell_angle_alpha/beta/gamma (each searched from
// line_first, which is left at the gamma line): values with uncertainties;
// a name absent or not giving exactly one number leaves a = b = c = 1,
// alpha = beta = gamma = 90, uncertainty 0.
void read_cif_cell(std::span<const std::string> lines, int& line_first, int line_last,
                   std::array<float, 6>& cell_values, std::array<float, 6>* cell_std = nullptr);

// The atom-site loop (the first loop with an _atom_site_ name that is not an
// _atom_site_aniso_ one) and the anisotropic loop (the first loop with
// _atom_site_aniso_label and the six U_ij, B_ij or beta_ij). Columns
// recognised: _atom_site_label (its first 10 characters; without the column
// the type symbol stands for it), _type_symbol, _fract_x/y/z (required, else
// " Error reading atoms"), _occupancy (1 when the column or its value is
// absent), _U_iso_or_equiv (ueq = U, biso = 8 pi^2 U, 0 when absent), else
// _B_iso_or_equiv (U = B / 8 pi^2); every other column is kept in the row
// and skipped. Values that do not fill whole rows of a loop are an error
// naming the loop and its line. The symbol is the first character of the
// type symbol (else of the label) alone when its second is a digit, else its
// first two characters as written (Fe3+ gives Fe, O- gives O-); in the
// bond-valence front end's build a second "." or "-" also leaves the first
// character alone (O- gives O). A value that is no number reads as 0. A row of the anisotropic loop goes to
// the atom whose whole label it gives: u and u_std receive 11, 22, 33, 12,
// 13, 23 (B_ij turned into U_ij; beta_ij kept, utype "beta"), thtype becomes
// "aniso" and biso 0; every other atom has utype "u_ij". A label that
// repeats an earlier one once cut to ten characters ends in a number
// instead (named in form_warnings). atoms is reallocated for the n_atoms
// atoms read; line_first ends at the last line of the last loop read.
void read_cif_atom(std::span<const std::string> lines, int& line_first, int line_last,
                   int& n_atoms, atom_module::atom_list_type& atoms);

// Hermann-Mauguin symbol (_symmetry_space_group_name_H-M, else
// _space_group_name_H-M_alt) with a setting suffix rewritten (S1/Z1 -> :1,
// HS/HZ/HR removed, RS/RZ -> :R, a last S or Z removed, a last R -> :R), and
// Hall symbol (_symmetry_space_group_name_Hall, else _space_group_name_Hall).
// Blank when absent. symbol keeps its length (empty: natural length).
void read_cif_hm(std::span<const std::string> lines, int& line_first, int line_last,
                 std::string& symbol);
void read_cif_hall(std::span<const std::string> lines, int& line_first, int line_last,
                   std::string& symbol);

// The operator texts of the loop holding _symmetry_equiv_pos_as_xyz or
// _space_group_symop_operation_xyz (or of the single item), into
// op_texts(1..n_ops), each text keeping its element's length. More operators
// than op_texts holds: err_form " => Too many symmetry operators in this file"
// and n_ops = op_texts.size(). line_first ends after the last line read.
void read_cif_symm(std::span<const std::string> lines, int& line_first, int line_last, int& n_ops,
                   std::span<std::string> op_texts);

// _diffrn_radiation_wavelength (exactly one plain number, else 0.71073) and
// _cell_formula_units_Z (exactly one number, else 0).
void read_cif_lambda(std::span<const std::string> lines, int& line_first, int line_last,
                     float& wavelength);
void read_cif_z(std::span<const std::string> lines, int& line_first, int line_last, int& z);

// _publ_section_title: the value (a text field's lines joined by blanks),
// blank when absent. title keeps its length (empty: natural length).
void read_cif_title(std::span<const std::string> lines, int& line_first, int line_last,
                    std::string& title);

// _chemical_formula_sum: element symbols (2 characters) and counts ("C6 H12
// O6" gives C, H, O with 6, 12, 6; a word without a number counts 1). The
// arrays are resized to n_types.
void read_cif_cont(std::span<const std::string> lines, int& line_first, int line_last,
                   int& n_types, std::vector<std::string>& element_types,
                   std::vector<float>* element_counts = nullptr);

// Cell, space group and atoms of data block phase (1 when absent; 1 to 20,
// blocks starting at lines "data_", the first "data_global" line skipped) of
// a CIF file of n_lines lines. The group comes from the H-M symbol, else the
// Hall symbol, else the operator list; a symbol that cannot be built, or
// whose group is not the file's own operator list (an origin choice the
// symbol leaves open), gives way to the next source. A cell or group that cannot be built is an
// error of err_form, the message of the failing module. The error state is
// not cleared on entry. Each atom gets its multiplicity (site_multiplicity:
// positions within 0.01 A of their images count as one), its occupancy times
// multiplicity over the group's multiplicity, biso = 8 pi^2 ueq (for an
// anisotropic atom ueq is the U_iso_or_equiv value, or the tensor's
// equivalent U when the file gives none) and its tensor as betas ("beta").
void readn_set_xtal_cif(std::span<const std::string> lines, int n_lines,
                        crystal_types::crystal_cell_type& cell,
                        crystallographic_symmetry::spacegroup_type& group,
                        atom_module::atom_list_type& atoms, const int* phase = nullptr);

// ----------------------------------------------------------------- SHELX
// An instruction is the first word of a line, its first four characters in
// any case; REM lines are remarks, the text from "!" on is a comment (TITL
// is kept whole), a last word "=" continues a record on the next line, and
// nothing after END is read.

// CELL (exactly 7 numbers: wavelength and the six parameters) and ZERR
// (exactly 7 numbers: Z and the six uncertainties), searched from
// line_first; other counts leave zeros.
void read_shx_cell(std::span<const std::string> lines, int& line_first, int line_last,
                   std::array<float, 6>& cell_values, std::array<float, 6>* cell_std = nullptr,
                   float* wavelength = nullptr, int* z = nullptr);
// LATT: exactly one number, else 1. A number beyond the integers (as
// 9.9E307) sets err_form and leaves 1.
void read_shx_latt(std::span<const std::string> lines, int& line_first, int line_last, int& latt);
// Every SYMM record from line_first on, its text (80 characters at most) into
// op_texts(1..n_ops). More than op_texts holds: err_form " => Too many
// symmetry operators in this file". line_first ends one past the last SYMM.
void read_shx_symm(std::span<const std::string> lines, int& line_first, int line_last, int& n_ops,
                   std::span<std::string> op_texts);
// Every SFAC record in order: each word that is not a number is an element
// type (2 characters), so the long form with its coefficients gives its one
// symbol. With element_counts, the numbers of the first UNIT record (zero
// beyond them). The arrays are resized; line_first is not moved.
void read_shx_cont(std::span<const std::string> lines, int& line_first, int line_last,
                   int& n_types, std::vector<std::string>& element_types,
                   std::vector<float>* element_counts = nullptr);
// Every FVAR record in order; one variable 1.0 when there is none.
// line_first is not moved.
void read_shx_fvar(std::span<const std::string> lines, int& line_first, int line_last,
                   int& n_fvar_values, std::vector<float>& fvar_values);
// The atom lines of the range (first 80 characters, a comment cut off, up to
// END): a first word that is no SHELX instruction and after it only
// numbers: the scattering type, x, y, z and optionally the occupancy (11,
// fixed at 1, when absent), U (0.05 when absent) and a peak height (not
// used), or, for an anisotropic atom, the occupancy and U11 U22 U33 U23 U13
// U12; a last word "=" continues the line on the next one. The sof of a
// PART n sof instruction replaces the atoms' own until the next PART.
// Label: the word (as much as the record holds); symbol: the element type of
// the scattering type. A scattering type outside 1..element_types.size(), a
// code naming a free variable FVAR does not give, and a continuation that is
// missing or short are errors naming the line (atoms then empty).
// Coded values are decoded as SHELX does: 10m + p (|p| <= 5) is p for m = 0
// or 1, p * fv(m) for m >= 2 and p * (fv(-m) - 1) for m <= -2 (kept as read
// when fv(|m|) is not given, and for m = -1); a U of -0.5 to -5 rides on the
// last atom before it that is not hydrogen. An anisotropic atom gets
// ueq = u_equiv and biso = 8 pi^2 ueq. atoms is reallocated; line_first is
// not moved.
void read_shx_atom(std::span<const std::string> lines, int& line_first, int line_last,
                   int n_fvar_values, std::span<const float> fvar_values,
                   std::span<const std::string> element_types,
                   const crystal_types::crystal_cell_type& cell, atom_module::atom_list_type& atoms);
// TITL: the rest of its line. title keeps its length (empty: natural length).
void read_shx_titl(std::span<const std::string> lines, int& line_first, int line_last,
                   std::string& title);

// Cell, space group (SYMM operators, "-X,-Y,-Z" for a positive LATT and the
// centring translations of |LATT|) and atoms of a SHELX file of n_lines
// lines. A cell or group that cannot be built is an error of err_form. The
// error state is not cleared on entry. Each atom gets its multiplicity and
// biso = 8 pi^2 ueq, an anisotropic one ueq = u_equiv and its tensor as betas
// ("beta"); the decoded site occupation factor is the occupancy (SHELX
// already scales it by the site's multiplicity over the group's).
void readn_set_xtal_shx(std::span<const std::string> lines, int n_lines,
                        crystal_types::crystal_cell_type& cell,
                        crystallographic_symmetry::spacegroup_type& group,
                        atom_module::atom_list_type& atoms);

// ---------------------------------------------------- structure-file entry
// Loads the named file (trailing blanks of the name ignored) as lines, whole
// and blank-padded to at least 132 characters, and reads it by the first three characters of mode, any case:
// "cif" the CIF reader (data block phase), "shx" the SHELX reader (phase
// ignored), anything else, mode absent included, the keyword reader (phase
// and job). The error state is cleared on entry; a missing or empty file
// gives "The file <name> contains nothing". file_list, when given, receives
// every line of the file, also when the reader fails. The results of an
// earlier call are replaced: atoms is emptied, job's arrays and file_list's
// lines are dropped before reading.
void readn_set_xtal_structure_split(std::string_view file_name, crystal_types::crystal_cell_type& cell,
                                    crystallographic_symmetry::spacegroup_type& group,
                                    atom_module::atom_list_type& atoms, const std::string* mode = nullptr,
                                    const int* phase = nullptr, job_info_type* job = nullptr,
                                    file_list_type* file_list = nullptr);
// The same into a molecular crystal: Cell, SpG, the free atoms (N_Free, Atm)
// and, for the keyword format, the molecules (N_Mol, Mol), which are Placed
// when the cell's three lengths are positive (in the bond-valence front end's
// build each molecule keeps the flag its reader gave it). On a failure the
// free atoms are not copied and no molecule is placed.
void readn_set_xtal_structure_molcr(std::string_view file_name,
                                    molecular_crystals::molecular_crystal_type& crystal,
                                    const std::string* mode = nullptr, const int* phase = nullptr,
                                    job_info_type* job = nullptr, file_list_type* file_list = nullptr);

// ------------------------------------------------------------- templates
// Each writes its file from the first line, replacing it (a file the program
// has open is closed first); each clears the error state, and a file that
// cannot be written sets err_form.

// A blank CIF submission form for a structure report: the global block and
// one data block "data_" + block_code ("data_?" when blank) in the
// single-crystal (data_kind 0) or powder (1) variant; any other kind writes
// only the lines common to both.
void write_cif_template(std::string_view file_name, int data_kind, std::string_view block_code);
// The skeleton of a powder-profile block, _pd_block_id pattern_code ("?" for 0).
void write_cif_powder_profile(std::string_view file_name, int pattern_code);
// A SHELX instruction file: TITL, CELL (wavelength and cell), ZERR (z and
// uncertainties), LATT (magnitude of the lattice letter P I R F A B C = 1..7,
// negative for an acentric group), SYMM of operators 2..num_reduced_ops in
// upper case, SFAC (the atoms' elements in order of first appearance) and
// UNIT (their numbers in the cell), then "PATT " (job_kind 0), "TREF " (1)
// or the refinement block with one line per atom (label, element number, x,
// y, z, 10 + occupancy, U or U_ij) (2), HKLF 4 and END. Every cell value is
// separated by a blank; labels are four characters and distinct, each
// change named in a REM line and in form_warnings. A group whose centre
// is not at the origin writes TITL, CELL, ZERR and the line
// " ERROR: Origin not at -1 " only, and sets err_form.
void write_shx_template(std::string_view file_name, int job_kind, std::string_view title, float wavelength,
                        int z, const crystal_types::crystal_cell_type& cell,
                        const crystallographic_symmetry::spacegroup_type& spacegroup,
                        const atom_module::atom_list_type& atoms);

// ------------------------------------------------------------ shared parts
namespace detail {
// Builds group from n operator texts ("GEN"); more than 48 are first cut to
// a generating set (the pure translations and the operators whose rotations
// the ones kept do not yet generate). Failures set err_form with the
// symmetry module's message; returns !err_form.
bool group_from_operators(std::span<const std::string> texts, int n,
                          crystallographic_symmetry::spacegroup_type& group);
// True when the n operator texts are exactly the operators of group (the
// same count, each text one of them with its translation modulo 1).
bool same_operators(const crystallographic_symmetry::spacegroup_type& group,
                    std::span<const std::string> texts, int n);
// Builds the cell in the A frame with the uncertainties; a cell that cannot
// be built sets err_form with the cell module's message. Returns !err_form.
bool cell_from_values(const std::array<float, 6>& values, const std::array<float, 6>& sigmas,
                      crystal_types::crystal_cell_type& cell);
// Multiplicity of the site x in group: the group's multiplicity over the
// number of operators that map x onto itself within 0.01 angstrom (modulo
// lattice translations), so that coordinates printed to four decimals
// (0.3333, 0.6667) sit on their special position.
int site_multiplicity(const crystallographic_symmetry::rvec3& x,
                      const crystallographic_symmetry::spacegroup_type& group,
                      const crystal_types::crystal_cell_type& cell);
// Sets err_form and its message (blank-padded or cut to 150 characters).
void set_form_error(std::string_view text);
// The chemical symbol of a CIF type symbol or label: its first character
// alone when the second is a digit (or, with one_letter_for_dot_or_minus, a
// "." or a "-"), else its first two characters as written.
std::string cif_symbol_of_word(std::string_view word, bool one_letter_for_dot_or_minus);
// read_cif_atom with that choice of the chemical symbols.
void read_cif_atom_sites(std::span<const std::string> lines, int& line_first, int line_last, int& n_atoms,
                         atom_module::atom_list_type& atoms, bool one_letter_for_dot_or_minus);
// readn_set_xtal_structure_molcr, marking the molecules as placed in the
// crystal (mark_placed) when the three cell lengths are positive, or not.
void read_structure_molcr(std::string_view file_name, molecular_crystals::molecular_crystal_type& crystal,
                          const std::string* mode, const int* phase, job_info_type* job,
                          file_list_type* file_list, bool mark_placed);
// An output text: one empty on entry takes src at its natural length, any
// other keeps its length (src blank-padded or cut).
void put_text(std::string& dst, std::string_view src);
}  // namespace detail


}  // namespace io_formats
