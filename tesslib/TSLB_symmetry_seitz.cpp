// crystallographic_symmetry: closure of operators held in twelfths, shared
// by the Hall-symbol and generator builders.
#include <array>
#include <cstdint>

#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry::detail {

void centring_reduce(std::array<int, 3>& t, int lattice_code) {
  auto minus = [&](int a, int b, int c) {
    t[0] -= a;
    t[1] -= b;
    t[2] -= c;
  };
  switch (lattice_code) {
    case 2:
      if (t[1] >= 6 && t[2] >= 6) minus(0, 6, 6);
      break;
    case 3:
      if (t[0] >= 6 && t[2] >= 6) minus(6, 0, 6);
      break;
    case 4:
      if (t[0] >= 6 && t[1] >= 6) minus(6, 6, 0);
      break;
    case 5:
      if (t[0] >= 6 && t[1] >= 6 && t[2] >= 6) minus(6, 6, 6);
      break;
    case 6:
      if (t[0] >= 8 && t[1] >= 4 && t[2] >= 4)
        minus(8, 4, 4);
      else if (t[0] >= 4 && t[1] >= 8 && t[2] >= 8)
        minus(4, 8, 8);
      break;
    case 7:
      if (t[1] >= 6 && t[2] >= 6)
        minus(0, 6, 6);
      else if (t[0] >= 6 && t[2] >= 6)
        minus(6, 0, 6);
      else if (t[0] >= 6 && t[1] >= 6)
        minus(6, 6, 0);
      break;
    default:
      break;
  }
}

bool lattice_pattern(const std::array<int, 3>& u, int lattice_code) {
  using v3 = std::array<int, 3>;
  switch (lattice_code) {
    case 2: return (u[1] == 6 && u[2] == 6) || (u[1] == 0 && u[2] == 0);
    case 3: return (u[0] == 6 && u[2] == 6) || (u[0] == 0 && u[2] == 0);
    case 4: return (u[0] == 6 && u[1] == 6) || (u[0] == 0 && u[1] == 0);
    case 5: return u == v3{6, 6, 6} || u == v3{0, 0, 0};
    case 6: return u == v3{8, 4, 4} || u == v3{4, 8, 8} || u == v3{0, 0, 0};
    case 7:
      return (u[1] == 6 && u[2] == 6) || (u[0] == 6 && (u[2] == 6 || u[1] == 6)) ||
             (u[1] == 0 && u[2] == 0) || (u[0] == 0 && (u[2] == 0 || u[1] == 0));
    default: return false;
  }
}

bool seitz_match(const seitz_op& k, const seitz_op& b, int lattice_code) {
  if (k == b) return true;
  if (k.r != b.r) return false;
  std::array<int, 3> s, d;
  for (std::size_t i = 0; i < 3; ++i) {
    s[i] = mod12(k.t[i] + b.t[i]);
    d[i] = mod12(b.t[i] - k.t[i]);
  }
  return lattice_pattern(s, lattice_code) || lattice_pattern(d, lattice_code);
}

bool seitz_present(const seitz_op& b, const std::vector<seitz_op>& list, int lattice_code) {
  for (const seitz_op& k : list)
    if (seitz_match(k, b, lattice_code)) return true;
  return false;
}

namespace {

// A rotation as one number (4 bits per element, -8..7); elements outside
// that range give a code shared by all such matrices, which the full
// comparison then tells apart.
std::uint64_t rotation_code(const imat3& r) {
  std::uint64_t c = 0;
  for (const auto& row : r)
    for (const int e : row) {
      if (e < -8 || e > 7) return ~std::uint64_t{0};
      c = (c << 4) | static_cast<std::uint64_t>(e + 8);
    }
  return c;
}

}  // namespace

// The operators of a list by rotation: an open-addressing table of the
// rotation codes (a group list holds each rotation once or a few times).
class rotation_index {
 public:
  rotation_index() { slots_.fill(empty); }
  // Empties the slots in use.
  void clear() {
    for (std::size_t k = 0; k < count_; ++k) slots_[used_[k]] = empty;
    count_ = 0;
  }
  void add(std::uint64_t code, std::size_t k) {
    std::size_t h = start(code);
    while (slots_[h] != empty) h = (h + 1) & mask;
    slots_[h] = static_cast<std::uint32_t>(k);
    codes_[h] = code;
    used_[count_++] = static_cast<std::uint8_t>(h);
  }
  // Calls f(k) for every operator k of that rotation code until f is true.
  template <class F>
  bool any_of(std::uint64_t code, F f) const {
    for (std::size_t h = start(code); slots_[h] != empty; h = (h + 1) & mask)
      if (codes_[h] == code && f(slots_[h])) return true;
    return false;
  }
  std::size_t size() const { return count_; }
  static constexpr std::size_t capacity = 128;

