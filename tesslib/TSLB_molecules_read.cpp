// molecular_crystals: readers of MOLE/MOLEX blocks, from lines in memory or
// from an open unit, and of free-atom blocks.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "TSLB_molecules.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace molecular_crystals {

namespace {

namespace su = string_utilities;

// Text beyond this column is dropped before a line of a molecule block is parsed, except in raw
// lines that never pass through prepared.
constexpr std::size_t molecule_line_len = 150;
constexpr std::size_t free_atom_line_len = 80;

// Where the lines of a block come from.
class line_source {
 public:
  virtual ~line_source() = default;
  // The next line, false when there is none (end of lines, end of file or a
  // failed read).
  virtual bool next(std::string& line) = 0;
};

class array_source : public line_source {
 public:
  // A start below 1 is taken as 1, and the end is cut to the number of lines. The wider integer
  // type keeps last_ + 1 from overflowing.
  array_source(std::span<const std::string> lines, int first, int last)
      : lines_(lines), cur_(std::max(first, 1) - 1), last_(std::min<long long>(last, static_cast<long long>(lines.size()))) {}
  bool next(std::string& line) override {
    if (cur_ + 1 > last_) {
      cur_ = last_ + 1;
      return false;
    }
    ++cur_;
    line = lines_[static_cast<std::size_t>(cur_ - 1)];
    return true;
  }
  int current() const { return static_cast<int>(cur_); }

 private:
  std::span<const std::string> lines_;
  long long cur_;
  long long last_;
};

// Reads move the position of the unit itself, so a later reader of the same unit goes on behind
// the last line taken here.
class unit_source : public line_source {
 public:
  explicit unit_source(int lun) : lun_(lun) {}
  bool next(std::string& line) override {
    const fortio::io_status st = fortio::read_record(lun_, line);
    return st.ok();
  }

