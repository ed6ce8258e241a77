/*
 * Turns the line-based input text into the shared values of fourier_input and gmapsyn_state, and
 * turns those values back into such a text. On reading, lee_datos first puts its fields at start
 * values, read_directives then fills them line by line, and the atoms collected on the way go into
 * the atom list last. On saving, fourier_filesave settles the names, sends the text through
 * write_input and reports the result in the flags of gmapsyn_state. planned_map_name applies the
 * same line rules to a file but leaves the shared values alone, so a change to the rules for "file
 * bin" or "end" has to be made in both readers.
 */
#include "gmapsyn_fourier.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "TSLB_chem_scatt.h"
#include "TSLB_io_mess.h"
#include "TSLB_string_util.h"
#include "fortio_format.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_text.h"
#include "winteracter.h"

namespace gmapsyn_fourier {

using namespace gmapsyn_parametros;
using gmapsyn_text::numbers;
using gmapsyn_text::read_numbers;
using gmapsyn_text::trim;

namespace {

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
bool blank(const std::string& s) { return trim(s).empty(); }

// The first word of the text and the rest after it, leading blanks removed.
std::string first_word(const std::string& s) {
  const std::string t = trim(s);
  return t.substr(0, t.find(' '));
}
// Calls can be nested to step through a line: cut("file bin map") is "bin map", and cut of that is
// "map". A single word gives an empty text.
std::string cut(const std::string& s) {
  const std::string t = trim(s);
  const auto p = t.find(' ');
  return p == std::string::npos ? std::string() : trim(t.substr(p));
}


std::string with_default_ext(std::string name, const char* ext) {
  name = trim(name);
  // A dot anywhere in the name counts as an extension: "map" becomes "map.bin", while "map.grd"
  // stays as it is.
  if (name.find('.') == std::string::npos) name += ext;
  return name;
}

// A number right-aligned in w columns with d decimals, as Fw.d; a value that
// would touch its neighbour or overflow the field keeps all its digits behind
// one blank.
std::string fixed(double x, int w, int d) {
  // With F8.4, 12.5 gives " 12.5000" and is taken as it is. 100 gives "100.0000", which fills all
  // eight columns, so it is edited again without a width and becomes " 100.0000".
  const std::string t = fortio::edit("F" + std::to_string(w) + "." + std::to_string(d), x);
  if (t[0] == ' ') return t;
  return " " + fortio::edit("F0." + std::to_string(d), x);
}
std::string integer(int k, int w) {
  std::string t = std::to_string(k);
  // The comparison is strict so that at least one blank comes before the number: in 4 columns 64
  // gets two blanks, and 1234 becomes " 1234".
  if (static_cast<int>(t.size()) < w) return std::string(w - t.size(), ' ') + t;
  return " " + t;
}
std::string padded(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : s + std::string(w - s.size(), ' ');
}

// The place of a name in this table is its index in fourier_input.columns, so the order must not
// change. Single letters are padded to two characters because read_directives compares exactly
// two.
const char* const column_names[9] = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};

// Runs the directives of the stream into the values; false on a bad one.
bool read_directives(std::istream& in, std::vector<atom_module::atom_type>& buffer) {
  auto& f = fourier_input;
  auto& s = gmapsyn_state;
  bool limit_told = false;
  std::string raw;
  while (std::getline(in, raw)) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '!') continue;
    line = lower(line);
    // Four letters decide, so "titl" and "title" are the same directive. A line whose key matches
    // no branch is passed over without an error.
    const std::string key = line.substr(0, 4);
    const std::string arg = cut(line);
    if (key == "titl") {
      f.title = arg.empty() ? " !****  Fourier Maps Calculations Program ****!" : arg.substr(0, 80);
    } else if (key == "cell") {
      const numbers n = read_numbers(arg);
      // Any other count of numbers leaves the cell as it was, and the reading goes on.
      if (n.n == 6) {
        for (int k = 0; k < 3; ++k) {
          f.cell.cell[k] = n.v[k];
          f.cell.ang[k] = n.v[k + 3];
        }
      }
    } else if (key == "f000") {
      const numbers n = read_numbers(arg);
      // No number clears f000, one sets it, two set the scale as well; with three or more the line
      // changes nothing.
      if (n.n == 0) f.f000 = 0.0f;
      if (n.n == 1 || n.n == 2) f.f000 = n.v[0];
      if (n.n == 2) f.scale = n.v[1];
    } else if (key == "spgr") {
      f.spgr_symbol = upper(arg.substr(0, 12));
    } else if (key == "atom") {
      const std::string label = first_word(arg);
      // A first word that reads as a number means that the label was left out: "atom 0.1 0.2 0.3"
      // is refused here rather than taking 0.1 as the label.
      if (read_numbers(label).n >= 1) return false;
      const numbers n = read_numbers(cut(arg));
      if (n.n < 3) return false;
      // Atoms beyond the limit are dropped without failing the read, and limit_told keeps the
      // message to one for the whole input.
      if (static_cast<int>(buffer.size()) < max_atoms) {
        atom_module::atom_type a;
        a.lab = label.substr(0, 4);
        scattering_chemical_tables::get_chemsymb(a.lab, a.chem_symb);
        a.active = true;
        a.x = {n.v[0], n.v[1], n.v[2]};
        // Zero stands for an occupancy that was not given; write_input leaves such a value out, so
        // the line keeps its form when saved.
        a.occ = n.n >= 4 ? n.v[3] : 0.0f;
        buffer.push_back(a);
      } else if (!limit_told) {
        io_messages::info_message("The maximum number of atoms is " + std::to_string(max_atoms));
        limit_told = true;
      }
    } else if (key == "four") {
      // Four letters are compared here too, which lets the longer words of write_input, such as
      // "difference" and "patterson", be read back. An unknown word keeps the synthesis chosen
      // before.
      const std::string w = first_word(arg).substr(0, 4);
      if (w == "fobs") f.synthesis = 1;
      else if (w == "fcal") f.synthesis = 2;
      else if (w == "diff") f.synthesis = 3;
      else if (w == "patt") {
        const std::string p = first_word(cut(arg)).substr(0, 4);
        if (p == "fosq") f.synthesis = 4;
        else if (p == "fcsq") f.synthesis = 5;
      } else if (w == "aabb" || w == "user") f.synthesis = 6;
    } else if (key == "tran") {
      if (first_word(arg).substr(0, 4) != "matr") continue;
      const numbers n = read_numbers(cut(arg));
      int row = 0;
      // The matrix comes in one of three forms: nine numbers on this line, the first row here and
      // two rows below, or all three rows below. Nine numbers are taken row by row, so the sixth,
      // v[5], goes to row 1, column 2. Other counts leave the matrix alone.
      if (n.n == 9) {
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) f.transform[r][c] = n.v[3 * r + c];
        continue;
      }
      if (n.n == 3) {
        f.transform[0] = {n.v[0], n.v[1], n.v[2]};
        row = 1;
      } else if (n.n != 0) {
        continue;
      }
      for (; row < 3; ++row) {
        std::string next;
        // These rows are taken straight from the stream, past the skipping of blank and "!" lines
        // above, so each following line must hold exactly three numbers.
        if (!std::getline(in, next)) return false;
        const numbers m = read_numbers(trim(next));
        if (m.n != 3) return false;
        f.transform[row] = {m.v[0], m.v[1], m.v[2]};
      }
    } else if (key == "refl") {
      const std::string sub = first_word(arg).substr(0, 4);
      const numbers n = read_numbers(cut(arg));
      if (sub == "sran") {
        if (n.n != 2) return false;
        f.s_min = n.v[0];
        f.s_max = n.v[1];
        // The two limits may come in either order: "sran 0.8 0.1" ends as s_min 0.1 and s_max 0.8.
        if (n.v[1] <= n.v[0]) std::swap(f.s_min, f.s_max);
      } else if (sub == "smax" || sub == "smin" || sub == "sigm") {
        if (n.n != 1) return false;
        (sub == "smax" ? f.s_max : sub == "smin" ? f.s_min : f.sigma_cut) = n.v[0];
      }
    } else if (key == "grid") {
      const numbers n = read_numbers(arg);
      if (n.n != 3) return false;
      f.grid = {n.i[0], n.i[1], n.i[2]};
    } else if (key == "form") {
      std::istringstream words(arg);
      std::string w;
      // A later "form" line replaces an earlier one completely, as the positions are cleared
      // first.
      f.columns.fill(0);
      int i = 0;
      while (words >> w && i < 15) {
        // Unknown words are counted too, which keeps the positions right: in "h k l x fo" the name
        // fo gets column 5. Zero means that the column is absent.
        ++i;
        // Cutting and padding to two characters makes "phase" match "ph" and "h" match "h ".
        const std::string two = padded(w.substr(0, 2), 2);
        for (int j = 0; j < 9; ++j)
          if (two == column_names[j]) f.columns[j] = i;
      }
      if (i == 0) return false;
    } else if (key == "file") {
      // "bin" and "fou" are whole words; "atom" its first four letters
      const std::string word = first_word(arg);
      const std::string name = cut(arg);
      if (word == "bin") {
        // The map is asked for even when no name follows; binary_file is then left as it is.
        f.binary_output = true;
        if (!name.empty()) s.binary_file = with_default_ext(first_word(name), ".bin");
      } else if (word == "fou") {
        f.reflection_file = first_word(name);
      } else if (word.substr(0, 4) == "atom") {
        f.atom_file = first_word(name);
      }
    } else if (key == "scan") {
      const numbers n = read_numbers(arg);
      if (n.n != 1) return false;
      f.n_peaks = n.i[0];
      f.peak_search_on = true;
    } else if (key == "list") {
      const std::string sub = first_word(arg).substr(0, 4);
      if (sub == "atom") {
        // The option combines two choices: 1 is the atom list, 2 the distances, 3 both. Adding
        // atoms turns 0 into 1 and 2 into 3; the "dist" branch does the same the other way round,
        // so the order of the two lines does not matter.
        f.list_option = f.list_option <= 1 ? 1 : 3;
      } else if (sub == "dist") {
        const numbers n = read_numbers(cut(arg));
        if (n.n != 0 && n.n != 2) return false;
        f.list_option = (f.list_option == 0 || f.list_option == 2) ? 2 : 3;
        if (n.n == 2) {
          f.d_min = n.v[0];
          f.d_max = n.v[1];
          if (n.v[1] <= n.v[0]) std::swap(f.d_min, f.d_max);
        }
      }
    } else if (line == "end" || line.rfind("end ", 0) == 0) {
      // What follows the end line stays unread in the stream.
      return true;
    }
  }
  // The loop stops at the end of the file as well as on a read error, and bad() tells them apart.
  // A file without an "end" line is accepted.
  if (in.bad()) {
    io_messages::error_message("Reading instructions on Input File");
    return false;
  }
  return true;
}

}  // namespace

