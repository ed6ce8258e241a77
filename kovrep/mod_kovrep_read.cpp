// mod_kovrep: the reader of the keyword input (.smb/.opr). read_sym first
// reads every line into keyword entries, then takes the entries in order: it
// echoes each into the listing, computes the little group and its
// representations at the KVEC entry and sets up the sites of the ATOM and
// SUBL entries with the operators of G_k; last it lists the sites.
//
// A line that cannot be read keeps its messages in its entry: the run stops
// with them at that entry's turn, after the listing of the entries before it,
// as a reader that worked line by line would.
//
// Sites are kept as the lines that asked for them and set up against the G_k
// that stands: those read before a KVEC line are set up when it comes, and a
// later KVEC line sets up every site again for its own group.
#include <cmath>
#include <vector>

#include "TSLB_math_gen.h"
#include "TSLB_propagk.h"
#include "TSLB_string_util.h"
#include "TSLB_sym_table.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "kovrep_host.h"
#include "karep_proc.h"
#include "kovrep_banner.h"
#include "kovrep_lines.h"
#include "kovrep_state.h"
#include "kovrep_stop.h"
#include "mod_kovrep.h"

namespace mod_kovrep {

namespace {

using namespace symmetry_var;

// The special fractions a component of k is snapped to, in the order tried.
constexpr std::array<float, 11> snap_fractions = {1.f / 2, 1.f / 3, 2.f / 3, 1.f / 4, 3.f / 4, 1.f / 6,
                                                  5.f / 6, 1.f / 8, 3.f / 8, 5.f / 8, 7.f / 8};

// Components of k are reciprocal-lattice units: anything this large is a
// typing error, and would overflow the integer tests of the little group.
constexpr float max_k_component = 1000.0f;

// One keyword line as read, or the messages of a line that cannot be read.
struct keyword_entry {
  enum class kind { title, spgr, gen, kvec, kovre, site };
  kind what = kind::title;
  std::string text;           // TITLE (80), SPGR (20), GEN (120)
  rvec3 k{};                  // KVEC, after snapping
  std::string bz;             // KVEC: the BZ-point label, 2 characters
  bool axial = false;         // KOVRE
  site_request site;          // ATOM, SUBL
  std::vector<std::string> fault;
};

// A line that cannot be read: what stops the run at its turn.
struct read_fault {
  std::vector<std::string> lines;
};

void write(const std::string& text) { fortio::write(listing_unit, "(a)", text); }

// A fatal input error: the messages on standard output and in the listing.
[[noreturn]] void fatal(const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    kovrep::say("(a)", line);
    write(line);
  }
  kovrep::say("(a)", " => The program has finished with errors!");
  kovrep::stop_program(1);
}

// A line of a four-letter keyword rewritten so that its values start in
// column 6, whatever blanks (one or more, or tabs) follow the keyword and
// wherever the keyword starts: "GEN -y,x,z" reads as "GEN  -y,x,z".
std::string keyword_columns(const std::string& line) {
  std::size_t b = line.find_first_not_of(" \t");
  if (b == std::string::npos) return line;
  std::size_t e = line.find_first_of(" \t", b);
  if (e == std::string::npos) return line;
  const std::string word = string_utilities::u_case(line.substr(b, e - b));
  if (word != "SPGR" && word != "GEN" && word != "KVEC" && word != "ATOM" && word != "SUBL") return line;
  std::string rest = line.substr(e);
  for (char& c : rest)
    if (c == '\t') c = ' ';
  const std::size_t v = rest.find_first_not_of(' ');
  rest = v == std::string::npos ? std::string() : rest.substr(v);
  const std::string out = fortio::fixlen(line.substr(b, e - b), 5) + rest;
  return out.size() < line.size() ? fortio::fixlen(out, line.size()) : out;
}

std::string value_of(const std::string& line, std::size_t length) {
  return fortio::fixlen(fortio::adjustl(line.substr(5)), length);
}

bool contains_nocase(const std::string& line, std::string_view word) {
  return string_utilities::u_case(line).find(word) != std::string::npos;
}

float snap(float v) {
  for (const float f : snap_fractions)
    if (std::fabs(std::fabs(v) - f) <= 0.001f) return v < 0.0f ? -f : f;
  return v;
}

int new_site(kovrep::kovrep_state& ks) {
  if (ks.kov.nsites >= max_sites)
    fatal({" => Too many sites: the limit is " + std::to_string(max_sites) + " sites"});
  return ++ks.kov.nsites;
}

void set_up(kovrep::kovrep_state& ks, const site_request& r) {
  if (!r.subl) {
    // The orbit of x under G, split into the orbits of G_k.
    std::vector<int> ops;
    for (int i = 0; i < ks.kov.group_k.num_gk; ++i)
      ops.push_back(ks.kov.group_k.gk_ops[static_cast<std::size_t>(i)]);
    ops.push_back(0);
    int m = 0;
    std::vector<rvec3> orbit(crystallographic_symmetry::max_operators);
    std::vector<int> sub(crystallographic_symmetry::max_operators, 0);
    crystallographic_symmetry::get_suborbits(r.x, ks.rep.spg, ops, m, orbit, sub);
    int s = 0;
    std::array<int, max_split + 1> first{};
    for (int j = 0; j < m; ++j) {
      if (sub[static_cast<std::size_t>(j)] > s) {
        s = sub[static_cast<std::size_t>(j)];
        if (s > max_split)
          fatal({" => The atom site: " + r.label + " is split in more than " +
                 std::to_string(max_split) + " orbits of G_k: the limit is " +
                 std::to_string(max_split)});
        first[static_cast<std::size_t>(s)] = j;
      }
    }
    if (s < 1) s = 1;
    std::string label = r.label;
    if (s > 1) {
      ks.kov.split_messages.push_back(
          fortio::fixlen("   -> The atom site: " + fortio::fixlen(r.label, 5) + " is split in " +
                             fortio::write_str("(i2)", s) + " orbits",
                         80));
      label = fortio::fixlen(fortio::trim(label) + "1", 5);
    }
    genatoms(ks, r.cell, label, r.x, new_site(ks));
    for (int j = 2; j <= s; ++j) {
      std::string lab = fortio::trim(label);
      lab.back() = static_cast<char>('0' + j);
      genatoms(ks, r.cell, lab, orbit[static_cast<std::size_t>(first[static_cast<std::size_t>(j)])],
               new_site(ks));
    }
  } else {
    const int site = new_site(ks);
    const int i = site - 1;
    const int n = static_cast<int>(r.positions.size());
    for (int j = 0; j < n; ++j) {
      ks.kov.site_xyz[i][j] = r.positions[static_cast<std::size_t>(j)];
      ks.kov.site_label[i][j] =
          fortio::fixlen(fortio::trim(r.label) + "_" + std::to_string(j + 1), 8);
    }
    ks.kov.natoms[i] = n;
    determ_symmops(ks, site);
  }
  ks.sym.atoms_given = true;
}

void set_up_sites(kovrep::kovrep_state& ks) {
  ks.kov.nsites = 0;
  ks.kov.split_messages.clear();
  ks.sym.atoms_given = false;
  for (const auto& r : ks.kov.site_requests) set_up(ks, r);
}

keyword_entry read_kvec(const std::string& line) {
  float k1 = 0.0f, k2 = 0.0f, k3 = 0.0f;
  if (!fortio::read_list_str(line.substr(5), k1, k2, k3))
    throw read_fault{{" => Error reading the propagation vector in the line: " + fortio::trim(line)}};
  for (const float c : {k1, k2, k3})
    if (!std::isfinite(c) || std::fabs(c) >= max_k_component)
      throw read_fault{{" => The components of the propagation vector must be below " +
                        std::to_string(static_cast<int>(max_k_component)) + " in magnitude: " + fortio::trim(line)}};
  keyword_entry e;
  e.what = keyword_entry::kind::kvec;
  e.k = {snap(k1), snap(k2), snap(k3)};
  const int last = fortio::len_trim(line);
  e.bz = line.substr(static_cast<std::size_t>(std::max(0, last - 2)), 2);
  return e;
}

// The little group of k of the space group given so far, its
// representations and their listing, and the sites set up again against it.
void group_of_k(kovrep::kovrep_state& ks, const keyword_entry& e) {
  ks.kov.kvec = e.k;
  ks.kov.bz_label = fortio::fixlen(e.bz, 5);
  fortio::write(listing_unit, "(a,3f8.4)", " => Propagation vector: ", ks.kov.kvec);
  fortio::write(listing_unit, "(a,a2)", " => BZ-point labelled as ", e.bz);
  write(" => The representations of Gk will be calculated ");
  if (!ks.sym.gen_given && !ks.sym.spgr_given) {
    write(" => No information on space group is given, please provide SPGR/GEN before KVEC !");
    kovrep::say("(a)",
                  " => No information on space group is given, please provide SPGR/GEN before KVEC !");
    kovrep::stop_program(1);
  }
  const std::string label2 = fortio::fixlen(e.bz, 2);
  if (!ks.sym.gen_given)
    karep_proc::karep(ks, listing_unit, ks.kov.kvec, label2, ks.kov.spgr_symbol, false);
  else if (!ks.sym.spgr_given)
    karep_proc::karep(ks, listing_unit, ks.kov.kvec, label2, ks.kov.gen_text, true);
  else
    karep_proc::karep(ks, listing_unit, ks.kov.kvec, label2, ks.kov.spgr_symbol, false,
                      ks.kov.spgr_symbol);
  for (auto& s : ks.kov.site_op_text) s.fill(std::string(60, ' '));
  for (auto& s : ks.kov.site_op_symbol) s.fill(std::string(60, ' '));
  write_ireps(ks);
  kovrep::write_lines(listing_unit, {"", "", " => Alternative evaluation of the propagation vector group. ",
                                     "    The ordering of the symmetry operators may be different ",
                                     "    than the sequence numbering given above                 ",
                                     "    --------------------------------------------------------"});
  propagation_vectors::k_star(ks.kov.kvec, ks.rep.spg, ks.kov.group_k);
  propagation_vectors::write_group_k(ks.kov.group_k, listing_unit);
  ks.sym.kvec_given = true;
  set_up_sites(ks);
}

// Fractional coordinates beyond this are typing errors: the orbit tests
// reduce them through integers, and they would no longer be positions.
constexpr float max_coordinate = 1000.0f;

void check_position(const rvec3& x, const std::string& label, const std::string& line) {
  for (const float c : x)
    if (!std::isfinite(c) || std::fabs(c) >= max_coordinate)
      throw read_fault{{" => The coordinates of the atom " + fortio::trim(label) + " must be below " +
                        std::to_string(static_cast<int>(max_coordinate)) + " in magnitude: " +
                        fortio::trim(fortio::adjustl(line))}};
}

site_request read_atom(const std::string& line, bool cell) {
  std::string rest = line.substr(5);
  std::string word(5, ' ');
  string_utilities::cutst(rest, nullptr, &word);
  site_request r;
  r.label = fortio::fixlen(word, 5);
  string_utilities::cutst(rest);  // the second word
  std::array<float, 20> values{};
  std::array<int, 20> ints{};
  int count = 0;
  string_utilities::init_err_string();
  string_utilities::getnum(rest, values, ints, count);
  if (string_utilities::err_string || count < 3)
    throw read_fault{{" => Error reading the position of the atom " + fortio::trim(r.label) + " in the line: " +
                      fortio::trim(line)}};
  r.x = {values[0], values[1], values[2]};
  check_position(r.x, r.label, line);
  if (cell) r.x = math_gen::modulo_lat(r.x);
  r.cell = cell;
  return r;
}

site_request read_subl(const std::vector<std::string>& lines, std::size_t& l) {
  std::string rest = lines[l].substr(5);
  std::string word(5, ' ');
  string_utilities::cutst(rest, nullptr, &word);
  site_request r;
  r.subl = true;
  r.label = fortio::fixlen(word, 5);
  int n = 0;
  if (!fortio::read_list_str(rest, n) || n < 1)
    throw read_fault{{" => Error reading the number of atoms of the sublattice " + fortio::trim(r.label) +
                      " in the line: " + fortio::trim(lines[l])}};
  if (n > max_site_atoms)
    throw read_fault{{" => Too many atoms in the sublattice " + fortio::trim(r.label) + ": the limit is " +
                      std::to_string(max_site_atoms) + " atoms"}};
  for (int j = 1; j <= n; ++j) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const std::size_t at = l + static_cast<std::size_t>(j);
    if (at >= lines.size() || !fortio::read_list_str(lines[at].substr(4), x, y, z))
      throw read_fault{{"  ERROR! -> exception occurred when reading sublattice positions ",
                        " => The sublattice " + fortio::trim(r.label) + " lists " + std::to_string(n) +
                            " atoms, of which only " + std::to_string(j - 1) + " could be read"}};
    check_position({x, y, z}, r.label, lines[at]);
    r.positions.push_back({x, y, z});
  }
  return r;
}

