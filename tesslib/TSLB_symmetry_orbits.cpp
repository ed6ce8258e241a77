// crystallographic_symmetry: orbits, multiplicities, site symmetry, suborbits,
// Wyckoff orbits and their listing, and the relations that a site-symmetry
// operator imposes on the anisotropic displacement coefficients.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "TSLB_math_gen.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"
#include "fortio.h"

namespace crystallographic_symmetry {

namespace {

// True when v is a translation of the group's lattice: an integer vector, or
// (unless primitive) an integer vector plus one of the group's centring
// vectors. The group's own vectors are used, so an unconventional (Z) lattice
// is tested against its vectors rather than against the last lattice state.
bool group_translation(const rvec3& v, const spacegroup_type& g, bool primitive) {
  if (detail::zbelongv(v)) return true;
  if (primitive) return false;
  const int L = std::min(g.num_lattice_points, max_lattice_points);
  for (int k = 1; k < L; ++k) {
    const rvec3& c = g.centring_vectors[static_cast<std::size_t>(k)];
    if (detail::zbelongv(rvec3{c[0] - v[0], c[1] - v[1], c[2] - v[2]})) return true;
  }
  return false;
}

rvec3 diff(const rvec3& a, const rvec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

int operator_count(const spacegroup_type& g) {
  return std::clamp(g.multiplicity, 0, max_operators);
}

// Fractional part of v + 10, per component (the value minus its truncation).
rvec3 frac10(const rvec3& v) {
  rvec3 r;
  for (std::size_t i = 0; i < 3; ++i) {
    const float s = v[i] + 10.0f;
    // trunc(s), through an integer below 2^23 (beyond it s is whole).
    const float whole = std::fabs(s) < 8388608.0f ? static_cast<float>(static_cast<int>(s)) : std::trunc(s);
    r[i] = s - whole;
  }
  return r;
}

// Images of x under operators 2..m that are new modulo the comparison lattice.
// Returns false (error pair set) when the orbit array is too small.
bool build_orbit(const rvec3& x, const spacegroup_type& g, bool primitive, int& count,
                 std::span<rvec3> orbit, int* op_index, std::size_t op_extent,
                 std::span<int>* site_ops, int& nsite, const char* routine) {
  count = 0;
  if (detail::count_exceeds(1, orbit.size(), routine)) return false;
  count = 1;
  orbit[0] = x;
  const int m = operator_count(g);
  for (int j = 2; j <= m; ++j) {
    const rvec3 image = detail::modulo_lat(applyso(g.operators[static_cast<std::size_t>(j - 1)], x));
    if (site_ops && group_translation(diff(x, image), g, false)) {
      if (detail::count_exceeds(nsite + 1, site_ops->size(), routine)) return false;
      (*site_ops)[static_cast<std::size_t>(nsite++)] = j;
    }
    bool known = false;
    for (int k = 0; k < count && !known; ++k)
      known = group_translation(diff(orbit[static_cast<std::size_t>(k)], image), g, primitive);
    if (known) continue;
    if (detail::count_exceeds(count + 1, orbit.size(), routine)) return false;
    orbit[static_cast<std::size_t>(count)] = image;
    if (op_index) {
      if (detail::count_exceeds(count + 1, op_extent, routine)) return false;
      op_index[count] = j;
    }
    ++count;
  }
  return true;
}

}  // namespace

void get_orbit(const rvec3& x, const spacegroup_type& group, int& count, std::span<rvec3> orbit,
               std::optional<std::span<int>> op_indices, std::optional<std::span<int>> site_ops,
               bool centring_once) {
  int* idx = nullptr;
  std::size_t idx_extent = 0;
  if (op_indices) {
    std::fill(op_indices->begin(), op_indices->end(), 0);
    if (!op_indices->empty()) {
      (*op_indices)[0] = 1;
      idx = op_indices->data();
      idx_extent = op_indices->size();
    }
  }
  int nsite = 0;
  std::span<int>* sites = nullptr;
  std::span<int> site_view;
  if (site_ops) {
    std::fill(site_ops->begin(), site_ops->end(), 0);
    site_view = *site_ops;
    if (!site_view.empty()) {
      site_view[0] = 1;
      nsite = 1;
    }
    sites = &site_view;
  }
  build_orbit(x, group, !centring_once, count, orbit, idx, idx_extent, sites, nsite, "GET_ORBIT");
}

int get_multip_pos(const rvec3& x, const spacegroup_type& group) {
  // The orbit on the stack: a look-up costs no heap allocation.
  std::array<rvec3, max_operators> orbit;
  const std::span<rvec3> work(orbit.data(), static_cast<std::size_t>(std::max(operator_count(group), 1)));
  int count = 0, nsite = 0;
  build_orbit(x, group, false, count, work, nullptr, 0, nullptr, nsite, "GET_MULTIP_POS");
  return count * group.num_lattice_points;
}

float get_occ_site(const rvec3& x, const spacegroup_type& group) {
  return static_cast<float>(get_multip_pos(x, group)) / static_cast<float>(group.multiplicity);
}

void get_stabilizer(const rvec3& x, const spacegroup_type& group, int& order,
                    std::span<int> indices) {
  std::fill(indices.begin(), indices.end(), 0);
  order = 0;
  if (detail::count_exceeds(1, indices.size(), "GET_STABILIZER")) return;
  int n = group.num_reduced_ops;
  if (group.centre_kind != 1) n *= 2;
  n = std::clamp(n, 0, operator_count(group));
  order = 1;
  indices[0] = 1;
  for (int j = 2; j <= n; ++j) {
    const rvec3 image = applyso(group.operators[static_cast<std::size_t>(j - 1)], x);
    if (!group_translation(diff(image, x), group, false)) continue;
    if (detail::count_exceeds(order + 1, indices.size(), "GET_STABILIZER")) return;
    indices[static_cast<std::size_t>(order++)] = j;
  }
}

void get_suborbits(const rvec3& x, const spacegroup_type& group, std::span<const int> subgroup_ops,
                   int& count, std::span<rvec3> orbit, std::span<int> suborbit, bool primitive) {
  int nsite = 0;
  if (!build_orbit(x, group, primitive, count, orbit, nullptr, 0, nullptr, nsite,
                   "GET_SUBORBITS"))
    return;
  std::fill(suborbit.begin(), suborbit.end(), 0);
  if (detail::count_exceeds(count, suborbit.size(), "GET_SUBORBITS")) return;
  const int m = operator_count(group);
  const std::size_t nsub = std::min(subgroup_ops.size(), static_cast<std::size_t>(m));
  int s = 1;
  for (int i = 0; i < count; ++i) {
    if (suborbit[static_cast<std::size_t>(i)] != 0) continue;
    for (std::size_t k = 0; k < nsub; ++k) {
      const int op = subgroup_ops[k];
      if (op == 0) break;
      if (op < 1 || op > m) continue;  // not an operator of the group
      const rvec3 image = detail::modulo_lat(
          applyso(group.operators[static_cast<std::size_t>(op - 1)], orbit[static_cast<std::size_t>(i)]));
      for (int l = 0; l < count; ++l) {
        if (suborbit[static_cast<std::size_t>(l)] != 0) continue;
        if (group_translation(diff(orbit[static_cast<std::size_t>(l)], image), group, primitive)) {
          suborbit[static_cast<std::size_t>(l)] = s;
          break;
        }
      }
    }
    ++s;
  }
}

namespace {

// Keys of orbit points, in whole numbers: the matrix (elements -8..7, four
// bits each) and the translation in 24ths, reduced to the least of its copies
// by the centring vectors. The group's part (centring vectors, translations
// of the operators, the operators' matrices by element) is made once for all
// the orbits of a group; the keys of the images of a representative under all
// operators are then formed together, element by element over the operators
// (16-bit lanes: the loops vectorise).
class orbit_keys {
 public:
  // Operators in a block of lanes; the lane arrays hold whole blocks.
  static constexpr std::size_t block = 8;
  static constexpr std::size_t lanes = (max_operators + block - 1) / block * block;