// The title is not reset here, so it keeps the value it had when the input gives none;
// init_var_prog is what puts it at its default.
void lee_datos(std::istream& in) {
  auto& f = fourier_input;
  auto& s = gmapsyn_state;
  s.error_flag = false;
  f.f000 = 0.0f;
  f.scale = 1.0f;
  f.synthesis = 1;
  f.s_min = f.s_max = f.sigma_cut = 0.0f;
  f.cell.cell = {0, 0, 0};
  f.cell.ang = {0, 0, 0};
  f.spgr_symbol.clear();
  f.grid = {0, 0, 0};
  f.columns.fill(0);
  s.binary_file.clear();
  f.reflection_file.clear();
  f.atom_file.clear();
  f.n_peaks = 0;
  f.peak_search_on = f.binary_output = false;
  f.list_option = 0;
  f.d_min = f.d_max = 0.0f;
  std::vector<atom_module::atom_type> buffer;
  // A failed read does not return early: the atoms collected before the bad directive still reach
  // the list below.
  if (!read_directives(in, buffer)) s.error_flag = true;
  if (!buffer.empty()) {
    atom_module::allocate_atom_list(static_cast<int>(buffer.size()), f.atoms);
    // The atom list counts from 1, the buffer from 0.
    for (std::size_t k = 0; k < buffer.size(); ++k) f.atoms.atom(static_cast<int>(k) + 1) = buffer[k];
    f.atoms.natoms = static_cast<int>(buffer.size());
  }
}