 private:
  int lun_;
};

// Shifting left puts the keyword in column 1, and the fixed length makes line[0] and the substr
// calls valid even for an empty record.
std::string prepared(const std::string& raw, std::size_t len) { return fortio::fixlen(fortio::adjustl(raw), len); }

void cut_comment(std::string& line) {
  const auto k = line.find('!');
  // The tail is overwritten with blanks instead of erased, so the line keeps its fixed length.
  if (k != std::string::npos) std::fill(line.begin() + static_cast<std::ptrdiff_t>(k), line.end(), ' ');
}

// The next data line of a block: comment lines are skipped, comment tails cut.
bool next_data_line(line_source& src, std::string& line) {
  std::string raw;
  for (;;) {
    if (!src.next(raw)) return false;
    line = prepared(raw, molecule_line_len);
    // Only lines that start with '!' are skipped. A blank line is returned as data, and the
    // caller's count of words or numbers decides what becomes of it.
    if (line[0] == '!') continue;
    cut_comment(line);
    return true;
  }
}

// Up to ten words of at most 20 characters; more words give a count above 10.
int split_words(const std::string& line, std::array<std::string, 10>& words) {
  for (auto& w : words) w.assign(20, ' ');
  int count = 0;
  su::getword(line, words, count);
  // The string library's error is cleared because the result already tells of it: 11 can never
  // equal the 4 or 8 words that the callers ask for.
  if (su::err_string) {
    su::init_err_string();
    return static_cast<int>(words.size()) + 1;
  }
  return count;
}

// v and i hold the same numbers of a line as reals and as integers, and n tells how many were
// found.
struct numbers {
  std::array<float, 12> v{};
  std::array<int, 12> i{};
  int n = 0;
};

numbers read_numbers(std::string_view text) {
  numbers r;
  su::getnum(text, r.v, r.i, r.n);
  // A parse error is not passed on, so callers must judge the line by n alone.
  su::init_err_string();
  return r;
}

bool plain_integer(std::string_view word, int& value) {
  const std::string w = fortio::trim(word);
  if (w.empty()) return false;
  const char* b = w.data();
  const char* e = w.data() + w.size();
  // from_chars does not accept a leading plus sign, so it is stepped over. The whole word must
  // then be used up, which rejects "12a" and "1.5".
  if (*b == '+') ++b;
  const auto res = std::from_chars(b, e, value);
  return res.ec == std::errc() && res.ptr == e;
}

std::string upper(std::string_view s) { return su::u_case(s); }

// The block after its header line (comment tail removed). The caller has
// cleared the error state and the molecule.
void read_block(line_source& src, const std::string& header, bool from_file, molecule_type& m) {
  std::array<std::string, 10> w;
  const bool extended = upper(header.substr(0, 5)) == "MOLEX";
  // The header holds the keyword, the number of atoms, the name and the coordinate kind, so a name
  // cannot contain blanks.
  if (split_words(header, w) != 4) {
    detail::set_error(from_file ? "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! "
                                : "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ");
    return;
  }
  int na = 0;
  if (!plain_integer(w[1], na) || na < 1) {
    detail::set_error("Error reading the number of atoms in a molecule: ", header);
    return;
  }
  // The atoms' entries grow with the atom lines read: a count far beyond the
  // lines that follow must not reserve room for all of them at once. While
  // reading, N_Atoms is the room made; it is na once every atom is read.
  constexpr int first_room = 1024;
  init_molecule(m, std::min(na, first_room));
  fortio::assign_fixed(m.Molecule_Name, fortio::trim(w[2]));
  // Only the first letter of the kind counts, in either case, so "frac" gives 'F'.
  switch (std::toupper(static_cast<unsigned char>(w[3][0]))) {
    case 'C': m.Coordinates_Type = 'C'; break;
    case 'F': m.Coordinates_Type = 'F'; break;
    case 'S': m.Coordinates_Type = 'S'; break;
    case 'Z': m.Coordinates_Type = 'Z'; break;
    default:
      detail::set_error("Coordinates Type for Molecule Unknown! ");
      return;
  }
  const std::string name = fortio::trim(m.Molecule_Name);
  std::string line;
  auto lines_out = [] { detail::set_error("Error reading Molecule information! "); };

  if (extended) {
    const char* pos_msg = "Error reading the position and angles of the molecule: ";
    if (!next_data_line(src, line)) return lines_out();
    // Eight words are needed: three for the centre, three angles, the rotation kind and the TLS
    // kind.
    if (split_words(line, w) != 8) return detail::set_error(pos_msg, name);
    // The words are joined again so that they can be parsed as numbers; a word that is not a
    // number makes the count differ from 3.
    const numbers c = read_numbers(fortio::trim(w[0]) + "   " + fortio::trim(w[1]) + "   " + fortio::trim(w[2]));
    if (c.n != 3) return detail::set_error(pos_msg, name);
    const numbers o = read_numbers(fortio::trim(w[3]) + "   " + fortio::trim(w[4]) + "   " + fortio::trim(w[5]));
    if (o.n != 3) return detail::set_error(pos_msg, name);
    for (int i = 0; i < 3; ++i) {
      m.Centre[i] = c.v[i];
      m.Orientation[i] = o.v[i];
    }
    m.Rotation_Kind = static_cast<char>(std::toupper(static_cast<unsigned char>(w[6][0])));
    m.TLS_Kind = upper(w[7].substr(0, 3));
    if (!next_data_line(src, line)) return lines_out();
    // The first three codes belong to the centre and the last three to the orientation.
    const numbers codes = read_numbers(line);
    if (codes.n != 6) return detail::set_error(pos_msg, name);
    for (int i = 0; i < 3; ++i) {
      m.mCentre[i] = codes.v[i];
      m.mOrientation[i] = codes.v[3 + i];
    }
    m.Placed = true;
    // Any letter but 'E' becomes 'P'. This has to come before the matrix is built, since
    // set_euler_matrix takes the kind as an argument.
    if (m.Rotation_Kind != 'E') m.Rotation_Kind = 'P';
    set_euler_matrix(m.Rotation_Kind, m.Orientation[0], m.Orientation[1], m.Orientation[2], m.Euler_Matrix);
    m.Euler_Set = true;

    // One line of exactly `count` numbers into `dst`.
    auto tensor_line = [&](int count, float* dst, const char* msg) {
      if (!next_data_line(src, line)) {
        lines_out();
        return false;
      }
      const numbers t = read_numbers(line);
      if (t.n != count) {
        detail::set_error(msg, name);
        return false;
      }
      // dst must have room for count values; the calls below ask for 6 or 9, within the 12 that
      // numbers can hold.
      std::copy(t.v.begin(), t.v.begin() + count, dst);
      return true;
    };
    std::array<float, 9> s{};
    // Each letter counts only in its own place, T first, L second and S third, so "LS" reads no
    // tensor at all. A tensor's values are followed by a line with its codes.
    if (m.TLS_Kind[0] == 'T') {
      if (!tensor_line(6, m.T_Tensor.data(), "Error reading the tensor T of the molecule: ")) return;
      if (!tensor_line(6, m.mT_Tensor.data(), "Error reading the codes of tensor T of the molecule: ")) return;
    }
    if (m.TLS_Kind[1] == 'L') {
      if (!tensor_line(6, m.L_Tensor.data(), "Error reading the tensor L of the molecule: ")) return;
      if (!tensor_line(6, m.mL_Tensor.data(), "Error reading the codes of the tensor L of the molecule: ")) return;
    }
    if (m.TLS_Kind[2] == 'S') {
      if (!tensor_line(9, s.data(), "Error reading the tensor S of the molecule: ")) return;
      // The nine values fill the tensor row by row: the sixth, s[5], goes to row 1, column 2. The
      // copy must be finished before s is reused for the codes.
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) m.S_Tensor[r][k] = s[3 * r + k];
      if (!tensor_line(9, s.data(), "Error reading the code of tensor S of the molecule: ")) return;
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) m.mS_Tensor[r][k] = s[3 * r + k];
    }
  }

  // Starts as true, and a single atom with a faulty reference turns it off for the whole molecule.
  m.Conn_Given = true;
  for (int i = 1; i <= na; ++i) {
    if (!next_data_line(src, line)) return lines_out();
    if (i > m.N_Atoms) {
      // Room doubles until it passes half of na and then becomes na: for 5000 atoms it goes 1024,
      // 2048, 4096, 5000. Doubling only up to that half also keeps the product from overflowing.
      const int room = m.N_Atoms > na / 2 ? na : 2 * m.N_Atoms;
      detail::resize_atoms(m, static_cast<std::size_t>(room));
    }
    std::string label(6, ' '), symb(4, ' ');
    // Each call takes the leading word off the line, so label and symbol must be cut in this order
    // before the numbers are read.
    su::cutst(line, nullptr, &label);
    su::cutst(line, nullptr, &symb);
    m.AtName[i - 1] = label;
    m.AtSymb[i - 1] = symb;

    std::string rest = line;
    bool vary = false;
    const int last = fortio::len_trim(rest);
    if (last > 0) {
      const auto blank = rest.rfind(' ', static_cast<std::size_t>(last - 1));
      const std::size_t start = blank == std::string::npos ? 0 : blank + 1;
      // The last word is compared by its first four letters in any case. It is erased before the
      // numbers are parsed, so the parser sees only the numeric part.
      if (upper(std::string_view(rest).substr(start, 4)) == "VARY") {
        if (blank == std::string::npos) return detail::set_error("Error reading Molecule information (II)! ");
        vary = true;
        rest.erase(blank + 1);
      }
    }
    const numbers a = read_numbers(rest);
    // The order is three coordinates, three references, biso and occupancy. Missing trailing
    // values take defaults, so "0.1 0.2 0.3" gives no references, biso 0.5 and occupancy 1.0.
    if (a.n > 8) return detail::set_error("Error reading the atoms in the molecule: ", name);
    auto& x = m.I_coor[i - 1];
    for (int k = 0; k < 3; ++k) x[k] = k < a.n ? a.v[k] : 0.0f;
    ivec3 c{0, 0, 0};
    for (int k = 0; k < 3; ++k)
      if (3 + k < a.n) c[k] = a.i[3 + k];
    m.biso[i - 1] = a.n >= 7 ? a.v[6] : 0.5f;
    m.occ[i - 1] = a.n >= 8 ? a.v[7] : 1.0f;

    // A reference must name an earlier atom; a negative number names none.
    bool faulty = false;
    for (int k = 0; k < 3; ++k) faulty = faulty || c[k] >= i || c[k] < 0;
    // The third atom needs two references and later ones need three. For the first atom any
    // nonzero reference is faulty, since no atom comes before it.
    if (i == 3 && (c[0] == 0 || c[1] == 0)) faulty = true;
    if (i >= 4 && (c[0] == 0 || c[1] == 0 || c[2] == 0)) faulty = true;
    if (m.Coordinates_Type == 'Z') {
      // The second atom of a Z-matrix can refer only to the first, so a line without references is
      // completed with it.
      if (i == 2 && c[0] == 0 && c[1] == 0 && c[2] == 0) {
        c[0] = 1;
        faulty = false;
      }
      // Z-matrix coordinates are defined relative to the referenced atoms, so a fault ends the
      // reading. The other kinds have usable coordinates without them and only lose Conn_Given.
      if (faulty) return detail::set_error("The Z-matrix connectivity is wrong: ", rest);
    } else if (faulty) {
      m.Conn_Given = false;
    }
    m.Conn[i - 1] = c;
    m.mI_Coor[i - 1] = {0.0f, 0.0f, 0.0f};
    m.mbiso[i - 1] = 0.0f;
    m.mocc[i - 1] = 0.0f;

    if (vary) {
      const char* msg = "Error reading the refinement codes of atoms in the molecule: ";
      // The codes stand on the data line after the atom, and comment lines may come between the
      // two.
      if (!next_data_line(src, line)) return detail::set_error(msg, name);
      const numbers v = read_numbers(line);
      if (v.n != 3 && v.n != 5) return detail::set_error(msg, name);
      m.mI_Coor[i - 1] = {v.v[0], v.v[1], v.v[2]};
      // Three codes cover the coordinates; five add those of biso and the occupancy, which
      // otherwise stay 0.
      if (v.n == 5) {
        m.mbiso[i - 1] = v.v[3];
        m.mocc[i - 1] = v.v[4];
      }
    }
  }
}

