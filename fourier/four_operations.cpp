// four_operations: command line, files, control file, checks, binary map file
// and the pipeline of one run.
#include "four_operations.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fortio.h"
#include "fortio_binary.h"
#include "four_fft.h"
#include "four_host.h"
#include "four_info.h"
#include "four_parametros.h"
#include "four_peaks.h"
#include "TSLB_atom_mod.h"
#include "TSLB_chem_scatt.h"
#include "TSLB_cryst_types.h"
#include "TSLB_io_mess.h"
#include "TSLB_maps.h"
#include "TSLB_math_gen.h"
#include "TSLB_reflct_util.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"

namespace four_operations {

using namespace four_parametros;

namespace {

// Numbers of a text: at most 15, as real values and integer parts.
struct numbers {
  // Both arrays start at zero, so entries at n and beyond read as 0 unless getnum writes them.
  // Callers compare n with the count they need before they use any value.
  std::array<float, 15> v{};
  std::array<int, 15> iv{};
  int n = 0;
};

numbers get_numbers(std::string_view text) {
  numbers r;
  string_utilities::getnum(text, r.v, r.iv, r.n);
  return r;
}

// The first word of a text and the rest, left-justified (cutst).
struct word_split {
  std::string word;
  std::string rest;
};

// Splits a line such as "cell 5 5 5 90 90 90" into word "cell" and rest "5 5 5 90 90 90". Both
// parts come back trimmed, so callers may test them with empty(). An empty text returns two empty
// parts without reaching cutst.
word_split cut_word(std::string_view text) {
  word_split w;
  w.rest = std::string(text);
  if (w.rest.empty()) return w;
  int rest_len = 0, word_len = 0;
  w.word.clear();
  string_utilities::cutst(w.rest, &rest_len, &w.word, &word_len);
  w.word = fortio::trim(w.word);
  w.rest = fortio::trim(w.rest);
  return w;
}

// The first four characters, blank-padded: the key of a line or a sub-key.
std::string key_of(std::string_view text) { return fortio::fixlen(text, 4); }

// Reports to the listing and raises fs.err; it does not throw, so the caller has to return by
// itself. Because it returns void, callers can write "return fail(...)" in one statement.
// load_data and fourier_main look at fs.err to stop.
void fail(fourier_state& fs, std::string_view message) {
  io_messages::error_message(message, lun_out);
  fs.err = true;
}

// The same as fail, but without a unit for the message: it serves getinfo_command and open_files,
// which run before the listing is ready to take messages.
void fail_console(fourier_state& fs, std::string_view message) {
  io_messages::error_message(message);
  fs.err = true;
}

// A label that reads as a number.
bool is_number(std::string_view word) {
  if (word.empty()) return false;
  return get_numbers(word).n > 0;
}

// Adds one atom (label, coordinates) to the list; false when the list is full.
bool add_atom(fourier_state& fs, std::string_view label, float x, float y, float z) {
  if (fs.atoms.natoms >= max_atoms) return false;
  // Atoms are numbered from 1, so the count is raised first and then serves as the index of the
  // new atom. The list was allocated for max_atoms in init_var, which is why the test above must
  // come before this step.
  ++fs.atoms.natoms;
  atom_module::atom_type& a = fs.atoms.atom(fs.atoms.natoms);
  // Initialised before the fields are filled, so that the members not set here hold the defaults
  // of init_atom_type and nothing set below is overwritten.
  atom_module::init_atom_type(a);
  a.lab = fortio::fixlen(label, 10);
  scattering_chemical_tables::get_chemsymb(label, a.chem_symb);
  a.x = {x, y, z};
  a.active = true;
  return true;
}

// A full list is only noted, not treated as an error: fs.err stays as it is and the run goes on
// with the first max_atoms atoms.
void note_atom_limit() {
  io_messages::info_message("You have exceeded the maximum number of atoms, skipping...", lun_out);
  io_messages::info_message("The maximum number of atoms is " + std::to_string(max_atoms), lun_out);
}

// ------------------------------------------------------------ directives
void directive_title(fourier_state& fs, const std::string& rest) {
  fs.title = fortio::fixlen(rest.empty() ? " !****  Fourier Maps Calculations Program ****!" : rest,
                            title_len);
}

void directive_cell(fourier_state& fs, const std::string& rest) {
  const numbers nb = get_numbers(rest);
  // Six numbers are needed, three lengths and then three angles. The checks run from count to
  // cell_fault to set_crystal_cell, and cell_given is set only after all of them pass, since
  // testing_data relies on that flag.
  if (nb.n != 6) return fail(fs, "Cell Parameters in Input File");
  const std::string why = crystal_types::cell_fault(std::span<const float, 6>(nb.v.data(), 6));
  if (!why.empty()) return fail(fs, "Cell Parameters in Input File: " + why);
  crystal_types::set_crystal_cell({nb.v[0], nb.v[1], nb.v[2]}, {nb.v[3], nb.v[4], nb.v[5]}, fs.cell);
  if (crystal_types::err_crys) return fail(fs, fortio::trim(crystal_types::err_crys_mess));
  fs.cell_given = 1;
}

void directive_f000(fourier_state& fs, const std::string& rest) {
  const numbers nb = get_numbers(rest);
  // The count of numbers selects the meaning: none resets F000 to zero, one sets it, and two set
  // F000 and the scale. With fewer than two the scale keeps its earlier value.
  switch (nb.n) {
    case 0: fs.f000 = 0.0f; break;
    case 1: fs.f000 = nb.v[0]; break;
    case 2:
      fs.f000 = nb.v[0];
      fs.scale = nb.v[1];
      break;
    default: fail(fs, "F000 Parameters in Input File");
  }
}

void directive_spgr(fourier_state& fs, const std::string& rest) {
  // load_data has put the whole line into lower case, so the symbol is raised to upper case again
  // here. Only its first 12 characters are used, padded to 20 for storage.
  fs.spacegroup_symbol = fortio::fixlen(string_utilities::u_case(fortio::fixlen(rest, 12)), 20);
  // The symmetry error flag belongs to the module and not to fs, so it is cleared first; otherwise
  // an earlier error could be taken for a failure of this symbol.
  crystallographic_symmetry::init_err_symm();
  crystallographic_symmetry::set_spacegroup(fortio::trim(fs.spacegroup_symbol), fs.spacegroup);
  if (crystallographic_symmetry::err_symm)
    return fail(fs, fortio::trim(crystallographic_symmetry::err_symm_mess));
  fs.spacegroup_given = 1;
}

void directive_atom(fourier_state& fs, const std::string& rest) {
  // data_files works as a sum: 1 for a reflection file, 2 for an atom file, 3 for both. A value of
  // 2 or more therefore means that the atoms come from a file, which excludes atom lines.
  if (fs.data_files >= 2) return fail(fs, "Atom directive incompatible with atoms file");
  const word_split w = cut_word(rest);
  if (is_number(w.word)) return fail(fs, "Name of the atom not found");
  const numbers nb = get_numbers(w.rest);
  if (nb.n < 3) return fail(fs, "Coordinates of the atom are wrong");
  // The whole label of up to 10 characters, as the atom file keeps it.
  if (!add_atom(fs, fortio::fixlen(w.word, 10), nb.v[0], nb.v[1], nb.v[2])) note_atom_limit();
  // Set even when the list was full, because the directive itself was valid. directive_file uses
  // it to refuse an atom file after atom lines.
  fs.atoms_given = 1;
}

void directive_four(fourier_state& fs, const std::string& rest) {
  const word_split w = cut_word(rest);
  const std::string kind = key_of(w.word);
  if (kind == "fobs") fs.synthesis_type = 1;
  else if (kind == "fcal") fs.synthesis_type = 2;
  else if (kind == "diff") fs.synthesis_type = 3;
  else if (kind == "patt") {
    // Only "patt" takes a second word, which chooses between types 4 and 5. Without a recognised
    // one the function returns before synthesis_given is set.
    const std::string sub = key_of(cut_word(w.rest).word);
    if (sub == "fosq") fs.synthesis_type = 4;
    else if (sub == "fcsq") fs.synthesis_type = 5;
    else return fail(fs, "Patterson type wrong");
  } else if (kind == "aabb" || kind == "user") {
    fs.synthesis_type = 6;
  } else {
    return fail(fs, "Fourier Synthesis Type Wrong");
  }
  fs.synthesis_given = 1;
}

// One row of the matrix from the next line of the control file.
bool matrix_row(fourier_state& fs, int row) {
  std::string line;
  // Reads from the same unit as load_data, so a row taken here is never seen as a directive. Blank
  // and "!" lines are not skipped as they are there, so the rows must follow the directive
  // directly.
  const fortio::io_status st = fortio::read_record(lun_inp, line);
  if (!st.ok()) {
    fail(fs, "Reading the Matrix...");
    return false;
  }
  const numbers nb = get_numbers(fortio::adjustl(fortio::fixlen(line, 80)));
  if (nb.n != 3) {
    fail(fs, "Invalid format for transformation U matrix");
    return false;
  }
  for (int j = 0; j < 3; ++j) fs.transform_matrix[row][j] = nb.v[j];
  return true;
}

void directive_tran(fourier_state& fs, const std::string& rest) {
  const word_split w = cut_word(rest);
  if (key_of(w.word) != "matr") return;
  // The matrix may come as nine numbers on the directive line, as three there and two further
  // lines, or as three further lines. In the one-line form values run row by row: the sixth
  // number, v[5], goes to row 1, column 2, counted from 0.
  const numbers nb = get_numbers(w.rest);
  if (nb.n == 9) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) fs.transform_matrix[i][j] = nb.v[3 * i + j];
  } else if (nb.n == 3) {
    for (int j = 0; j < 3; ++j) fs.transform_matrix[0][j] = nb.v[j];
    for (int i = 1; i < 3; ++i)
      if (!matrix_row(fs, i)) return;
  } else if (nb.n == 0) {
    for (int i = 0; i < 3; ++i)
      if (!matrix_row(fs, i)) return;
  } else {
    fail(fs, "In U transformation matrix");
  }
}

