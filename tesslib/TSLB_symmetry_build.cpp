// crystallographic_symmetry: building a space group (set_spacegroup) and the
// test of hexagonal axes.
//
// The settings table is a constant: its entries are read from the rows the
// table is written from (a program that builds one group does not build the
// 612 entries) and searched through indices made from them when first needed, so that a call costs the
// building of the group itself (the subgroup search builds thousands) and a
// program that builds one group pays for its look-ups only. The Wyckoff
// positions are read from the rows their table is written from, without
// building it.
#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "TSLB_string_util.h"
#include "TSLB_sym_table.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

namespace st = symmetry_tables;

namespace {

constexpr std::array<std::string_view, 7> system_names{
    "Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Rhombohedral", "Hexagonal", "Cubic"};
constexpr std::array<std::string_view, 3> centre_texts{
    "Centric (-1 not at origin)", "Acentric", "Centric (-1 at origin)"};

// The entry "I 1 2/C 1" kept under number 13 at this place of the settings
// table: its symbols and Hall symbol are those of group 15 (a later entry), so
// a search by symbol passes over it and the symbol gives its own group.
constexpr int foreign_entry = 113;

// Settings entry i (1..612) as the table holds it, its texts unpadded.
using entry_view = st::detail::spgr_entry_view;
entry_view entry_of(int i) { return st::detail::spgr_entry(i); }

// Two texts of an entry are the same once blank-padded to the table's width
// (the entry's texts are at most that wide).
bool same_padded(std::string_view a, std::string_view b) {
  const auto end = [](std::string_view s) { return s.find_last_not_of(' ') + 1; };
  return a.substr(0, end(a)) == b.substr(0, end(b));
}

// Number of generators of a group built from a table Hermann-Mauguin symbol.
int generators_of_number(int n) {
  if (n <= 2) return 0;
  if (n <= 15) return 1;
  if (n <= 74) return 2;
  if (n <= 88) return 1;
  if (n <= 142) return 2;
  if (n <= 148) return 1;
  if (n <= 167) return 2;
  if (n <= 176) return 1;
  if (n <= 194) return 2;
  return 3;
}

std::string packed(std::string_view text) {
  std::string r;
  for (char c : text)
    if (c != ' ') r += c;
  return r;
}

std::string upper(std::string_view s) { return string_utilities::u_case(s); }

std::string join(const std::vector<std::string>& w) {
  std::string s;
  for (const auto& x : w) s += (s.empty() ? "" : " ") + x;
  return s;
}

// Entries by a text of at most 16 characters: the text cut or blank-padded
// to its width (and upper-cased where asked) is the key, held as two words
// in a table of open addressing; the first entry given under a key stays.
class text_index {
 public:
  text_index(std::size_t width, bool upper_case) : width_(width), upper_(upper_case) {}
  void add(std::string_view text, int value) {
    const key k = key_of(text);
    if (2 * (count_ + 1) > slots_.size()) grow();
    std::size_t h = slot_of(k);
    for (; slots_[h].value != empty; h = (h + 1) & (slots_.size() - 1))
      if (slots_[h].k == k) return;
    slots_[h] = slot{k, value};
    ++count_;
  }
  // Room for n entries in an index still empty, so that adding them makes no
  // larger tables on the way.
  void reserve(std::size_t n) {
    if (count_ != 0) return;
    std::size_t size = 256;
    while (size < 2 * n) size *= 2;
    if (size > slots_.size()) slots_.assign(size, slot{});
  }
  // The entry of text; -1 when there is none.
  int find(std::string_view text) const {
    if (slots_.empty()) return -1;
    const key k = key_of(text);
    for (std::size_t h = slot_of(k); slots_[h].value != empty; h = (h + 1) & (slots_.size() - 1))
      if (slots_[h].k == k) return slots_[h].value;
    return -1;
  }