  // The centring vectors (1..L-1) and the translations of operators 2..m.
  // False when the centring vectors are not multiples of 1/24 or not closed
  // under addition modulo the cell; an operator whose translation is not a
  // multiple of 1/24, or whose matrix has an element beyond -1..1, has no
  // key (its images are compared as numbers).
  bool init(const spacegroup_type& g, int L, int m) {
    group_ok_ = false;
    n_ = 0;
    nops_ = 0;
    shifts_[n_++] = {0, 0, 0};
    for (int k = 1; k < L; ++k) {
      std::array<int, 3> c{};
      if (!in_24ths(g.centring_vectors[static_cast<std::size_t>(k)], c)) return false;
      shifts_[n_++] = c;
    }
    for (std::size_t a = 0; a < n_; ++a)
      for (std::size_t b = 0; b < n_; ++b) {
        std::array<int, 3> s{};
        for (std::size_t i = 0; i < 3; ++i) s[i] = (shifts_[a][i] + shifts_[b][i]) % 24;
        bool member = false;
        for (std::size_t c = 0; c < n_ && !member; ++c) member = shifts_[c] == s;
        if (!member) return false;
      }
    const auto nops = static_cast<std::size_t>(std::clamp(m, 0, max_operators));
    for (std::size_t j = 0; j < nops; ++j) {
      const symop_type& op = g.operators[j];
      std::array<int, 3> t{};
      bool ok = in_24ths(op.tr, t);
      // Elements within -1..1: each plus 1, as an unsigned number, within 0..2.
      std::uint32_t beyond = 0;
      for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b) {
          const std::uint32_t u = static_cast<std::uint32_t>(op.rot[a][b]) + 1u;
          beyond |= u > 2u ? 1u : 0u;
          rot_[3 * a + b][j] = static_cast<std::int16_t>(u > 2u ? 0 : op.rot[a][b]);
        }
      ok = ok && beyond == 0;
      if (!ok)
        for (auto& r : rot_) r[j] = 0;
      for (std::size_t i = 0; i < 3; ++i) t24_[i][j] = static_cast<std::int16_t>(ok ? t[i] : 0);
      no_key_[j] = ok ? 0 : 1;
    }
    nops_ = nops;
    const std::size_t padded = (nops + block - 1) / block * block;
    for (std::size_t j = nops; j < padded; ++j) {
      for (auto& r : rot_) r[j] = 0;
      for (auto& t : t24_) t[j] = 0;
      no_key_[j] = 1;
    }
    group_ok_ = true;
    return true;
  }
  // The representative's translation (each component within 1 of the
  // origin, a multiple of 1/24); false when it has none.
  bool set_representative(const rvec3& w) {
    for (const float v : w)
      if (!(std::fabs(v) <= 1.0f)) return false;
    return group_ok_ && in_24ths(w, w24_);
  }
  // Key of the representative itself.
  bool key(const imat3& W, std::uint64_t& out) const { return pack(W, w24_, out); }