void directive_refl(fourier_state& fs, const std::string& rest) {
  const word_split w = cut_word(rest);
  const std::string sub = key_of(w.word);
  const numbers nb = get_numbers(w.rest);
  if (sub == "sran") {
    if (nb.n != 2) return fail(fs, "You must write the values for (Smax-Smin) range");
    // The two limits may be written in either order; "0.6 0.1" gives smin 0.1 and smax 0.6.
    fs.smin = std::min(nb.v[0], nb.v[1]);
    fs.smax = std::max(nb.v[0], nb.v[1]);
    // Kept apart from limits_given: when only smin or sigma is given, limits_and_grid uses this
    // flag to see that the upper limit must come from the data.
    fs.smax_given = 1;
  } else if (sub == "smax") {
    if (nb.n != 1) return fail(fs, "Write the value for Smax");
    fs.smax = nb.v[0];
    fs.smax_given = 1;
  } else if (sub == "smin") {
    if (nb.n != 1) return fail(fs, "Write the value for Smin");
    fs.smin = nb.v[0];
  } else if (sub == "sigm") {
    if (nb.n != 1) return fail(fs, "Write the value for Sigma");
    fs.nsig = nb.v[0];
  } else {
    return fail(fs, "In reflections limits");
  }
  fs.limits_given = 1;
}

void directive_grid(fourier_state& fs, const std::string& rest) {
  const numbers nb = get_numbers(rest);
  if (nb.n != 3) return fail(fs, "In Grid values");
  // The real values are tested rather than the integer parts, so a number beyond the range of an
  // int is still caught. There is no lower test here: limits_and_grid replaces a grid with any
  // axis not above 2 H, which covers zero and negative values.
  for (int j = 0; j < 3; ++j)
    if (nb.v[j] > static_cast<float>(max_grid_axis))
      return fail(fs, "In Grid values: a grid dimension may not exceed " + std::to_string(max_grid_axis));
  fs.grid = {nb.iv[0], nb.iv[1], nb.iv[2]};
  fs.grid_given = 1;
}