 private:
  static constexpr std::size_t mask = capacity - 1;
  static constexpr std::uint32_t empty = 0xffffffffu;
  static std::size_t start(std::uint64_t code) {
    return static_cast<std::size_t>((code * 0x9e3779b97f4a7c15ull) >> 57) & mask;
  }
  std::array<std::uint32_t, capacity> slots_{};
  std::array<std::uint64_t, capacity> codes_{};
  std::array<std::uint8_t, capacity> used_{};
  std::size_t count_ = 0;
};

namespace {

// The rotations met so far, each under a small number, with the products of
// those numbers made as they are needed: the rotations of every group built
// from a symbol lie in a few point groups, so that after the first groups a
// product of two rotations is one look-up. Work storage of the module, kept
// between calls.
class rotation_ids {
 public:
  static constexpr int capacity = 128;
  rotation_ids() {
    for (auto& row : product_) row.fill(unknown);
    slots_.fill(unknown);
  }
  // The number of r; -1 when r has an element beyond -8..7 or the table is
  // full.
  int id_of(const imat3& r) {
    const std::uint64_t code = rotation_code(r);
    if (code == ~std::uint64_t{0}) return -1;
    std::size_t h = start(code);
    for (; slots_[h] != unknown; h = (h + 1) & slot_mask)
      if (codes_[static_cast<std::size_t>(slots_[h])] == code) return slots_[h];
    if (n_ == capacity) return -1;
    const auto id = static_cast<std::size_t>(n_++);
    mats_[id] = r;
    codes_[id] = code;
    slots_[h] = static_cast<std::int16_t>(id);
    return static_cast<int>(id);
  }
  // The number of the product of rotations a and b; -1 as id_of.
  int product(int a, int b) {
    std::int16_t& p = product_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
    if (p == unknown) {
      const int id = id_of(matmul(matrix(a), matrix(b)));
      if (id < 0) return -1;
      p = static_cast<std::int16_t>(id);
    }
    return p;
  }
  const imat3& matrix(int id) const { return mats_[static_cast<std::size_t>(id)]; }

 private:
  static constexpr std::int16_t unknown = -1;
  static constexpr std::size_t slot_mask = 2 * capacity - 1;
  static std::size_t start(std::uint64_t code) {
    return static_cast<std::size_t>((code * 0x9e3779b97f4a7c15ull) >> 56) & slot_mask;
  }
  std::array<imat3, capacity> mats_{};
  std::array<std::uint64_t, capacity> codes_{};
  int n_ = 0;
  std::array<std::int16_t, 2 * capacity> slots_{};
  std::array<std::array<std::int16_t, capacity>, capacity> product_{};
};

rotation_ids& rotations() {
  static rotation_ids ids;
  return ids;
}

// The operators of a list (at most `capacity` of them) by the number of
// their rotation: a chain per rotation.
class rotation_chains {
 public:
  static constexpr std::size_t capacity = 128;
  rotation_chains() { head_.fill(none); }
  void clear() {
    for (std::size_t k = 0; k < count_; ++k) head_[static_cast<std::size_t>(rid_[k])] = none;
    count_ = 0;
  }
  void add(int rid) {
    rid_[count_] = static_cast<std::int16_t>(rid);
    next_[count_] = head_[static_cast<std::size_t>(rid)];
    head_[static_cast<std::size_t>(rid)] = static_cast<std::int16_t>(count_);
    ++count_;
  }
  int rotation(std::size_t k) const { return rid_[k]; }
  // Calls f(k) for every operator k of rotation rid until f is true.
  template <class F>
  bool any_of(int rid, F f) const {
    for (std::int16_t k = head_[static_cast<std::size_t>(rid)]; k != none; k = next_[static_cast<std::size_t>(k)])
      if (f(static_cast<std::size_t>(k))) return true;
    return false;
  }

