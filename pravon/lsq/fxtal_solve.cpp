// The normal equations of a cycle (dp_inv) and the cell with standard
// deviations from the refined reciprocal-metric coefficients (direct, esd,
// errorp).
#include <cmath>
#include <cstring>
#include <vector>

#include "fxtal.h"
#include "fxtal_detail.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;

namespace {

[[noreturn]] void singular_matrix() {
  fortio::write(lsd::listing_unit, "(a)", " ==> Singular matrix!!, fix some parameters!");
  pravon_inout::mess_cons(" Singular matrix!!, fix some parameters!");
  pravon_inout::stop_cond(" Singular Matrix!! ", 1);
  throw pravon_inout::program_stop{1};  // stop_cond with a nonzero flag does not return
}

// The solver's double-precision work storage, kept from cycle to cycle so
// that a cycle solves without a heap allocation once it has grown.
std::vector<double> work_matrix, work_vector, work_scales, work_multipliers;
std::vector<std::size_t> work_order, work_done;

// Columns per panel of the elimination.
constexpr std::size_t panel_width = 32;

// Pairs of doubles: the same IEEE operations as on single elements, two at
// a time (the compiler's own vectorisation is off at -O2).
using double2 = double __attribute__((vector_size(16)));
inline double2 load2(const double* p) {
  double2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store2(double* p, double2 v) { std::memcpy(p, &v, sizeof v); }

// target[j] -= c[0] p[0][j], then -= c[1] p[1][j], ... (count of them, 1-4),
// for j in [lo, hi): each element takes the steps in order.
void subtract_rows(double* target, const double* const* p, const double* c, std::size_t count,
                   std::size_t lo, std::size_t hi) {
  std::size_t j = lo;
  switch (count) {
    case 1:
      for (; j + 2 <= hi; j += 2) store2(target + j, load2(target + j) - c[0] * load2(p[0] + j));
      for (; j < hi; ++j) target[j] -= c[0] * p[0][j];
      break;
    case 2:
      for (; j + 2 <= hi; j += 2)
        store2(target + j, (load2(target + j) - c[0] * load2(p[0] + j)) - c[1] * load2(p[1] + j));
      for (; j < hi; ++j) target[j] = (target[j] - c[0] * p[0][j]) - c[1] * p[1][j];
      break;
    case 3:
      for (; j + 2 <= hi; j += 2)
        store2(target + j, ((load2(target + j) - c[0] * load2(p[0] + j)) - c[1] * load2(p[1] + j)) -
                               c[2] * load2(p[2] + j));
      for (; j < hi; ++j) target[j] = ((target[j] - c[0] * p[0][j]) - c[1] * p[1][j]) - c[2] * p[2][j];
      break;
    case 4:
      for (; j + 2 <= hi; j += 2)
        store2(target + j, (((load2(target + j) - c[0] * load2(p[0] + j)) - c[1] * load2(p[1] + j)) -
                            c[2] * load2(p[2] + j)) -
                               c[3] * load2(p[3] + j));
      for (; j < hi; ++j)
        target[j] = (((target[j] - c[0] * p[0][j]) - c[1] * p[1][j]) - c[2] * p[2][j]) - c[3] * p[3][j];
      break;
    default:
      break;
  }
}

// Steps from..to-1 of the panel [k0, k1) applied to the columns of a row
// outside the panel: row -= c(k) * (pivot row of step k), with the
// multipliers c of the row (zero: step skipped). The pivot row of step k is
// w's row perm[k], as it was at its step.
void apply_panel_steps(double* target, const double* c, std::size_t from, std::size_t to,
                       std::size_t k0, std::size_t k1, std::size_t n, const std::vector<double>& w,
                       const std::vector<std::size_t>& perm) {
  const double* p[4];
  double m[4];
  std::size_t count = 0;
  const auto flush = [&] {
    subtract_rows(target, p, m, count, 0, k0);
    subtract_rows(target, p, m, count, k1, n);
    count = 0;
  };
  for (std::size_t k = from; k < to; ++k) {
    const double ck = c[k - k0];
    if (ck == 0.0) continue;
    p[count] = &w[perm[k] * n];
    m[count] = ck;
    if (++count == 4) flush();
  }
  flush();
}

}  // namespace

int dp_inv(pp::mat1<float>& a, pp::vec1<float>& b, int n, float& condition) {
  if (n < 1) {
    condition = 0.0f;
    return 0;
  }
  if (n == 1) {
    const float pivot = a(1, 1);
    if (!(std::fabs(pivot) >= 1.0e-37f)) singular_matrix();
    condition = 1.0f;
    a(1, 1) = 1.0f / pivot;
    b(1) = b(1) / pivot;
    return 0;
  }
  condition = 0.0f;
  const auto N = static_cast<std::size_t>(n);
  // Work storage: the matrix (row-major, n x n), the vector, row scales and
  // the permutation (positions 0..n-1 hold row numbers 0..n-1).
  std::vector<double>& w = work_matrix, &v = work_vector, &s = work_scales;
  std::vector<std::size_t>& perm = work_order;
  w.assign(N * N, 0.0);
  v.assign(N, 0.0);
  s.assign(N, 0.0);
  perm.assign(N, 0);
  auto W = [&](std::size_t i, std::size_t j) -> double& { return w[i * N + j]; };
  float norm = 0.0f;
  for (std::size_t k = 0; k < N; ++k) {
    const float* row = a.row(static_cast<int>(k + 1));
    double big = 0.0;
    float sum = 0.0f;
    for (std::size_t j = 0; j < N; ++j) {
      W(k, j) = row[j];
      big = std::max(big, std::fabs(static_cast<double>(row[j])));
      sum += std::fabs(row[j]);
    }
    norm = std::max(norm, sum);
    v[k] = b(static_cast<int>(k + 1));
    // A zero row has no scale; it is singular.
    if (!(big > 0.0)) singular_matrix();
    s[k] = big;
    perm[k] = k;
    v[k] /= big;
    const double r = 1.0 / big;
    for (std::size_t j = 0; j < N; ++j) W(k, j) *= r;
  }
  // Gauss-Jordan elimination; the rows stay in place and perm says which row
  // holds the pivot of each column. The columns are taken in panels of
  // panel_width: inside the panel every step is applied at once (the pivot
  // search and the multipliers need it), to the rest of each row the steps of
  // the panel are applied at its end, row by row, while the pivot rows stay
  // in cache. Every element sees the same operations in the same order as
  // in the step-by-step form, so the results are the same to the last bit.
  std::vector<double>& mult = work_multipliers;
  std::vector<std::size_t>& done = work_done;
  mult.assign(N * panel_width, 0.0);
  done.assign(N, 0);
  for (std::size_t k0 = 0; k0 < N; k0 += panel_width) {
    const std::size_t k1 = std::min(N, k0 + panel_width);
    // done[row]: the steps of this panel already applied outside it (k0 for none).
    for (std::size_t row = 0; row < N; ++row) done[row] = k0;
    for (std::size_t k = k0; k < k1; ++k) {
      if (k + 1 < N) {
        std::size_t best = k;
        for (std::size_t i = k + 1; i < N; ++i)
          if (lsd::replaces_pivot(W(perm[i], k), W(perm[best], k))) best = i;
        std::swap(perm[k], perm[best]);
      }
      const std::size_t e = perm[k];
      const double pivot = W(e, k);
      if (!(std::fabs(pivot) >= 1.0e-37)) singular_matrix();
      const double r = 1.0 / pivot;
      double* pivot_row = &w[e * N];
      // The pivot row outside the panel: its earlier steps of the panel, then
      // the scaling.
      apply_panel_steps(pivot_row, &mult[e * panel_width], done[e], k, k0, k1, N, w, perm);
      for (std::size_t j = 0; j < k0; ++j) pivot_row[j] *= r;
      for (std::size_t j = k1; j < N; ++j) pivot_row[j] *= r;
      done[e] = k + 1;
      pivot_row[k] = r;
      v[e] *= r;
      for (std::size_t j = k0; j < k1; ++j)
        if (j != k) pivot_row[j] *= r;
      for (std::size_t i = 0; i < N; ++i) {
        if (i == k) continue;
        const std::size_t row = perm[i];
        double* target = &w[row * N];
        const double c = target[k];
        mult[row * panel_width + (k - k0)] = c;
        if (c == 0.0) continue;
        v[row] -= c * v[e];
        const double* prow = pivot_row;
        subtract_rows(target, &prow, &c, 1, k0, k);
        subtract_rows(target, &prow, &c, 1, k + 1, k1);
        target[k] = -c * pivot_row[k];
      }
    }
    // The rest of every row: first the rows that were no pivot of this panel,
    // then the pivot rows in the order of their steps (each needs only the
    // later pivot rows, still as they were at their own step).
    for (std::size_t i = 0; i < N; ++i) {
      if (i >= k0 && i < k1) continue;
      const std::size_t row = perm[i];
      apply_panel_steps(&w[row * N], &mult[row * panel_width], done[row], k1, k0, k1, N, w, perm);
    }
    for (std::size_t k = k0; k < k1; ++k) {
      const std::size_t row = perm[k];
      apply_panel_steps(&w[row * N], &mult[row * panel_width], done[row], k1, k0, k1, N, w, perm);
    }
  }
  // Unscramble: x(k) = v(p(k)); inverse(k, p(j)) = W(p(k), j) / s(p(j)).
  for (std::size_t k = 0; k < N; ++k) b(static_cast<int>(k + 1)) = static_cast<float>(v[perm[k]]);
  for (std::size_t k = 0; k < N; ++k) {
    float* row = a.row(static_cast<int>(k + 1));
    const double* src = &w[perm[k] * N];
    for (std::size_t j = 0; j < N; ++j) row[perm[j]] = static_cast<float>(src[j] / s[perm[j]]);
  }
  float inverse_norm = 0.0f;
  for (std::size_t k = 0; k < N; ++k) {
    const float* row = a.row(static_cast<int>(k + 1));
    float sum = 0.0f;
    for (std::size_t j = 0; j < N; ++j) sum += std::fabs(row[j]);
    inverse_norm = std::max(inverse_norm, sum);
  }
  condition = norm * inverse_norm;
  return 0;
}

void direct(int p, matrix6& cov, real6& cell, int ph) {
  const auto& slots = pp::refinement_state.phase_pattern(ph)(p).prof_param;
  std::array<int, 6> num{};
  std::array<float, 6> mul{};
  for (std::size_t i = 0; i < 6; ++i) {
    const pp::coded_value& c = slots[6 + i];
    cell[i] = c.value;
    num[i] = c.number;
    mul[i] = c.number != 0 ? c.multiplier : 0.0f;
  }
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = i; j < 6; ++j) {
      const float c = num[i] != 0 && num[j] != 0 ? mul[i] * pp::RJAC(num[j], num[i]) * mul[j] : 0.0f;
      cov[i][j] = cov[j][i] = c;
    }
  esd(cov, cell, 1.0f);
}