void directive_form(fourier_state& fs, const std::string& rest) {
  std::array<std::string, 15> words;
  // Each word is given a width of five blanks before getword fills it; the padding is trimmed off
  // again before the comparisons.
  for (auto& w : words) w.assign(5, ' ');
  int count = 0;
  if (!rest.empty()) string_utilities::getword(rest, words, count);
  if (count == 0) return fail(fs, "You are using an incorrect format for reading data...");
  // Zero means that a column is absent. Clearing all slots makes a repeated directive replace the
  // earlier layout instead of mixing with it.
  fs.columns.fill(0);
  for (int i = 0; i < count; ++i) {
    const std::string w = fortio::trim(words[static_cast<std::size_t>(i)]);
    const std::string two = w.substr(0, 2);
    // Columns count from 1 so that 0 stays free for "absent". For "h k l fo si ph", fobs gets 4,
    // sigma 5 and phase 6, while fcal stays 0 and is treated as missing when the reflections are
    // read.
    const int col = i + 1;
    if (w == "h") fs.columns[col_h] = col;
    else if (w == "k") fs.columns[col_k] = col;
    else if (w == "l") fs.columns[col_l] = col;
    else if (two == "fo") fs.columns[col_fobs] = col;
    else if (two == "fc") fs.columns[col_fcal] = col;
    else if (two == "si") fs.columns[col_sigma] = col;
    else if (two == "ph") fs.columns[col_phase] = col;
    else if (w == "a") fs.columns[col_a] = col;
    else if (w == "b") fs.columns[col_b] = col;
    else return fail(fs, "In the format instructions");
  }
  fs.format_given = 1;
}

// File names are kept in fields of name_len characters, so a longer name is refused here rather
// than cut by fixlen. The function reports the error itself; callers only have to leave.
bool name_fits(fourier_state& fs, const std::string& name) {
  if (name.size() <= name_len) return true;
  fail(fs, "The file name is longer than " + std::to_string(name_len) + " characters");
  return false;
}

void directive_file(fourier_state& fs, const std::string& rest) {
  const word_split w = cut_word(rest);
  const std::string name = cut_word(w.rest).word;
  if (w.word == "bin") {
    // Without a name the binary file keeps the default that getinfo_command derived from the input
    // name; the directive then only requests the output.
    if (!name.empty()) {
      std::string bin = name;
      if (bin.find('.') == std::string::npos) bin += ".bin";
      if (!name_fits(fs, bin)) return;
      fs.binary_file = fortio::fixlen(bin, name_len);
    }
    fs.binary_requested = 1;
  } else if (w.word == "fou") {
    // The tests run from left to right and stop at the first failure, so nothing is opened for an
    // empty, overlong or missing name. On success the unit stays open until testing_data has the
    // reflections read.
    if (name.empty() || !name_fits(fs, name) || !fortio::file_exists(name) ||
        !fortio::open(lun_fou, name, fortio::file_status::old, fortio::file_position::rewind,
                      fortio::file_action::read)
             .ok()) {
      // name_fits may have reported its own error already; the test on fs.err prevents a second
      // message for the same name.
      if (!fs.err) fail(fs, "Opening the HKL - F's Data File");
      return;
    }
    fs.reflection_file = fortio::fixlen(name, name_len);
    // Adds the reflection part of the sum only if it is not there yet: 0 becomes 1 and 2 becomes
    // 3, while 1 and 3 stay, so a repeated directive does not turn 1 into 2.
    if (fs.data_files == 0 || fs.data_files == 2) fs.data_files += 1;
  } else if (key_of(w.word) == "atom") {
    // Atom lines seen before this directive exclude an atom file. The opposite order is caught in
    // directive_atom, so the two sources cannot be combined whichever comes first.
    if (fs.atoms_given && fs.data_files < 2) return fail(fs, "Atom directive incompatible with atoms file");
    if (name.empty() || !name_fits(fs, name) || !fortio::file_exists(name) ||
        !fortio::open(lun_atm, name, fortio::file_status::old, fortio::file_position::rewind,
                      fortio::file_action::read)
             .ok()) {
      if (!fs.err) fail(fs, "Opening the ATM Data File");
      return;
    }
    fs.atom_file = fortio::fixlen(name, name_len);
    if (fs.data_files < 2) fs.data_files += 2;
  } else {
    fail(fs, "In File Directive...");
  }
}

void directive_scan(fourier_state& fs, const std::string& rest) {
  const numbers nb = get_numbers(rest);
  if (nb.n != 1) return fail(fs, "You need indicate the number of peaks to found...");
  // Checked before npeaks is stored. peaks_requested is what makes fourier_main run the peak
  // search.
  if (nb.iv[0] > max_peaks)
    return fail(fs, "The number of peaks to found may not exceed " + std::to_string(max_peaks));
  fs.npeaks = nb.iv[0];
  fs.peaks_requested = 1;
}

void directive_list(fourier_state& fs, const std::string& rest) {
  const word_split w = cut_word(rest);
  const std::string sub = key_of(w.word);
  if (sub == "atom") {
    // list_option is a set of bits, 1 for atoms and 2 for distances, so both directives together
    // give 3 and repeating one changes nothing.
    fs.list_option |= 1;
  } else if (sub == "dist") {
    const numbers nb = get_numbers(w.rest);
    // Two numbers set the distance range in either order; none keeps the range already in fs. Any
    // other count is an error.
    if (nb.n == 2) {
      fs.dmin = std::min(nb.v[0], nb.v[1]);
      fs.dmax = std::max(nb.v[0], nb.v[1]);
    } else if (nb.n != 0) {
      return fail(fs, "In List Dist values");
    }
    fs.list_option |= 2;
  } else {
    fail(fs, "In List Directive...");
  }
}