 private:
  static constexpr int empty = -1;
  struct key {
    std::uint64_t a = 0, b = 0;
    bool operator==(const key&) const = default;
  };
  struct slot {
    key k;
    int value = empty;
  };
  key key_of(std::string_view text) const {
    std::array<char, 16> c;
    c.fill(' ');
    const std::size_t n = std::min(text.size(), width_);
    for (std::size_t i = 0; i < n; ++i) {
      char ch = text[i];
      if (upper_ && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
      c[i] = ch;
    }
    key k;
    std::memcpy(&k.a, c.data(), 8);
    std::memcpy(&k.b, c.data() + 8, 8);
    return k;
  }
  std::size_t slot_of(const key& k) const {
    const std::uint64_t h = (k.a * 0x9e3779b97f4a7c15ull) ^ (k.b * 0xc2b2ae3d27d4eb4full);
    return static_cast<std::size_t>((h ^ (h >> 31)) * 0xbf58476d1ce4e5b9ull >> 40) & (slots_.size() - 1);
  }
  void grow() {
    std::vector<slot> old(slots_.empty() ? 256 : 2 * slots_.size());
    old.swap(slots_);
    for (const slot& s : old) {
      if (s.value == empty) continue;
      std::size_t h = slot_of(s.k);
      while (slots_[h].value != empty) h = (h + 1) & (slots_.size() - 1);
      slots_[h] = s;
    }
  }
  std::size_t width_;
  bool upper_;
  std::vector<slot> slots_;
  std::size_t count_ = 0;
};

// The look-ups of the settings and Wyckoff tables. The numbers are made with
// the tables; each index when first asked, and an entry's Wyckoff row when
// first asked for that entry: a run that builds one group pays for the
// look-ups it makes, the subgroup search for each index once.
struct table_index {
  bool ready = false;
  std::array<int, 231> first_of_number{};
  std::array<int, 231> itc_entry{};                 // entry of the generator table's setting
  int skipped = 0;                                  // the foreign entry, when the table has it
  std::optional<text_index> hm;                     // 12-character symbol -> first entry
  std::optional<std::unordered_map<std::string, int>> hm_packed;  // without blanks -> first entry
  std::optional<text_index> hall_upper;             // upper-cased 16 characters -> first entry
  std::optional<text_index> hall_exact;             // 16 characters as written -> first entry
  std::optional<text_index> wyckoff_key;            // 12-character key -> row
  std::vector<int> wyckoff_row;                     // per entry, 0 = none, -1 = not yet asked
};

table_index index_data;

// An index of the settings entries (all but the foreign one) by one of their
// texts. Only asked once the tables are ready; before, an index that finds
// nothing.
template <class Text>
const text_index& entry_index(std::optional<text_index>& index, std::size_t width, bool upper_case,
                              Text text_of) {
  if (!index_data.ready) {
    static const text_index none{16, false};
    return none;
  }
  if (!index) {
    index.emplace(width, upper_case);
    index->reserve(static_cast<std::size_t>(st::num_spgr_info));
    for (int i = 1; i <= st::num_spgr_info; ++i)
      if (i != index_data.skipped) index->add(text_of(entry_of(i)), i);
  }
  return *index;
}

const text_index& hm_index() {
  return entry_index(index_data.hm, 12, false,
                     [](const entry_view& e) { return e.sg_hm; });
}
const text_index& hall_upper_index() {
  return entry_index(index_data.hall_upper, 16, true,
                     [](const entry_view& e) { return e.sg_hall; });
}
const text_index& hall_exact_index() {
  return entry_index(index_data.hall_exact, 16, false,
                     [](const entry_view& e) { return e.sg_hall; });
}

const std::unordered_map<std::string, int>& hm_packed_index() {
  auto& index = index_data.hm_packed;
  if (!index_data.ready) {
    static const std::unordered_map<std::string, int> none;
    return none;
  }
  if (!index) {
    index.emplace();
    for (int i = 1; i <= st::num_spgr_info; ++i)
      if (i != index_data.skipped) index->try_emplace(packed(entry_of(i).sg_hm), i);
  }
  return *index;
}

const text_index& wyckoff_key_index() {
  auto& index = index_data.wyckoff_key;
  if (!index_data.ready) {
    static const text_index none{12, false};
    return none;
  }
  if (!index) {
    // Keyed on the rows the Wyckoff table is written from (a key takes the
    // first 12 characters, blank-padded, as the table's symbols are).
    index.emplace(12, false);
    index->reserve(static_cast<std::size_t>(st::num_wyckoff_info));
    for (int r = 1; r <= st::num_wyckoff_info; ++r) {
      const char* symbol = st::detail::wyckoff_rows[r - 1].symbol;
      index->add(symbol ? std::string_view(symbol) : std::string_view(), r);
    }
  }
  return *index;
}

// Wyckoff key of the setting of a settings entry: the short monoclinic symbol
// for a full one with unique axis b, the barred cubic symbol for an unbarred
// twin, and the ":2" suffix for origin choice 2.
std::string wyckoff_key_of(const entry_view& e) {
  std::vector<std::string> w = fortio::words(e.sg_hm);
  const int n = e.sg_number;
  if (n >= 3 && n <= 15 && w.size() == 4 && w[1] == "1" && w[3] == "1") w = {w[0], w[2]};
  if ((e.laue_index == 13 || e.laue_index == 14) && w.size() >= 3 && w[2] == "3" &&
      w[1][0] >= 'A' && w[1][0] <= 'Z' && e.sg_hm.find(":1") == std::string::npos)
    w[2] = "-3";
  std::string key = join(w);
  if (detail::trim_view(e.setting_code) == "2") key += ":2";
  return detail::fixlen(key, 12);
}

// The Wyckoff row of settings entry i (1..the table's size): the row of the
// entry's own setting (same key after the rules above, and the same Hall
// symbol as the entry that names the row); 0 when there is none.
int wyckoff_row_of_entry(int i) {
  int& memo = index_data.wyckoff_row[static_cast<std::size_t>(i)];
  if (memo >= 0) return memo;
  memo = 0;
  if (i == index_data.skipped) return memo;
  const entry_view e = entry_of(i);
  const std::string key = wyckoff_key_of(e);
  const int row = wyckoff_key_index().find(key);
  if (row < 0) return memo;
  std::string named = std::string(detail::trim_view(key));
  if (named.size() > 2 && named.compare(named.size() - 2, 2, ":2") == 0)
    named.resize(named.size() - 2);
  const int owner = hm_index().find(named);
  if (owner < 0) return memo;
  if (!same_padded(entry_of(owner).sg_hall, e.sg_hall)) return memo;
  memo = row;
  return memo;
}

// Makes the numbers of the settings entries once.
bool tables_ready() {
  table_index& t = index_data;
  if (t.ready) return true;
  const int n = st::num_spgr_info;
  if (n >= foreign_entry) {
    const entry_view e = entry_of(foreign_entry);
    if (e.sg_number == 13 && detail::trim_view(e.sg_hm) == "I 1 2/C 1") t.skipped = foreign_entry;
  }
  for (int i = 1; i <= n; ++i) {
    const entry_view e = entry_of(i);
    const int num = e.sg_number;
    if (num >= 1 && num <= 230) {
      if (t.first_of_number[static_cast<std::size_t>(num)] == 0)
        t.first_of_number[static_cast<std::size_t>(num)] = i;
      // The generators of the 24 groups with two origins are those of origin
      // choice 2; every other group has them in its first setting.
      if (t.itc_entry[static_cast<std::size_t>(num)] == 0 &&
          detail::trim_view(e.setting_code).substr(0, 1) != "1")
        t.itc_entry[static_cast<std::size_t>(num)] = i;
    }
  }
  t.wyckoff_row.assign(static_cast<std::size_t>(n) + 1, -1);
  t.ready = true;
  return true;
}

std::string_view spgr_symbol(int entry) { return entry_of(entry).sg_hm; }

int find_hm(std::string_view text20) {
  return hm_index().find(text20);
}

// Entry of a Hermann-Mauguin symbol as users and files write it, when the
// table writes it otherwise: without the blanks between its directions
// ("P21/C", "FD-3M"); with the double-glide letter e of the current
// International Tables ("C m c e", "A e m 2", "C c c e"), which the table
// writes with one of its two glides; "B b m b", which the table keeps as
// "B A M B"; and with an origin or axes suffix, with or without a blank
// before it: ":1" and ":R" as the table writes them, ":2" and ":H" for the
// table's plain symbol of origin choice 2 or hexagonal axes. -1 when the
// symbol names no entry; bad_suffix is then set when a suffix was given
// (a suffix that does not apply to the group is refused, not dropped).
int find_hm_base(std::string_view base);

int find_hm_direct(std::string_view base) {
  if (base.empty()) return -1;
  if (base.find(' ') == std::string_view::npos) {
    const auto& index = hm_packed_index();
    const auto it = index.find(std::string(base));
    if (it != index.end()) return it->second;
  }
  if (base.size() > 12) return -1;
  return find_hm(detail::fixlen(base, 20));
}

int find_hm_base(std::string_view base) {
  int entry = find_hm_direct(base);
  if (entry > 0) return entry;
  if (base == "B B M B" || base == "BBMB") return find_hm_direct("B A M B");
  // The double glide e: the table's symbol has a or b (or c) in its place.
  for (std::size_t k = 0; k < base.size(); ++k) {
    if (base[k] != 'E') continue;
    for (const char g : {'A', 'B', 'C'}) {
      std::string b(base);
      b[k] = g;
      entry = find_hm_direct(b);
      if (entry <= 0) continue;
      const int n = entry_of(entry).sg_number;
      if (n == 39 || n == 41 || n == 64 || n == 67 || n == 68) return entry;
    }
  }
  return -1;
}

int find_hm_spelled(std::string_view text20, bool& bad_suffix) {
  bad_suffix = false;
  const std::string t(detail::trim_view(upper(text20)));
  if (t.empty() || t.front() == '-') return -1;  // a Hall symbol
  const auto colon = t.find(':');
  if (colon == std::string::npos) return find_hm_base(t);
  const std::string base(detail::trim_view(std::string_view(t).substr(0, colon)));
  const std::string suffix = packed(std::string_view(t).substr(colon + 1));
  const int be = find_hm_base(base);
  int entry = -1;
  if (be > 0) {
    // The table's spelling of the base, its own suffix (if any) cut off.
    std::string name(detail::trim_view(spgr_symbol(be)));
    if (const auto c = name.find(':'); c != std::string::npos) name.resize(c);
    const std::string code(detail::trim_view(entry_of(be).setting_code));
    if (suffix == "1" || suffix == "R") {
      entry = find_hm(detail::fixlen(name + ":" + suffix, 20));
    } else if (suffix == "2") {
      if (!code.empty() && code[0] == '2') entry = be;
    } else if (suffix == "H") {
      if (code == "H") entry = be;
    }
  }
  if (entry <= 0) bad_suffix = true;
  return entry;
}

// The symbol before a setting suffix.
std::string hm_base_of(std::string_view text) {
  const std::string t(detail::trim_view(upper(text)));
  return std::string(detail::trim_view(std::string_view(t).substr(0, t.find(':'))));
}

void suffix_error(std::string_view symbol) {
  detail::set_error(" The setting suffix does not apply to this group: " +
                    std::string(detail::trim_view(detail::adjustl(symbol))));
}

int find_hall_upper(std::string_view text20) {
  return hall_upper_index().find(text20);
}

bool forced_hall_entry(int entry) {
  switch (entry) {
    case st::spgr_pos_p_n_m_21: case st::spgr_pos_p_21_n_m: case st::spgr_pos_p_m_21_n:
    case st::spgr_pos_b_a_m_b: case st::spgr_pos_c_4_2_21: case st::spgr_pos_c_m4_b_2:
    case st::spgr_pos_f_m4_d_2:
      return true;
    default:
      return false;
  }
}

// Working data of one call: the reduced set (or the complete list of "FIX").
std::array<imat3, max_operators> work_rot;
std::array<rvec3, max_operators> work_tr;

// Puts the fresh record over the caller's, field by field, without a whole
// fresh record to copy from (70 KB to build and clear in every process).
// Operator and orbit texts past the record's counts are the fresh ones in
// every record this module writes; only those within the counts are written
// (all of them when a count is out of its range).
void reset_record(spacegroup_type& g) {
  detail::put_fresh_head(g);
  auto upto = [](int count, std::size_t capacity) {
    return count >= 0 && static_cast<std::size_t>(count) <= capacity ? static_cast<std::size_t>(count)
                                                                     : capacity;
  };
  const std::size_t nops = upto(g.multiplicity, g.operator_texts.size());
  std::fill_n(g.operator_texts.begin(), nops, detail::fresh_operator_text());
  g.multiplicity = 0;
  g.operators.fill(symop_type{});  // the fresh operators (zeros), stored without reading them
  static const wyckoff_pos_type q;  // a fresh orbit
  const std::size_t norb = upto(g.wyckoff.num_orbits, g.wyckoff.orbits.size());
  for (std::size_t k = 0; k < norb; ++k) {
    wyckoff_pos_type& p = g.wyckoff.orbits[k];
    p.multiplicity = q.multiplicity;
    p.site = q.site;
    p.origin_text = q.origin_text;
    const std::size_t npos = upto(p.num_positions, p.orbit_texts.size());
    std::copy_n(q.orbit_texts.begin(), npos, p.orbit_texts.begin());
    p.num_positions = q.num_positions;
  }
  g.wyckoff.num_orbits = 0;
}

struct builder_out {
  int crystal_system = 0, centre = 1, lattice = 0, n = 0, ngen = 0;
  std::string lattice_symbol = std::string(2, ' ');
  std::string lattice_letter = std::string(1, ' ');
  rvec3 centre_at{};
};

// Fields every branch takes from the builder and the lattice state.
void fill_from_builder(spacegroup_type& g, const builder_out& b) {
  if (b.crystal_system >= 1 && b.crystal_system <= 7)
    detail::put_fixlen(g.crystal_system, system_names[static_cast<std::size_t>(b.crystal_system - 1)], 12);
  detail::put_fixlen(g.lattice_letter, lattice_char, 1);
  g.num_lattice_points = lattice_count;
  g.centring_vectors = lattice_vectors;
  detail::put_fixlen(g.lattice_symbol, b.lattice_symbol, 2);
  detail::put_fixlen(g.centring_text, detail::centring_text_view(b.lattice), 51);
  if (b.centre >= 0 && b.centre <= 2)
    detail::put_fixlen(g.centrosymmetry, centre_texts[static_cast<std::size_t>(b.centre)], 80);
  g.centre_kind = b.centre;
  g.centre_coords = b.centre_at;
  g.num_reduced_ops = b.n;
}

// Reads operator texts 1..n into the working arrays; false (error pair set)
// at the first text that cannot be read.
bool read_texts(std::span<const std::string> texts, int n) {
  for (int k = 0; k < n; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    read_xsym(texts[uk], 1, work_rot[uk], &work_tr[uk]);
    if (err_symm) return false;
  }
  return true;
}

bool has_colon(std::string_view s) { return s.find(':') != std::string_view::npos; }

bool expand_operators(spacegroup_type& g, int n, int centre, const rvec3& centre_at,
                      std::span<const imat3> rot, std::span<const rvec3> tr) {
  const int L = std::clamp(g.num_lattice_points, 1, max_lattice_points);
  const int per_point = centre == 1 ? n : 2 * n;
  if (n < 0 || n > max_reduced_ops || per_point * L > max_operators ||
      static_cast<std::size_t>(n) > std::min(rot.size(), tr.size())) {
    detail::set_error(" The full operator list would exceed 192 operators");
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    g.operators[ui] = symop_type{rot[ui], tr[ui]};
  }
  int m = n;
  if (centre == 0 || centre == 2) {
    for (int i = 0; i < n; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      rvec3 t;
      for (std::size_t c = 0; c < 3; ++c)
        t[c] = (centre == 0 ? 2.0f * centre_at[c] : 0.0f) - tr[ui][c];
      g.operators[static_cast<std::size_t>(m++)] = symop_type{detail::negated(rot[ui]), detail::modulo_lat(t)};
    }
  }
  const int m0 = m;
  for (int k = 1; k < L; ++k) {
    const rvec3& c = g.centring_vectors[static_cast<std::size_t>(k)];
    for (int i = 0; i < m0; ++i) {
      const symop_type& op = g.operators[static_cast<std::size_t>(i)];
      g.operators[static_cast<std::size_t>(m++)] =
          symop_type{op.rot, detail::modulo_lat(rvec3{c[0] + op.tr[0], c[1] + op.tr[1], c[2] + op.tr[2]})};
    }
  }
  g.multiplicity = m;
  return true;
}

// The orbits of Wyckoff row `row`, read from the rows the Wyckoff table is
// written from: a group needs its own row alone, where building the table
// writes some 7,000 texts. Each representative is given as the table holds
// it (its first wyckoff_text_len characters, blank-padded).
void fill_wyckoff(spacegroup_type& g, int row) {
  if (row < 1 || row > st::num_wyckoff_info) return;
  const st::detail::wyckoff_row& w = st::detail::wyckoff_rows[row - 1];
  std::string text;
  detail::fill_orbits(g, w.num_orbits, [&](int k) {
    const char* r = w.representatives[k - 1];
    const std::size_t width = st::wyckoff_text_len;
    const std::size_t n = r ? std::min(std::strlen(r), width) : 0;
    text.assign(r ? r : "", n);
    text.resize(width, ' ');
    return std::string_view(text);
  });
}

int wyckoff_row_of(const spacegroup_type& g, int entry) {
  if (entry >= 1 && static_cast<std::size_t>(entry) < index_data.wyckoff_row.size())
    return wyckoff_row_of_entry(entry);
  if (detail::len_trim(g.hm_symbol) == 0) return 0;
  return std::max(wyckoff_key_index().find(g.hm_symbol), 0);
}

}  // namespace

namespace detail {

int spgr_entry_of_hall(std::string_view symbol) {
  if (!tables_ready()) return 0;
  return std::max(hall_exact_index().find(symbol), 0);
}

void fill_from_spgr_entry(spacegroup_type& g, int entry, bool with_hall) {
  const entry_view e = entry_of(entry);
  g.number = e.sg_number;
  put_fixlen(g.hm_symbol, e.sg_hm, 20);
  if (with_hall) put_fixlen(g.hall_symbol, e.sg_hall, 16);
  // The symbol look-ups reset the error pair: a pending error is kept (in
  // storage of the module, kept between calls).
  const bool err = err_symm;
  static std::string mess;
  mess = err_symm_mess;
  detail::write_through(g.laue_class, [&](std::string& t) { get_laue_str(e.laue_index, t); });
  detail::write_through(g.point_group, [&](std::string& t) { get_pointgroup_str(e.pg_index, t); });
  err_symm = err;
  err_symm_mess = mess;
  put_fixlen(g.setting_choice, e.setting_code, 5);
  constexpr float one_24 = 1.0f / 24.0f;
  for (std::size_t k = 0; k < 3; ++k) {
    g.asym_unit[0][k] = static_cast<float>(e.asu_limits[k]) * one_24;
    g.asym_unit[1][k] = static_cast<float>(e.asu_limits[k + 3]) * one_24;
  }
}

}  // namespace detail

bool is_hexa(int n, std::span<const imat3> rot) {
  const int m = std::min(n, static_cast<int>(rot.size()));
  for (int k = 1; k < m; ++k) {
    const imat3& r = rot[static_cast<std::size_t>(k)];
    for (int c = 0; c < 2; ++c) {
      const auto uc = static_cast<std::size_t>(c);
      if (std::abs(r[0][uc]) + std::abs(r[1][uc]) + std::abs(r[2][uc]) > 1) return true;
    }
  }
  return false;
}

void set_spacegroup(std::string_view symbol, spacegroup_type& group,
                    std::optional<std::span<const std::string>> generators,
                    std::optional<int> num_texts, std::optional<std::string_view> mode,
                    bool force_hall) {
  init_err_symm();
  reset_record(group);
  if (!tables_ready()) return;

  std::string text = detail::fixlen(detail::adjustl(symbol), 20);
  string_utilities::ucase(text);
  std::string mode_word(3, ' ');
  std::string_view hm_text = symbol;  // the symbol the "HMS" route reads
  int entry = -1;
  const auto spgr = entry_of;
  auto hall_of = [&](int e) { return detail::fixlen(spgr(e).sg_hall, 20); };

  if (!mode) {
    std::array<float, 20> values{};
    std::array<int, 20> integers{};
    int count = 0;
    string_utilities::getnum(text, values, integers, count);
    if (count == 1) {
      const int N = integers[0];
      if (N < 1 || N > 230) {
        detail::set_error(" Number of Space Group out of limits");
        return;
      }
      entry = index_data.first_of_number[static_cast<std::size_t>(N)];
      text = hall_of(entry);
      mode_word = "HAL";
    } else {
      entry = find_hm(text);
      if (entry > 0) {
        mode_word = "HMS";
        if (force_hall) {
          mode_word = "HAL";
          text = hall_of(entry);
        }
      }
      if (mode_word == "HMS" && forced_hall_entry(entry)) {
        mode_word = "HAL";
        text = hall_of(entry);
      }
      if (entry < 0) {
        entry = find_hall_upper(text);
        if (entry > 0) mode_word = "HAL";
      }
      if (entry < 0) {
        bool bad_suffix = false;
        entry = find_hm_spelled(text, bad_suffix);
        if (entry > 0) {
          // Read as the table writes the symbol.
          hm_text = detail::trim_view(spgr(entry).sg_hm);
          text = detail::fixlen(hm_text, 20);
          mode_word = force_hall || forced_hall_entry(entry) ? "HAL" : "HMS";
          if (mode_word == "HAL") text = hall_of(entry);
        } else if (bad_suffix && find_hm_base(hm_base_of(text)) > 0) {
          suffix_error(symbol);
          return;
        }
      }
      if (entry < 0) mode_word = generators ? "GEN" : "HAL";
    }
  } else {
    std::string m = detail::fixlen(detail::adjustl(*mode), 3);
    string_utilities::ucase(m);
    mode_word = m;
    if (mode_word == "HMS") {
      entry = find_hm(text);
      if (entry < 0) {
        bool bad_suffix = false;
        entry = find_hm_spelled(text, bad_suffix);
        if (entry > 0) {
          hm_text = detail::trim_view(spgr(entry).sg_hm);
        } else if (bad_suffix) {
          suffix_error(symbol);
          return;
        }
      }
    } else if (mode_word == "ITC") {
      int number = 0;
      if (detail::read_free_int(std::string_view(text).substr(0, 12), number)) {
        entry = (number >= 1 && number <= 230) ? index_data.itc_entry[static_cast<std::size_t>(number)]
                                               : -1;
        if (entry == 0) entry = -1;
      } else {
        entry = find_hm(text);
      }
    } else if (mode_word == "HAL") {
      entry = find_hall_upper(text);
    }
  }

  builder_out b;
  const std::span<imat3> rot(work_rot);
  const std::span<rvec3> tr(work_tr);
  // The symbol builders fill a reduced set (at most 48 operators).
  const std::span<imat3> rot48 = rot.first(max_reduced_ops);
  const std::span<rvec3> tr48 = tr.first(max_reduced_ops);
  const bool fix = mode_word == "FIX";

  if (fix || mode_word == "GEN") {
    const int capacity = max_operators;
    if (!generators || !num_texts || (fix && *num_texts < 1)) {
      detail::set_error(fix ? " Generators should be provided if FIX option is Used"
                            : " Generators should be provided in GEN calling Set_SpaceGroup");
      return;
    }
    const int n = std::max(*num_texts, 0);
    if (n > capacity || static_cast<std::size_t>(n) > generators->size()) {
      detail::set_error(" Too many operator texts given to Set_SpaceGroup");
      return;
    }
    if (!read_texts(*generators, n)) return;
    b.n = n;
    if (fix) {
      get_so_from_fix(b.crystal_system, b.centre, b.lattice, n, rot, tr, b.lattice_symbol,
                      b.centre_at, b.lattice_letter);
      b.ngen = n - 1;
    } else {
      get_so_from_gener(b.crystal_system, b.centre, b.lattice, b.n, rot, tr, b.lattice_symbol,
                        b.centre_at, b.ngen, b.lattice_letter);
    }
    if (err_symm) return;
    detail::put_fixlen(group.setting_type, "Non-Conventional (user-given operators)", 80);
    group.num_generators = std::max(b.ngen, 0);
  } else if (mode_word == "HAL") {
    get_so_from_hall(b.crystal_system, b.centre, b.lattice, b.n, rot48, tr48, b.lattice_symbol,
                     b.centre_at, b.ngen, text);
    if (entry > 0)
      detail::fill_from_spgr_entry(group, entry, true);
    else
      group.hall_symbol = detail::fixlen(text, 16);
    if (err_symm) return;
    detail::put_fixlen(group.setting_type, "Generated from Hall symbol", 80);
    group.num_generators = std::max(b.ngen, 0);
  } else if (mode_word == "HMS") {
    const std::string_view raw = hm_text;
    const bool colon = has_colon(raw);
    if (colon && entry > 0) {
      get_so_from_hall(b.crystal_system, b.centre, b.lattice, b.n, rot48, tr48, b.lattice_symbol,
                       b.centre_at, b.ngen, hall_of(entry));
    } else {
      const std::string_view part = colon ? raw.substr(0, raw.find(':')) : raw;
      get_so_from_hms(b.crystal_system, b.centre, b.lattice, b.n, rot, tr, b.lattice_symbol,
                      detail::fixlen(part, 20));
      b.centre_at = rvec3{};
      b.ngen = 0;
    }
    if (entry > 0)
      detail::fill_from_spgr_entry(group, entry, true);
    else
      group.hm_symbol = detail::fixlen(raw, 20);
    if (err_symm) return;
    if (colon && entry > 0) {
      detail::put_fixlen(group.setting_type, "Generated from Hall symbol", 80);
      group.num_generators = std::max(b.ngen, 0);
    } else {
      detail::put_fixlen(group.setting_type, "IT (Generated from Hermann-Mauguin symbol)", 80);
      group.num_generators = entry > 0 ? generators_of_number(group.number) : 0;
    }
  } else if (mode_word == "ITC") {
    std::string list(130, ' ');
    st::get_generators(text, list);
    if (st::err_symtab) {
      detail::set_error(" Problems in SpaceGroup: " + std::string(detail::trim_view(text)) +
                        " => the HM symbol or the number is incorrect ");
      return;
    }
    int n = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t semi = list.find(';', start);
      const std::string item =
          detail::fixlen(std::string_view(list).substr(start, semi == std::string::npos ? std::string::npos : semi - start), 20);
      if (n >= max_reduced_ops) {
        detail::set_error(" Too many operator texts given to Set_SpaceGroup");
        return;
      }
      read_xsym(item, 1, work_rot[static_cast<std::size_t>(n)], &work_tr[static_cast<std::size_t>(n)]);
      if (err_symm) return;
      ++n;
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    b.n = n;
    get_so_from_gener(b.crystal_system, b.centre, b.lattice, b.n, rot, tr, b.lattice_symbol,
                      b.centre_at, b.ngen, b.lattice_letter);
    if (entry > 0) {
      detail::fill_from_spgr_entry(group, entry, true);
      detail::put_fixlen(group.setting_type, "Generated from explicit IT generators", 80);
    } else {
      group.hm_symbol = detail::fixlen(symbol, 20);
    }
    if (err_symm) return;
    group.num_generators = std::max(b.ngen, 0);
  } else {
    detail::set_error(" Problems in SpaceGroup");
    return;
  }

  fill_from_builder(group, b);
  group.hexagonal = is_hexa(b.n, rot);
  if (fix) {
    for (int i = 0; i < b.n; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      group.operators[ui] = symop_type{work_rot[ui], work_tr[ui]};
    }
    group.multiplicity = b.n;
  } else if (!expand_operators(group, b.n, b.centre, b.centre_at, rot, tr)) {
    return;
  }
  for (int i = 0; i < group.multiplicity; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    detail::put_text(group.operator_texts[ui],
                     detail::symsymbi_natural(group.operators[ui].rot, group.operators[ui].tr));
  }
  if (entry <= 0) {
    // Operators from a list, or a symbol spelled otherwise than the table:
    // the table's setting with the same operator set gives the number,
    // symbols, Wyckoff positions and asymmetric unit.
    const int found = detail::setting_of_operators(group);
    if (found > 0) {
      detail::fill_from_spgr_entry(group, found, true);
      entry = found;
    }
  }
  if (entry <= 0) {
    std::string laue(group.laue_class), pg(group.point_group);
    get_laue_pg(group, laue, pg);
    group.laue_class = laue;
    group.point_group = pg;
  }
  if (b.centre == 0) {
    // The inversion through the centre: operator n+1, or in a complete list
    // the first operator with rotation -1.
    int inv = b.n;
    if (fix) {
      inv = -1;
      for (int i = 0; i < group.multiplicity && inv < 0; ++i)
        if (detail::is_minus_identity(group.operators[static_cast<std::size_t>(i)].rot)) inv = i;
    }
    std::string c(detail::trim_view(group.centrosymmetry));
    c += "  Gen(-1):";
    if (inv >= 0 && inv < group.multiplicity) c += group.operator_texts[static_cast<std::size_t>(inv)];
    group.centrosymmetry = detail::fixlen(c, 80);
  }
  fill_wyckoff(group, wyckoff_row_of(group, entry));
}

}  // namespace crystallographic_symmetry
