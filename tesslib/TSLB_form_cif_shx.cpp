// io_formats: the SHELX instruction-file readers (CELL/ZERR, LATT, SYMM,
// SFAC/UNIT, FVAR, TITL and the atom lines) and the SHELX structure reader.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"

namespace io_formats {

namespace cs = crystallographic_symmetry;
namespace su = string_utilities;

namespace {

// The blanks between the words of an instruction line.
constexpr std::string_view shx_blanks = " \t\r\n";

std::vector<std::string> words_of(std::string_view text) { return fortio::words(text, shx_blanks); }

using detail::put_text;

// Exactly one number (getnum's rules).
bool one_number(std::string_view word, float& value) {
  std::array<float, 2> v{};
  std::array<int, 2> iv{};
  int count = 0;
  value = 0.0f;
  su::getnum(word, v, iv, count);
  if (count != 1 || su::err_string) return false;
  value = v[0];
  return true;
}

// Every number of a text up to the first word that is not one.
std::vector<float> numbers_of(std::string_view text) {
  std::vector<float> out;
  for (const std::string& w : words_of(text)) {
    float v = 0.0f;
    if (!one_number(w, v)) break;
    out.push_back(v);
  }
  return out;
}

std::string_view strip_blanks(std::string_view s) {
  const std::size_t b = s.find_first_not_of(shx_blanks);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(shx_blanks) - b + 1);
}

// The text of a line without its comment: from "!" on.
std::string_view uncommented(std::string_view line) { return line.substr(0, line.find('!')); }

// The instruction of a line: its first word, its first four characters in
// upper case.
std::string instruction_of(std::string_view line) {
  const std::vector<std::string> w = words_of(line.substr(0, std::min<std::size_t>(80, line.size())));
  if (w.empty()) return {};
  std::string k = w[0].substr(0, std::min<std::size_t>(4, w[0].size()));
  for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

bool is_end(std::string_view line) {
  const std::string k = instruction_of(uncommented(line));
  return k == "END";
}

struct record {
  int line = 0;      // line of the instruction
  std::string text;  // what follows the instruction word, comment cut off
};

// The records of one instruction in lines first..last, in order: lines whose
// first word is the instruction (four characters, any case; REM lines are
// remarks), up to END. The text from "!" on is a comment (kept for TITL,
// which is free text); a last word "=" continues the record on the next line.
std::vector<record> records_of(std::span<const std::string> lines, int first, int last,
                               std::string_view key) {
  std::vector<record> out;
  const int top = static_cast<int>(std::min<long long>(last, static_cast<long long>(lines.size())));
  const bool title = key == "TITL";
  for (int i = std::max(first, 1); i <= top; ++i) {
    const std::string& full = lines[static_cast<std::size_t>(i - 1)];
    if (is_end(full)) break;
    const std::string_view text = title ? std::string_view(full) : uncommented(full);
    if (instruction_of(text) != key) continue;
    // The rest after the instruction word.
    const std::size_t start = text.find_first_not_of(shx_blanks);
    const std::size_t blank = text.find_first_of(shx_blanks, start);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : text.substr(blank);
    record r{i, std::string(strip_blanks(rest))};
    while (!title && r.text.size() >= 1 && r.text.back() == '=' &&
           (r.text.size() == 1 || std::string_view(shx_blanks).find(r.text[r.text.size() - 2]) !=
                                      std::string_view::npos) &&
           i < top) {
      r.text.pop_back();
      ++i;
      r.text += ' ';
      r.text += strip_blanks(uncommented(lines[static_cast<std::size_t>(i - 1)]));
    }
    out.push_back(std::move(r));
  }
  return out;
}

// The first record of an instruction from line_first on, line_first moved
// to it; false (line_first unchanged) when there is none.
bool first_record(std::span<const std::string> lines, int& line_first, int line_last,
                  std::string_view key, std::string& text) {
  const std::vector<record> r = records_of(lines, line_first, line_last, key);
  text.clear();
  if (r.empty()) return false;
  line_first = r.front().line;
  text = r.front().text;
  return true;
}

// SHELX instructions: a line whose first word begins with one of these (its
// first four characters, any case) is no atom.
constexpr std::array<std::string_view, 94> shelx_instructions = {
    "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BEDE", "BIND", "BLOC", "BOND",
    "BUMP", "CELL", "CGLS", "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX",
    "DISP", "DSUL", "EADP", "EGEN", "END",  "EQIV", "ESEL", "EXTI", "EXYZ", "FEND", "FIND",
    "FLAT", "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX", "HKLF", "HOPE", "HTAB", "INIT",
    "ISOR", "L.S.", "LATT", "LAUE", "LIST", "LONE", "MERG", "MIND", "MOLE", "MORE", "MOVE",
    "MPLA", "MUST", "NCSY", "NEUT", "NTRY", "OMIT", "PART", "PATS", "PATT", "PHAN", "PLAN",
    "PRIG", "PSEE", "REM",  "RESI", "RIGU", "RTAB", "SADI", "SAME", "SEED", "SFAC", "SHEL",
    "SIMU", "SIZE", "SPEC", "STIR", "SUMP", "SWAT", "SYMM", "TANG", "TEMP", "TEXP", "TIME",
    "TITL", "TREF", "TWIN", "TWST", "UNIT", "VECT"};
// Further instructions of the refinement program that are recognised too.
constexpr std::array<std::string_view, 5> shelx_instructions_more = {"WGHT", "WIGL", "WPDB",
                                                                     "XNPD", "ZERR"};

bool is_instruction(std::string_view word) {
  std::string w(word.substr(0, std::min<std::size_t>(4, word.size())));
  for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "REM" and "END" are three letters; a word that begins with them is read
  // as they are.
  if (w.starts_with("REM") || w == "END") return true;
  for (const std::string_view k : shelx_instructions)
    if (w == k) return true;
  for (const std::string_view k : shelx_instructions_more)
    if (w == k) return true;
  return false;
}

// A coded parameter 10m + p (|p| <= 5): p for m = 0 or 1 (refined or fixed),
// p * fv(m) for m >= 2, p * (fv(-m) - 1) for m <= -2; kept as read when that
// free variable is not given, and for m = -1.
// A code that names a free variable FVAR does not give sets missing to its
// number (0 otherwise).
float decode(float x, int n_fvar, std::span<const float> fv, int* missing = nullptr) {
  if (missing) *missing = 0;
  if (!std::isfinite(x)) return x;
  const double m_real = std::round(static_cast<double>(x) / 10.0);
  if (std::fabs(m_real) > 1.0e6) return x;
  const int m = static_cast<int>(m_real);
  const float p = static_cast<float>(static_cast<double>(x) - 10.0 * m_real);
  const int nf = std::min(n_fvar, static_cast<int>(fv.size()));
  if (m == 0 || m == 1) return p;
  if (std::abs(m) > nf && missing) *missing = std::abs(m);
  if (m >= 2) return m <= nf ? p * fv[static_cast<std::size_t>(m - 1)] : x;
  if (m <= -2) return -m <= nf ? p * (fv[static_cast<std::size_t>(-m - 1)] - 1.0f) : x;
  return x;
}

}  // namespace

// ================================================================ records

void read_shx_cell(std::span<const std::string> lines, int& line_first, int line_last,
                   std::array<float, 6>& cell_values, std::array<float, 6>* cell_std,
                   float* wavelength, int* z) {
  cell_values = {};
  if (cell_std) *cell_std = {};
  if (wavelength) *wavelength = 0.0f;
  if (z) *z = 0;
  std::string text;
  if (first_record(lines, line_first, line_last, "CELL", text)) {
    const std::vector<float> v = numbers_of(text);
    if (v.size() == 7) {
      if (wavelength) *wavelength = v[0];
      for (std::size_t k = 0; k < 6; ++k) cell_values[k] = v[k + 1];
    }
  }
  if (first_record(lines, line_first, line_last, "ZERR", text)) {
    const std::vector<float> v = numbers_of(text);
    if (v.size() == 7) {
      // Z as an integer; a count no integer can hold is left unread (0).
      if (z && std::fabs(v[0]) < 2.0e9f) *z = static_cast<int>(v[0]);
      if (cell_std)
        for (std::size_t k = 0; k < 6; ++k) (*cell_std)[k] = v[k + 1];
    }
  }
}

void read_shx_latt(std::span<const std::string> lines, int& line_first, int line_last, int& latt) {
  latt = 1;
  std::string text;
  if (!first_record(lines, line_first, line_last, "LATT", text)) return;
  const std::vector<float> v = numbers_of(text);
  if (v.size() != 1) return;
  // Any integer is read (beyond 7 it adds no centring); a value no integer
  // can hold, as 9.9E307, is refused rather than converted.
  if (!(std::fabs(v[0]) < 2.0e9f)) {
    detail::set_form_error(" => Wrong LATT value (no integer lattice number): " + text);
    return;
  }
  latt = static_cast<int>(v[0]);
}

void read_shx_symm(std::span<const std::string> lines, int& line_first, int line_last, int& n_ops,
                   std::span<std::string> op_texts) {
  n_ops = 0;
  for (std::string& t : op_texts) std::fill(t.begin(), t.end(), ' ');
  for (const record& r : records_of(lines, line_first, line_last, "SYMM")) {
    if (r.text.empty()) continue;
    if (static_cast<std::size_t>(n_ops) >= op_texts.size()) {
      detail::set_form_error(" => Too many symmetry operators in this file");
      return;
    }
    put_text(op_texts[static_cast<std::size_t>(n_ops)],
             std::string_view(r.text).substr(0, std::min<std::size_t>(80, r.text.size())));
    ++n_ops;
    line_first = r.line + 1;
  }
}

void read_shx_cont(std::span<const std::string> lines, int& line_first, int line_last,
                   int& n_types, std::vector<std::string>& element_types,
                   std::vector<float>* element_counts) {
  n_types = 0;
  element_types.clear();
  for (const record& r : records_of(lines, line_first, line_last, "SFAC")) {
    for (const std::string& w : words_of(r.text)) {
      float v = 0.0f;
      if (one_number(w, v)) continue;
      element_types.push_back(fortio::fixlen(w, 2));
    }
  }
  n_types = static_cast<int>(element_types.size());
  if (!element_counts) return;
  element_counts->assign(element_types.size(), 0.0f);
  const std::vector<record> unit = records_of(lines, line_first, line_last, "UNIT");
  if (unit.empty()) return;
  const std::vector<float> units = numbers_of(unit.front().text);
  if (units.size() > element_counts->size()) element_counts->resize(units.size(), 0.0f);
  std::copy(units.begin(), units.end(), element_counts->begin());
}

void read_shx_fvar(std::span<const std::string> lines, int& line_first, int line_last,
                   int& n_fvar_values, std::vector<float>& fvar_values) {
  fvar_values.clear();
  for (const record& r : records_of(lines, line_first, line_last, "FVAR")) {
    const std::vector<float> v = numbers_of(r.text);
    fvar_values.insert(fvar_values.end(), v.begin(), v.end());
  }
  if (fvar_values.empty()) fvar_values.push_back(1.0f);
  n_fvar_values = static_cast<int>(fvar_values.size());
}

void read_shx_titl(std::span<const std::string> lines, int& line_first, int line_last,
                   std::string& title) {
  std::fill(title.begin(), title.end(), ' ');
  std::string text;
  first_record(lines, line_first, line_last, "TITL", text);
  put_text(title, fortio::trim_view(text));
}

// ================================================================ atoms

void read_shx_atom(std::span<const std::string> lines, int& line_first, int line_last,
                   int n_fvar_values, std::span<const float> fvar_values,
                   std::span<const std::string> element_types,
                   const crystal_types::crystal_cell_type& cell, atom_module::atom_list_type& atoms) {
  std::vector<atom_module::atom_type> work;
  std::vector<int> atom_line;  // the line of each atom, for the messages
  const int top = static_cast<int>(std::min<long long>(line_last, static_cast<long long>(lines.size())));
  const int nf = std::min(n_fvar_values, static_cast<int>(fvar_values.size()));
  auto fail = [&](int line, const std::string& what) {
    detail::set_form_error(" => " + what + " (line " + std::to_string(line) + ")");
    atom_module::allocate_atom_list(0, atoms);
  };
  auto head_of = [&](int i) {
    const std::string& full = lines[static_cast<std::size_t>(i - 1)];
    return uncommented(std::string_view(full).substr(0, std::min<std::size_t>(80, full.size())));
  };
  // The site occupation factor of a PART instruction holds for its atoms.
  bool in_part = false;
  float part_sof = 0.0f;
  for (int i = std::max(line_first, 1); i <= top; ++i) {
    // Nothing after END belongs to the structure (difference peaks of a
    // result file).
    if (is_end(lines[static_cast<std::size_t>(i - 1)])) break;
    std::vector<std::string> w = words_of(head_of(i));
    if (w.empty()) continue;
    if (is_instruction(w[0])) {
      if (instruction_of(w[0]) == "PART") {
        float n = 0.0f;
        in_part = w.size() >= 3 && one_number(w[1], n) && one_number(w[2], part_sof) && n != 0.0f;
      }
      continue;
    }
    if (w.size() > 14) continue;
    // A last word "=" continues the line on the next one.
    const bool continued = w.size() >= 2 && w.back() == "=";
    if (continued) w.pop_back();
    // The words after the label are numbers: 4 (type, x, y, z), 5 (and the
    // occupancy), 6 (and U), 7 (and the peak height of a solution, not
    // used) or 11 (and U11 U22 U33 U23 U13 U12), the last ones of a
    // continued line on the next line.
    std::array<float, 12> v{};
    std::size_t nv = 0;
    bool numbers = w.size() >= 2 && w.size() - 1 <= v.size();
    for (std::size_t k = 1; k < w.size() && numbers; ++k) numbers = one_number(w[k], v[nv++]);
    if (!numbers) continue;
    if (continued) {
      if (nv >= 11 || i >= top) {
        fail(i, "The atom line of " + w[0] + " is continued on no line");
        return;
      }
      const std::vector<std::string> nw = words_of(head_of(i + 1));
      const std::size_t needed = 11 - nv;
      bool ok = nw.size() == needed;
      for (std::size_t k = 0; k < nw.size() && ok; ++k) ok = one_number(nw[k], v[nv++]);
      if (!ok) {
        fail(i + 1, "The continuation of the atom line of " + w[0] + " does not give " +
                        std::to_string(needed) + " numbers");
        return;
      }
    }
    if (nv != 4 && nv != 5 && nv != 6 && nv != 7 && nv != 11) continue;
    atom_module::atom_type a;
    atom_module::init_atom_type(a);
    fortio::assign_fixed(a.lab, w[0]);
    // The scattering type: a whole number 1..number of types.
    const float sfac = v[0];
    if (!(sfac >= 1.0f && sfac <= static_cast<float>(element_types.size())) ||
        sfac != std::floor(sfac)) {
      fail(i, "The scattering type " + w[1] + " of atom " + w[0] + " is not one of the " +
                  std::to_string(element_types.size()) + " SFAC types");
      return;
    }
    a.chem_symb = fortio::fixlen(element_types[static_cast<std::size_t>(static_cast<int>(sfac)) - 1], 2);
    a.x = {v[1], v[2], v[3]};
    // SHELX defaults: occupancy 11 (fixed at 1) and U 0.05.
    a.occ = nv >= 5 ? v[4] : 11.0f;
    if (in_part) a.occ = part_sof;
    a.ueq = 0.05f;
    a.utype = "u_ij";
    if (nv == 6 || nv == 7) {
      a.ueq = v[5];
      a.thtype = "isotr";
    } else if (nv == 11) {
      // SHELX order U11 U22 U33 U23 U13 U12; ours 11 22 33 12 13 23.
      a.u = {v[5], v[6], v[7], v[10], v[9], v[8]};
      a.thtype = "aniso";
    }
    work.push_back(a);
    atom_line.push_back(i);
  }

  // The SHELX codes; a code naming a free variable that FVAR does not give
  // is an error.
  for (std::size_t k = 0; k < work.size(); ++k) {
    atom_module::atom_type& a = work[k];
    int missing = 0;
    auto decoded = [&](float& value) {
      int m = 0;
      value = decode(value, nf, fvar_values, &m);
      if (m > 0 && missing == 0) missing = m;
    };
    for (float& x : a.x) decoded(x);
    decoded(a.occ);
    if (fortio::equal(a.thtype, "aniso")) {
      for (float& u : a.u) decoded(u);
      a.ueq = crystal_types::u_equiv(cell, a.u);
      a.biso = eight_pi2 * a.ueq;
    } else {
      const float u = a.ueq;
      if (u < 0.0f && -u >= 0.5f && -u <= 5.0f) {
        // Riding on the last atom before it that is not hydrogen.
        for (std::size_t j = k; j-- > 0;) {
          const std::string_view sy = work[j].chem_symb;
          if (sy == "H " || sy == "h " || fortio::equal(sy, "H") || fortio::equal(sy, "h")) continue;
          a.ueq = -u * work[j].ueq;
          a.biso = eight_pi2 * a.ueq;
          break;
        }
      } else {
        decoded(a.ueq);
      }
    }
    if (missing > 0) {
      fail(atom_line[k], "Free variable " + std::to_string(missing) + " of atom " +
                             std::string(fortio::trim_view(a.lab)) + " is not given by FVAR");
      return;
    }
  }

  atom_module::allocate_atom_list(static_cast<int>(work.size()), atoms);
  for (std::size_t k = 0; k < work.size(); ++k) atoms.atom(static_cast<int>(k) + 1) = work[k];
}

// ================================================================ the driver

void readn_set_xtal_shx(std::span<const std::string> lines, int n_lines,
                        crystal_types::crystal_cell_type& cell,
                        crystallographic_symmetry::spacegroup_type& group,
                        atom_module::atom_list_type& atoms) {
  const int n = std::clamp(n_lines, 0, static_cast<int>(lines.size()));
  const std::span<const std::string> all = lines.first(static_cast<std::size_t>(n));
  int line = 1;

  std::array<float, 6> values{};
  std::array<float, 6> sigmas{};
  read_shx_cell(all, line, n, values, &sigmas);
  if (!detail::cell_from_values(values, sigmas, cell)) return;

  int latt = 1;
  read_shx_latt(all, line, n, latt);
  if (err_form) return;

  std::vector<std::string> ops(static_cast<std::size_t>(max_file_operators), std::string(60, ' '));
  int n_ops = 0;
  read_shx_symm(all, line, n, n_ops, ops);
  if (err_form) return;
  std::vector<std::string> added;
  if (latt > 0) added.emplace_back("-X,-Y,-Z");
  switch (std::abs(latt)) {
    case 2: added.emplace_back("X+1/2,Y+1/2,Z+1/2"); break;
    case 3:
      added.emplace_back("X+2/3,Y+1/3,Z+1/3");
      added.emplace_back("X+1/3,Y+2/3,Z+2/3");
      break;
    case 4:
      added.emplace_back("X,Y+1/2,Z+1/2");
      added.emplace_back("X+1/2,Y,Z+1/2");
      added.emplace_back("X+1/2,Y+1/2,Z");
      break;
    case 5: added.emplace_back("X,Y+1/2,Z+1/2"); break;
    case 6: added.emplace_back("X+1/2,Y,Z+1/2"); break;
    case 7: added.emplace_back("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  for (const std::string& t : added) {
    if (n_ops >= max_file_operators) {
      detail::set_form_error(" => Too many symmetry operators in this file");
      return;
    }
    fortio::assign_fixed(ops[static_cast<std::size_t>(n_ops++)], t);
  }
  if (!detail::group_from_operators(ops, n_ops, group)) return;

  int n_types = 0;
  std::vector<std::string> types;
  read_shx_cont(all, line, n, n_types, types);
  int n_fvar = 1;
  std::vector<float> fvar;
  read_shx_fvar(all, line, n, n_fvar, fvar);
  read_shx_atom(all, line, n, n_fvar, fvar, types, cell, atoms);
  if (err_form) return;

  // A SHELX site occupation factor is already the occupancy times the
  // site's share of the general position (0.5 for a full atom on a twofold
  // axis of P 2), the library's own convention: it is kept as decoded.
  for (int i = 1; i <= atoms.natoms; ++i) {
    atom_module::atom_type& a = atoms.atom(i);
    a.mult = detail::site_multiplicity(a.x, group, cell);
    if (fortio::equal(a.thtype, "aniso")) {
      a.ueq = crystal_types::u_equiv(cell, a.u);
      a.biso = eight_pi2 * a.ueq;
      a.u = crystal_types::convert_u_betas(a.u, cell);
      a.utype = "beta";
    } else {
      a.biso = eight_pi2 * a.ueq;
    }
  }
}

}  // namespace io_formats