// ------------------------------------------------------------ data files
void read_atom_file(fourier_state& fs) {
  fs.atoms.natoms = 0;
  // Once the list is full the loop still reads and checks the remaining lines, but this flag keeps
  // the limit message from being repeated for every further atom.
  bool noted = false;
  while (true) {
    std::string line;
    const fortio::io_status st = fortio::read_record(lun_atm, line);
    if (st.end()) break;
    if (!st.ok()) return fail(fs, "Reading the Atom File...");
    const word_split w = cut_word(fortio::adjustl(line));
    if (is_number(w.word)) return fail(fs, "Name of the atom not found");
    const numbers nb = get_numbers(w.rest);
    // No line is skipped: one with fewer than three numbers after its label ends the run. On these
    // error returns the unit stays open until close_files closes it.
    if (nb.n < 3) return fail(fs, "In coordinates of the atom");
    if (!add_atom(fs, fortio::fixlen(w.word, 10), nb.v[0], nb.v[1], nb.v[2]) && !noted) {
      io_messages::info_message("You have exceeded the maximum number of atoms", lun_out);
      io_messages::info_message("The maximum number of atoms is " + std::to_string(max_atoms), lun_out);
      noted = true;
    }
  }
  fortio::close(lun_atm);
  fs.atoms_given = 1;
}

float column_value(fourier_state& fs, const numbers& nb, int slot) {
  // The layout counts columns from 1 and the array from 0. A column that is absent from the layout
  // or lies beyond the numbers on the line yields 0.
  const int c = fs.columns[static_cast<std::size_t>(slot)];
  if (c <= 0 || c > nb.n) return 0.0f;
  return nb.v[static_cast<std::size_t>(c - 1)];
}
// Works as column_value does, but takes the integer parts, for the Miller indices.
int column_index(fourier_state& fs, const numbers& nb, int slot) {
  const int c = fs.columns[static_cast<std::size_t>(slot)];
  if (c <= 0 || c > nb.n) return 0;
  return nb.iv[static_cast<std::size_t>(c - 1)];
}

void read_reflection_file(fourier_state& fs) {
  int lines = 0, short_lines = 0;
  fs.reflections.clear();
  while (true) {
    std::string line;
    const fortio::io_status st = fortio::read_record(lun_fou, line);
    if (st.end()) {
      fortio::close(lun_fou);
      return;
    }
    if (!st.ok()) {
      fail(fs, "In the Reflections File");
      fortio::close(lun_fou);
      return;
    }
    ++lines;
    // Only the first 80 characters of a line count; numbers further right are not seen, and a
    // layout that needs them fails the column test below.
    line = fortio::fixlen(line, 80);
    // From the sixth line on, a line containing "Phase" ends the data without an error. The
    // reflections read so far are kept, and the unit is left for close_files to close.
    if (lines >= 6 && line.find("Phase") != std::string::npos) return;
    const numbers nb = get_numbers(fortio::adjustl(line));
    // Lines of text before the reflections are skipped (at most three); once
    // the reflections have started, a line that does not give every column
    // the layout names (a letter in the phase column, a cut line) is an
    // error naming the line, never a reflection with zeros or a silent gap.
    const bool started = !fs.reflections.empty();
    const bool blank = fortio::trim(line).empty();
    if (started && blank) continue;
    // Blank lines before the first reflection also count among the three that may be skipped; the
    // fourth short line is an error.
    if (nb.n < 5 && !started) {
      if (++short_lines <= 3) continue;
      fail(fs, "In the Reflections File...");
      fortio::close(lun_fou);
      return;
    }
    // The highest column in the layout sets how many numbers a line must hold, with five as the
    // minimum. The default layout reaches column 6, so a line of five numbers passes the test
    // above but is refused here.
    int needed = 0;
    for (int c : fs.columns) needed = std::max(needed, c);
    if (nb.n < std::max(needed, 5)) {
      fail(fs, "In the Reflections File... line " + std::to_string(lines) + ": " + fortio::trim(line));
      fortio::close(lun_fou);
      return;
    }
    reflection_type r;
    r.h = {column_index(fs, nb, col_h), column_index(fs, nb, col_k), column_index(fs, nb, col_l)};
    r.fo = column_value(fs, nb, col_fobs);
    r.fc = column_value(fs, nb, col_fcal);
    r.sfo = column_value(fs, nb, col_sigma);
    part_a(r) = column_value(fs, nb, col_a);
    part_b(r) = column_value(fs, nb, col_b);
    float phi = column_value(fs, nb, col_phase);
    // Without an Fc column the amplitude comes from the two parts: A = 3 and B = 4 give Fc = 5. An
    // Fc column, when present, takes precedence.
    if (fs.columns[col_fcal] == 0 && (part_a(r) != 0.0f || part_b(r) != 0.0f))
      r.fc = std::sqrt(part_a(r) * part_a(r) + part_b(r) * part_b(r));
    // Without a phase column the phase is the angle of (A, B) in degrees; A = 0 and B = 2 give 90.
    if (fs.columns[col_phase] == 0) phi = math_gen::atan2d_sp(part_b(r), part_a(r));
    // Reaching the limit is noted but is not an error: the run continues with the first
    // max_reflections reflections, and the rest of the file is not read.
    if (static_cast<int>(fs.reflections.size()) >= max_reflections) {
      io_messages::info_message("You have more than " + std::to_string(max_reflections) + " reflections",
                                lun_out);
      fortio::close(lun_fou);
      return;
    }
    // The reflection (0, 0, 0) is kept: its coefficient adds to F000.
    r.mult = reflections_utilities::hkl_multi(r.h, fs.spacegroup, false);
    r.s = reflections_utilities::hs_i(r.h, fs.cell);
    weight(r) = 1.0f;
    // Brings the phase into 0 to 360 degrees. Adding ten turns first makes negative phases
    // positive, since trunc rounds towards zero: -90 becomes 3510, from which nine turns are
    // taken, leaving 270. This holds for phases down to -3600.
    const float p = phi + 3600.0f;
    phase(r) = p - 360.0f * std::trunc(p / 360.0f);
    fs.reflections.push_back(r);
    fs.nref = static_cast<int>(fs.reflections.size());
  }
}