// The heading and separator lines do no harm when the text is read back, because read_directives
// trims each line and skips those that are blank or start with "!".
void write_input(std::ostream& out) {
  const auto& f = fourier_input;
  out << " !---- Title ----!\n";
  out << " Title  " << padded(f.title, 80) << "\n \n";
  out << " !---- Cell Parameters ----!\n";
  out << " Cell ";
  for (int k = 0; k < 3; ++k) out << fixed(f.cell.cell[k], 8, 4);
  for (int k = 0; k < 3; ++k) out << fixed(f.cell.ang[k], 8, 2);
  out << "\n \n";
  out << " !---- Space Group ----!\n";
  out << " Spgr " << padded(f.spgr_symbol, 20) << "\n \n";
  // The atom file takes precedence: when one is named, the atoms held in memory are not written.
  if (!blank(f.atom_file)) {
    out << " !---- Atoms file ----!\n";
    out << " File atom " << padded(f.atom_file, 150) << "\n \n";
  } else if (f.atoms.natoms > 0) {
    out << " !---- Atoms list ----!\n";
    for (int k = 1; k <= f.atoms.natoms; ++k) {
      const auto& a = f.atoms.atom(k);
      // Padding and then cutting gives a label of exactly four characters, which keeps the
      // coordinates in line.
      out << " Atom  " << padded(a.lab, 4).substr(0, 4);
      for (float x : a.x) out << fixed(x, 8, 4);
      if (a.occ > 0.0f) out << fixed(a.occ, 8, 3);
      out << "\n";
    }
    out << " \n";
  }
  out << " !---- Fourier Calculations ----!\n";
  static const char* const synth[7] = {"fobs", "fcalc", "difference", "patterson fosq",
                                       "patterson fcsq", "aabb", "user"};
  if (f.synthesis >= 1 && f.synthesis <= 7) out << " Fourier " << synth[f.synthesis - 1] << "\n";
  if (f.grid[0] > 0 && f.grid[1] > 0 && f.grid[2] > 0)
    out << " Grid " << integer(f.grid[0], 4) << integer(f.grid[1], 4) << integer(f.grid[2], 4) << "\n";
  out << " F000 " << fixed(f.f000, 10, 4) << fixed(f.scale, 10, 4) << "\n";
  // Both limits near zero mean no limit. Leaving the line out reads back the same, since lee_datos
  // starts them at zero.
  if (std::fabs(f.s_min) > 0.0001f || std::fabs(f.s_max) > 0.0001f)
    out << " Reflec Srange " << fixed(f.s_min, 10, 4) << fixed(f.s_max, 10, 4) << "\n";
  if (std::fabs(f.sigma_cut) > 0.0001f) out << " Reflec Sigma " << fixed(f.sigma_cut, 10, 4) << "\n";
  out << " \n";
  out << " !---- Files Information ----!\n";
  if (f.binary_output) out << " File bin \n";
  out << " File fou " << trim(f.reflection_file) << "\n";
  std::string form;
  // The outer loop runs over the positions, so the names come in the order of the data columns and
  // not of the table: k in column 1 and h in column 2 give "k h".
  for (int c = 1; c <= 9; ++c)
    for (int j = 0; j < 9; ++j)
      if (f.columns[j] == c) form += std::string(column_names[j]) + " ";
  if (form.empty()) form = "h k l fo fc phase";
  // single letters carry their own blank; pairs get one, so every name is
  // followed by exactly one blank
  std::string text;
  for (std::size_t k = 0; k < form.size(); ++k)
    if (!(form[k] == ' ' && !text.empty() && text.back() == ' ')) text += form[k];
  out << " Form " << trim(text) << "\n \n";
  if (f.list_option != 0) {
    out << " !---- Additional List ----!\n";
    // Option 3 writes both lines, which read_directives joins into 3 again.
    if (f.list_option == 1 || f.list_option == 3) out << " List atom\n";
    if (f.list_option == 2 || f.list_option == 3)
      out << " List dist " << fixed(f.d_min, 7, 3) << fixed(f.d_max, 7, 3) << "\n";
    out << " \n";
  }
  if (f.n_peaks != 0) {
    out << " !---- Search Peaks ----!\n";
    out << " Scan " << integer(f.n_peaks, 6) << "\n \n";
  }
  out << " !---- End of Directives ----!\n";
  out << " End \n";
}