void write_atoms(const kovrep::kovrep_state& ks) {
  kovrep::write_lines(listing_unit, {"", "", "      DATA ABOUT ATOMS ", "      ================ ", ""});
  if (!ks.kov.split_messages.empty()) {
    for (const auto& m : ks.kov.split_messages) write(m);
    write("   -> The total number of sites has been increased consequently");
  }
  write("");
  fortio::write(listing_unit, "(a,i5)", " => No. of sites:", ks.kov.nsites);
  if (!ks.sym.kovre_given) {
    write("");
    write(" => Warning no KOVRE keyword given ... default calculation for polar vectors");
  }
  write("");
  write(ks.kov.polar ? " => Calculation for polar vectors" : " => Calculation for axial vectors");
  write("");
  write(" => List of atoms within a primitive unit cell: ");
  for (int i = 0; i < ks.kov.nsites; ++i) {
    fortio::write(listing_unit, "(a,i2)",
                  "                 X       Y       Z           for site: ", i + 1);
    for (int j = 0; j < ks.kov.natoms[i]; ++j)
      fortio::write(listing_unit, "(a,a8,a,3f8.4,a,a60)", " -> ", ks.kov.site_label[i][j], ": ",
                    ks.kov.site_xyz[i][j], "  : ", ks.kov.site_op_text[i][j]);
  }
}

