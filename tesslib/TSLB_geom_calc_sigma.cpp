// geom_calculations: the distance search with standard uncertainties, its
// listing of distances and angles, and the file of candidate restraints.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TSLB_geom_calc.h"
#include "TSLB_geom_calc_detail.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace geom_calculations {

namespace {

using crystallographic_symmetry::spacegroup_type;

// Degrees per radian (180/pi): the angle uncertainties below are summed in radians and scaled by
// this at the end.
constexpr double to_deg = 57.295779513082323;
// Applies to each list of a restraint_file_state separately, so 500 distances and 500 angles can
// be held together.
constexpr int max_restraints = 500;
// Lines are padded or cut to this length before they are stored, so stored lines are equally long
// and the column comparisons below can take substrings of them without checking lengths.
constexpr std::size_t restraint_len = 132;
constexpr const char* restraint_file = "TSLB_Restraints.tpcr";

// The label of the listings: 5 characters, a label of one character centred
// with two blanks before it, one of two or three characters with one.
std::string short_label(std::string_view lab) {
  // Fixing the length first makes the substr calls valid for short labels: "O" gives "  O  ",
  // "Fe1" gives " Fe1 ", and a label of four or five characters stays at the left.
  const std::string s = fortio::fixlen(lab, 5);
  const int n = fortio::len_trim(s);
  if (n == 1) return "  " + s.substr(0, 1) + "  ";
  if (n == 2 || n == 3) return fortio::fixlen(" " + s.substr(0, static_cast<std::size_t>(n)), 5);
  return s;
}

// Labels of all atoms prepared once for the listing. Entry 0 belongs to atom 1, so readers index
// with k - 1; a negative atom count gives an empty vector.
std::vector<std::string> short_labels_of(const atom_module::atom_list_type& atoms) {
  std::vector<std::string> l(static_cast<std::size_t>(std::max(atoms.natoms, 0)));
  for (std::size_t k = 0; k < l.size(); ++k) l[k] = short_label(atoms.atom(static_cast<int>(k) + 1).lab);
  return l;
}

std::string value_sigma(float v, float s) {
  std::string text(20, ' ');
  string_utilities::setnum_std(v, s, text);
  return text;
}

// The lattice translation t is passed as reals because the code writer takes an rvec3. Callers
// append the result directly to a trimmed label, without adding a blank themselves.
std::string sym_code(int j, const std::array<int, 3>& t) {
  std::string code(8, ' ');
  crystallographic_symmetry::write_symtrans_code(
      j, rvec3{static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])}, code);
  return code;
}

// A list of at most 500 restraint lines: a line after the 500th replaces the
// last one.
struct restraint_list {
  std::vector<std::string> lines;
  // back() is valid in the else branch because the list is full there, hence not empty. The count
  // therefore stops at 500 however many lines are offered.
  void add(const std::string& line) {
    if (static_cast<int>(lines.size()) < max_restraints)
      lines.push_back(line);
    else
      lines.back() = line;
  }
  int count() const { return static_cast<int>(lines.size()); }
};

// One accepted neighbour of the current central atom.
struct neighbour {
  // k is the atom number and j the operator number, both counted from 1, so the operator array is
  // read at j - 1. t holds whole cell translations only; the operator's own fractional part is
  // added where a full translation is printed.
  int k = 0, j = 0;
  std::array<int, 3> t{};
  rvec3 x{};
  rvec3 sx{};
  float d = 0.0f, s = 0.0f;
};

// What the restraint output gathers during the search. The three lists are only written by
// write_file_summary at the end, whereas the angle tables go to the unit atom by atom. itnum is
// indexed by operator number minus 1.
struct restraint_file_state {
  int unit = 0;
  bool open = false;
  std::vector<int> itnum;  // per operator
  restraint_list const_text, dist_text, angl_text;
};

void write_file_header(int u) {
  const char* const head[] = {
      " FILE with lines for soft distance and angle constraints (restraints).",
      " It is intended to help editing PCR files with restraints by pasting, ",
      " after correcting the values as wished, to the appropriate lines.  ",
      " Lines with repeated identical distances have been excluded because symmetry ",
      " already force a hard constraint.",
      " Accidental coincidences have also been excluded, check that in list of distances! ",
      "",
      " Warning! ",
      " Symmetry constrained angles have not been eliminated,",
      " this has to be performed by hand!",
      "",
  };
  for (const char* l : head) fortio::write_record(u, l);
}

