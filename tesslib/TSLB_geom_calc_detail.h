// Internal helpers shared by the sources of geom_calculations: the error
// pair setter and the image search that every distance routine runs.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "TSLB_geom_calc.h"

namespace geom_calculations::detail {

// Sets the error pair (the text blank-padded or cut to 150 characters).
void set_error(std::string_view text);

inline rvec3 mat_vec(const rmat3& m, const rvec3& x) {
  return {m[0][0] * x[0] + m[0][1] * x[1] + m[0][2] * x[2],
          m[1][0] * x[0] + m[1][1] * x[1] + m[1][2] * x[2],
          m[2][0] * x[0] + m[2][1] * x[1] + m[2][2] * x[2]};
}

inline float length(const rvec3& c) {
  return static_cast<float>(std::sqrt(static_cast<double>(c[0]) * c[0] +
                                      static_cast<double>(c[1]) * c[1] +
                                      static_cast<double>(c[2]) * c[2]));
}

// |Cr_Orth_cel (x1 - x0)|.
inline float cart_distance(const rmat3& m, const rvec3& x0, const rvec3& x1) {
  return length(mat_vec(m, rvec3{x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]}));
}

// The same in double precision, for the angles of a triangle of distances
// (near 0 or 180 degrees the law of cosines loses what single precision
// distances carry).
inline double cart_distance_dp(const rmat3& m, const rvec3& x0, const rvec3& x1) {
  const double d[3] = {static_cast<double>(x1[0]) - x0[0], static_cast<double>(x1[1]) - x0[1],
                       static_cast<double>(x1[2]) - x0[2]};
  double s = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double c = m[i][0] * d[0] + m[i][1] * d[1] + m[i][2] * d[2];
    s += c * c;
  }
  return std::sqrt(s);
}

// The angles of the triangle centre-p-q from its sides d1 = |centre p|,
// d2 = |centre q|, d3 = |p q|: a1 at the centre, a2 at q, a3 = 180 - a1 - a2
// at p.
void triangle_angles(double d1, double d2, double d3, float& a1, float& a2, float& a3);

inline constexpr float min_distance = 0.001f;     // shortest accepted distance
inline constexpr float same_image_tol = 0.001f;   // sum of |fractional differences|

// Number of operators of the list that the searches with centring vectors
// try: the reduced set, followed by its centrosymmetric images for a centric
// group, never more than the list holds.
int operators_with_centre(const crystallographic_symmetry::spacegroup_type& spg);
// Operators of the complete list (1..multiplicity), never more than it holds.
int operators_all(const crystallographic_symmetry::spacegroup_type& spg);
// The centring vectors of the group (the null vector first), at least one.
std::span<const rvec3> centring_of(const crystallographic_symmetry::spacegroup_type& spg);

// True when natoms of the list lies within its array; otherwise sets the
// error pair.
bool atom_count_ok(const atom_module::atom_list_type& atoms);

// The label forms of the listings: the first n characters.
std::string cut(std::string_view s, std::size_t n);

// The positions of the atoms of a list (natoms of them, within the list), and
// their labels cut to n characters, in list order.
std::vector<rvec3> positions_of(const atom_module::atom_list_type& atoms);
std::vector<std::string> labels_of(const atom_module::atom_list_type& atoms, std::size_t n);

// Listing blocks shared by the distance listings: empty lines, the header
// blocks of a central atom and the header of its angles.
void blank_lines(int lun, int n);
void print_atom_header(int lun, float dmax, const std::string& label, const rvec3& xo,
                       std::string_view column_header);
void print_angle_header(int lun, const std::string& label, const rvec3& xo);

// An operator with its rotation in reals, and the image op(x) of a position
// as every search forms it.
struct real_op {
  rmat3 rot;
  rvec3 tr;
  explicit real_op(const crystallographic_symmetry::symop_type& op) : tr(op.tr) {
    for (int m = 0; m < 3; ++m)
      for (int n = 0; n < 3; ++n) rot[m][n] = static_cast<float>(op.rot[m][n]);
  }
};
inline rvec3 image_of(const real_op& op, const rvec3& x) {
  rvec3 xs;
  for (int m = 0; m < 3; ++m) xs[m] = op.rot[m][0] * x[0] + op.rot[m][1] * x[1] + op.rot[m][2] * x[2] + op.tr[m];
  return xs;
}
inline rvec3 image_of(const crystallographic_symmetry::symop_type& op, const rvec3& x) {
  return image_of(real_op(op), x);
}

// What a search's candidate answers for an image it is offered.
enum class verdict { rejected, accepted, stop };