// Finds the header from the source's current line on; false when none.
bool find_header(line_source& src, std::string& header) {
  std::string raw;
  while (src.next(raw)) {
    header = prepared(raw, molecule_line_len);
    // Four letters are enough in any case, so this finds MOLEX headers too; read_block tells the
    // two apart.
    if (upper(header.substr(0, 4)) == "MOLE") {
      cut_comment(header);
      return true;
    }
  }
  return false;
}

}  // namespace

void read_molecule_in_var(std::span<const std::string> Lines, int& N_Ini, int N_End, molecule_type& Molecule) {
  init_err_molec();
  init_molecule(Molecule);
  array_source src(Lines, N_Ini, N_End);
  std::string header;
  if (!find_header(src, header)) {
    N_Ini = src.current();
    detail::set_error("Not found Molecule");
    return;
  }
  read_block(src, header, false, Molecule);
  N_Ini = src.current();
}

// Searches from the unit's current position and stops after the block, so repeated calls read
// successive molecules.
void read_molecule_in_file(int Lun, molecule_type& Molecule) {
  init_err_molec();
  init_molecule(Molecule);
  unit_source src(Lun);
  std::string header;
  if (!find_header(src, header)) {
    detail::set_error("Molecule not found in file! ");
    return;
  }
  read_block(src, header, true, Molecule);
}

