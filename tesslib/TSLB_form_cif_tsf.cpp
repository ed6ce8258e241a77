// io_formats: the keyword structure file (.tsf). Line readers for the cell,
// atom and tensor lines, keyword readers searching a range of lines, the atom
// and point lists, and the structure reader of one phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_form_cif.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace io_formats {

namespace {

// Both halves of the error pair are set together, and the message replaces whatever an earlier
// failure left there. It is cut or blank-padded to 150 characters.
void set_error(std::string_view message) {
  err_form = true;
  err_form_mess = fortio::fixlen(message, 150);
}

// The padding matters as much as the cut: comparisons with a keyword see a fixed width, and a
// caller can index up to n - 1 even when the word is shorter.
std::string head(std::string_view text, std::size_t n) { return fortio::fixlen(text, n); }

// The text left-adjusted, cut or padded to n characters, upper-cased.
std::string left_upper(std::string_view text, std::size_t n) {
  return string_utilities::u_case(fortio::fixlen(fortio::adjustl(text), n));
}

constexpr int max_atom_values = 10;  // numbers taken from an atom line
constexpr std::size_t atom_number_text = 128;  // characters after the symbol word
constexpr int max_phase_lines = 21;            // phase blocks that can be read

// The first blank-separated word of rest, cut off it (rest stays
// left-adjusted); the word at its natural length.
std::string next_word(std::string& rest) {
  std::string word;
  string_utilities::cutst(rest, nullptr, &word);
  return word;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Formal charge written into a symbol word: "Fe3+", "Fe+3", "O2-", "O-2", "K+1".
float charge_from_symbol(std::string_view word) {
  // Five characters are kept so that positions 1 to 5 exist even for a word as short as "K".
  // Positions in this function count from 1, hence the p - 1.
  const std::string s = head(word, 5);
  auto digit_at = [&](int p) { return is_digit(s[p - 1]) ? s[p - 1] - '0' : 0; };
  // The digit is sought beside the sign. "Fe3+" has its sign at 4 and "O-2" at 2, and both read
  // character 3. A sign at 3 can have the digit on either side: character 2 wins if it is a digit,
  // as in "O2-", otherwise character 4 is read, as in "Fe+3". A sign at 1 or 5, or one without a
  // digit in the place looked at, gives 0.
  auto digit_around = [&](int p) {
    switch (p) {
      case 2:
      case 4:
        return digit_at(3);
      case 3:
        return is_digit(s[1]) ? digit_at(2) : digit_at(4);
      default:
        return 0;
    }
  };
  // The plus sign is tried first, so it decides for a word that holds both signs.
  const int plus = fortio::index(s, "+");
  if (plus > 0) return static_cast<float>(digit_around(plus));
  const int minus = fortio::index(s, "-");
  if (minus > 0) return -static_cast<float>(digit_around(minus));
  return 0.0f;
}

// Line k of lines (1-based), left-adjusted and upper-cased, its first n characters.
std::string key_of(std::span<const std::string> lines, int k, std::size_t n) {
  // Requires 1 <= k <= lines.size(). The index is not checked here, so the callers bound k before
  // the call.
  return left_upper(lines[static_cast<std::size_t>(k - 1)], n);
}

// A copy of the lines with every tab turned into a blank.
std::vector<std::string> without_tabs(std::span<const std::string> lines) {
  std::vector<std::string> out(lines.begin(), lines.end());
  for (std::string& l : out) std::replace(l.begin(), l.end(), '\t', ' ');
  return out;
}

std::string without_tabs(std::string_view line) {
  std::string out(line);
  std::replace(out.begin(), out.end(), '\t', ' ');
  return out;
}

// The operator texts of the "Symm" lines (first word, any case) of a range.
std::vector<std::string> symm_texts(std::span<const std::string> lines, int first, int last) {
  std::vector<std::string> out;
  const int top = static_cast<int>(std::min<long long>(last, static_cast<long long>(lines.size())));
  // The range is clipped to the lines that exist: first may lie below 1 and last past the end, and
  // an inverted range gives an empty result.
  for (int i = std::max(first, 1); i <= top; ++i) {
    std::string rest = fortio::adjustl(lines[static_cast<std::size_t>(i - 1)]);
    // The blank in fifth place keeps a longer word such as "Symmetry" from matching. A bare "Symm"
    // matches through the padding and is then dropped below because no text follows it.
    if (string_utilities::u_case(head(rest, 5)) != "SYMM ") continue;
    next_word(rest);
    if (fortio::len_trim(rest) > 0) out.push_back(fortio::trim(rest));
  }
  return out;
}

}  // namespace

// -------------------------------------------------------------- line readers

void read_cell(std::string& line, std::array<float, 6>& cell) {
  init_err_form();
  std::replace(line.begin(), line.end(), '\t', ' ');
  // The caller's own line is shortened here: the keyword is gone from it on return, even when the
  // numbers then fail to read. The array cell is written only after exactly six numbers were
  // found.
  const std::string key = next_word(line);
  if (string_utilities::u_case(head(key, 4)) != "CELL") {
    set_error(" Error reading the CELL keyword");
    return;
  }
  std::array<float, 7> v{};  // one more than taken, so that a seventh number shows
  std::array<int, 7> iv{};
  int n = 0;
  string_utilities::getnum(line, v, iv, n);
  if (n != 6) {
    set_error(" Error reading the Cell Parameters");
    return;
  }
  std::copy_n(v.begin(), 6, cell.begin());
}

void read_atom(std::string_view line, atom_module::atom_type& atom) {
  init_err_form();
  // The reset comes before any test. scan_atom_lines reuses one atom for all its lines, so without
  // it values of the previous atom would show through. Fields that the line does not give keep
  // what is set here.
  atom_module::init_atom_type(atom);

  std::string rest = without_tabs(line);
  const std::string key = next_word(rest);
  if (string_utilities::u_case(head(key, 4)) != "ATOM") {
    set_error(" Error reading the ATOM keyword");
    return;
  }
  // The label is cut or padded to the width the field already has after the reset, so its length
  // does not change.
  atom.lab = head(next_word(rest), atom.lab.size());

  const std::string symbol = head(next_word(rest), 5);
  const char second = symbol[1];
  // A digit or sign in second place marks a one-letter element: "O2-" gives "O " and "Fe3+" gives
  // "Fe".
  atom.chem_symb = (is_digit(second) || second == '+' || second == '-')
                       ? std::string{symbol[0], ' '}
                       : symbol.substr(0, 2);

  std::array<float, max_atom_values> v{};
  std::array<float, max_atom_values> s{};
  int n = 0;
  // The numbers are known by position alone: x, y, z, biso, occ, moment, charge. "Atom Fe1 Fe3+ 0
  // 0 0.5 0.4" gives n = 4, so the coordinates and biso are taken while the occupancy keeps its
  // reset value. A later quantity cannot be given without all those before it.
  string_utilities::getnum_std(std::string_view(rest).substr(0, std::min(rest.size(), atom_number_text)),
                               v, s, n);
  if (n == 0) {
    set_error("Error reading parameters of atom:" + atom.lab);
    return;
  }
  if (n < 3) {
    set_error("Error reading Coordinates of atom:" + atom.lab);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    atom.x[k] = v[k];
    atom.x_std[k] = s[k];
  }
  if (n > 3) {
    atom.biso = v[3];
    atom.biso_std = s[3];
  }
  if (n > 4) {
    atom.occ = v[4];
    atom.occ_std = s[4];
  }
  if (n > 5) atom.moment = v[5];
  if (n > 6) atom.charge = v[6];
  // A charge of 0 in the seventh place counts as not given, and the symbol word decides. Any other
  // number wins over the symbol: "Fe3+" with a seventh number of 2 stays at 2.
  if (std::fabs(atom.charge) < 1.0e-5f) atom.charge = charge_from_symbol(symbol);
}

void read_uvals(std::string_view line, atom_module::atom_type& atom, std::string_view kind) {
  init_err_form();
  // The kind is recorded before the numbers are read, whereas thtype becomes "aniso" only once six
  // were found. The conversion in readn_set_xtal_tsf tests thtype first for that reason.
  atom.utype = head(kind, 4);
  std::string rest = without_tabs(line);
  // The keyword is dropped without a check; scan_atom_lines has already matched it and passes the
  // matching kind.
  next_word(rest);
  std::array<float, 7> v{};
  std::array<float, 7> s{};
  int n = 0;
  string_utilities::getnum_std(rest, v, s, n);
  if (n != 6) {
    set_error("  Error reading the anisotropic thermal parameters of atom:" + atom.lab);
    return;
  }
  std::copy_n(v.begin(), 6, atom.u.begin());
  std::copy_n(s.begin(), 6, atom.u_std.begin());
  atom.thtype = "aniso";
}

// ----------------------------------------------------------- keyword readers

void read_file_cellc(std::span<const std::string> lines, int first, int last,
                     std::array<float, 6>& cell) {
  init_err_form();
  std::array<float, 7> v{};
  std::array<int, 7> iv{};
  int n = 0;
  string_utilities::read_key_value(lines, first, last, "cell", v, iv, n);
  if (n != 6) {
    set_error(" Bad Cell Parameters...");
    return;
  }
  std::copy_n(v.begin(), 6, cell.begin());
}

void read_file_cellt(std::span<const std::string> lines, int first, int last,
                     crystal_types::crystal_cell_type& cell) {
  init_err_form();
  std::array<float, 7> v{};
  std::array<float, 7> s{};
  int n = 0;
  string_utilities::read_key_valuest(lines, first, last, "cell", v, s, n);
  if (n != 6) {
    set_error(" Bad Cell Parameters...");
    return;
  }
  crystal_types::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, "A");
  if (crystal_types::err_crys) {  // lengths and angles that close no cell
    set_error(" Bad Cell Parameters...");
    return;
  }
  // v and s run in parallel, entries 0 to 2 for the lengths and 3 to 5 for the angles. The
  // uncertainties are entered only after the cell was accepted.
  cell.cell_std = {s[0], s[1], s[2]};
  cell.ang_std = {s[3], s[4], s[5]};
}

