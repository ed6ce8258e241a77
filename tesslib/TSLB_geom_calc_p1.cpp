// geom_calculations: the distances between the atoms of a cell, with lattice
// and centring translations only, and their neighbour matrix.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_geom_calc.h"
#include "TSLB_geom_calc_detail.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace geom_calculations::detail {

// The estimate is 0.74048 times the cube of 0.909 dmax, rounded and then tripled. For dmax = 3, r
// is 2.727 and v is 15.02, so the limit is 45 neighbours.
int p1_neighbour_limit(float dmax) {
  const float r = 0.9090909f * dmax;
  const float v = 0.74048f * (r * r * r);
  // The negated test also catches a v that is not a number, which gives 0. Below 7.0e8 the tripled
  // value stays under 2.1e9 and fits an int.
  if (!(v < 7.0e8f)) return v > 0.0f ? 2100000000 : 0;  // beyond any table
  return 3 * static_cast<int>(std::lround(v));
}

namespace {

// Both the bin width and the comparison of distances use this value; looking only one bin to
// either side relies on the two agreeing.
constexpr float distinct_tol = 0.001f;

void print_matrix(int lun, int nat, const std::vector<int>& mat) {
  blank_lines(lun, 2);
  fortio::write_record(lun, " -------------------");
  fortio::write_record(lun, " Neighbouring matrix");
  fortio::write_record(lun, " -------------------");
  fortio::write_record(lun, "");
  std::vector<int> numbers(static_cast<std::size_t>(nat));
  for (int k = 0; k < nat; ++k) numbers[static_cast<std::size_t>(k)] = k + 1;
  if (nat > 0) fortio::write(lun, "(5x,24i3)", numbers);
  fortio::write_record(lun, "");
  for (int i = 0; i < nat; ++i) {
    const std::span<const int> row(mat.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(nat),
                                   static_cast<std::size_t>(nat));
    // A row of more than 24 counts carries on through the inner group: with nat = 30, 24 counts
    // follow the atom number and 6 go on a second line, indented by the same five columns.
    fortio::write(lun, "(i3,2x,24i3/(5x,24i3))", i + 1, row);
  }
  fortio::write_record(lun, "");
}

}  // namespace