// The smallest power of two >= n and >= 8; 0 when beyond 2^20.
long long power_of_two(long long n) {
  // Doubling from 8 gives, for example, 8 for 5, 16 for 9 and 128 for 100. A result of 0 is the
  // failure sign that limits_and_grid tests for each axis.
  long long p = 8;
  while (p < n) p *= 2;
  return p > max_grid_axis ? 0 : p;
}

void limits_and_grid(fourier_state& fs) {
  fs.nref = static_cast<int>(fs.reflections.size());
  // The limits are stored in pairs, smallest index at 2a and largest at 2a + 1 for axis a. With no
  // reflections they stay zero.
  fs.hkl_limits.fill(0);
  if (fs.nref > 0) {
    float s_lo = fs.reflections[0].s, s_hi = fs.reflections[0].s;
    // Starting from the first reflection rather than from zero keeps the limits those of the data,
    // even when all indices along an axis have the same sign.
    for (int a = 0; a < 3; ++a) fs.hkl_limits[2 * a] = fs.hkl_limits[2 * a + 1] = fs.reflections[0].h[a];
    for (const reflection_type& r : fs.reflections) {
      for (int a = 0; a < 3; ++a) {
        fs.hkl_limits[2 * a] = std::min(fs.hkl_limits[2 * a], r.h[a]);
        fs.hkl_limits[2 * a + 1] = std::max(fs.hkl_limits[2 * a + 1], r.h[a]);
      }
      s_lo = std::min(s_lo, r.s);
      s_hi = std::max(s_hi, r.s);
    }
    if (!fs.limits_given) {
      fs.smin = s_lo;
      fs.smax = s_hi;
    } else {
      // A requested range is narrowed to that of the data, never widened: with data from 0.05 to
      // 0.6, a request of 0.1 to 0.9 becomes 0.1 to 0.6.
      fs.smin = std::max(s_lo, fs.smin);
      if (fs.smax_given) {
        fs.smax = std::min(s_hi, fs.smax);
      } else {
        fs.smax = s_hi;
        io_messages::info_message("No Smax given: the largest sin(theta)/lambda of the data is used",
                                  lun_out);
      }
    }
  }
  // The largest absolute index along each axis. Indices from -7 to 5 give 7, because the lower
  // limit enters with its absolute value.
  std::array<long long, 3> H{};
  for (int a = 0; a < 3; ++a)
    H[a] = std::max(std::llabs(static_cast<long long>(fs.hkl_limits[2 * a])),
                    static_cast<long long>(fs.hkl_limits[2 * a + 1]));
  // The first reflection with the largest index along each axis: it sets the
  // grid along that axis when 2 H + 1 exceeds the cell's own 4 a.
  std::array<const reflection_type*, 3> widest{};
  for (const reflection_type& r : fs.reflections)
    for (int a = 0; a < 3; ++a)
      if (!widest[a] && std::llabs(static_cast<long long>(r.h[a])) == H[a]) widest[a] = &r;
  std::array<bool, 3> by_index{};
  std::array<long long, 3> N{};
  auto computed = [&]() {
    for (int a = 0; a < 3; ++a) {
      // Four points per unit of cell length, rounded to the nearest integer: a = 5.4 gives 22.
      // With H = 12 that is not above 2 H = 24, so 25 is taken and the axis is marked as set by
      // the indices. The later rounding to a power of two makes it 32.
      N[a] = static_cast<long long>(std::trunc(4.0f * fs.cell.cell[a] + 0.5f));
      by_index[a] = N[a] <= 2 * H[a];
      if (by_index[a]) N[a] = 2 * H[a] + 1;
    }
  };
  auto setter = [&](int a) {
    // widest[a] is null when there are no reflections, so this may be called only after it has
    // been tested, as both uses below do. The pointers lead into fs.reflections, which must not
    // grow while they are in use.
    const reflection_type& r = *widest[a];
    return fortio::write_str("(a,3i8)", std::string(" set by the reflection"), r.h);
  };
  if (!fs.grid_given) {
    computed();
  } else if (fs.grid[0] > 2 * H[0] && fs.grid[1] > 2 * H[1] && fs.grid[2] > 2 * H[2]) {
    N = {fs.grid[0], fs.grid[1], fs.grid[2]};
  } else {
    // If one axis is too small, all three given dimensions are discarded and computed anew, not
    // just the one that failed.
    io_messages::info_message("Modifying your Grid dimensions: Grid > 2 H max", lun_out);
    computed();
  }
  static const char* const axis_name[3] = {"Nx", "Ny", "Nz"};
  // Counted in long long: three axes of 2^20 points would give 2^60, which does not fit an int.
  // The total is compared with max_map_points only after each axis has passed its own limit.
  long long points = 1;
  for (int a = 0; a < 3; ++a) {
    // The value before rounding is kept for the message, since power_of_two returns 0 on failure.
    // A grid given by the user is rounded up in the same way, so 100 becomes 128.
    const long long wanted = N[a];
    N[a] = power_of_two(N[a]);
    if (N[a] == 0) {
      fs.grid = {0, 0, 0};
      return fail(fs, "The grid dimensions may not exceed " + std::to_string(max_grid_axis) + ": " + axis_name[a] +
                  " = " + std::to_string(wanted) + (by_index[a] && widest[a] ? setter(a) : std::string()));
    }
    points *= N[a];
  }
  for (int a = 0; a < 3; ++a)
    if (by_index[a] && widest[a])
      io_messages::info_message(std::string("Grid ") + axis_name[a] + " = " + std::to_string(N[a]) + setter(a),
                                lun_out);
  if (points > max_map_points) {
    fs.grid = {0, 0, 0};
    return fail(fs, "The map grid may not exceed " + std::to_string(max_map_points) + " points: " +
                std::to_string(N[0]) + " x " + std::to_string(N[1]) + " x " + std::to_string(N[2]));
  }
  fs.grid = {static_cast<int>(N[0]), static_cast<int>(N[1]), static_cast<int>(N[2])};
}

// ------------------------------------------------------------ binary map file
using record = std::vector<std::uint8_t>;

void put_record(std::ofstream& out, const record& data) { fortio::write_sequential_record(out, data); }