struct search_frame {
  float dmax = 0.0f;
  rmat3 orth{};                  // the cell's Cr_Orth_cel
  std::array<float, 3> reach{};  // dmax * a*_m (with a rounding margin)
  std::array<float, 3> cmin{}, cmax{};  // extreme centring components per axis
  std::span<const crystallographic_symmetry::symop_type> ops;
  std::span<const rvec3> centring;
};

search_frame make_frame(float dmax, const crystal_types::crystal_cell_type& cell,
                        std::span<const crystallographic_symmetry::symop_type> ops,
                        std::span<const rvec3> centring);

// Centring vectors the searches try (at most 32).
inline int centring_count(const search_frame& f) {
  return static_cast<int>(std::min<std::size_t>(f.centring.size(), 32));
}

// The images accepted so far for one central position, with the test whether
// a position lies within same_image_tol (a sum of fractional differences) of
// one of them. A short list is scanned; past scan_limit images they are also
// binned in cells 2 same_image_tol wide on every axis, and a test asks the 27
// cells about the position: two positions that near differ by at most one
// cell on every axis, so the answer is the scan's (only the work changes).
class image_set {
 public:
  void clear() {
    list_.clear();
    cells_.clear();
  }
  void push_back(const rvec3& x) {
    list_.push_back(x);
    if (list_.size() == scan_limit + 1) {
      for (std::size_t i = 0; i < list_.size(); ++i) bin(i);
    } else if (list_.size() > scan_limit + 1) {
      bin(list_.size() - 1);
    }
  }
  bool near(const rvec3& x1) const {
    if (list_.size() <= scan_limit) {
      for (const rvec3& u : list_)
        if (close(x1, u)) return true;
      return false;
    }
    const auto c = cell_of(x1);
    for (std::int64_t d0 = -1; d0 <= 1; ++d0)
      for (std::int64_t d1 = -1; d1 <= 1; ++d1)
        for (std::int64_t d2 = -1; d2 <= 1; ++d2) {
          const auto it = cells_.find(key({c[0] + d0, c[1] + d1, c[2] + d2}));
          if (it == cells_.end()) continue;
          for (const std::uint32_t i : it->second)
            if (close(x1, list_[i])) return true;
        }
    return false;
  }
  std::size_t size() const { return list_.size(); }

 private:
  static constexpr std::size_t scan_limit = 48;
  static constexpr std::int64_t reach = std::int64_t{1} << 20;  // cells either side of 0 on an axis
  static bool close(const rvec3& x1, const rvec3& u) {
    return std::fabs(x1[0] - u[0]) + std::fabs(x1[1] - u[1]) + std::fabs(x1[2] - u[2]) <= same_image_tol;
  }
  // The cell of x on each axis, held within +-reach (beyond it, and for no
  // number, the end cell: such positions share a cell, which costs work only).
  static std::array<std::int64_t, 3> cell_of(const rvec3& x) {
    std::array<std::int64_t, 3> c{};
    for (int m = 0; m < 3; ++m) {
      double q = std::floor(static_cast<double>(x[static_cast<std::size_t>(m)]) / (2.0 * same_image_tol));
      if (!(q > static_cast<double>(-reach))) q = static_cast<double>(-reach);
      if (!(q < static_cast<double>(reach))) q = static_cast<double>(reach);
      c[static_cast<std::size_t>(m)] = static_cast<std::int64_t>(q);
    }
    return c;
  }
  static std::uint64_t key(const std::array<std::int64_t, 3>& c) {
    auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v + reach + 1); };  // 0 .. 2 reach + 2
    return (u(c[0]) << 42) | (u(c[1]) << 21) | u(c[2]);
  }
  void bin(std::size_t i) { cells_[key(cell_of(list_[i]))].push_back(static_cast<std::uint32_t>(i)); }

  std::vector<rvec3> list_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
};