void read_file_spg(std::span<const std::string> lines, int first, int last, std::string& spg,
                   bool subgroup) {
  init_err_form();
  // The outcome is judged by the text alone: blank after the search is the error.
  // readn_set_xtal_tsf therefore passes spg in blank, so that no older text can pass for a symbol.
  string_utilities::read_key_strval(lines, first, last, subgroup ? "subg" : "spgr", spg);
  if (fortio::len_trim(spg) == 0) set_error(" Problems reading the Space Group symbol/number");
}

void read_file_transf(std::span<const std::string> lines, int first, int last,
                      crystal_types::rmat3& matrix, crystal_types::rvec3& origin) {
  init_err_form();
  std::array<float, 13> v{};
  std::array<int, 13> iv{};
  int n = 0;
  string_utilities::read_key_value(lines, first, last, "trans", v, iv, n);
  if (n != 12) {
    set_error(" Bad matrix/origin setting...");
    return;
  }
  // The first nine numbers fill the matrix row by row, the sixth, v[5], going to matrix[1][2]. The
  // last three are the origin.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) matrix[i][j] = v[3 * i + j];
  origin = {v[9], v[10], v[11]};
}

void read_file_lambda(std::span<const std::string> lines, int first, int last, float& lambda1,
                      float& lambda2, float& ratio) {
  init_err_form();
  // The ratio stays 0 unless a second wavelength is given. "wave 1.5" sets both wavelengths to 1.5
  // with ratio 0, "wave 1.5 1.6" gives ratio 0.5, and a third number replaces that 0.5.
  ratio = 0.0f;
  lambda1 = 1.54056f;
  std::array<float, 3> v{};  // numbers beyond the third are ignored
  std::array<int, 3> iv{};
  int n = 0;
  string_utilities::read_key_value(lines, first, last, "wave", v, iv, n);
  switch (n) {
    case 0:
      lambda2 = 1.54056f;
      break;
    case 1:
      lambda1 = lambda2 = v[0];
      break;
    case 2:
      lambda1 = v[0];
      lambda2 = v[1];
      ratio = 0.5f;
      break;
    default:
      lambda1 = v[0];
      lambda2 = v[1];
      ratio = v[2];
      break;
  }
}