// Searches for the ATOM line, takes the count from it and then reads one line per atom.
// N_Atoms_Read stays meaningful after an error, as it tells how many entries were filled.
void read_free_atoms(int Lun, atom_module::atom_array<atom_module::atom_type>& Atm, int& N_Atoms_Read) {
  init_err_molec();
  N_Atoms_Read = 0;
  unit_source src(Lun);
  std::string raw, line;
  for (;;) {
    if (!src.next(raw)) return detail::set_error("Atoms Information not found in file! ");
    line = prepared(raw, free_atom_line_len);
    if (upper(line.substr(0, 4)) == "ATOM") break;
  }
  su::cutst(line);
  const numbers cnt = read_numbers(line);
  if (cnt.n != 1) return detail::set_error("Number of Free atoms not found in file! ");
  const int count = cnt.i[0];
  // A count of zero or less is no error: it is handed back as read and the array is left alone.
  if (count < 1) {
    N_Atoms_Read = count;
    return;
  }
  // The count of the file is only a promise: the array grows with the atom
  // lines really read, and N_Atoms_Read counts the atoms stored.
  for (int i = 1; i <= count; ++i) {
    if (!src.next(raw)) return detail::set_error("Free atoms Information was incomplete ");
    // Every record here is taken as an atom; comment lines are skipped only in front of a codes
    // line.
    line = prepared(raw, free_atom_line_len);
    std::string label(6, ' '), symb(4, ' ');
    su::cutst(line, nullptr, &label);
    su::cutst(line, nullptr, &symb);
    std::string rest = upper(line);
    // VARY is looked for anywhere after the symbol, and everything from it on is dropped, whereas
    // read_block accepts it only as the last word.
    const auto k = rest.find("VARY");
    const bool vary = k != std::string::npos;
    if (vary) rest.erase(k);
    const numbers a = read_numbers(rest);
    // The array is only ever enlarged, so entries beyond the count may remain from before;
    // N_Atoms_Read marks the end of those read.
    if (Atm.size() < i) Atm.resize(i);
    atom_module::atom_type& at = Atm(i);
    fortio::assign_fixed(at.lab, label);
    at.chem_symb = symb.substr(0, 2);
    at.x = {0.0f, 0.0f, 0.0f};
    // Coordinates are taken all together or not at all: a line with two numbers gives 0, 0, 0. The
    // default biso is 0 here, not the 0.5 of a molecule's atom.
    if (a.n >= 3) at.x = {a.v[0], a.v[1], a.v[2]};
    at.biso = a.n >= 4 ? a.v[3] : 0.0f;
    at.occ = a.n >= 5 ? a.v[4] : 1.0f;
    // Set before the codes are read, so an atom whose codes line fails is still counted, with its
    // position stored.
    N_Atoms_Read = i;
    if (!vary) continue;
    const char* msg = "Error reading the refinement codes of free atoms ";
    for (;;) {
      if (!src.next(raw)) return detail::set_error(msg);
      line = fortio::adjustl(raw);
      // This line is not padded to a fixed length, so it can be empty and is tested before its
      // first character is looked at.
      if (line.empty() || line[0] != '!') break;
    }
    const numbers c = read_numbers(line);
    if (c.n != 3 && c.n != 5) return detail::set_error(msg);
    at.mx = {c.v[0], c.v[1], c.v[2]};
    if (c.n == 5) {
      at.mbiso = c.v[3];
      at.mocc = c.v[4];
    }
  }
}

}  // namespace molecular_crystals