record count_record(int n) {
  record r(4);
  fortio::le_writer(r).i32(n);
  return r;
}

// Four bytes of v, least significant first, at p (the file's byte order).
void put_u32(std::uint8_t* p, std::uint32_t v) {
  // On a little-endian machine the bytes in memory already have the file's order and can be
  // copied; the loop produces the same bytes on other machines.
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
  } else {
    for (int b = 0; b < 4; ++b) p[b] = static_cast<std::uint8_t>(v >> (8 * b));
  }
}

// The density records of an nx x ny x nz map held x fastest: one record per
// (i, j), i outer and j inner in the file, with its nz values along z. The
// file is the map's transpose in x and z. A group of i (the 16 values of a
// cache line of an x-run) is made at a time into a buffer holding the
// group's records in file order: for each j, tiles of 16 z-rows of the
// group's x-values are read whole and written out along z, so that the map
// is read once and the buffer is written where it stays in cache; the group
// then goes out in one write.
void write_density_records(std::ofstream& out, const std::vector<float>& rho, std::size_t nx, std::size_t ny,
                           std::size_t nz) {
  constexpr std::size_t tile = 16;
  // A record is nz values of four bytes between two four-byte length marks; nz = 64 gives 264
  // bytes.
  const std::size_t record_bytes = 4 * nz + 8;
  // Halved until the buffer fits in 32 MiB or one i is left. With ny = nz = 1024 a record has 4104
  // bytes: 16 values of i need about 64 MiB, and 8 still exceed the limit by the 65536 bytes of
  // their marks, so the group becomes 4.
  std::size_t group = tile;
  while (group > 1 && group * ny * record_bytes > (std::size_t{32} << 20)) group /= 2;
  std::vector<std::uint8_t> buffer(group * ny * record_bytes);
  const auto mark = static_cast<std::uint32_t>(4 * nz);
  std::array<float, tile * tile> t{};  // t[kk * tile + ii]: z-row kk, x-value ii
  for (std::size_t i0 = 0; i0 < nx; i0 += group) {
    // Fewer than 16 when nx is only 8 or when the group was halved; the loops below therefore have
    // a variant for a full tile and one for a partial one.
    const std::size_t ni = std::min(group, nx - i0);
    // Each record carries its data length, without the marks, at both ends. Record r of the group
    // belongs to x-value r / ny and to j = r % ny.
    for (std::size_t r = 0; r < ni * ny; ++r) {
      put_u32(buffer.data() + r * record_bytes, mark);
      put_u32(buffer.data() + (r + 1) * record_bytes - 4, mark);
    }
    for (std::size_t j = 0; j < ny; ++j)
      for (std::size_t k0 = 0; k0 < nz; k0 += tile) {
        const std::size_t nk = std::min(tile, nz - k0);
        for (std::size_t kk = 0; kk < nk; ++kk) {
          // Point (i, j, k) of the map is at i + nx * (j + ny * k), so ni neighbouring x-values
          // are contiguous here and are copied as one run.
          const float* run = rho.data() + i0 + nx * (j + ny * (k0 + kk));
          // A hint to load the same row of the next tile, 16 planes further on; it has no effect
          // on the result and is given only when another tile follows.
          if (k0 + tile < nz) __builtin_prefetch(run + tile * nx * ny);
          float* row = t.data() + kk * tile;
          if (ni == tile)
            for (std::size_t ii = 0; ii < tile; ++ii) row[ii] = run[ii];
          else
            for (std::size_t ii = 0; ii < ni; ++ii) row[ii] = run[ii];
        }
        for (std::size_t ii = 0; ii < ni; ++ii) {
          // The record number within the group is ii * ny + j. The 4 steps over the leading mark
          // and 4 * k0 over the z-values of earlier tiles, so successive tiles continue the same
          // record.
          std::uint8_t* values = buffer.data() + (ii * ny + j) * record_bytes + 4 + 4 * k0;
          if (nk == tile)
            for (std::size_t kk = 0; kk < tile; ++kk)
              put_u32(values + 4 * kk, std::bit_cast<std::uint32_t>(t[kk * tile + ii]));
          else
            for (std::size_t kk = 0; kk < nk; ++kk)
              put_u32(values + 4 * kk, std::bit_cast<std::uint32_t>(t[kk * tile + ii]));
        }
      }
    out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(ni * ny * record_bytes));
  }
}

// ------------------------------------------------------------ helpers of the run
std::string stem_of(const std::string& name) {
  // Cuts at the first dot but keeps it, so callers append an extension without one: "ca.inp" gives
  // "ca.", and adding "pks" gives "ca.pks".
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot + 1);
}

float cpu_seconds() { return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC); }

}  // namespace

// ============================================================ staged outputs
std::string staging_name(std::string_view target) { return std::string(target) + ".tmp"; }

bool commit_staged(std::string_view target) {
  std::error_code ec;
  // The finished file takes the target's name only here, so an earlier file of that name stays
  // untouched while the new one is being written.
  std::filesystem::rename(staging_name(target), std::string(target), ec);
  if (ec) std::filesystem::remove(staging_name(target), ec);
  return !ec;
}

// ============================================================ steps
void init_var(fourier_state& fs) {
  // Starts from a fresh state, so one passed in by a caller carries nothing over from an earlier
  // run. The atom list needs its own allocation afterwards, because add_atom relies on room for
  // max_atoms entries.
  fs = fourier_state{};
  fs.map_box = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  atom_module::deallocate_atom_list(fs.atoms);
  atom_module::allocate_atom_list(max_atoms, fs.atoms);
  fs.atoms.natoms = 0;
}