  // The images of the representative (matrix W, translation as set) under
  // operators 0..count()-1: their matrices R*W and the keys of their points,
  // with R*w + t formed in 24ths. valid(j) is false where operator j has no
  // key or R*W has an element beyond -8..7.
  struct images {
    std::size_t count = 0;
    std::array<std::array<std::int16_t, lanes>, 9> m;
    std::array<std::uint16_t, lanes> bad, top, mid, low;
    std::array<std::int16_t, lanes> least;
    std::uint64_t key(std::size_t j) const {
      return ((static_cast<std::uint64_t>(top[j]) << 32 | static_cast<std::uint64_t>(mid[j]) << 16 |
               static_cast<std::uint64_t>(low[j]))
              << 14) |
             static_cast<std::uint64_t>(least[j]);
    }
    imat3 matrix(std::size_t j) const {
      return imat3{{{m[0][j], m[1][j], m[2][j]}, {m[3][j], m[4][j], m[5][j]}, {m[6][j], m[7][j], m[8][j]}}};
    }
  };
  // W's elements lie within -8..7 (its own key was made).
  void form(const imat3& W, images& out) const {
    out.count = nops_;
    const std::size_t padded = (nops_ + block - 1) / block * block;
    for (std::size_t j0 = 0; j0 < padded; j0 += block) form_block(W, j0, out);
  }
  bool valid(const images& im, std::size_t j) const { return j < nops_ && im.bad[j] == 0; }