// Every keyword line of the input, in order. Reading ends at the first line
// that cannot be read, whose entry holds the messages.
std::vector<keyword_entry> read_keywords(std::vector<std::string>& lines) {
  using kind = keyword_entry::kind;
  std::vector<keyword_entry> entries;
  bool cell = false;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    lines[l] = keyword_columns(lines[l]);
    const std::string& line = lines[l];
    const std::string key = string_utilities::u_case(fortio::adjustl(line.substr(0, 5)));
    if (key[0] == '!' || key[0] == '#') continue;
    keyword_entry e;
    try {
      if (key == "TITLE") {
        e.what = kind::title;
        e.text = value_of(line, 80);
      } else if (key == "SPGR ") {
        e.what = kind::spgr;
        e.text = fortio::fixlen(fortio::adjustl(line.substr(5, 20)), 20);
      } else if (key == "GEN  ") {
        e.what = kind::gen;
        e.text = value_of(line, 120);
      } else if (key == "KVEC ") {
        e = read_kvec(line);
      } else if (key == "KOVRE") {
        e.what = kind::kovre;
        e.axial = contains_nocase(line, "AXI");
        if (contains_nocase(line, "CEL")) cell = true;
      } else if (key == "ATOM ") {
        e.what = kind::site;
        e.site = read_atom(line, cell);
      } else if (key == "SUBL ") {
        e.what = kind::site;
        e.site = read_subl(lines, l);
      } else {
        continue;
      }
    } catch (read_fault& f) {
      e.fault = std::move(f.lines);
      entries.push_back(std::move(e));
      break;
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

// The listing line of an entry and what it builds.
void take(kovrep::kovrep_state& ks, const keyword_entry& e) {
  using kind = keyword_entry::kind;
  if (!e.fault.empty()) fatal(e.fault);
  switch (e.what) {
    case kind::title:
      ks.kov.title = e.text;
      fortio::write(listing_unit, "(a,a)", " => Title:", ks.kov.title);
      break;
    case kind::spgr: {
      ks.kov.spgr_symbol = e.text;
      fortio::write(listing_unit, "(a,a)", " => Symbol of the space group: ", ks.kov.spgr_symbol);
      ks.sym.spgr_given = true;
      ks.sym.gen_given = false;
      std::string gens(120, ' ');
      symmetry_tables::get_generators(ks.kov.spgr_symbol, gens);
      if (!symmetry_tables::err_symtab) {
        ks.kov.gen_text = gens;
        write(" => The given space group " + fortio::trim(ks.kov.spgr_symbol) +
              " is standard, IT generators will be used ");
        write(" => List of space group generators: " + fortio::trim(ks.kov.gen_text));
        ks.sym.gen_given = true;
      }
      break;
    }
    case kind::gen:
      ks.kov.gen_text = e.text;
      write(" => List of space group generators: " + fortio::trim(ks.kov.gen_text));
      ks.sym.gen_given = true;
      break;
    case kind::kvec:
      group_of_k(ks, e);
      break;
    case kind::kovre:
      if (e.axial) ks.kov.polar = false;
      ks.sym.kovre_given = true;
      break;
    case kind::site:
      ks.kov.site_requests.push_back(e.site);
      if (ks.sym.kvec_given) set_up(ks, ks.kov.site_requests.back());
      break;
  }
}

void write_header() {
  write("");
  for (const auto& line : kovrep::banner_lines()) write(line);
  kovrep::write_lines(
      listing_unit,
      {"  The calculation of the IREPS of the little group is based in ",
       "  the procedure of ZAK provided within the program KAREP       ",
       "  (E. Hovestreydt, M. Aroyo, S. Sattler and H. Wondratschek, J. Appl. Cryst. 25, 544 (1992))",
       "  Program based in Tesslib", "  Kovrep -> Version: 3.70 -  May  2004", ""});
}

}  // namespace

void read_sym(kovrep::kovrep_state& ks, int nlines) {
  write_header();

  std::vector<std::string> lines;
  for (int i = 0; i < nlines; ++i) {
    std::string rec;
    if (!fortio::read_record(input_unit, rec)) break;
    lines.push_back(fortio::fixlen(rec, line_length));
  }
  fortio::close(input_unit);

  ks.kov.nsites = 0;
  ks.kov.polar = true;
  ks.kov.site_requests.clear();
  ks.kov.split_messages.clear();
  math_gen::set_epsg(0.001f);

  for (const keyword_entry& e : read_keywords(lines)) take(ks, e);
  if (ks.sym.atoms_given) write_atoms(ks);
}

}  // namespace mod_kovrep