void getinfo_command(fourier_state& fs, std::span<const std::string> args) {
  fs.err = false;
  std::string input, listing;
  if (args.size() > 2) {
    fail_console(fs, "Wrong arguments in command line");
    return;
  }
  if (args.empty() || fortio::trim(args[0]).empty()) {
    four_info::print_header();
    four_host::host& terminal = four_host::current_host();
    terminal.prompt(" Input Data File (.inp): ");
    // A terminal that gives no answer is treated like an empty reply. For the input name this ends
    // the run without a further message; for the listing name it leads to the default.
    if (!terminal.answer(input)) input.clear();
    if (fortio::trim(input).empty()) {
      fs.err = true;
      return;
    }
    terminal.prompt(" Output Data File (.out): ");
    if (!terminal.answer(listing)) listing.clear();
  } else {
    input = args[0];
    if (args.size() == 2) listing = args[1];
  }
  input = fortio::trim(fortio::adjustl(input));
  listing = fortio::trim(fortio::adjustl(listing));
  // This must come before stem_of, so that the stem ends in a dot. "ca" becomes "ca.inp", and the
  // other names follow as "ca.fout", "ca.pks", "ca.bin" and "ca.fou".
  if (input.find('.') == std::string::npos) input += ".inp";
  const std::string stem = stem_of(input);
  if (listing.empty()) listing = stem + "fout";
  else if (listing.find('.') == std::string::npos) listing += ".fout";
  const std::string names[5] = {input, listing, stem + "pks", stem + "bin", stem + "fou"};
  // All five names are checked, not just the typed ones, since an added extension can take a
  // derived name over the limit. Nothing is stored until they all fit.
  for (const std::string& n : names)
    if (n.size() > name_len) {
      fail_console(fs, "The file name is longer than " + std::to_string(name_len) + " characters: " + n);
      return;
    }
  fs.input_file = fortio::fixlen(names[0], name_len);
  fs.listing_file = fortio::fixlen(names[1], name_len);
  fs.peaks_file = fortio::fixlen(names[2], name_len);
  fs.binary_file = fortio::fixlen(names[3], name_len);
  fs.reflection_file = fortio::fixlen(names[4], name_len);
}

void open_files(fourier_state& fs) {
  fs.err = false;
  const std::string input = fortio::trim(fs.input_file);
  if (!fortio::file_exists(input)) return fail_console(fs, "Input Control File does not exist");
  if (!fortio::open(lun_inp, input, fortio::file_status::old, fortio::file_position::rewind,
                    fortio::file_action::read)
           .ok())
    return fail_console(fs, "Opening the Input Control File: " + input);
  // The listing is written under its staging name and gets its own name in close_files. From here
  // on, messages can go to lun_out.
  if (!fortio::open(lun_out, staging_name(fortio::trim(fs.listing_file)), fortio::file_status::replace,
                    fortio::file_position::asis, fortio::file_action::write)
           .ok())
    fail_console(fs, "Opening the Output File");
}

void load_data(fourier_state& fs) {
  fs.err = false;
  // The loop ends at the first error, at "end" or at the end of the file. Directives may come in
  // almost any order, so whatever depends on several of them waits until after the loop or for
  // testing_data.
  while (!fs.err) {
    std::string line;
    const fortio::io_status st = fortio::read_record(lun_inp, line);
    if (st.end()) break;
    if (!st.ok()) {
      fail(fs, "Reading instructions on Input File");
      break;
    }
    line = fortio::trim(fortio::adjustl(fortio::fixlen(line, 80)));
    if (line.empty() || line[0] == '!') continue;
    // Directives therefore compare keys and sub-keys in lower case only. This changes the whole
    // line, including what follows the key.
    string_utilities::lcase(line);
    // Four characters decide, so "titl" and "title" are the same directive, while rest begins
    // after the whole first word. Shorter keys are padded, hence the blank in "end ".
    const std::string key = key_of(line);
    const std::string rest = cut_word(line).rest;
    if (key == "end ") break;
    if (key == "titl") directive_title(fs, rest);
    else if (key == "cell") directive_cell(fs, rest);
    else if (key == "f000") directive_f000(fs, rest);
    else if (key == "spgr") directive_spgr(fs, rest);
    else if (key == "atom") directive_atom(fs, rest);
    else if (key == "four") directive_four(fs, rest);
    else if (key == "tran") directive_tran(fs, rest);
    else if (key == "refl") directive_refl(fs, rest);
    else if (key == "grid") directive_grid(fs, rest);
    else if (key == "form") directive_form(fs, rest);
    else if (key == "file") directive_file(fs, rest);
    else if (key == "scan") directive_scan(fs, rest);
    else if (key == "list") directive_list(fs, rest);
    else fail(fs, "Unknown command name: " + key);
  }
  // Done after the loop because the space group line may come after the atom lines.
  if (fs.spacegroup_given)
    for (int i = 1; i <= fs.atoms.natoms; ++i)
      fs.atoms.atom(i).mult = crystallographic_symmetry::get_multip_pos(fs.atoms.atom(i).x, fs.spacegroup);
}

void testing_data(fourier_state& fs) {
  fs.err = false;
  if (!fs.cell_given) return fail(fs, "You must provide cell parameters");
  if (!fs.spacegroup_given) return fail(fs, "You must provide the symbol of the Space Group");
  // The atom file is read only now, when cell and space group are known to be present. Its atoms
  // get their multiplicity and occupancy in the block below, as those from atom lines do.
  if (fs.data_files >= 2) {
    read_atom_file(fs);
    if (fs.err) return;
  }
  if (fs.atoms_given && fs.atoms.natoms > 0) {
    for (int i = 1; i <= fs.atoms.natoms; ++i) {
      atom_module::atom_type& a = fs.atoms.atom(i);
      a.mult = crystallographic_symmetry::get_multip_pos(a.x, fs.spacegroup);
      a.occ = crystallographic_symmetry::get_occ_site(a.x, fs.spacegroup);
    }
  }
  if (!fs.synthesis_given) return fail(fs, "You need give the type of Fourier synthesis");
  if (fs.data_files != 1 && fs.data_files != 3) return fail(fs, "You must provide a Reflections File");
  fs.nref = 0;
  if (!fs.format_given) fs.columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  // The check is needed because column_index returns 0 for a missing column, which would turn
  // every reflection into one with a zero index.
  if (fs.columns[col_h] == 0 || fs.columns[col_k] == 0 || fs.columns[col_l] == 0) {
    fortio::close(lun_fou);
    return fail(fs, "No defined HKL-index");
  }
  read_reflection_file(fs);
  // Limits and grid are worked out from whatever reflections were read, even after a reading
  // error; the error is then combined with the result, so it still ends the run.
  const bool reading_failed = fs.err;
  limits_and_grid(fs);
  fs.err = fs.err || reading_failed;
}