 private:
  // One block of lanes j0..j0+block-1.
  void form_block(const imat3& W, std::size_t j0, images& im) const {
    std::array<std::array<std::int16_t, block>, 9> r, n;  // R by element; R*W by element, plus 8
    for (std::size_t e = 0; e < 9; ++e) std::copy_n(&rot_[e][j0], block, r[e].begin());
    for (std::size_t a = 0; a < 3; ++a)
      for (std::size_t b = 0; b < 3; ++b) {
        const auto w0 = static_cast<std::int16_t>(W[0][b]), w1 = static_cast<std::int16_t>(W[1][b]),
                   w2 = static_cast<std::int16_t>(W[2][b]);
        std::array<std::int16_t, block> v;
        for (std::size_t l = 0; l < block; ++l)
          v[l] = static_cast<std::int16_t>(r[3 * a][l] * w0 + r[3 * a + 1][l] * w1 + r[3 * a + 2][l] * w2);
        std::copy_n(v.begin(), block, &im.m[3 * a + b][j0]);
        for (std::size_t l = 0; l < block; ++l) n[3 * a + b][l] = static_cast<std::int16_t>(v[l] + 8);
      }
    std::array<std::uint16_t, block> no_key;
    std::copy_n(&no_key_[j0], block, no_key.begin());
    for (std::size_t l = 0; l < block; ++l) {
      // Nonzero where R*W has an element beyond -8..7 or the operator has no key.
      std::uint16_t bad = no_key[l];
      for (std::size_t e = 0; e < 9; ++e) bad |= static_cast<std::uint16_t>(n[e][l]) & 0xfff0u;
      im.bad[j0 + l] = bad;
      im.top[j0 + l] = static_cast<std::uint16_t>(n[0][l]);
      im.mid[j0 + l] = static_cast<std::uint16_t>(n[1][l] << 12 | n[2][l] << 8 | n[3][l] << 4 | n[4][l]);
      im.low[j0 + l] = static_cast<std::uint16_t>(n[5][l] << 12 | n[6][l] << 8 | n[7][l] << 4 | n[8][l]);
    }
    // R*w + t in 24ths: |R| <= 1 and 0 <= w, t < 24 keep it within -69..92,
    // brought to 0..23 by three conditional subtractions from it + 96.
    std::array<std::array<std::int16_t, block>, 3> u;
    const auto w0 = static_cast<std::int16_t>(w24_[0]), w1 = static_cast<std::int16_t>(w24_[1]),
               w2 = static_cast<std::int16_t>(w24_[2]);
    for (std::size_t i = 0; i < 3; ++i) {
      const std::int16_t* t = &t24_[i][j0];
      for (std::size_t l = 0; l < block; ++l) {
        auto v = static_cast<std::int16_t>(t[l] + r[3 * i][l] * w0 + r[3 * i + 1][l] * w1 + r[3 * i + 2][l] * w2 + 96);
        v = static_cast<std::int16_t>(v >= 96 ? v - 96 : v);
        v = static_cast<std::int16_t>(v >= 48 ? v - 48 : v);
        v = static_cast<std::int16_t>(v >= 24 ? v - 24 : v);
        u[i][l] = v;
      }
    }
    std::int16_t* least = &im.least[j0];
    for (std::size_t l = 0; l < block; ++l)
      least[l] = static_cast<std::int16_t>((u[0][l] * 24 + u[1][l]) * 24 + u[2][l]);
    for (std::size_t c = 1; c < n_; ++c) {
      const auto s0 = static_cast<std::int16_t>(shifts_[c][0]), s1 = static_cast<std::int16_t>(shifts_[c][1]),
                 s2 = static_cast<std::int16_t>(shifts_[c][2]);
      for (std::size_t l = 0; l < block; ++l) {
        auto v0 = static_cast<std::int16_t>(u[0][l] + s0), v1 = static_cast<std::int16_t>(u[1][l] + s1),
             v2 = static_cast<std::int16_t>(u[2][l] + s2);
        v0 = static_cast<std::int16_t>(v0 >= 24 ? v0 - 24 : v0);
        v1 = static_cast<std::int16_t>(v1 >= 24 ? v1 - 24 : v1);
        v2 = static_cast<std::int16_t>(v2 >= 24 ? v2 - 24 : v2);
        least[l] = std::min(least[l], static_cast<std::int16_t>((v0 * 24 + v1) * 24 + v2));
      }
    }
  }
  bool pack(const imat3& M, const std::array<int, 3>& t, std::uint64_t& out) const {
    std::uint64_t k = 0;
    for (const auto& row : M)
      for (const int e : row) {
        if (e < -8 || e > 7) return false;
        k = (k << 4) | static_cast<std::uint64_t>(e + 8);
      }
    std::array<int, 3> u{};
    for (std::size_t i = 0; i < 3; ++i) u[i] = (t[i] % 24 + 24) % 24;
    int least = (u[0] * 24 + u[1]) * 24 + u[2];
    for (std::size_t c = 1; c < n_; ++c) {
      std::array<int, 3> v{};
      for (std::size_t i = 0; i < 3; ++i) {
        v[i] = u[i] + shifts_[c][i];
        if (v[i] >= 24) v[i] -= 24;
      }
      least = std::min(least, (v[0] * 24 + v[1]) * 24 + v[2]);
    }
    out = (k << 14) | static_cast<std::uint64_t>(least);
    return true;
  }
  // v in 24ths reduced to 0..23, when each component lies within 1e-6 of a
  // multiple of 1/24.
  static bool in_24ths(const rvec3& v, std::array<int, 3>& u) {
    for (std::size_t i = 0; i < 3; ++i) {
      const float x = 24.0f * v[i];
      if (!(std::fabs(x) < 1.0e6f)) return false;
      const int n = static_cast<int>(x + (x < 0.0f ? -0.5f : 0.5f));
      if (std::fabs(x - static_cast<float>(n)) > 2.4e-5f) return false;
      const int r = n % 24;
      u[i] = r < 0 ? r + 24 : r;
    }
    return true;
  }
  bool group_ok_ = false;
  std::array<int, 3> w24_{};
  std::array<std::array<int, 3>, max_lattice_points> shifts_{};
  std::size_t n_ = 0;
  std::array<std::array<std::int16_t, lanes>, 9> rot_;
  std::array<std::array<std::int16_t, lanes>, 3> t24_;
  std::array<std::uint16_t, lanes> no_key_;  // 1 where the operator has no key
  std::size_t nops_ = 0;
};

// The number of operators an orbit is formed from: those of one lattice
// point (the list's first multiplicity / L).
int orbit_operator_count(const spacegroup_type& group) {
  return operator_count(group) / std::max(group.num_lattice_points, 1);
}

// keyer: the group's part of the keys, made by init (the operators of
// orbit_operator_count).
template <class Text>
void wyckoff_orbit_into(const spacegroup_type& group, std::string_view representative, int& count,
                        std::span<Text> texts, orbit_keys& keyer) {
  constexpr std::size_t width = 40;
  static const std::string blank(width, ' ');
  const auto blank_from = [&](std::size_t first) {
    for (std::size_t k = first; k < texts.size(); ++k) {
      Text& t = texts[k];
      if constexpr (std::is_same_v<Text, std::string>) {
        // A string already blank keeps its buffer.
        if (t.size() != width || std::memcmp(t.data(), blank.data(), width) != 0) t = blank;
      } else {
        t.assign(width, ' ');
      }
    }
  };
  count = 0;
  if (detail::len_trim(representative) == 0 || detail::count_exceeds(1, texts.size(), "WYCKOFF_ORBIT")) {
    blank_from(0);
    return;
  }

  imat3 W{};
  rvec3 w{};
  // A special position has a singular matrix: not an error here.
  detail::read_xsym_kept(representative, W, w);

  // The points found so far as (matrix, translation modulo 1): compared as
  // numbers, and written as text only once found. The first is the
  // representative, written as given. The matrices are products of whole
  // numbers, formed exactly in integers (the same values as in single
  // precision); each also has a code, so that most points are told apart by
  // one comparison.
  struct point {
    imat3 M;
    rvec3 t;
  };
  std::array<point, max_orbit_points> found;
  std::array<std::uint64_t, max_orbit_points> codes;
  std::size_t nfound = 0;
  const auto code_of = [](const imat3& M) {
    std::uint64_t h = 1469598103934665603ull;
    for (const auto& row : M)
      for (const int e : row) h = (h ^ static_cast<std::uint32_t>(e)) * 1099511628211ull;
    return h;
  };
  const int L = std::max(group.num_lattice_points, 1);
  const int m = orbit_operator_count(group);
  // Where every translation is a multiple of 1/24 (to within 1e-6) and the
  // centring vectors form a group modulo the cell, a point is told by one
  // whole number formed without rounding: its matrix and its translation in
  // 24ths, reduced to the least of its centring copies. Two points have the
  // same key exactly when the comparison below finds them equal (matrices
  // equal; translations, or a centring copy, equal to within 1e-4: the
  // single-precision translations lie within 1e-5 of their 24ths, which are
  // 1/24 apart or equal). Anything else (a matrix element beyond -8..7, a
  // translation off the 24ths, an open set of centring vectors) takes the
  // comparison; the codes of the matrices are made when it is first needed.
  std::array<std::uint64_t, max_orbit_points> keys;
  bool exact = keyer.set_representative(w) && keyer.key(W, keys[0]);
  found[nfound++] = point{W, frac10(w)};
  orbit_keys::images images;
  if (exact)
    keyer.form(W, images);
  else
    codes[0] = code_of(W);
  // Translations equal modulo whole numbers to within 1e-4. Where d lies
  // that close to a whole number any rounding finds it, and elsewhere every
  // candidate is farther: for |d| < 2 (always, for fractions in [0, 1)) the
  // nearest whole number by adding a half and cutting decides as round().
  auto same_translation = [](const rvec3& a, const rvec3& t) {
    for (std::size_t k = 0; k < 3; ++k) {
      const float d = a[k] - t[k];
      const float n = std::fabs(d) < 2.0f ? static_cast<float>(static_cast<int>(d + (d < 0.0f ? -0.5f : 0.5f)))
                                          : std::round(d);
      if (std::fabs(d - n) > 1.0e-4f) return false;
    }
    return true;
  };
  // The points of matrix M (code h) found so far, by index.
  std::array<std::size_t, max_orbit_points> same_matrix;
  bool full = false;
  for (int j = 2; j <= m && !full; ++j) {
    const auto uj = static_cast<std::size_t>(j - 1);
    const symop_type& op = group.operators[uj];
    if (exact) {
      if (keyer.valid(images, uj)) {
        const std::uint64_t key = images.key(uj);
        if (std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(nfound), key) !=
            keys.begin() + static_cast<std::ptrdiff_t>(nfound))
          continue;
        if (nfound >= found.size() ||
            detail::count_exceeds(static_cast<long>(nfound) + 1, texts.size(), "WYCKOFF_ORBIT")) {
          full = true;
          break;
        }
        keys[nfound] = key;
        found[nfound++] = point{images.matrix(uj), frac10(applyso(op, w))};
        continue;
      }
      exact = false;
      for (std::size_t k = 0; k < nfound; ++k) codes[k] = code_of(found[k].M);
    }
    imat3 M;
    for (std::size_t a = 0; a < 3; ++a)
      for (std::size_t b = 0; b < 3; ++b)
        M[a][b] = op.rot[a][0] * W[0][b] + op.rot[a][1] * W[1][b] + op.rot[a][2] * W[2][b];
    const rvec3 t = frac10(applyso(op, w));
    const std::uint64_t h = code_of(M);
    std::size_t nsame = 0;
    for (std::size_t k = 0; k < nfound; ++k)
      if (codes[k] == h && found[k].M == M) same_matrix[nsame++] = k;
    const auto known = [&](const rvec3& u) {
      for (std::size_t q = 0; q < nsame; ++q)
        if (same_translation(found[same_matrix[q]].t, u)) return true;
      return false;
    };
    if (nsame > 0) {
      if (known(t)) continue;
      bool centred_copy = false;
      for (int k = 1; k < std::min(L, max_lattice_points) && !centred_copy; ++k) {
        const rvec3& c = group.centring_vectors[static_cast<std::size_t>(k)];
        centred_copy = known(frac10(rvec3{c[0] + t[0], c[1] + t[1], c[2] + t[2]}));
      }
      if (centred_copy) continue;
    }
    if (nfound >= found.size() ||
        detail::count_exceeds(static_cast<long>(nfound) + 1, texts.size(), "WYCKOFF_ORBIT")) {
      full = true;
      break;
    }
    found[nfound] = point{M, t};
    codes[nfound++] = h;
  }
  count = static_cast<int>(nfound);
  // The representative without its leading and trailing blanks, in 40.
  std::string_view rep = representative.substr(std::min(representative.find_first_not_of(' '), representative.size()));
  rep = detail::trim_view(rep.substr(0, std::min(rep.size(), width)));
  texts[0] = rep;
  texts[0].resize(width, ' ');
  for (std::size_t k = 1; k < nfound; ++k) {
    Text& text = texts[k];
    if constexpr (std::is_same_v<Text, text40>) {
      detail::symsymbr_text40(found[k].M, found[k].t, true, text);
    } else {
      text = detail::symsymbr_natural(found[k].M, found[k].t, true);
      text.resize(width, ' ');
    }
  }
  blank_from(nfound);
}

template <class Text>
void wyckoff_orbit_of_group(const spacegroup_type& group, std::string_view representative, int& count,
                            std::span<Text> texts) {
  orbit_keys keys;
  keys.init(group, std::clamp(group.num_lattice_points, 1, max_lattice_points), orbit_operator_count(group));
  wyckoff_orbit_into(group, representative, count, texts, keys);
}

}  // namespace