// Must run after the last atom, since the totals are printed ahead of the lines they count.
// const_text and dist_text get their lines in pairs from add_distance_restraint, so their two
// totals agree; the angle list stays empty when angles are not requested.
void write_file_summary(int u, const restraint_file_state& f) {
  fortio::write_record(u, "");
  fortio::write(u, "(a,i5)", "=> Total number of independent distances: ", f.const_text.count());
  fortio::write_record(u, "   List of possible restraints: ");
  fortio::write_record(u, "");
  fortio::write_record(u, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
  for (const auto& l : f.const_text.lines) fortio::write_record(u, " " + fortio::trim(l));
  for (const char* l : {"", "   ========================================= ",
                        "   List of possible restraints in TSF format ",
                        "   ========================================= ", "", ""})
    fortio::write_record(u, l);
  fortio::write(u, "(a,i5)", "=> Total number of independent distance restraints: ",
                f.dist_text.count());
  for (const auto& l : f.dist_text.lines) fortio::write_record(u, fortio::trim(l));
  fortio::write_record(u, "");
  fortio::write(u, "(a,i5)", "=> Total number of possible angle restraints: ", f.angl_text.count());
  for (const auto& l : f.angl_text.lines) fortio::write_record(u, fortio::trim(l));
}

// The distance restraint of one neighbour, unless the same pair (in either
// order) at the same distance and uncertainty is listed already.
void add_distance_restraint(restraint_file_state& f, const spacegroup_type& spg,
                            const std::string& lab_i, const std::string& lab_k, const neighbour& n) {
  const auto& tr = spg.operators[static_cast<std::size_t>(n.j - 1)].tr;
  // Full translation of the image: whole cells plus the operator's fractional part, for example -1
  // + 0.5 = -0.5.
  const rvec3 T{static_cast<float>(n.t[0]) + tr[0], static_cast<float>(n.t[1]) + tr[1],
                static_cast<float>(n.t[2]) + tr[2]};
  const std::string line =
      fortio::fixlen(fortio::write_str("(a4,2x,a4,i5,3f10.5,5x,2f7.4)", fortio::fixlen(lab_i, 4),
                                       fortio::fixlen(lab_k, 4), f.itnum[static_cast<std::size_t>(n.j - 1)],
                                       T, n.d, n.s),
                     restraint_len);
  // These columns follow from the format above: the labels take characters 0-3 and 6-9, the number
  // and translations end at 45, and after five blanks the distance and its uncertainty start at
  // 50. A change of the format must be carried over to these offsets.
  const std::string_view a1 = std::string_view(line).substr(0, 4), a2 = std::string_view(line).substr(6, 4);
  const std::string_view rest = std::string_view(line).substr(50);
  for (const auto& old : f.const_text.lines) {
    const std::string_view b1 = std::string_view(old).substr(0, 4), b2 = std::string_view(old).substr(6, 4);
    const bool same_pair = (a1 == b1 && a2 == b2) || (a1 == b2 && a2 == b1);
    // The comparison is on printed text, so distances equal to four decimals count as equal:
    // Fe1-O1 at 1.95001 and O1-Fe1 at 1.95004, with the same printed uncertainty, give one entry.
    // Operator number and translation play no part. Returning here also skips the DFIX line, which
    // keeps both lists in step.
    if (same_pair && rest == std::string_view(old).substr(50)) return;
  }
  f.const_text.add(line);
  const std::string key =
      fortio::write_str("(a,2f9.5,a,a,a,a)", "DFIX ", n.d, n.s, "  ", fortio::trim(lab_i), "  ",
                        fortio::trim(lab_k)) +
      sym_code(n.j, n.t);
  f.dist_text.add(fortio::fixlen(key, restraint_len));
}

// Two lines are duplicates when they agree up to and including the first underscore; what follows
// it is ignored. Without an underscore the whole trimmed text is compared. The first line found is
// the one kept.
void add_angle_restraint(restraint_file_state& f, const std::string& line) {
  const int under = fortio::index(line, "_");
  const std::size_t n =
      static_cast<std::size_t>(under > 0 ? under : fortio::len_trim(line));
  const std::string_view head = std::string_view(line).substr(0, n);
  for (const auto& old : f.angl_text.lines)
    if (std::string_view(old).substr(0, n) == head) return;
  f.angl_text.add(line);
}

// The neighbours of atom i as the table's row i; count is the atom's count
// (one above the neighbours stored when the search stopped on it).
void store_neighbours(int i, int count, const std::vector<neighbour>& nb) {
  // The neighbours are split into parallel columns, so position n in each of the four rows
  // describes the same neighbour. The translations and image positions are not kept in the table.
  std::vector<float> d(nb.size()), s(nb.size());
  std::vector<int> k(nb.size()), j(nb.size());
  for (std::size_t n = 0; n < nb.size(); ++n) {
    d[n] = nb[n].d;
    s[n] = nb[n].s;
    k[n] = nb[n].k;
    j[n] = nb[n].j;
  }
  // After a stopped search this is one more than the length of the rows stored below, so a reader
  // must not use it as a row length without checking.
  coord_info.Coord_Num(i) = count;
  coord_info.Dist.assign_row(i, d);
  coord_info.S_Dist.assign_row(i, s);
  coord_info.N_Cooatm.assign_row(i, k);
  coord_info.N_Sym.assign_row(i, j);
}

const char* const dist_header_sigma =
    " Orig. extr. p.equiv.           Distance       tx   ty   tz        x_ext    y_ext    z_ext";

rvec3 translation_of(const spacegroup_type& spg, const neighbour& n) {
  const auto& tr = spg.operators[static_cast<std::size_t>(n.j - 1)].tr;
  return {static_cast<float>(n.t[0]) + tr[0], static_cast<float>(n.t[1]) + tr[1],
          static_cast<float>(n.t[2]) + tr[2]};
}

// Takes each unordered pair of neighbours p, q once and forms the triangle with the central atom:
// d1 runs from the centre to p, d2 from the centre to q, d3 from p to q. It needs the complete
// neighbour list of atom i, and writes to the listing, the restraint file, or both.
void angles_of_atom(float dangl, const crystal_types::crystal_cell_type& cell,
                    const crystal_types::rmat3_deriv& derm, const spacegroup_type& spg,
                    const atom_module::atom_list_type& atoms, int i,
                    const std::vector<neighbour>& nb, int lun, restraint_file_state* file) {
  const auto& ai = atoms.atom(i);
  const std::string si = short_label(ai.lab);
  const std::string lab_i = fortio::fixlen(ai.lab, 10);
  if (file)
    fortio::write_record(file->unit, "=> Help for possible angle restraints around atom " + lab_i);
  if (lun > 0) detail::print_angle_header(lun, si, ai.x);
  for (std::size_t p = 0; p < nb.size(); ++p) {
    const float d1 = nb[p].d, s1 = nb[p].s;
    // dangl limits only the two legs from the central atom; the distance between the two
    // neighbours may be longer.
    if (d1 < detail::min_distance || d1 > dangl) continue;
    for (std::size_t q = p + 1; q < nb.size(); ++q) {
      const float d2 = nb[q].d, s2 = nb[q].s;
      if (d2 < detail::min_distance || d2 > dangl) continue;
      float d3 = 0.0f, s3 = 0.0f;
      distance_and_sigma(cell, derm, nb[p].x, nb[q].x, nb[p].sx, nb[q].sx, d3, s3);
      // Two neighbours at practically the same place form no triangle, and d3 is a divisor in sa2
      // and sa3.
      if (d3 < 1.0e-4f) continue;
      float a1, a2, a3;
      // The angles come from distances recomputed from the positions; d1, d2 and d3 serve the
      // uncertainties and the printed distances.
      detail::triangle_angles(detail::cart_distance_dp(cell.Cr_Orth_cel, ai.x, nb[p].x),
                              detail::cart_distance_dp(cell.Cr_Orth_cel, ai.x, nb[q].x),
                              detail::cart_distance_dp(cell.Cr_Orth_cel, nb[p].x, nb[q].x), a1, a2, a3);
      auto sq = [](double x) { return x * x; };
      // Root of the summed squares of three relative terms, the first for the side opposite the
      // angle. With d1 = d2 = 2.0, d3 = 2.828 and each uncertainty 0.01, the squares are 0.00005 +
      // 0.000025 + 0.000025 = 0.0001, so the result is 0.01 radian or 0.573 degrees.
      const float sa1 = static_cast<float>(
          to_deg * std::sqrt(sq(d3 * s3 / (d1 * d2)) + sq(s1 / d1) + sq(s2 / d2)));
      const float sa2 = static_cast<float>(
          to_deg * std::sqrt(sq(d1 * s1 / (d2 * d3)) + sq(s2 / d2) + sq(s3 / d3)));
      const float sa3 = static_cast<float>(
          to_deg * std::sqrt(sq(d2 * s2 / (d1 * d3)) + sq(s1 / d1) + sq(s3 / d3)));
      const std::string sp = short_label(atoms.atom(nb[p].k).lab);
      const std::string sq_ = short_label(atoms.atom(nb[q].k).lab);
      if (file) {
        // This table gets a line for every accepted pair; only the AFIX list below drops
        // duplicates.
        fortio::write(file->unit, "(a4,1x,a4,1x,a4,1x,i3,i4,1x,3f8.4,1x,3f8.4,2f7.2)",
                      fortio::fixlen(lab_i, 4), fortio::fixlen(sp, 4), fortio::fixlen(sq_, 4),
                      file->itnum[static_cast<std::size_t>(nb[p].j - 1)],
                      file->itnum[static_cast<std::size_t>(nb[q].j - 1)], translation_of(spg, nb[p]),
                      translation_of(spg, nb[q]), a3, sa3);
        const std::string line = fortio::write_str("(a,2f9.3)", "AFIX ", a3, sa3) + "  " +
                                 fortio::trim(lab_i) + " " + fortio::trim(sp) + sym_code(nb[p].j, nb[p].t) +
                                 " " + fortio::trim(sq_) + sym_code(nb[q].j, nb[q].t);
        add_angle_restraint(*file, fortio::fixlen(line, restraint_len));
      }
      if (lun > 0) {
        fortio::write_record(lun, "");
        fortio::write_record(lun, "     Atm-1   Atm-2   Atm-3           " +
                                      fortio::fixlen(" d12 =" + value_sigma(d1, s1), 21) +
                                      fortio::fixlen("  d23 =" + value_sigma(d2, s2), 21) +
                                      fortio::fixlen("   d13 =" + value_sigma(d3, s3), 21));
        // The middle label of each triple is the vertex: a1 is the angle at the central atom, a2
        // the one at q and a3 the one at p.
        fortio::write(lun,
                      R"(("    (",a,")-(",a,")-(",a,"):",a12/"    (",a,")-(",a,")-(",a,"):",a12/)"
                      R"("    (",a,")-(",a,")-(",a,"):",a12/"         (",a,") :",3f9.5,"  (",a,") :",3f9.5))",
                      sp, si, sq_, value_sigma(a1, sa1), si, sq_, sp, value_sigma(a2, sa2), si, sp, sq_,
                      value_sigma(a3, sa3), sp, nb[p].x, sq_, nb[q].x);
      }
    }
  }
}

}  // namespace