// The plain search of the images of one atom around a central position xo,
// every operator and translation in range tried. For each operator j
// (1-based) of ops, each lattice translation t (t1 ascending, then t2, then
// t3 innermost) and each centring vector c_l as the innermost loop, x1 = op_j(x) + t + c_l is offered to candidate(j, t, l, x1) when it
// passes the pre-filter (|x1_m - xo_m| / a*_m <= dmax on every axis) and is
// not within same_image_tol of xo or of an image already accepted. candidate
// returns accepted, rejected or stop; an accepted image joins the found list.
// Returns false when candidate asked to stop.
//
// The translations tried on axis m are those that can pass the pre-filter:
// t_m from floor(xo_m - xs_m - c_m - dmax a*_m) to ceil(xo_m - xs_m - c_m +
// dmax a*_m) over the centring vectors, xs = op_j(x). A fixed range of
// -nint(dmax/a_m + 1)..nint(dmax/a_m + 1) would miss images: op_j(x) is not
// reduced into the cell (it may lie more than a cell edge away from xo), and
// in an oblique cell dmax a*_m exceeds dmax / a_m.
template <class Candidate>
bool search_images(const search_frame& f, const rvec3& xo, const rvec3& x, image_set& found,
                   Candidate&& candidate) {
  found.clear();
  found.push_back(xo);
  const int nl = centring_count(f);
  std::array<bool, 32> pass1{}, pass2{};
  for (std::size_t jj = 0; jj < f.ops.size(); ++jj) {
    const auto& op = f.ops[jj];
    const rvec3 xs = image_of(op, x);
    std::array<int, 3> lo{}, hi{};
    for (int m = 0; m < 3; ++m) {
      const double base = static_cast<double>(xo[m]) - xs[m];
      const double l = std::floor(base - f.cmax[m] - f.reach[m]);
      const double h = std::ceil(base - f.cmin[m] + f.reach[m]);
      // A range no search could walk (an unbounded limit) is held at a bound
      // that no integer conversion overflows.
      lo[m] = static_cast<int>(std::clamp(std::isnan(l) ? 0.0 : l, -1.0e6, 1.0e6));
      hi[m] = static_cast<int>(std::clamp(std::isnan(h) ? -1.0 : h, -1.0e6, 1.0e6));
    }
    for (int t1 = lo[0]; t1 <= hi[0]; ++t1) {
      const float a1 = xs[0] + static_cast<float>(t1);
      bool any1 = false;
      for (int l = 0; l < nl; ++l) {
        pass1[l] = std::fabs(a1 + f.centring[l][0] - xo[0]) <= f.reach[0];
        any1 = any1 || pass1[l];
      }
      if (!any1) continue;
      for (int t2 = lo[1]; t2 <= hi[1]; ++t2) {
        const float a2 = xs[1] + static_cast<float>(t2);
        bool any2 = false;
        for (int l = 0; l < nl; ++l) {
          pass2[l] = pass1[l] && std::fabs(a2 + f.centring[l][1] - xo[1]) <= f.reach[1];
          any2 = any2 || pass2[l];
        }
        if (!any2) continue;
        for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
          const float a3 = xs[2] + static_cast<float>(t3);
          for (int l = 0; l < nl; ++l) {
            if (!pass2[l]) continue;
            const rvec3 x1{a1 + f.centring[l][0], a2 + f.centring[l][1], a3 + f.centring[l][2]};
            if (!(std::fabs(x1[2] - xo[2]) <= f.reach[2])) continue;
            if (found.near(x1)) continue;
            const std::array<int, 3> t{t1, t2, t3};
            const verdict v = candidate(static_cast<int>(jj) + 1, t, l, x1);
            if (v == verdict::stop) return false;
            if (v == verdict::accepted) found.push_back(x1);
          }
        }
      }
    }
  }
  return true;
}

// The cell list of a distance search: the central positions (the atoms whose
// neighbours are sought) are binned over the unit cell, each in every bin
// that its pre-filter box |x1_m - xo_m| <= dmax a*_m overlaps, with the
// lattice translation of that copy of the bin; the images op_j(x_k) + c_l of
// every atom k (1-based, list order) are then formed once each, in list
// order, and each is tested only against the central positions of its bin.
// The cost follows the atoms and the neighbours found, not the square of the
// atoms, and neither the images nor a table of them are kept: what is kept
// is the central positions of a batch (a few dozen bins each) and the
// neighbours found for them.
//
// search(c, candidate) offers candidate(k, j, t, l, x1), for central
// position c (0-based), what search_images offers for each atom k in list
// order within dmax of it (images farther away are rejected by every search
// and are not offered), in the same order (k, then j, then t1, t2, t3, then
// l), with the same found lists, and stops as it does. The positions are
// formed as search_images forms them, so the two agree to the bit. Central
// positions are taken in increasing order (a batch at a time, as many as
// batch_budget neighbours and bin entries allow). What the grid cannot bin
// (a position not finite, an image beyond 1.0E4 cells from the origin, a
// central position beyond 2.0E4, a reach beyond 2.0E3 cells) is searched the
// plain way.
class image_grid {
 public:
  // Releases the working arrays kept for the next search.
  static void release_buffers();
  static constexpr std::size_t default_batch_budget = std::size_t{1} << 18;
  image_grid(const search_frame& f, std::span<const rvec3> atoms, std::span<const rvec3> centres,
             std::size_t batch_budget = default_batch_budget);
  ~image_grid();
  image_grid(const image_grid&) = delete;
  image_grid& operator=(const image_grid&) = delete;