// The grid offers candidate images of each atom in turn to the lambda, which measures the true
// distance and passes accepted ones straight to the sink. A full table ends the whole search with
// the error set: neighbours already written stay in the sink, but the current atom's count and the
// distinct count are not set.
void p1_dist_search(float dmax, const crystal_types::crystal_cell_type& cell,
                    const crystallographic_symmetry::spacegroup_type& spg, int nat,
                    std::span<const std::string> noms, std::span<const rvec3> xyz, p1_sink& out,
                    int lun) {
  init_err_geom();
  nat = std::clamp(nat, 0, static_cast<int>(std::min(noms.size(), xyz.size())));
  const bool print = lun > 0;
  // The smaller of the estimate and the sink's room, so no neighbour number passed to the sink
  // exceeds its capacity.
  const int limit = std::min(p1_neighbour_limit(dmax), out.neighbour_capacity());
  const int dd_room = out.distinct_capacity();
  static const crystallographic_symmetry::symop_type identity{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}};
  const search_frame frame =
      make_frame(dmax, cell, std::span<const crystallographic_symmetry::symop_type>(&identity, 1),
                 centring_of(spg));
  std::vector<std::string> names(static_cast<std::size_t>(nat));
  for (int k = 0; k < nat; ++k) names[static_cast<std::size_t>(k)] = cut(noms[static_cast<std::size_t>(k)], 6);
  std::vector<int> mat(print ? static_cast<std::size_t>(nat) * static_cast<std::size_t>(nat) : 0);
  std::vector<float> ddist;
  std::vector<std::string> ddlab;
  // The distinct distances by distance, in bins of twice their tolerance:
  // a distance within the tolerance of d lies in d's bin or in one beside it.
  std::unordered_map<long long, std::vector<int>> dd_bins;
  auto dd_bin = [](float d) { return static_cast<long long>(std::floor(d / (2.0 * distinct_tol))); };
  const std::span<const rvec3> cell_atoms = xyz.first(static_cast<std::size_t>(nat));
  // Atoms and central positions are the same list, indexed from zero here, whereas the k handed to
  // the lambda counts from one. Ascending central positions suit the grid, whose batches run
  // forward from the position asked for.
  image_grid grid(frame, cell_atoms, cell_atoms);
  constexpr std::string_view column_header =
      " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext";
  for (int i = 1; i <= nat; ++i) {
    const rvec3 xo = xyz[static_cast<std::size_t>(i - 1)];
    const std::string& ni = names[static_cast<std::size_t>(i - 1)];
    if (print) print_atom_header(lun, dmax, ni, xo, column_header);
    int count = 0;
    const bool go = grid.search(static_cast<std::size_t>(i - 1), [&](int k, int, const std::array<int, 3>& t, int l, const rvec3& x1) {
      const std::string& nk = names[static_cast<std::size_t>(k - 1)];
      const float d = cart_distance(cell.Cr_Orth_cel, xo, x1);
      // The grid's pre-filter is a box around xo, so images beyond dmax can still arrive here. The
      // atom itself, untranslated, lies at distance zero, and the lower bound is the test that can
      // drop it.
      if (d < min_distance || d > dmax) return verdict::rejected;
      const rvec3& c = frame.centring[static_cast<std::size_t>(l)];
      // Lattice and centring parts are stored as one translation: t = (1, 0, 0) with c = (0.5,
      // 0.5, 0) gives (1.5, 0.5, 0).
      const rvec3 tr{static_cast<float>(t[0]) + c[0], static_cast<float>(t[1]) + c[1],
                     static_cast<float>(t[2]) + c[2]};
      if (print) {
        std::string text(16, ' ');
        string_utilities::frac_trans_1dig(tr, text);
        fortio::write(lun, R"((" ",2I4,"   (",a,")-(",a,"):",f10.4,"   ",a,"  ",3F8.4))", i, k, ni, nk, d, text,
                      x1);
        // Several images of the same atom k add up in one element.
        ++mat[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(nat) + static_cast<std::size_t>(k - 1)];
      }
      ++count;
      if (count > limit) {
        set_error("Too many connected atoms! in sub. P1_dist");
        return verdict::stop;
      }
      out.set_neighbour(i, count, k, d, tr);
      const long long b = dd_bin(d);
      bool known = false;
      // With bins 0.002 wide, 2.4997 falls in bin 1249 and 2.5005 in bin 1250, though they differ
      // by only 0.0008; hence the look at both sides.
      for (long long bb = b - 1; bb <= b + 1 && !known; ++bb) {
        const auto it = dd_bins.find(bb);
        if (it == dd_bins.end()) continue;
        for (const int m : it->second) {
          // Distances are compared with the first one stored, which is not updated. After 2.5000,
          // an equivalent pair at 2.5008 is merged, but one at 2.5016 starts a new entry. Equal
          // distances between pairs that are not equivalent stay separate.
          known = std::fabs(ddist[static_cast<std::size_t>(m)] - d) <= distinct_tol &&
                  atom_module::equiv_atm(ni, nk, ddlab[static_cast<std::size_t>(m)]);
          if (known) break;
        }
      }
      if (!known) {
        if (static_cast<int>(ddist.size()) >= dd_room) {
          set_error("Too many connected atoms! in sub. P1_dist");
          return verdict::stop;
        }
        // The index must be taken before ddist grows; after the push, its size is the entry's
        // number counted from one, as the sink expects.
        dd_bins[b].push_back(static_cast<int>(ddist.size()));
        ddist.push_back(d);
        ddlab.push_back(atom_module::wrt_lab(ni, nk));
        out.set_distinct(static_cast<int>(ddist.size()), d, ddlab.back());
      }
      return verdict::accepted;
    });
    if (!go) return;
    out.set_count(i, count);
  }
  out.set_distinct_count(static_cast<int>(ddist.size()));
  if (print) print_matrix(lun, nat, mat);
}

}  // namespace geom_calculations::detail

namespace geom_calculations {

namespace {

// The neighbour fields of the atoms-in-cell record as the search's sink.
class cell_record_sink : public detail::p1_sink {
 public:
  explicit cell_record_sink(atom_module::atoms_cell_type& ac) : ac_(ac) {}
  // One neighbour fills the same place (i, n) in three tables, so the narrowest sets the limit.
  int neighbour_capacity() const override {
    return std::min({ac_.neighb_atom.cols(), ac_.distance.cols(), ac_.trans.cols()});
  }
  int distinct_capacity() const override { return std::min(ac_.ddist.size(), ac_.ddlab.size()); }
  void set_neighbour(int i, int n, int k, float d, const rvec3& t) override {
    ac_.neighb_atom(i, n) = k;
    ac_.distance(i, n) = d;
    ac_.trans(i, n) = t;
  }
  // Places past n are not cleared, so readers must stop at this count.
  void set_count(int i, int n) override { ac_.neighb(i) = n; }
  void set_distinct(int n, float d, const std::string& lab) override {
    ac_.ddist(n) = d;
    ac_.ddlab(n) = fortio::fixlen(lab, atom_module::cell_dlab_len);
  }
  void set_distinct_count(int n) override { ac_.ndist = n; }

 private:
  atom_module::atoms_cell_type& ac_;
};

}  // namespace

// Without lun, zero is passed on, which turns printing off.
void p1_dist(float dmax, const crystal_types::crystal_cell_type& cell,
             const crystallographic_symmetry::spacegroup_type& spg, atom_module::atoms_cell_type& ac,
             std::optional<int> lun) {
  // The search resets the error state itself, but the capacity test below can return before
  // reaching it.
  init_err_geom();
  if (ac.nat < 0 || ac.nat > ac.atom_capacity()) {
    detail::set_error(" => The number of atoms is above the atoms the cell record holds");
    return;
  }
  cell_record_sink sink(ac);
  detail::p1_dist_search(dmax, cell, spg, ac.nat, ac.noms.span(), ac.xyz.span(), sink, lun ? *lun : 0);
}

}  // namespace geom_calculations