// For each atom in turn the grid search finds the neighbours, the callback filters, lists and
// collects them, store_neighbours fills the atom's table row, and angles_of_atom works on the same
// collection. An absent lun_opt, or a unit of zero or below, suppresses the listing; an absent
// lun_cons suppresses the restraint file.
void calc_dist_angle_sigma(float dmax, float dangl, const crystal_types::crystal_cell_type& cell,
                           const spacegroup_type& spg, const atom_module::atom_list_type& atoms,
                           std::optional<int> lun_opt, std::optional<int> lun_cons) {
  init_err_geom();
  if (!detail::atom_count_ok(atoms)) return;
  int max_coord = 0;
  // Also sets max_coord, the number of neighbours per atom that the callback below accepts before
  // it stops the search.
  allocate_coordination_type(atoms.natoms, spg.multiplicity, dmax, max_coord);
  if (err_geom) return;
  const int lun = lun_opt ? *lun_opt : 0;
  const int nops = detail::operators_all(spg);

  // The derivatives of the crystal-to-Cartesian matrix must be those of the
  // frame the matrix is in: c.(dM/dp dx) / |c| is the derivative of the
  // distance only when c = M dx and dM/dp belong to one frame.
  crystal_types::rmat3_deriv derm;
  const std::string frame(1, cell.cart_type);
  crystal_types::get_deriv_orth_cell(cell, derm, std::string_view(frame));

  restraint_file_state file;
  // Stays null unless the file was opened, and so acts as the switch for all restraint work
  // further down.
  restraint_file_state* fp = nullptr;
  bool file_failed = false;
  if (lun_cons) {
    file.unit = *lun_cons;
    // An existing file of this name is replaced. Failure to open does not end the calculation: it
    // is remembered, and reported only after the table is complete.
    file.open = fortio::open(file.unit, restraint_file, fortio::file_status::replace).ok();
    if (file.open) {
      fp = &file;
      file.itnum.resize(static_cast<std::size_t>(nops));
      // Range of operator numbers searched for each rotation part: 25 to 36 for a hexagonal group,
      // otherwise 1 to 24.
      const int first = spg.hexagonal ? 25 : 1, last = spg.hexagonal ? 36 : 24;
      for (int j = 0; j < nops; ++j)
        crystallographic_symmetry::searchop(spg.operators[static_cast<std::size_t>(j)].rot, first, last,
                                            file.itnum[static_cast<std::size_t>(j)]);
      write_file_header(file.unit);
    } else {
      file_failed = true;
    }
  }

  // Static because the span passed below only views the array and does not own it.
  static constexpr rvec3 origin_only[1] = {rvec3{0.0f, 0.0f, 0.0f}};
  const detail::search_frame frame_s = detail::make_frame(
      dmax, cell,
      std::span<const crystallographic_symmetry::symop_type>(spg.operators.data(),
                                                              static_cast<std::size_t>(nops)),
      std::span<const rvec3>(origin_only, 1));

  const std::vector<rvec3> xyz = detail::positions_of(atoms);
  // The same positions serve as central atoms and as candidates. The search takes a central atom
  // counted from 0, hence i - 1, but hands back k counted from 1.
  detail::image_grid grid(frame_s, xyz, xyz);
  const std::vector<std::string> short_labels = lun > 0 ? short_labels_of(atoms) : std::vector<std::string>();
  std::vector<neighbour> nb;
  const int natoms = atoms.natoms;
  for (int i = 1; i <= natoms; ++i) {
    const auto& ai = atoms.atom(i);
    const rvec3 xo = ai.x, so = ai.x_std;
    const std::string si = short_label(ai.lab);
    if (lun > 0) detail::print_atom_header(lun, dmax, si, xo, dist_header_sigma);
    int count = 0;
    nb.clear();
    const bool go = grid.search(
        static_cast<std::size_t>(i - 1), [&](int k, int j, const std::array<int, 3>& t, int, const rvec3& x1) {
          const auto& ak = atoms.atom(k);
          float d = 0.0f, s = 0.0f;
          distance_and_sigma(cell, derm, xo, x1, so, ak.x_std, d, s);
          // Tested on the distance computed here, so whatever the grid proposes, only distances
          // within both limits are counted, listed and stored.
          if (d < detail::min_distance || d > dmax) return detail::verdict::rejected;
          ++count;
          // count is raised before the test: with max_coord = 12 the thirteenth neighbour makes it
          // 13 and stops the search, while nb keeps 12.
          if (count > max_coord) {
            detail::set_error(" => Too many distances around atom: " + si);
            return detail::verdict::stop;
          }
          neighbour n;
          n.k = k;
          n.j = j;
          n.t = t;
          n.x = x1;
          n.sx = ak.x_std;
          n.d = d;
          n.s = s;
          nb.push_back(n);
          if (lun > 0) {
            std::string tt(16, ' ');
            string_utilities::frac_trans_1dig(
                rvec3{static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])}, tt);
            fortio::write(lun, R"((" ",3I4,"  (",a ,")-(",a ,"):",a12,"   ",a,"  ",3F9.5))", i, k, j, si,
                          short_labels[static_cast<std::size_t>(k - 1)], value_sigma(d, s), tt, x1);
          }
          if (fp) add_distance_restraint(file, spg, ai.lab, ak.lab, n);
          return detail::verdict::accepted;
        });
    // Done before go is tested, so that the row of an atom whose search stopped still holds the
    // neighbours found so far.
    store_neighbours(i, count, nb);
    if (!go) {
      // On this early return the file is closed without its summary, and the gathered DFIX and
      // AFIX lines are not written.
      if (file.open) fortio::close(file.unit);
      return;
    }
    // A dangl of 0.001 or less, zero included, turns the angle calculation off.
    if (dangl > 0.001f) angles_of_atom(dangl, cell, derm, spg, atoms, i, nb, lun, fp);
  }
  if (fp) {
    write_file_summary(file.unit, file);
    // The result of closing is checked so that a failure at this last step is still reported.
    if (!fortio::close(file.unit).ok())
      detail::set_error(std::string(" => The restraint file ") + restraint_file + " could not be written");
  }
  if (file_failed)
    detail::set_error(std::string(" => The restraint file ") + restraint_file + " could not be opened");
}

}  // namespace geom_calculations
