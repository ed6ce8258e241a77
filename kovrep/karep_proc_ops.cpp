// karep_proc: integer Seitz-matrix arithmetic, group closure from generators
// and the phase exponent of a translation difference. Translations are never
// reduced: a product carries the true translation of its factors, so the
// difference between two elements of the same rotation is a lattice vector
// whose phase the representations take up.
#include <cmath>

#include "karep_proc.h"

namespace karep_proc {

seitz seitz::identity() {
  seitz s;
  for (int i = 0; i < 4; ++i) s.m[i][i] = 1;
  return s;
}

seitz seitz::from(const imat3& rot, const std::array<int, 3>& tr24) {
  seitz s;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) s.m[r][c] = rot[r][c];
    s.m[r][3] = tr24[r];
  }
  s.m[3][3] = 1;
  return s;
}

imat3 seitz::rot() const {
  imat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[i][j];
  return r;
}

rvec3 seitz::trans() const {
  return {static_cast<float>(m[0][3]) / 24.0f, static_cast<float>(m[1][3]) / 24.0f,
          static_cast<float>(m[2][3]) / 24.0f};
}

bool equal(int n, const op_table& a, int i, const op_table& b, int j) {
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r)
      if (a[i].m[r][c] != b[j].m[r][c]) return false;
  return true;
}

void matmult(const op_table& a, int i, const op_table& b, int j, op_table& c, int k) {
  seitz p;
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) {
      int s = 0;
      for (int l = 0; l < 4; ++l) s += a[i].m[r][l] * b[j].m[l][col];
      p.m[r][col] = s;
    }
  c[k] = p;
}

void invert(const op_table& a, int i, op_table& b, int j) {
  const auto& m = a[i].m;
  auto cof = [&](int r, int c) {
    const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
    return m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
  };
  // Expansion along the first column.
  const int det = m[0][0] * cof(0, 0) + m[1][0] * cof(1, 0) + m[2][0] * cof(2, 0);
  seitz inv;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) inv.m[r][c] = det != 0 ? cof(c, r) / det : 0;
  for (int r = 0; r < 3; ++r) {
    int s = 0;
    for (int l = 0; l < 3; ++l) s += inv.m[r][l] * m[l][3];
    inv.m[r][3] = -s;
  }
  inv.m[3] = {0, 0, 0, 1};
  b[j] = inv;
}

void gener(const op_table& a, int igen, op_table& b, int& n, int nstart) {
  const seitz g = a[igen];
  b[n] = g;
  const int s = n;
  while (n < table_slots) {
    const int k = n;
    if (k != s) matmult(b, s, b, n - nstart + 1, b, k);
    for (int i = 1; i < n; ++i)
      if (equal(3, b, k, b, i)) return;
    // A new coset g^a H, listed as g^a h for h in the order of H.
    ++n;
    for (int m = 2; m <= nstart - 1; ++m) {
      if (n >= table_slots) return;
      matmult(b, k, b, m, b, n);
      ++n;
    }
  }
}

void symgen(series_list& series, int ngen, int& order, op_table& g) {
  // The parked generators are read first, so that a group growing into
  // their slots cannot overwrite one that is still waiting.
  op_table parked{};
  for (int i = 1; i <= ngen && 49 - i >= 0; ++i) parked[49 - i] = g[49 - i];
  g[1] = seitz::identity();
  int n = 2;
  for (int i = 1; i <= ngen && i < max_series && 49 - i >= 0; ++i) {
    series[i] = n;
    gener(parked, 49 - i, g, n, series[i]);
  }
  order = n - 1;
}

float expon(const rvec3& k, const op_table& a, int i, const op_table& b, int j) {
  float x = 0.0f;
  for (int c = 0; c < 3; ++c) x += k[c] * static_cast<float>(a[i].m[c][3] - b[j].m[c][3]);
  const float q = x / 24.0f;
  x -= 24.0f * std::trunc(q);
  if (x < 0.0f) x += 24.0f;
  if (24.0f - x < 0.0001f) x = 0.0f;
  return x;
}

void reduce(const op_table& a, op_table& b, int n) {
  for (int i = 1; i <= n && i < table_slots; ++i) {
    b[i] = a[i];
    for (int r = 0; r < 3; ++r) b[i].m[r][3] = (a[i].m[r][3] + 24) % 24;
  }
}

void get_ipos(std::string_view text, char c, int& count, std::array<int, 120>& positions) {
  positions.fill(0);
  count = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == c && count < static_cast<int>(positions.size()))
      positions[static_cast<std::size_t>(count++)] = static_cast<int>(i) + 1;
}

}  // namespace karep_proc