void read_file_rngsintl(std::span<const std::string> lines, int first, int last, float& smin,
                        float& smax) {
  init_err_form();
  std::array<float, 2> v{};  // numbers beyond the second are ignored
  std::array<int, 2> iv{};
  int n = 0;
  string_utilities::read_key_value(lines, first, last, "rngsl", v, iv, n);
  // A single number is the upper limit, not the lower: "rngsl 0.6" means 0 to 0.6, and "rngsl 0.1
  // 0.6" means 0.1 to 0.6. Without numbers the range is 0 to 1.
  smin = 0.0f;
  smax = 1.0f;
  if (n == 1) {
    smax = v[0];
  } else if (n >= 2) {
    smin = v[0];
    smax = v[1];
  }
}

// -------------------------------------------------------------- list readers

namespace {

// Calls take(i, atom) for every atom line i of lines(first..last) read
// without error; with tensors, a tensor line right after it must read too.
template <class Take>
void scan_atom_lines(std::span<const std::string> lines, int first, int last, bool tensors,
                     Take take) {
  const int top = static_cast<int>(std::min<long long>(last, static_cast<long long>(lines.size())));
  // One atom serves the whole scan and is overwritten at the next atom line, so take must copy
  // whatever it wants to keep.
  atom_module::atom_type atom;
  for (int i = std::max(first, 1); i <= top; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i - 1)];
    if (string_utilities::u_case(head(line, 4)) != "ATOM") continue;
    read_atom(line, atom);
    if (err_form) continue;
    // i counts from 1, so lines[i] is the line after the atom line. The bound is the end of the
    // lines and not last, so an atom on the last line of the range still gets the tensor that
    // follows it.
    if (tensors && static_cast<std::size_t>(i) < lines.size()) {
      const std::string key = key_of(lines, i + 1, 4);
      const char* kind = key == "U_IJ" ? "u_ij" : key == "B_IJ" ? "b_ij" : key == "BETA" ? "beta" : nullptr;
      if (kind) {
        read_uvals(fortio::adjustl(lines[static_cast<std::size_t>(i)]), atom, kind);
        if (err_form) continue;
      }
    }
    take(atom);
  }
}

}  // namespace