float errorp(const matrix6& cov, const real6& d, float factor) {
  double sum = 0.0;
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = i; j < 6; ++j) {
      const double w = i == j ? 1.0 : 2.0;
      sum += w * d[i] * static_cast<double>(cov[i][j]) * d[j];
    }
  if (sum < 0.0) sum = 0.0;
  return static_cast<float>(std::sqrt(sum * factor));
}

void esd(matrix6& cov, real6& coef, float factor) {
  // Coefficients by position: 0 A, 1 B, 2 C (G of axes 1-3), 3 D, 4 E, 5 F
  // (the off-diagonal coefficient O_i of axis i at 3 + i).
  const std::array<double, 6> c = {coef[0], coef[1], coef[2], coef[3], coef[4], coef[5]};
  const double A = c[0], B = c[1], C = c[2], D = c[3], E = c[4], F = c[5];
  // m = 4 det(G*) and its gradient.
  const double m = 4.0 * A * B * C - A * D * D - B * E * E - C * F * F + D * E * F;
  const std::array<double, 6> dm = {4.0 * B * C - D * D, 4.0 * A * C - E * E, 4.0 * A * B - F * F,
                                    -2.0 * A * D + E * F, -2.0 * B * E + D * F, -2.0 * C * F + D * E};
  constexpr double rad = 57.29577951308232;
  real6 out{}, sig{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t j = (i + 1) % 3, k = (i + 2) % 3;
    const std::size_t oi = 3 + i, oj = 3 + j, ok = 3 + k;
    // Length of axis i: L^2 = t / m, t = 4 G_j G_k - O_i^2.
    const double t = 4.0 * c[j] * c[k] - c[oi] * c[oi];
    std::array<double, 6> dt{};
    dt[j] = 4.0 * c[k];
    dt[k] = 4.0 * c[j];
    dt[oi] = -2.0 * c[oi];
    const double L2 = t / m;
    const double L = std::sqrt(std::fabs(L2));
    real6 dL2{};
    for (std::size_t q = 0; q < 6; ++q) dL2[q] = static_cast<float>((dt[q] * m - t * dm[q]) / (m * m));
    out[i] = static_cast<float>(L);
    sig[i] = L > 0.0 ? static_cast<float>(errorp(cov, dL2, factor) / (2.0 * L)) : 0.0f;
    // Angle opposite axis i: cos^2 = l^2 / q.
    const double l = c[oj] * c[ok] - 2.0 * c[i] * c[oi];
    const double q1 = 4.0 * c[i] * c[j] - c[ok] * c[ok];
    const double q2 = 4.0 * c[i] * c[k] - c[oj] * c[oj];
    const double q = q1 * q2;
    const double V = l * l / q;
    double angle = 90.0;
    float sigma = 0.0f;
    if (std::fabs(V) > 1.0e-10) {
      angle = rad * std::atan(std::sqrt(std::fabs(1.0 - V) / V));
      std::array<double, 6> dl{}, dq1{}, dq2{};
      dl[oj] = c[ok];
      dl[ok] = c[oj];
      dl[i] = -2.0 * c[oi];
      dl[oi] = -2.0 * c[i];
      dq1[i] = 4.0 * c[j];
      dq1[j] = 4.0 * c[i];
      dq1[ok] = -2.0 * c[ok];
      dq2[i] = 4.0 * c[k];
      dq2[k] = 4.0 * c[i];
      dq2[oj] = -2.0 * c[oj];
      real6 dV{};
      for (std::size_t r = 0; r < 6; ++r) {
        const double dqr = q2 * dq1[r] + q1 * dq2[r];
        dV[r] = static_cast<float>((2.0 * l * dl[r] * q - l * l * dqr) / (q * q));
      }
      sigma = static_cast<float>(errorp(cov, dV, factor) / (2.0 * std::sqrt(std::fabs(V * (1.0 - V)))) * rad);
    }
    if (l < 0.0) angle = 180.0 - angle;
    if (cov[oi][oi] <= 1.0e-30f) sigma = 0.0f;
    out[3 + i] = static_cast<float>(angle);
    sig[3 + i] = sigma;
  }
  if (std::fabs(out[0] - out[1]) < 1.0e-9f) sig[0] = sig[1];
  coef = out;
  for (std::size_t i = 0; i < 6; ++i) cov[i][i] = sig[i];
}
