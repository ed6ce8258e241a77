// karep_proc: complex numbers in stored form, and the intertwining matrix of
// a representation and its conjugate, found as the null space of a complex
// homogeneous system by Gauss-Jordan reduction.
#include <cmath>
#include <numbers>

#include "karep_proc.h"
#include "karep_proc_detail.h"

namespace karep_proc {

namespace {

// It serves both as an absolute limit, on components in clean and on the row norm in getout, and
// as a relative one, on the row-scaled pivots in gausz.
constexpr float tiny = 0.000001f;
// An element of U^p smaller than this is a rounding remainder, not a
// reference for the phase of U^p.
constexpr float reference_modulus = 0.001f;

// The real and imaginary parts are judged separately, so 1 + 0.0000003i becomes exactly 1.
cplx clean(cplx z) {
  float re = z.real(), im = z.imag();
  if (std::fabs(re) < tiny) re = 0.0f;
  if (std::fabs(im) < tiny) im = 0.0f;
  return {re, im};
}

using cmatrix = std::array<std::array<cplx, 3>, 3>;

}  // namespace

// Phases are counted in 24ths of a full turn: modulus 1 with phase 6 is i, with phase 12 it is -1.
// decmpl goes the other way.
cplx stored_value(float modulus, float phase24) {
  const float a = phase24 * std::numbers::pi_v<float> / 12.0f;
  return {modulus * std::cos(a), modulus * std::sin(a)};
}

// fmod keeps the sign of its argument, so -29 gives -5 first and 19 after the shift.
float fold24(float x) {
  x = std::fmod(x, 24.0f);
  if (x < 0.0f) x += 24.0f;
  // A tiny negative x plus 24 can round to 24 itself, which has to become 0 to stay in [0, 24).
  if (x >= 24.0f) x -= 24.0f;
  return x;
}

// The shorter way round the circle: 23.5 and 0.5 differ by 23 directly but by 1 across zero.
float phase_distance(float a, float b) {
  const float d = std::fabs(fold24(a) - fold24(b));
  return std::min(d, 24.0f - d);
}

void decmpl(cplx z, float& modulus, float& phase) {
  modulus = std::sqrt(z.real() * z.real() + z.imag() * z.imag());
  // atan2 of signed zeros can return pi, so a zero is given phase 0 explicitly.
  if (modulus == 0.0f) {
    phase = 0.0f;
    return;
  }
  // The full-circle angle: its sign comes with it, however small |z| is.
  float phi = std::atan2(z.imag(), z.real()) * 12.0f / std::numbers::pi_v<float>;
  // atan2 covers -12 to 12 in these units; -i comes out as -6 and is stored as 18.
  if (phi < 0.0f) phi += 24.0f;
  if (phi >= 24.0f) phi -= 24.0f;
  phase = phi;
}

// Reduces the leading rows by cols part of m in place. Afterwards row i < rank has a 1 in column
// pivots[i], counted from 1, and the unused entries of pivots are 0. The fixed arrays limit the
// system to 45 rows and 9 columns.
void gausz(system_matrix& m, int rows, int cols, int& rank, std::array<int, 9>& pivots) {
  auto& a = m.a;
  // Pivots are compared relative to the largest element of their row, so a row with large
  // coefficients does not win by size alone. A zero row gets scale 1 to avoid dividing by zero.
  std::array<double, 45> scale{};
  for (int r = 0; r < rows; ++r) {
    double big = 0.0;
    for (int c = 0; c < cols; ++c) big = std::max(big, static_cast<double>(std::abs(a[r][c])));
    scale[r] = big > 0.0 ? 1.0 / big : 1.0;
  }
  pivots.fill(0);
  rank = 0;
  for (int c = 0; c < cols; ++c) {
    int best = -1;
    double best_value = -1.0;
    for (int r = rank; r < rows; ++r) {
      const double v = static_cast<double>(std::abs(a[r][c])) * scale[r];
      if (v > best_value) {
        best_value = v;
        best = r;
      }
    }
    // rank stays put, so the same row is offered the next column. best is -1 once every row holds
    // a pivot.
    if (best < 0 || best_value < tiny) continue;  // a free column
    const int pr = rank;
    ++rank;
    pivots[pr] = c + 1;
    if (best != pr) {
      for (int j = c; j < cols; ++j) std::swap(a[best][j], a[pr][j]);
      std::swap(scale[best], scale[pr]);
    }
    // The inverse is taken before the loop, whose first pass overwrites the pivot.
    const cplx inv = cplx(1.0f, 0.0f) / a[pr][c];
    for (int j = c; j < cols; ++j) a[pr][j] *= inv;
    for (int r = pr + 1; r < rows; ++r) {
      const cplx f = a[r][c];
      for (int j = c; j < cols; ++j) a[r][j] = clean(a[r][j] - f * a[pr][j]);
    }
  }
  // Back substitution, from the last pivot row up to the second.
  auto is_pivot = [&](int col) {
    for (int i = 0; i < rank; ++i)
      if (pivots[i] == col + 1) return true;
    return false;
  };
  // The order matters: when row pr is used, its elements in later pivot columns have already been
  // cleared, so only free columns need updating. The pivot column is zeroed last because it
  // supplies the multipliers.
  for (int pr = rank - 1; pr >= 1; --pr) {
    const int pc = pivots[pr] - 1;
    for (int j = pc + 1; j < cols; ++j) {
      if (is_pivot(j)) continue;
      for (int r = 0; r < pr; ++r) a[r][j] = clean(a[r][j] - a[r][pc] * a[pr][j]);
    }
    for (int r = 0; r < pr; ++r) a[r][pc] = cplx(0.0f, 0.0f);
  }
}

// Reads one null vector off the reduced system and writes it over the top left d by d corner of m
// as a matrix, row by row. Returns the number of free columns; with none, m is left as it was.
int getout(system_matrix& m, int cols, int rank, const std::array<int, 9>& pivots, int d) {
  std::array<bool, 9> pivot_col{};
  for (int i = 0; i < rank; ++i) pivot_col[static_cast<std::size_t>(pivots[i] - 1)] = true;
  int nfree = 0, first_free = -1;
  for (int c = 0; c < cols; ++c)
    if (!pivot_col[c]) {
      if (first_free < 0) first_free = c;
      ++nfree;
    }
  if (first_free < 0) return 0;
  std::array<cplx, 9> x{};
  // A pivot row reads x_p + a x_free = 0, so x_free = -1 makes x_p equal to a without a sign
  // change. Other free unknowns stay 0.
  x[first_free] = cplx(-1.0f, 0.0f);
  for (int r = 0; r < rank; ++r) x[pivots[r] - 1] = m.a[r][first_free];
  // The rows of a multiple of a unitary matrix have equal norms, so the norm of the first row
  // normalises them all.
  float nu = 0.0f;
  for (int c = 0; c < d; ++c) nu += std::norm(x[c]);
  nu = std::sqrt(nu);
  if (nu < tiny) nu = 1.0f;
  for (int r = 0; r < d; ++r)
    for (int c = 0; c < d; ++c) m.a[r][c] = x[r * d + c] / nu;
  return nfree;
}

// Finds U for representation m, which conjugation by g maps to itself, by solving for its d * d
// elements over the generators of H. It also returns the position (r0, c0), counted from 1, of a
// usable element of U^p and its phase phi_u, from which zak fixes the factor of U.
void unitrn(int n_gen_h, int d, const zak_buffers& w, int cur, int m, const series_list& series,
            const conj_table& kt, const phase_table& pt, cmat3& u_mod, cmat3& u_phase, int& r0,
            int& c0, float& phi_u, int p) {
  const auto& mod = w.rep1[cur][m - 1];
  const auto& pha = w.rep2[cur][m - 1];
  system_matrix sys;
  const int dd = d * d;
  for (int j = 1; j <= n_gen_h; ++j) {
    const int h = series[j];
    const int hk = kt[2][h];
    cmatrix a{}, b{};
    for (int r = 0; r < d; ++r)
      for (int c = 0; c < d; ++c) {
        // kt names the stored element with the rotation of g^-1 h g; pt adds the phase of the
        // lattice translation between the two.
        a[r][c] = clean(stored_value(mod[hk - 1][r][c], fold24(pha[hk - 1][r][c] + pt[2][h])));
        b[r][c] = clean(stored_value(mod[h - 1][r][c], pha[h - 1][r][c]));
      }
    // U . D(g^-1 h g) - D(h) . U = 0, one row per (alpha, beta).
    for (int al = 0; al < d; ++al)
      for (int be = 0; be < d; ++be) {
        auto& row = sys.a[static_cast<std::size_t>((j - 1) * dd + al * d + be)];
        for (int l = 0; l < d; ++l) {
          // Unknown U[r][c] has column r * d + c. The two sums meet in the column of U[al][be],
          // which must end up as a[be][be] - b[al][al], hence += and -= instead of assignment.
          row[al * d + l] += a[l][be];
          row[l * d + be] -= b[al][l];
        }
      }
  }
  int rank = 0;
  std::array<int, 9> pivots{};
  gausz(sys, n_gen_h * dd, dd, rank, pivots);
  // By Schur's lemma the solution for an irreducible representation is unique up to a factor,
  // which means exactly one free column.
  const int nfree = getout(sys, dd, rank, pivots, d);
  if (nfree != 1)
    detail::fail({" => The intertwining matrix of a representation is not unique: the "
                  "representation of the subgroup is not irreducible",
                  " => The program has finished with errors!"});
  cmatrix u{}, up{};
  for (int r = 0; r < d; ++r)
    for (int c = 0; c < d; ++c) u[r][c] = up[r][c] = sys.a[r][c];
  // p - 1 multiplications starting from U itself give U^p.
  for (int a = 1; a < p; ++a) {
    cmatrix next{};
    for (int r = 0; r < d; ++r)
      for (int c = 0; c < d; ++c)
        for (int l = 0; l < d; ++l) next[r][c] += u[r][l] * up[l][c];
    up = next;
  }
  r0 = c0 = 0;
  for (int r = 0; r < d && r0 == 0; ++r)
    for (int c = 0; c < d; ++c)
      if (std::abs(up[r][c]) > reference_modulus) {
        r0 = r + 1;
        c0 = c + 1;
        break;
      }
  if (r0 == 0)
    detail::fail({" => The power of an intertwining matrix has no element of non-zero modulus",
                  " => The program has finished with errors!"});
  float modulus = 0.0f;
  decmpl(up[r0 - 1][c0 - 1], modulus, phi_u);
  // The loop covers the full 3 by 3 so that elements outside dimension d are cleared as well.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      u_mod[r][c] = u_phase[r][c] = 0.0f;
      if (r < d && c < d) decmpl(u[r][c], u_mod[r][c], u_phase[r][c]);
    }
}

}  // namespace karep_proc