void read_file_atomlist(std::span<const std::string> lines, int first, int last,
                        atom_module::atom_list_type& list) {
  int n = 0;
  scan_atom_lines(lines, first, last, true, [&](const atom_module::atom_type& atom) {
    ++n;
    // The list grows only when it is too small; a larger one keeps its size, and natoms tells how
    // many entries are in use.
    if (list.atom.size() < n) list.atom.resize(n);
    list.atom(n) = atom;
  });
  list.natoms = n;
}

void read_file_pointlist(std::span<const std::string> lines, int first, int last,
                         geom_calculations::point_list_type& points) {
  // The three arrays can differ in size, since each may have been allocated on its own, so the
  // smallest sets the limit.
  const int room = std::min({points.nam.size(), points.p.size(), points.x.size()});
  int n = 0;
  bool full = false;
  scan_atom_lines(lines, first, last, false, [&](const atom_module::atom_type& atom) {
    // The overflow is only noted here. read_atom clears the error pair at every atom line, so an
    // error set now could be lost before the scan ends; it is reported afterwards.
    if (n >= room) {
      full = true;
      return;
    }
    ++n;
    points.nam(n) = head(atom.lab, geom_calculations::point_name_len);
    points.p(n) = 0;
    points.x(n) = atom.x;
  });
  points.num_points = n;
  if (full) set_error(" The point list has no room for every atom line");
}

// ---------------------------------------------------------- structure reader