 private:
  static constexpr std::int16_t none = -1;
  std::array<std::int16_t, rotation_ids::capacity> head_{};
  std::array<std::int16_t, capacity> rid_{}, next_{};
  std::size_t count_ = 0;
};

// a*b of operators whose rotations have numbers ra, rb: the rotation's
// number (-1 when it has none) and the product, centring-reduced.
int product_by_ids(rotation_ids& ids, const seitz_op& a, int ra, const seitz_op& b, int rb, int lattice_code,
                   seitz_op& c) {
  const int rc = ids.product(ra, rb);
  if (rc < 0) return -1;
  c.r = ids.matrix(rc);
  for (std::size_t i = 0; i < 3; ++i)
    c.t[i] = mod12(a.t[i] + a.r[i][0] * b.t[0] + a.r[i][1] * b.t[1] + a.r[i][2] * b.t[2]);
  centring_reduce(c.t, lattice_code);
  return rc;
}

constexpr std::size_t no_ids = ~std::size_t{0};

// group_size below through the numbers of the rotations; no_ids when a
// rotation has no number.
std::size_t group_size_by_ids(const std::vector<seitz_op>& gens, int lattice_code, std::size_t capacity) {
  static std::vector<seitz_op> elems;
  static rotation_chains index;
  static std::vector<seitz_op> factors;
  static std::vector<int> factor_ids;
  if (capacity > rotation_chains::capacity) return no_ids;
  elems.clear();
  index.clear();
  factors.clear();
  factor_ids.clear();
  rotation_ids& ids = rotations();
  const seitz_op identity{imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}};
  const int rid = ids.id_of(identity.r);
  if (rid < 0) return no_ids;
  elems.push_back(identity);
  index.add(rid);
  for (const seitz_op& g : gens) {
    if (is_identity(g.r) && g.t == std::array<int, 3>{0, 0, 0}) continue;
    const int id = ids.id_of(g.r);
    if (id < 0) return no_ids;
    factors.push_back(g);
    factor_ids.push_back(id);
  }
  for (std::size_t e = 0; e < elems.size(); ++e)
    for (std::size_t f = 0; f < factors.size(); ++f) {
      seitz_op b;
      const int rb = product_by_ids(ids, elems[e], index.rotation(e), factors[f], factor_ids[f], lattice_code, b);
      if (rb < 0) return no_ids;
      if (index.any_of(rb, [&](std::size_t k) { return seitz_match(elems[k], b, lattice_code); })) continue;
      if (elems.size() >= capacity) return 0;
      index.add(rb);
      elems.push_back(b);
    }
  return elems.size();
}

// seitz_closure below through the numbers of the rotations; false when a
// rotation has no number (the list is then as given).
bool closure_by_ids(std::vector<seitz_op>& list, int lattice_code, std::size_t target) {
  static rotation_chains index;
  index.clear();
  const std::size_t n0 = list.size();
  if (n0 > rotation_chains::capacity || target > rotation_chains::capacity) return false;
  rotation_ids& ids = rotations();
  for (const seitz_op& op : list) {
    const int id = ids.id_of(op.r);
    if (id < 0) return false;
    index.add(id);
  }
  std::size_t done = 0;
  while (list.size() < target) {
    const std::size_t c0 = list.size();
    for (std::size_t i = 0; i < c0 && list.size() < target; ++i)
      for (std::size_t j = std::max(i, done); j < c0 && list.size() < target; ++j) {
        seitz_op b;
        const int rb = product_by_ids(ids, list[i], index.rotation(i), list[j], index.rotation(j), lattice_code, b);
        if (rb < 0) {
          list.resize(n0);
          return false;
        }
        if (index.any_of(rb, [&](std::size_t k) { return seitz_match(list[k], b, lattice_code); })) continue;
        index.add(rb);
        list.push_back(b);
      }
    if (list.size() == c0) break;  // no new product (cannot happen below the target)
    done = c0;
  }
  return true;
}

}  // namespace

// Size of the group the operators of list generate, modulo the lattice:
// every element is reached from the identity by products with the
// generators (right factors), each tried once. 0 when it exceeds capacity.
// Through the numbers of the rotations where they all have one.
std::size_t group_size(const std::vector<seitz_op>& gens, int lattice_code, std::size_t capacity) {
  if (const std::size_t n = group_size_by_ids(gens, lattice_code, capacity); n != no_ids) return n;
  static std::vector<seitz_op> elems;
  static rotation_index index;
  elems.clear();
  index.clear();
  elems.push_back(seitz_op{imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}});
  index.add(rotation_code(elems[0].r), 0);
  // The generators: the operators of the list other than the identity.
  static std::vector<seitz_op> factors;
  factors.clear();
  for (const seitz_op& g : gens)
    if (!(is_identity(g.r) && g.t == std::array<int, 3>{0, 0, 0})) factors.push_back(g);
  for (std::size_t e = 0; e < elems.size(); ++e)
    for (const seitz_op& g : factors) {
      seitz_op b = seitz_product(elems[e], g);
      centring_reduce(b.t, lattice_code);
      const std::uint64_t code = rotation_code(b.r);
      if (index.any_of(code, [&](std::size_t k) { return seitz_match(elems[k], b, lattice_code); }))
        continue;
      if (elems.size() >= capacity) return 0;
      index.add(code, elems.size());
      elems.push_back(b);
    }
  return elems.size();
}

