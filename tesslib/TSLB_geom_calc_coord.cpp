// geom_calculations: the coordination table, the distance search with its
// listings of distances and angles, and the silent search that records the
// operator of each neighbour.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

#include "TSLB_geom_calc.h"
#include "TSLB_geom_calc_detail.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace geom_calculations {

// Finds the neighbours of each atom within dmax and puts them in the shared table coord_info, in a
// listing, or in both. Both searches follow the same path: the operators and centring vectors go
// into a search_frame, an image_grid built on it offers candidate images, and a lambda accepts,
// rejects or stops on the Cartesian distance. calc_dist_angle sizes the table itself before it
// searches, while set_tdist_coordination fills a table that must already be allocated for at least
// as many atoms. print_distances runs the listing search without touching the table. Failures are
// reported through the error pair, and a search that stops early leaves the remaining atoms
// unsearched.
coordination_type coord_info;

namespace detail {

// With 4 reduced operators, centre_kind 2 and multiplicity 16 the result is 8; the other operators
// of the list are reached through the centring vectors, so a search using this count must also
// pass centring_of.
int operators_with_centre(const crystallographic_symmetry::spacegroup_type& spg) {
  int n = spg.num_reduced_ops;
  // A centric group lists the centrosymmetric images of the reduced set after
  // it, whether the centre is at the origin (2) or off it (0).
  if (spg.centre_kind == 0 || spg.centre_kind == 2) n *= 2;
  // The count becomes the length of a span over spg.operators, so it is held between 0 and the
  // array size whatever the group record says.
  return std::clamp(std::min(n, spg.multiplicity), 0, crystallographic_symmetry::max_operators);
}

int operators_all(const crystallographic_symmetry::spacegroup_type& spg) {
  return std::clamp(spg.multiplicity, 0, crystallographic_symmetry::max_operators);
}

std::span<const rvec3> centring_of(const crystallographic_symmetry::spacegroup_type& spg) {
  // At least one vector is needed: the innermost loop of the search runs over them, and an empty
  // span would yield no image.
  const int n = std::clamp(spg.num_lattice_points, 1, crystallographic_symmetry::max_lattice_points);
  return std::span<const rvec3>(spg.centring_vectors.data(), static_cast<std::size_t>(n));
}

std::vector<rvec3> positions_of(const atom_module::atom_list_type& atoms) {
  // A negative natoms gives an empty vector. The upper limit is not tested here, so callers run
  // atom_count_ok first. The atoms count from 1 and the vector from 0, hence the shift in the
  // loop.
  std::vector<rvec3> x(static_cast<std::size_t>(std::max(atoms.natoms, 0)));
  for (std::size_t k = 0; k < x.size(); ++k) x[k] = atoms.atom(static_cast<int>(k) + 1).x;
  return x;
}

std::vector<std::string> labels_of(const atom_module::atom_list_type& atoms, std::size_t n) {
  std::vector<std::string> l(static_cast<std::size_t>(std::max(atoms.natoms, 0)));
  for (std::size_t k = 0; k < l.size(); ++k) l[k] = cut(atoms.atom(static_cast<int>(k) + 1).lab, n);
  return l;
}

bool atom_count_ok(const atom_module::atom_list_type& atoms) {
  // An empty list passes; the searches then simply have no atom to loop over.
  if (atoms.natoms >= 0 && atoms.natoms <= atoms.atom.size()) return true;
  set_error(" => The number of atoms is above the atoms held by the list");
  return false;
}

std::string cut(std::string_view s, std::size_t n) { return fortio::fixlen(s, n); }

constexpr const char* dashes = "    -------------------------------------------------------------------";

void blank_lines(int lun, int n) {
  for (int i = 0; i < n; ++i) fortio::write_record(lun, "");
}

void print_atom_header(int lun, float dmax, const std::string& label, const rvec3& xo,
                       std::string_view column_header) {
  blank_lines(lun, 2);
  fortio::write_record(lun, dashes);
  fortio::write(lun, "(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax, "  to atom: ", label, xo);
  fortio::write_record(lun, dashes);
  blank_lines(lun, 4);
  fortio::write_record(lun, column_header);
  blank_lines(lun, 2);
}

void print_angle_header(int lun, const std::string& label, const rvec3& xo) {
  blank_lines(lun, 2);
  fortio::write_record(lun, "   -------------------------------------------------------");
  fortio::write(lun, "(a,a,3f8.4)", "   -  Angles around atom: ", label, xo);
  fortio::write_record(lun, "   -------------------------------------------------------");
  fortio::write_record(lun, "");
}


void triangle_angles(double d1, double d2, double d3, float& a1, float& a2, float& a3) {
  // For three atoms in line, rounding can push a cosine just past 1 or -1, where the arc cosine
  // has no value; the clamp turns that into 0 or 180 degrees.
  auto acosd_dp = [](double c) { return math_gen::acosd(std::clamp(c, -1.0, 1.0)); };
  const double b1 = acosd_dp(0.5 * (d2 / d1 + d1 / d2 - d3 * d3 / (d1 * d2)));
  const double b2 = acosd_dp(0.5 * (d2 / d3 + d3 / d2 - d1 * d1 / (d3 * d2)));
  a1 = static_cast<float>(b1);
  a2 = static_cast<float>(b2);
  a3 = static_cast<float>(180.0 - b2 - b1);
}

// The frame keeps spans, not copies, of the operators and centring vectors, so the arrays behind
// them must outlive it.
search_frame make_frame(float dmax, const crystal_types::crystal_cell_type& cell,
                        std::span<const crystallographic_symmetry::symop_type> ops,
                        std::span<const rvec3> centring) {
  search_frame f;
  f.dmax = dmax;
  f.orth = cell.Cr_Orth_cel;
  f.ops = ops;
  f.centring = centring;
  for (int m = 0; m < 3; ++m) {
    // The pre-filter |dx_m| / a*_m <= dmax, as a product, with a margin of a
    // few roundings so that it never rejects what the distance would accept.
    f.reach[m] = dmax * cell.rcell[m] * (1.0f + 1.0e-6f);
    // Starting from zero, the extremes always enclose the null vector. They widen the range of
    // lattice translations, so that an image brought close by a centring shift is still tried.
    f.cmin[m] = f.cmax[m] = 0.0f;
    for (const rvec3& c : centring) {
      f.cmin[m] = std::min(f.cmin[m], c[m]);
      f.cmax[m] = std::max(f.cmax[m], c[m]);
    }
  }
  return f;
}

}  // namespace detail

// ---------------------------------------------------------- table sizing
void allocate_coordination_type(int num_atoms, int num_ops, float dmax, int& max_coord) {
  // The arrays held are replaced (their memory serves the new table) or,
  // when the table cannot be had, released.
  max_coord = 0;
  const int na = std::max(num_atoms, 0);
  const float r = 2.5f * dmax;
  const float cube = r * r * r;
  // The product is formed in 64 bits because two valid int counts can overflow an int; the
  // comparison with INT_MAX below then catches it.
  const std::int64_t prod = static_cast<std::int64_t>(na) * std::max(num_ops, 0);
  std::int64_t mc = 0;
  bool too_large = false;
  if (std::isnan(cube)) {
    // Converting a float that is not a number, or is beyond the integer range, is undefined, so
    // both cases are sorted out before the cast. Without a usable cube the capacity rests on the
    // product alone.
    mc = 0;
  } else if (cube >= static_cast<float>(INT_MAX)) {
    too_large = true;
  } else {
    mc = static_cast<std::int64_t>(std::trunc(cube));
  }
  mc = std::max(prod, mc);
  if (mc > INT_MAX) too_large = true;
  if (!too_large) {
    try {
      // The sizes are zero while the arrays are being replaced and are set again once every
      // allocation has succeeded, so they never promise rows that are not there.
      coord_info.Num_Atoms = coord_info.Max_Coord = 0;
      // The neighbour rows store nothing yet: the capacity costs no memory
      // and no clearing.
      const int m = static_cast<int>(mc);
      coord_info.Coord_Num.allocate(na);
      coord_info.N_Cooatm.allocate(na, m);
      coord_info.N_Sym.allocate(na, m);
      coord_info.Dist.allocate(na, m);
      coord_info.S_Dist.allocate(na, m);
      coord_info.Tr_coo.allocate(na, m);
      coord_info.Num_Atoms = na;
      coord_info.Max_Coord = m;
      max_coord = m;
      return;
    } catch (const std::bad_alloc&) {
      deallocate_coordination_type();
    }
  }
  deallocate_coordination_type();
  detail::set_error(" => The coordination table is too large to be allocated");
}

// The sizes are reset along with the arrays because set_tdist_coordination relies on them, besides
// the allocation test, to decide whether the table can be used.
void deallocate_coordination_type() {
  coord_info.Coord_Num.deallocate();
  coord_info.N_Cooatm.deallocate();
  coord_info.N_Sym.deallocate();
  coord_info.Dist.deallocate();
  coord_info.S_Dist.deallocate();
  coord_info.Tr_coo.deallocate();
  coord_info.Num_Atoms = 0;
  coord_info.Max_Coord = 0;
}

// --------------------------------------------------------------- listings
namespace {

using crystallographic_symmetry::spacegroup_type;
using detail::blank_lines;
using detail::print_atom_header;

// The operators beyond the reduced set, two to a row of 80 characters.
void print_centric_operators(int lun, const spacegroup_type& spg, int nops) {
  const int n0 = spg.num_reduced_ops;
  // A group with no centrosymmetric images in its operator list has nothing to add, so even the
  // heading is left out.
  if (nops <= n0) return;
  fortio::write_record(lun, "");
  fortio::write_record(lun, " => Symmetry operators combined with inversion centre:");
  std::vector<std::string> rows(1, std::string(80, ' '));
  for (int n = n0 + 1; n <= nops; ++n) {
    const std::string item = fortio::write_str("(a,i2,a,a)", " => SYMM(", n, "): ",
                                               fortio::trim(spg.operator_texts[n - 1]));
    // Odd numbers fill the left half of a row; even ones fill the right half and open the next
    // row. With operators 5 to 8, the pairs 5, 6 and 7, 8 share a row each and a blank third row
    // remains. Each replacement keeps its width, so the rows stay 80 characters long.
    if (n % 2 == 0) {
      rows.back().replace(35, 35, fortio::fixlen(item, 35));
      rows.emplace_back(80, ' ');
    } else {
      rows.back().replace(0, 34, fortio::fixlen(item, 34));
    }
  }
  // With 24 reduced operators and 48 in total, 12 rows are filled and a blank thirteenth is
  // opened; the limit drops that one.
  const std::size_t nrows = std::min<std::size_t>(rows.size(), 12);
  for (std::size_t r = 0; r < nrows; ++r) fortio::write_record(lun, rows[r]);
}

constexpr std::string_view dist_header =
    " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext";

void print_neighbour(int lun, int i, int k, int j, const std::string& li, const std::string& lk,
                     float d, const rvec3& tr, const rvec3& x1) {
  std::string text(16, ' ');
  string_utilities::frac_trans_1dig(tr, text);
  fortio::write(lun, R"((" ",3I4,"  (",a,")-(",a,"):",f9.4,"   ",a,"  ",3F8.4))", i, k, j, li, lk, d,
                text, x1);
}

// The full shift between op_j(x) and the image, lattice and centring parts together: t = (1, 0,
// -1) with c = (0.5, 0.5, 0) gives (1.5, 0.5, -1).
rvec3 translation(const std::array<int, 3>& t, const rvec3& c) {
  return {static_cast<float>(t[0]) + c[0], static_cast<float>(t[1]) + c[1],
          static_cast<float>(t[2]) + c[2]};
}

// The angles between the neighbours p < q of atom i closer than dangl, from
// the three distances of each triangle.
void print_angles(int lun, float dangl, const crystal_types::crystal_cell_type& cell,
                  const atom_module::atom_list_type& atoms, int i, const rvec3& xo, int count,
                  const std::vector<rvec3>& pos, const std::vector<int>& who,
                  const std::vector<float>& dist) {
  const std::string li = detail::cut(atoms.atom(i).lab, 5);
  detail::print_angle_header(lun, li, atoms.atom(i).x);
  for (int p = 0; p < count; ++p) {
    const float d1 = dist[p];
    if (d1 < detail::min_distance || d1 > dangl) continue;
    for (int q = p + 1; q < count; ++q) {
      const float d2 = dist[q];
      if (d2 < detail::min_distance || d2 > dangl) continue;
      const float d3 = detail::cart_distance(cell.Cr_Orth_cel, pos[p], pos[q]);
      // Two different atoms can occupy the same site, since the duplicate test of the search
      // starts afresh for each atom. Such a pair spans no triangle, and its side d3 would be a
      // divisor in triangle_angles.
      if (d3 < 1.0e-4f) continue;
      float ang1, ang2, ang3;
      // The sides are computed again in double precision from the positions; the single precision
      // d1, d2 and d3 serve for the limits and the listing.
      detail::triangle_angles(detail::cart_distance_dp(cell.Cr_Orth_cel, xo, pos[p]),
                              detail::cart_distance_dp(cell.Cr_Orth_cel, xo, pos[q]),
                              detail::cart_distance_dp(cell.Cr_Orth_cel, pos[p], pos[q]), ang1, ang2,
                              ang3);
      const std::string lp = detail::cut(atoms.atom(who[p]).lab, 5);
      const std::string lq = detail::cut(atoms.atom(who[q]).lab, 5);
      fortio::write_record(lun, "");
      fortio::write(lun, "(a,f8.4,a,f8.4,a,f8.4)", "     Atm-1   Atm-2   Atm-3            d12 =", d1,
                    "  d23 =", d2, "   d13 =", d3);
      // The middle label of each triple is the vertex: ang1 lies at the central atom, ang2 at q
      // and ang3 at p, in the order triangle_angles returns them.
      fortio::write(lun,
                    R"(("    (",a,")-(",a,")-(",a,"):",f8.3/"    (",a,")-(",a,")-(",a,"):",f8.3/)"
                    R"("    (",a,")-(",a,")-(",a,"):",f8.3/"         (",a,") :",3f8.4,"  (",a,") :",3f8.4))",
                    lp, li, lq, ang1, li, lq, lp, ang2, li, lp, lq, ang3, lp, pos[p], lq, pos[q]);
    }
  }
}

// The search of calc_dist_angle and print_distances: with a table (store) or
// for the listing only.
void dist_angle_search(float dmax, float dangl, const crystal_types::crystal_cell_type& cell,
                       const spacegroup_type& spg, const atom_module::atom_list_type& atoms,
                       int lun, bool store) {
  const bool print = lun > 0;
  const int nops = detail::operators_with_centre(spg);
  const detail::search_frame frame = detail::make_frame(
      dmax, cell,
      std::span<const crystallographic_symmetry::symop_type>(spg.operators.data(),
                                                              static_cast<std::size_t>(nops)),
      detail::centring_of(spg));
  if (print) print_centric_operators(lun, spg, nops);

  const bool angles = print && dangl > 0.001f;
  const std::vector<rvec3> xyz = detail::positions_of(atoms);
  // The grid keeps a reference to the frame and spans over xyz, so both must stay alive and
  // unchanged while it is used. The atoms serve as neighbours and as central positions alike.
  detail::image_grid grid(frame, xyz, xyz);
  std::vector<std::string> labels;
  if (print) labels = detail::labels_of(atoms, 5);
  // The neighbours of the current atom, written to the table when its search
  // ends.
  std::vector<rvec3> pos;
  std::vector<int> who;
  std::vector<float> dist;
  const int max_coord = store ? coord_info.Max_Coord : 0;
  const int natoms = atoms.natoms;
  for (int i = 1; i <= natoms; ++i) {
    const rvec3 xo = xyz[static_cast<std::size_t>(i - 1)];
    const std::string li = print ? labels[static_cast<std::size_t>(i - 1)] : std::string();
    if (print) print_atom_header(lun, dmax, li, xo, dist_header);
    int count = 0;
    pos.clear();
    who.clear();
    dist.clear();
    const bool go = grid.search(
        static_cast<std::size_t>(i - 1), [&](int k, int j, const std::array<int, 3>& t, int l, const rvec3& x1) {
          const float d = detail::cart_distance(cell.Cr_Orth_cel, xo, x1);
          // The pre-filter is a box in fractional coordinates, so a plain search also offers its
          // corners. In a cubic cell of edge 10 with dmax = 3, an offset of 0.3 on each axis
          // passes the box but lies 5.2 away. A rejected image does not join the found list.
          if (d < detail::min_distance || d > dmax) return detail::verdict::rejected;
          ++count;
          // Tested before anything is stored, so the vectors never grow longer than a table row.
          // Without a table there is no limit.
          if (store && count > max_coord) {
            detail::set_error(" => Too many distances around atom: " + detail::cut(atoms.atom(i).lab, 5));
            return detail::verdict::stop;
          }
          who.push_back(k);
          dist.push_back(d);
          // Positions are kept just for the angles; when these are not wanted pos stays empty and
          // print_angles is not called.
          if (angles) pos.push_back(x1);
          if (print)
            print_neighbour(lun, i, k, j, li, labels[static_cast<std::size_t>(k - 1)], d,
                            translation(t, frame.centring[l]), x1);
          return detail::verdict::accepted;
        });
    // The row is written before the stop is acted on, so the neighbours gathered up to the limit
    // are kept in the table.
    if (store) {
      coord_info.Coord_Num(i) = count;
      coord_info.Dist.assign_row(i, dist);
      coord_info.N_Cooatm.assign_row(i, who);
    }
    if (!go) return;
    if (angles) print_angles(lun, dangl, cell, atoms, i, xo, count, pos, who, dist);
  }
}

}  // namespace

// The order matters: the error pair is cleared first, the atom count is checked before it sizes
// the table, and the search runs only if the table was obtained. Without lun, unit 0 is passed,
// which means no listing.
void calc_dist_angle(float dmax, float dangl, const crystal_types::crystal_cell_type& cell,
                     const spacegroup_type& spg, const atom_module::atom_list_type& atoms,
                     std::optional<int> lun) {
  init_err_geom();
  if (!detail::atom_count_ok(atoms)) return;
  int max_coord = 0;
  allocate_coordination_type(atoms.natoms, spg.multiplicity, dmax, max_coord);
  if (err_geom) return;
  dist_angle_search(dmax, dangl, cell, spg, atoms, lun ? *lun : 0, true);
}

// The zero angle limit suppresses the angle blocks. Unlike the two table routines, this one does
// not clear the error pair, so an earlier error remains set after it.
void print_distances(int lun, float dmax, const crystal_types::crystal_cell_type& cell,
                     const spacegroup_type& spg, const atom_module::atom_list_type& atoms) {
  if (!detail::atom_count_ok(atoms)) return;
  dist_angle_search(dmax, 0.0f, cell, spg, atoms, lun, false);
}

// Works silently and stores for each neighbour its distance, atom and operator number. That number
// counts in the complete operator list, not in the reduced set with its centrosymmetric images.
void set_tdist_coordination(int max_coor, float dmax, const crystal_types::crystal_cell_type& cell,
                            const spacegroup_type& spg, const atom_module::atom_list_type& atoms) {
  init_err_geom();
  if (!detail::atom_count_ok(atoms)) return;
  const int natoms = atoms.natoms;
  // A table with more rows than the list has atoms is accepted; the surplus rows are left as they
  // are.
  if (!coord_info.Coord_Num.allocated() || coord_info.Num_Atoms < natoms) {
    detail::set_error(" => The coordination table is not allocated for the atoms of the list");
    return;
  }
  // The caller's limit can lower the row capacity but never exceed it, which keeps the column
  // index below in range. A negative limit counts as 0, so the first neighbour found then stops
  // the search with an error.
  const int limit = std::max(0, std::min(coord_info.Max_Coord, max_coor));
  const int nops = detail::operators_all(spg);
  // The complete list is searched with the null vector alone; adding the centring vectors of the
  // group would form the images of its centring operators again.
  static constexpr rvec3 origin_only[1] = {rvec3{0.0f, 0.0f, 0.0f}};
  const detail::search_frame frame = detail::make_frame(
      dmax, cell,
      std::span<const crystallographic_symmetry::symop_type>(spg.operators.data(),
                                                              static_cast<std::size_t>(nops)),
      std::span<const rvec3>(origin_only, 1));
  const std::vector<rvec3> xyz = detail::positions_of(atoms);
  detail::image_grid grid(frame, xyz, xyz);
  for (int i = 1; i <= natoms; ++i) {
    const rvec3 xo = xyz[static_cast<std::size_t>(i - 1)];
    int count = 0;
    coord_info.Coord_Num(i) = 0;
    const bool go = grid.search(
        static_cast<std::size_t>(i - 1), [&](int k, int j, const std::array<int, 3>&, int, const rvec3& x1) {
          const float d = detail::cart_distance(cell.Cr_Orth_cel, xo, x1);
          if (d < detail::min_distance || d > dmax) return detail::verdict::rejected;
          // Tested before count is raised, so Coord_Num never exceeds the limit. As it is updated
          // with each neighbour, it still matches the filled part of the row when the search stops
          // here.
          if (count >= limit) {
            detail::set_error(" => Too many distances around atom: " + detail::cut(atoms.atom(i).lab, 5));
            return detail::verdict::stop;
          }
          ++count;
          coord_info.Coord_Num(i) = count;
          coord_info.Dist(i, count) = d;
          coord_info.N_Cooatm(i, count) = k;
          coord_info.N_Sym(i, count) = j;
          return detail::verdict::accepted;
        });
    if (!go) return;
  }
}

}  // namespace geom_calculations