void wyckoff_orbit(const spacegroup_type& group, std::string_view representative, int& count,
                   std::span<std::string> texts) {
  wyckoff_orbit_of_group(group, representative, count, texts);
}

void wyckoff_orbit(const spacegroup_type& group, std::string_view representative, int& count,
                   std::span<text40> texts) {
  wyckoff_orbit_of_group(group, representative, count, texts);
}

void detail::fill_orbits(spacegroup_type& group, int n,
                         const std::function<std::string_view(int)>& representative) {
  n = std::clamp(n, 0, max_wyckoff_orbits);
  group.wyckoff.num_orbits = n;
  if (n == 0) return;
  auto keys = std::make_unique<orbit_keys>();
  keys->init(group, std::clamp(group.num_lattice_points, 1, max_lattice_points),
             orbit_operator_count(group));
  for (int k = 1; k <= n; ++k) {
    wyckoff_pos_type& pos = group.wyckoff.orbits[static_cast<std::size_t>(k - 1)];
    int count = 0;
    wyckoff_orbit_into(group, representative(k), count, std::span<text40>(pos.orbit_texts), *keys);
    pos.num_positions = count;
    pos.multiplicity = count * group.num_lattice_points;
  }
}

void detail::write_wyckoff_listing(const wyckoff_type& wyckoff, std::string_view symbol, int unit, bool sort) {
  const int n = std::clamp(wyckoff.num_orbits, 0, max_wyckoff_orbits);
  if (n == 0) return;
  std::array<int, max_wyckoff_orbits> index{};
  if (sort) {
    std::array<int, max_wyckoff_orbits> sizes{};
    for (int i = 0; i < n; ++i)
      sizes[static_cast<std::size_t>(i)] = wyckoff.orbits[static_cast<std::size_t>(i)].num_positions;
    math_gen::sort_i(std::span<const int>(sizes.data(), static_cast<std::size_t>(n)), n,
                     std::span<int>(index.data(), static_cast<std::size_t>(n)));
  } else {
    for (int i = 0; i < n; ++i) index[static_cast<std::size_t>(i)] = i + 1;
  }
  static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
  fortio::write(unit, "(a)", "");
  fortio::write(unit, "(a)", " => Special Wyckoff Positions for " + std::string(detail::trim_view(symbol)));
  fortio::write(unit, "(a)", " ");
  fortio::write(unit, "(a)",
                "    Multp     Site        Representative Coordinates (centring translations excluded)");
  const fortio::format line("(4x,a3,t15,a12,t30,a40,t50,a40,t70,a40)");
  const std::string blank(40, ' ');
  for (int i = n; i >= 1; --i) {
    const int p = index[static_cast<std::size_t>(i - 1)];
    const wyckoff_pos_type& pos = wyckoff.orbits[static_cast<std::size_t>(std::clamp(p, 1, n) - 1)];
    const int np = std::clamp(pos.num_positions, 0, max_orbit_points);
    const int nlines = (np + 2) / 3;
    for (int l = 0; l < nlines; ++l) {
      std::array<std::string, 3> t;
      for (int c = 0; c < 3; ++c) {
        const int k = 3 * l + c;
        t[static_cast<std::size_t>(c)] = k < np ? pos.orbit_texts[static_cast<std::size_t>(k)].str() : blank;
      }
      const std::string mult = l == 0 ? fortio::edit("I3", static_cast<long long>(pos.multiplicity))
                                      : std::string(3, ' ');
      const std::string site =
          l == 0 ? std::string(1, letters[static_cast<std::size_t>(i - 1)]) : std::string();
      fortio::write(unit, line, mult, fortio::fixlen(site, 12), t[0], t[1], t[2]);
    }
    fortio::write(unit, "(a)", " ");
  }
}

