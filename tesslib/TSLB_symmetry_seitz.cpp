// crystallographic_symmetry: closure of operators held in twelfths, shared
// by the Hall-symbol and generator builders.
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry::detail {

seitz_op seitz_product(const seitz_op& a, const seitz_op& b) {
  seitz_op c;
  c.r = matmul(a.r, b.r);
  for (std::size_t i = 0; i < 3; ++i) {
    int s = a.t[i];
    for (std::size_t k = 0; k < 3; ++k) s += a.r[i][k] * b.t[k];
    c.t[i] = mod12(s);
  }
  return c;
}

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

bool seitz_closure(std::vector<seitz_op>& list, int lattice_code, std::size_t capacity) {
  if (list.size() <= 1) return true;
  for (;;) {
    const std::size_t c0 = list.size();
    for (std::size_t i = 0; i < c0; ++i)
      for (std::size_t j = i; j < c0; ++j) {
        seitz_op b = seitz_product(list[i], list[j]);
        centring_reduce(b.t, lattice_code);
        if (seitz_present(b, list, lattice_code)) continue;
        if (list.size() >= capacity) return false;
        list.push_back(b);
      }
    if (list.size() == c0) return true;
  }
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
  std::vector<char> state(list.size(), 0);  // 1 kept, 2 partner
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
  std::vector<seitz_op> ordered;
  ordered.reserve(list.size());
  for (std::size_t e = 0; e < list.size(); ++e)
    if (state[e] == 1) ordered.push_back(list[e]);
  const int n = static_cast<int>(ordered.size());
  for (std::size_t e = 0; e < list.size(); ++e)
    if (state[e] == 2) ordered.push_back(list[e]);
  list = std::move(ordered);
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