void fourier_filesave() {
  auto& s = gmapsyn_state;
  auto& f = fourier_input;
  static std::string previous;
  s.cancelled = false;
  s.error_flag = false;
  std::string name;
  if (s.file_kind == 0) {
    name = s.input_file;
  } else if (s.file_kind == 1) {
    // The proposed name follows the map up to its first dot: "quartz.bin" gives "quartz.inp", and
    // a name without a dot gets one.
    const auto p = s.binary_file.find('.');
    name = (p == std::string::npos ? s.binary_file + "." : s.binary_file.substr(0, p + 1)) + "inp";
  } else {
    name = previous;
  }
  // The selector receives the proposal in name and hands the choice back in it. Cancelling returns
  // before any name or file is touched.
  if (!winteracter::select_save_file("Fourier Input File|*.inp|", "Save Input Data", name)) {
    s.cancelled = true;
    return;
  }
  // the selector made the file's folder current: the name is held without it
  s.input_file = with_default_ext(std::filesystem::path(trim(name)).filename().string(), ".inp");
  previous = s.input_file;
  // This runs between choosing the input's folder and opening the file by its bare name. It works
  // because select_data_file puts the current folder back before it returns.
  if (blank(f.reflection_file))
    f.reflection_file = with_default_ext(
        select_data_file("Fourier Reflections File|*.fou|", "Load Reflections File"), ".fou");
  std::ofstream out(s.input_file, std::ios::trunc);
  if (!out) {
    io_messages::error_message("Cannot open the input file");
    s.error_flag = true;
    return;
  }
  write_input(out);
  // The close comes before the test because buffered text may reach the disk only then, and a
  // failure shows up in the stream state.
  out.close();
  if (!out) {
    // a file cut short (a full disk) is not run
    io_messages::error_message("Cannot write the input file " + s.input_file);
    s.input_saved = false;
    s.error_flag = true;
    return;
  }
  s.input_saved = true;
}