// Sweeps of products i <= j until one adds nothing, the products appended
// in the order the sweeps find them. Two shortcuts leave that order as it
// is: a pair whose two operators were both in the list at the start of the
// sweep before was tried in that sweep (its product is in the list since),
// so only pairs with a newer operator are tried again; and once the list
// holds as many operators as the group has (counted first, from the
// generators), no product can be new. A product is looked up among the
// operators of its rotation only. Through the numbers of the rotations where
// they all have one.
bool seitz_closure(std::vector<seitz_op>& list, int lattice_code, std::size_t capacity) {
  if (list.size() <= 1) return true;
  if (capacity > rotation_index::capacity / 2) capacity = rotation_index::capacity / 2;
  const std::size_t target = group_size(list, lattice_code, capacity);
  if (target == 0) return false;
  static rotation_index index;
  if (closure_by_ids(list, lattice_code, target)) return true;
  index.clear();
  for (std::size_t k = 0; k < list.size(); ++k) index.add(rotation_code(list[k].r), k);
  std::size_t done = 0;
  while (list.size() < target) {
    const std::size_t c0 = list.size();
    for (std::size_t i = 0; i < c0 && list.size() < target; ++i)
      for (std::size_t j = std::max(i, done); j < c0 && list.size() < target; ++j) {
        seitz_op b = seitz_product(list[i], list[j]);
        centring_reduce(b.t, lattice_code);
        const std::uint64_t code = rotation_code(b.r);
        if (index.any_of(code, [&](std::size_t k) { return seitz_match(list[k], b, lattice_code); }))
          continue;
        index.add(code, list.size());
        list.push_back(b);
      }
    if (list.size() == c0) break;  // no new product (cannot happen below the target)
    done = c0;
  }
  return true;
}

int coset_representatives(std::vector<seitz_op>& list, int lattice_code, int& inv) {
  inv = -1;
  for (std::size_t k = 0; k < list.size(); ++k)
    if (is_minus_identity(list[k].r)) {
      inv = static_cast<int>(k);
      break;
    }
  if (inv < 0) return static_cast<int>(list.size());
  const seitz_op minus_one = list[static_cast<std::size_t>(inv)];
  // Walk the list in order: keep an operator unless it is the -1 partner of
  // one kept before it; mark its partner.
  static std::vector<char> state;  // 1 kept, 2 partner (work storage of the module)
  state.assign(list.size(), 0);
  for (std::size_t e = 0; e < list.size(); ++e) {
    if (state[e] != 0) continue;
    state[e] = 1;
    seitz_op partner = seitz_product(minus_one, list[e]);
    centring_reduce(partner.t, lattice_code);
    for (std::size_t f = e + 1; f < list.size(); ++f)
      if (state[f] == 0 && seitz_match(list[f], partner, lattice_code)) {
        state[f] = 2;
        break;
      }
  }
  static std::vector<seitz_op> ordered;
  ordered.clear();
  for (std::size_t e = 0; e < list.size(); ++e)
    if (state[e] == 1) ordered.push_back(list[e]);
  const int n = static_cast<int>(ordered.size());
  for (std::size_t e = 0; e < list.size(); ++e)
    if (state[e] == 2) ordered.push_back(list[e]);
  list.swap(ordered);
  return n;
}

std::optional<seitz_op> first_minus_identity(const std::vector<seitz_op>& list) {
  for (const seitz_op& s : list)
    if (is_minus_identity(s.r)) return s;
  return std::nullopt;
}

void centre_from_minus_identity(const std::optional<seitz_op>& minus_one, int& centre_code,
                                rvec3& centre) {
  if (!minus_one || centre_code != 1) return;
  centre_code = minus_one->t == std::array<int, 3>{0, 0, 0} ? 2 : 0;
  for (std::size_t a = 0; a < 3; ++a)
    centre[a] = centre_code == 0 ? static_cast<float>(minus_one->t[a]) * 0.083333336f * 0.5f : 0.0f;
}

}  // namespace crystallographic_symmetry::detail
