// The normal equations of a cycle (dp_inv) and the cell with standard
// deviations from the refined reciprocal-metric coefficients (direct, esd,
// errorp).
#include <cmath>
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
std::vector<double> work_matrix, work_vector, work_scales;
std::vector<std::size_t> work_order;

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
  // holds the pivot of each column.
  for (std::size_t k = 0; k < N; ++k) {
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
    W(e, k) = r;
    v[e] *= r;
    for (std::size_t j = 0; j < N; ++j)
      if (j != k) W(e, j) *= r;
    const double* pivot_row = &w[e * N];
    for (std::size_t i = 0; i < N; ++i) {
      if (i == k) continue;
      const std::size_t row = perm[i];
      double* target = &w[row * N];
      const double c = target[k];
      if (c == 0.0) continue;
      v[row] -= c * v[e];
      for (std::size_t j = 0; j < N; ++j)
        if (j != k) target[j] -= c * pivot_row[j];
      target[k] = -c * pivot_row[k];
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
  const auto& slots = pp::refinement_state.phase_pattern[static_cast<std::size_t>(ph)][static_cast<std::size_t>(p)].prof_param;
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