  // A neighbour found: central position c (0-based), atom k (1-based),
  // operator j (1-based), centring vector l (0-based) and translation t
  // (within 2^15 on the grid); and as kept for its central position.
  struct hit {
    std::uint32_t c;
    std::int32_t k;
    std::uint8_t j, l;
    std::array<std::int16_t, 3> t;
    rvec3 x1;
  };
  struct neighbour {
    std::int32_t k;
    std::uint8_t j, l;
    std::array<std::int16_t, 3> t;
    rvec3 x1;
  };
  // Four entries of a bin: the places in Cartesian of the copies of the
  // central positions (as the searches read them, four at a time), the
  // central positions (0-based) and the lattice translations of the copies
  // of the cell in which their boxes overlap the bin.
  struct entry_block {
    float x[4], y[4], z[4];
    std::uint32_t c[4];
    std::array<std::int16_t, 3> t[4];
  };
  // The working arrays, kept from one search to the next (a search takes
  // them over when no other holds them) so that a search allocates nothing
  // that an earlier one had: the entries of the bins (a bin's padded to
  // whole blocks with places no image comes near), the neighbours as found
  // and by central position.
  struct buffers {
    std::vector<std::uint32_t> entry_start, next;  // in entries, multiples of four
    std::vector<entry_block> entries;
    std::vector<hit> found;
    std::vector<neighbour> sorted;
    std::vector<std::size_t> hit_start;
  };

  template <class Candidate>
  bool search(std::size_t c, Candidate&& candidate) {
    const rvec3& xo = centres_[c];
    if (!ready(c)) {
      for (std::size_t k = 0; k < atoms_.size(); ++k) {
        const int kk = static_cast<int>(k) + 1;
        if (!search_images(f_, xo, atoms_[k], found_,
                           [&](int j, const std::array<int, 3>& t, int l, const rvec3& x1) {
                             return candidate(kk, j, t, l, x1);
                           }))
          return false;
      }
      return true;
    }
    int current = 0;
    const std::size_t end = b_.hit_start[c - first_ + 1];
    for (std::size_t n = b_.hit_start[c - first_]; n < end; ++n) {
      const neighbour& h = b_.sorted[n];
      if (h.k != current) {
        current = h.k;
        found_.clear();
        found_.push_back(xo);
      }
      const std::array<int, 3> t{h.t[0], h.t[1], h.t[2]};
      const rvec3& x1 = h.x1;
      if (found_.near(x1)) continue;
      const verdict v = candidate(h.k, h.j, t, h.l, x1);
      if (v == verdict::stop) return false;
      if (v == verdict::accepted) found_.push_back(x1);
    }
    return true;
  }

 private:
  // Whether central position c is searched through the bins (its batch
  // made).
  bool ready(std::size_t c);
  bool covers(const rvec3& xo) const;
  // The neighbours of the central positions from c on, as many as the
  // budget allows; false when an image cannot be binned.
  bool make_batch(std::size_t c);

  const search_frame& f_;
  std::span<const rvec3> atoms_, centres_;
  std::size_t budget_;
  bool usable_ = false;
  bool streamed_ = false;              // a batch was made (every image placeable)
  std::vector<real_op> ops_;
  std::array<int, 3> n_{1, 1, 1};      // bins per axis
  float extent_ = 0.0f;                // bound of |op_j(x_k) + c_l|
  double edges_ = 0.0;                 // sum of the cell edges (angstrom)
  std::size_t first_ = 0, last_ = 0;   // the batch: central positions first_..last_-1
  buffers b_;
  image_set found_;
};

// The distance search of the atoms of a cell (lattice and centring
// translations only), writing through a sink so that the record of the atoms
// in the cell keeps its own layout. Counts and indices are 1-based.
struct p1_sink {
  virtual ~p1_sink() = default;
  virtual int neighbour_capacity() const = 0;  // neighbours per atom
  virtual int distinct_capacity() const = 0;   // distinct distances
  virtual void set_neighbour(int i, int n, int k, float d, const rvec3& t) = 0;
  virtual void set_count(int i, int n) = 0;
  virtual void set_distinct(int n, float d, const std::string& lab) = 0;
  virtual void set_distinct_count(int n) = 0;
};

// Neighbour limit of the atoms of a cell: 3 nint(0.74048 (dmax / 1.1)^3).
int p1_neighbour_limit(float dmax);

void p1_dist_search(float dmax, const crystal_types::crystal_cell_type& cell,
                    const crystallographic_symmetry::spacegroup_type& spg, int nat,
                    std::span<const std::string> noms, std::span<const rvec3> xyz, p1_sink& out,
                    int lun);

}  // namespace geom_calculations::detail