void readn_set_xtal_tsf(std::span<const std::string> lines, int nlines,
                        crystal_types::crystal_cell_type& cell,
                        crystallographic_symmetry::spacegroup_type& group,
                        atom_module::atom_list_type& list, const int* phase, job_info_type* job) {
  init_err_form();
  // The list and the job record are emptied before anything can fail, so an early return leaves no
  // atoms of a previous structure behind.
  atom_module::deallocate_atom_list(list);
  list.natoms = 0;
  if (job) *job = job_info_type{};

  // Tabs separate words as blanks do.
  const std::vector<std::string> tabless = without_tabs(
      lines.first(std::min<std::size_t>(static_cast<std::size_t>(std::max(nlines, 0)), lines.size())));
  // This is a view into tabless, which must therefore live as long as the view is used.
  const std::span<const std::string> file(tabless);
  const int n = static_cast<int>(file.size());

  const int iphase = phase ? *phase : 1;
  // This test must come before start is indexed with iphase - 1 and iphase.
  if (iphase < 1 || iphase > max_phase_lines) {
    set_error(" Phase number out of limits (1 to 21)");
    return;
  }

  // Phase k runs from the k-th "phase_" line to the (k+1)-th, the last one to
  // the end of the file; without "phase_" lines one phase holds every line.
  std::array<int, max_phase_lines + 1> start;
  start.fill(n);
  start[0] = 1;
  int nphase = 0;
  int natoms = 0;
  for (int i = 1; i <= n; ++i) {
    const std::string key = key_of(file, i, 6);
    // Atom lines of the whole file are counted, not just those of the wanted phase. The number
    // really read goes into list.natoms later.
    if (key.compare(0, 4, "ATOM") == 0) ++natoms;
    // The array has one entry more than there are readable phases: a 22nd "phase_" line only
    // serves as the end of phase 21, and later ones are ignored.
    if (key == "PHASE_" && nphase <= max_phase_lines) start[static_cast<std::size_t>(nphase++)] = i;
  }
  if (natoms > 0) atom_module::allocate_atom_list(natoms, list);
  const int first = start[static_cast<std::size_t>(iphase - 1)];
  const int last = start[static_cast<std::size_t>(iphase)];

  if (job) get_job_info(file, first, last, *job);

  read_file_cellt(file, first, last, cell);
  if (err_form) return;
  std::string spg(20, ' ');
  read_file_spg(file, first, last, spg);
  // A group of no table setting is written as its operators, one "Symm"
  // line each, in place of the "Spgr" line.
  const std::vector<std::string> symm = symm_texts(file, first, last);
  if (err_form && symm.empty()) return;
  // read_file_spg has reported the missing symbol as an error. With operators at hand it is no
  // failure, so the pair is cleared before the group is built from them. When a symbol was found
  // it wins, and the "Symm" lines are not used.
  if (err_form) {
    init_err_form();
    crystallographic_symmetry::set_spacegroup(" ", group, symm, static_cast<int>(symm.size()), "GEN");
  } else {
    crystallographic_symmetry::set_spacegroup(spg, group);
  }
  // The message of the symmetry module is copied over, so the caller has one error pair to look
  // at.
  if (crystallographic_symmetry::err_symm) {
    set_error(crystallographic_symmetry::err_symm_mess);
    return;
  }

  if (natoms > 0) {
    read_file_atomlist(file, first, last, list);
    if (err_form) return;
  }

  // This loop has to come last: the multiplicity needs the group and the cell, and the tensor
  // conversion needs the cell.
  for (int k = 1; k <= list.natoms; ++k) {
    atom_module::atom_type& atom = list.atom(k);
    atom.mult = detail::site_multiplicity(atom.x, group, cell);
    if (!fortio::equal(atom.thtype, "aniso")) continue;
    if (fortio::equal(atom.utype, "u_ij")) {
      atom.u = crystal_types::convert_u_betas(atom.u, cell);
    } else if (fortio::equal(atom.utype, "b_ij")) {
      atom.u = crystal_types::convert_b_betas(atom.u, cell);
    }
    // Whichever form was read, an anisotropic atom leaves here with betas. One read as "beta"
    // passes unchanged, and the new utype keeps a converted tensor from being taken for u_ij or
    // b_ij again.
    atom.utype = "beta";
  }
}

}  // namespace io_formats