void generate_filebin(fourier_state& fs) {
  fs.err = false;
  const std::string target = fortio::trim(fs.binary_file);
  const std::string temp = staging_name(target);
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  if (!out) return fail(fs, "Opening the Binary File");

  const record atoms = maps_calculations::atom_images(fs.atoms);
  maps_calculations::map_file_names names;
  names.files = {fs.input_file, fs.binary_file, fs.reflection_file, fs.atom_file};
  names.columns = fs.columns;
  names.list_option = fs.list_option;
  names.dmin = fs.dmin;
  names.dmax = fs.dmax;
  const maps_calculations::map_file_synthesis synthesis{fs.f000, fs.scale, fs.synthesis_type, fs.smin,
                                                        fs.smax, fs.nsig,  fs.npeaks_found};
  const maps_calculations::map_file_grid grid{fs.grid, fs.rho_min, fs.rho_max, fs.map_box, fs.map_step,
                                              fs.rho_average, fs.rho_sigma};
  maps_calculations::write_map_head(out, fs.title, title_len, release, fs.cell, fs.spacegroup_symbol, fs.spacegroup,
                                    fs.atoms.natoms, atoms, names, synthesis, grid);
  // The grid dimensions are widened to size_t before any product, so the index arithmetic over the
  // whole map is not done in int.
  const std::size_t nx = static_cast<std::size_t>(fs.grid[0]), ny = static_cast<std::size_t>(fs.grid[1]),
                    nz = static_cast<std::size_t>(fs.grid[2]);
  // The records of the density, one per (i, j) with its nz values along z,
  // in the file i outer, j inner, all of one length (framed by their length
  // marks as write_sequential_record frames a record). The map holds x
  // fastest, so the file is its transpose in x and z: it is made for a group
  // of i at a time (a cache line of the map's x-runs), tile by tile of z, into
  // one buffer that holds the group's records in file order and goes out in
  // one write.
  write_density_records(out, fs.rho, nx, ny, nz);
  // The two records, a count and then the atoms merged with the peaks, exist only when peaks were
  // found. npeaks_found is also passed to the head of the file, written earlier.
  if (fs.npeaks_found > 0) {
    atom_module::atom_list_type merged;
    four_info::merged_atoms_peaks(fs, merged);
    put_record(out, count_record(merged.natoms));
    put_record(out, maps_calculations::atom_images(merged));
    atom_module::deallocate_atom_list(merged);
  }
  // Closed before the stream is tested, because buffered data may fail to reach the disk only at
  // this point. The one test covers all the writes above.
  out.close();
  if (!out) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return fail(fs, "Writing the Binary File");
  }
  if (!commit_staged(target)) fail(fs, "Writing the Binary File");
}

void deallocating_array(fourier_state& fs) {
  // Swapping with an empty vector releases the memory, whereas clear() would keep the capacity.
  std::vector<float>().swap(fs.rho);
  std::vector<peak_row>().swap(fs.peaks);
}

void close_files(fourier_state& fs) {
  // After an early stop some of these units may still be open and others never opened, so each is
  // tested first.
  for (int unit : {lun_inp, lun_fou, lun_atm, lun_pks})
    if (fortio::is_open(unit)) fortio::close(unit);
  // The listing must be closed before it is renamed. If it was never opened there is nothing to
  // rename; a failed run that did open it still gets its listing.
  if (fortio::is_open(lun_out)) {
    fortio::close(lun_out);
    const std::string target = fortio::trim(fs.listing_file);
    if (!commit_staged(target)) {
      io_messages::error_message("Writing the Output File: " + target);
      fs.output_failed = true;
    }
  }
}

int fourier_main(std::span<const std::string> args) {
  fourier_state fs;
  return fourier_main(args, fs);
}

int fourier_main(std::span<const std::string> args, fourier_state& fs) {
  init_var(fs);
  getinfo_command(fs, args);
  fs.cpu_start = cpu_seconds();
  if (!fs.err) {
    using step = void (*)(fourier_state&);
    // The order is fixed: load_data reads the unit that open_files opened, testing_data checks
    // what the directives stored and sets the grid, and the transform comes last. The first step
    // that raises fs.err ends the sequence.
    const step steps[] = {open_files, load_data, testing_data, four_fft::do_fft};
    for (step s : steps) {
      s(fs);
      if (fs.err) break;
    }
    // The peak search comes before the listing and the binary file, because both make use of the
    // peaks found.
    if (!fs.err && fs.peaks_requested == 1) four_peaks::searching_peaks(fs);
    if (!fs.err) four_info::print_info(fs, lun_out);
    if (!fs.err && fs.binary_requested == 1) generate_filebin(fs);
  }
  const bool failed = fs.err || fs.output_failed;
  // Put back into fs.err so that print_final sees the outcome of the whole run, including a failed
  // output.
  fs.err = failed;
  // The map and the peaks are gone after this line, so print_final can use only what else is left
  // in fs.
  deallocating_array(fs);
  fs.cpu_end = cpu_seconds();
  // The summary goes to the listing if it was opened and otherwise to the terminal. It has to be
  // written before close_files closes that unit.
  const bool listing_open = fortio::is_open(lun_out);
  four_info::print_final(fs, listing_open ? std::optional<int>(lun_out) : std::nullopt);
  close_files(fs);
  // output_failed is read again because close_files may set it after failed was worked out.
  return (failed || fs.output_failed) ? 1 : 0;
}

// ============================================================ reading the map file back
std::vector<std::vector<std::uint8_t>> read_unformatted_records(std::string_view file) {
  // The record framing is left entirely to fortio; the bytes are handed back without being
  // interpreted here.
  return fortio::read_sequential_records(file);
}

}  // namespace four_operations