// ------------------------------------------------- displacement coefficients
//
// The relations are those of the subspace of coefficients left unchanged by
// the rotation (beta' = R beta R^T), found from all six equations together:
// the equations are brought to reduced row-echelon form, eliminating the
// coefficients from the last (beta23) towards the first, so that each
// coefficient that is not free is expressed through free ones of lower
// index. A coefficient tied to two or more free ones cannot be written as
// "coefficient = factor x coefficient" and is reported.

void sym_b_relations_op(const imat3& rot, std::array<int, 6>& index, std::array<float, 6>& factor) {
  init_err_symm();
  index.fill(-1);
  factor.fill(0.0f);
  // Pairs (i, j) of the six coefficients, 0-based.
  static constexpr std::array<std::array<int, 2>, 6> pair{
      {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
  const auto R = [&](int i, int j) { return static_cast<double>(rot[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]); };
  // A = T - I: row p is beta'_p - beta_p, column q the coefficient of beta_q.
  std::array<std::array<double, 6>, 6> A{};
  for (int p = 0; p < 6; ++p) {
    const int i = pair[static_cast<std::size_t>(p)][0], j = pair[static_cast<std::size_t>(p)][1];
    for (int q = 0; q < 6; ++q) {
      const int k = pair[static_cast<std::size_t>(q)][0], l = pair[static_cast<std::size_t>(q)][1];
      double v = R(i, k) * R(j, l);
      if (k != l) v += R(i, l) * R(j, k);
      A[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)] = v - (p == q ? 1.0 : 0.0);
    }
  }
  constexpr double tiny = 1.0e-6;
  // Reduced row-echelon form with the columns taken from 6 down to 1.
  std::array<int, 6> pivot_row{-1, -1, -1, -1, -1, -1};  // per column
  int r = 0;
  for (int q = 5; q >= 0 && r < 6; --q) {
    int best = -1;
    double big = tiny;
    for (int p = r; p < 6; ++p)
      if (std::fabs(A[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)]) > big) {
        big = std::fabs(A[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)]);
        best = p;
      }
    if (best < 0) continue;
    std::swap(A[static_cast<std::size_t>(r)], A[static_cast<std::size_t>(best)]);
    auto& row = A[static_cast<std::size_t>(r)];
    const double d = row[static_cast<std::size_t>(q)];
    for (double& e : row) e /= d;
    for (int p = 0; p < 6; ++p) {
      if (p == r) continue;
      auto& other = A[static_cast<std::size_t>(p)];
      const double f = other[static_cast<std::size_t>(q)];
      if (std::fabs(f) <= tiny) continue;
      for (int c = 0; c < 6; ++c) other[static_cast<std::size_t>(c)] -= f * row[static_cast<std::size_t>(c)];
    }
    pivot_row[static_cast<std::size_t>(q)] = r++;
  }
  for (int q = 0; q < 6; ++q) {
    const auto uq = static_cast<std::size_t>(q);
    const int pr = pivot_row[uq];
    if (pr < 0) {  // free
      index[uq] = q + 1;
      factor[uq] = 1.0f;
      continue;
    }
    // beta_q = - sum over the free columns c of A(pr, c) beta_c.
    int tied = -1, n_tied = 0;
    for (int c = 0; c < 6; ++c) {
      if (c == q || pivot_row[static_cast<std::size_t>(c)] >= 0) continue;
      if (std::fabs(A[static_cast<std::size_t>(pr)][static_cast<std::size_t>(c)]) > tiny) {
        tied = c;
        ++n_tied;
      }
    }
    if (n_tied == 0) {
      index[uq] = q + 1;  // fixed at zero
      factor[uq] = 0.0f;
    } else if (n_tied == 1) {
      index[uq] = tied + 1;
      factor[uq] = static_cast<float>(-A[static_cast<std::size_t>(pr)][static_cast<std::size_t>(tied)]);
    }
  }
  for (int v : index)
    if (v < 0) {
      detail::set_error("Symmetry relations in B Factors are wrong!");
      return;
    }
}

void sym_b_relations_st(std::string_view text, std::array<int, 6>& index,
                        std::array<float, 6>& factor) {
  imat3 rot{};
  read_xsym(text, 1, rot);
  sym_b_relations_op(rot, index, factor);
}

}  // namespace crystallographic_symmetry
