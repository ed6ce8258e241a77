// crystallographic_symmetry: internal helpers.
#include "TSLB_symmetry_support.h"

#include <cstdlib>

namespace crystallographic_symmetry::detail {

bool count_exceeds(long count, std::size_t extent, std::string_view routine) {
  if (count <= static_cast<long>(extent)) return false;
  set_error(" Number of items exceeds the array extent in " + std::string(routine));
  return true;
}

imat3 matmul(const imat3& a, const imat3& b) {
  imat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

rvec3 matvec(const imat3& a, const rvec3& v) {
  rvec3 r{};
  for (int i = 0; i < 3; ++i)
    r[i] = static_cast<float>(a[i][0]) * v[0] + static_cast<float>(a[i][1]) * v[1] +
           static_cast<float>(a[i][2]) * v[2];
  return r;
}

rvec3 modulo_lat(const rvec3& u) {
  rvec3 r;
  for (int i = 0; i < 3; ++i) {
    float a = 10.0f + u[i];
    r[i] = a - std::trunc(a);
  }
  return r;
}

bool zbelongv(const rvec3& v) {
  constexpr float eps = 1.0e-5f;
  for (float x : v)
    if (std::fabs(x - static_cast<float>(nint(x))) > eps) return false;
  return true;
}

int determ_a_i(const imat3& a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

int traza_i(const imat3& a) { return a[0][0] + a[1][1] + a[2][2]; }

bool matrix_inverse(const rmat3& a, rmat3& b) {
  b[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  b[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
  b[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  b[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  b[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  b[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
  b[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  b[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
  b[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  float det = a[0][0] * b[0][0] + a[0][1] * b[1][0] + a[0][2] * b[2][0];
  if (std::fabs(det) < 1.0e-20f) return false;
  for (auto& row : b)
    for (auto& e : row) e /= det;
  return true;
}

namespace {

// Integer in exactly w characters, right-adjusted, asterisks on overflow.
std::string int_field(long v, int w) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

void get_fraction(float v, std::string& text, int max_num, int max_den, bool one_digit) {
  std::string out = one_digit ? "**/*" : "***/**";
  const float av = std::fabs(v);
  const int m = nint(v);
  if (std::fabs(v - static_cast<float>(m)) <= 1.0e-5f) {
    if (v > 0.0f)
      out = "+" + (one_digit ? int_field(m, 1) : int_field(m, m < 10 ? 1 : 2));
    else
      out = int_field(m, 2);
  } else {
    bool found = false;
    for (int n = 1; n <= max_num && !found; ++n)
      for (int d = 2; d <= max_den && !found; ++d)
        if (std::fabs(static_cast<float>(n) / static_cast<float>(d) - av) <= 1.0e-5f) {
          out = std::string(v > 0.0f ? "+" : "-") + std::to_string(n) + "/" + std::to_string(d);
          found = true;
        }
  }
  put_text(text, out);
}

}  // namespace

void get_fraction_2dig(float v, std::string& text) { get_fraction(v, text, 24, 24, false); }
void get_fraction_1dig(float v, std::string& text) { get_fraction(v, text, 9, 9, true); }

seitz_op seitz_product(const seitz_op& a, const seitz_op& b) {
  seitz_op c;
  c.r = matmul(a.r, b.r);
  for (int i = 0; i < 3; ++i) {
    int s = a.t[static_cast<std::size_t>(i)];
    for (int k = 0; k < 3; ++k)
      s += a.r[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] *
           b.t[static_cast<std::size_t>(k)];
    c.t[static_cast<std::size_t>(i)] = mod12(s);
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
  const seitz_op j = list[static_cast<std::size_t>(inv)];
  std::vector<char> taken(list.size(), 0);
  std::vector<seitz_op> kept, rest;
  for (std::size_t e = 0; e < list.size(); ++e) {
    if (taken[e]) continue;
    taken[e] = 1;
    kept.push_back(list[e]);
    seitz_op partner = seitz_product(j, list[e]);
    centring_reduce(partner.t, lattice_code);
    for (std::size_t f = e + 1; f < list.size(); ++f)
      if (!taken[f] && seitz_match(list[f], partner, lattice_code)) {
        taken[f] = 2;
        break;
      }
  }
  for (std::size_t e = 0; e < list.size(); ++e)
    if (taken[e] == 2) rest.push_back(list[e]);
  const int n = static_cast<int>(kept.size());
  kept.insert(kept.end(), rest.begin(), rest.end());
  list = std::move(kept);
  return n;
}

bool read_free_int(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t j = i;
  while (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '/') ++j;
  std::string_view tok = text.substr(i, j - i);
  if (tok.empty()) return false;
  std::size_t k = (tok[0] == '+' || tok[0] == '-') ? 1 : 0;
  if (k == tok.size()) return false;
  long v = 0;
  for (std::size_t p = k; p < tok.size(); ++p) {
    if (tok[p] < '0' || tok[p] > '9') return false;
    v = v * 10 + (tok[p] - '0');
    if (v > 2147483647L) return false;
  }
  value = static_cast<int>(tok[0] == '-' ? -v : v);
  return true;
}

}  // namespace crystallographic_symmetry::detail