std::string select_data_file(const std::string& filter, const std::string& title) {
  // fourier runs in the input's folder: a file elsewhere keeps its folder
  const std::filesystem::path here = std::filesystem::current_path();
  const auto& s = gmapsyn_state;
  std::string name = blank(s.work_folder) ? std::string() : trim(s.work_folder) + s.dir_separator;
  const bool chosen = winteracter::select_open_file(filter, title, name);
  // The folder is restored before the result is looked at, so a cancelled selector leaves it
  // unchanged as well.
  winteracter::change_folder(here.string());
  if (!chosen) return {};
  std::filesystem::path p(trim(name));
  if (p.has_parent_path() && p.parent_path() == here) p = p.filename();
  return p.string();
}

// A file that cannot be opened ends the loop at once and gives a blank name, just as an input that
// asks for no map does.
std::string planned_map_name(const std::string& input_file) {
  std::ifstream in(input_file);
  std::string raw, name;
  bool wanted = false;
  while (std::getline(in, raw)) {
    std::string line = lower(trim(raw));
    if (line.empty() || line[0] == '!') continue;
    if (line == "end" || line.rfind("end ", 0) == 0) break;
    if (line.substr(0, 4) != "file" || first_word(cut(line)) != "bin") continue;
    wanted = true;
    const std::string n = first_word(cut(cut(line)));
    // The last name given wins; a later "file bin" without a name does not erase it.
    if (!n.empty()) name = with_default_ext(n, ".bin");
  }
  if (!wanted) return {};
  if (!name.empty()) return name;
  const auto p = input_file.find('.');
  return (p == std::string::npos ? input_file + "." : input_file.substr(0, p + 1)) + "bin";
}

}  // namespace gmapsyn_fourier
