// math_gen: LU decomposition, inverses, determinants, singular values, rank,
// linear dependence, and symmetric/Hermitian eigenvalue problems.
//
// The routines follow the published Numerical Recipes algorithms (ludcmp,
// lubksb, svdcmp, tred2, tqli, eigsrt) and a Gauss-Jordan inversion with full
// pivoting; loops are written 1-based through small accessors so that they
// read like the published ones.
#include "TSLB_math_gen.h"
#include "TSLB_math_gen_detail.h"

#include <cfloat>
#include <limits>

namespace math_gen {

namespace {

using detail::clamp_count;

// Fortran SIGN(a, b): |a| with the sign of b.
template <class T>
T sign_of(T a, T b) {
  // copysign reads the sign bit, so b = -0.0 yields -|a|, while b = +0.0 yields +|a|.
  return std::copysign(std::fabs(a), b);
}

// An absolute bound, applied both to the largest element of a row and to a pivot. It suits
// matrices whose elements are near 1, so invert_matrix rescales before it relies on it.
constexpr float lu_tiny = 1.0E-20f;
constexpr float det_tiny = 1.0E-30f;

}  // namespace

// ----------------------------------------------------------------------------
// LU decomposition and back-substitution
// ----------------------------------------------------------------------------

void lu_decomp(mat_view<float> a, float& d, bool& singular, std::optional<vec_view<int>> indx) {
  // Factors a in place: the multipliers of L go below the diagonal (its unit diagonal is implied),
  // U on and above it, and d becomes +1 or -1 with the parity of the row swaps. For [[1,2],[3,4]]
  // the rows swap, leaving [[3,4],[1/3,2/3]], d = -1 and indx = {2,2}; the determinant is -1 * 3 *
  // 2/3 = -2.
  d = 1.0f;
  singular = false;
  const int n = clamp_count(a.rows(), a.cols());
  std::vector<float> vv(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    float big = 0.0f;
    for (int j = 0; j < a.cols(); ++j) big = std::max(big, std::fabs(a(i, j)));
    vv[static_cast<std::size_t>(i)] = big;
  }
  for (int i = 0; i < n; ++i) {
    // NaN rows count as zero rows as well.
    if (!(vv[static_cast<std::size_t>(i)] > lu_tiny)) {
      singular = true;
      return;
    }
  }
  // Each entry passed the test above, so the largest reciprocal is about 1e20 and fits a float.
  // From here on vv holds scale factors, not row maxima.
  for (float& v : vv) v = 1.0f / v;
  std::vector<float> work(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    // Candidates are compared relative to the size of their own row (implicit pivoting), so
    // multiplying a whole row by a constant does not change which one wins. In the 2x2 example the
    // candidates are 1/2 and 3/4, and row 2 is chosen although both rows lead with nonzero
    // elements.
    for (int i = j; i < n; ++i)
      work[static_cast<std::size_t>(i - j)] = vv[static_cast<std::size_t>(i)] * std::fabs(a(i, j));
    const int k = imaxloc_r(vec_view<const float>(work.data(), n - j));
    // The position is 1-based within the n - j candidates, hence the -1. A result of 0 keeps row j
    // as the pivot row.
    const int imax = k == 0 ? j : j + k - 1;
    if (imax != j) {
      // The full row moves, including the multipliers already stored left of column j; otherwise L
      // would no longer match the interchanges recorded in indx.
      swap_rv(a.row(imax), a.row(j));
      d = -d;
      // The scale factor follows its row. vv[j] needs no update because later columns look at rows
      // below j.
      vv[static_cast<std::size_t>(imax)] = vv[static_cast<std::size_t>(j)];
    }
    // Stored 1-based, as lu_backsub expects, and before the pivot test, so the interchange of a
    // failing column is recorded too. Entries for the columns after it keep whatever the caller
    // put there.
    if (indx && j < indx->size()) (*indx)[j] = imax + 1;
    // Written as a negated comparison so that a NaN pivot also ends here. The pivot is replaced by
    // lu_tiny and the columns to the right are left unreduced, so a caller must look at singular
    // before using the factors.
    if (!(std::fabs(a(j, j)) > lu_tiny)) {
      singular = true;
      a(j, j) = lu_tiny;
      return;
    }
    const float rpiv = 1.0f / a(j, j);
    // The multipliers of column j have to be complete before the trailing block is updated, since
    // each update below reads them.
    for (int i = j + 1; i < n; ++i) a(i, j) *= rpiv;
    for (int c = j + 1; c < n; ++c) {
      const float ajc = a(j, c);
      for (int i = j + 1; i < n; ++i) {
        const float prod = a(i, j) * ajc;  // the outer product, in 32 bits
        a(i, c) -= prod;
      }
    }
  }
}

// Solves for one right-hand side using the output of lu_decomp, replacing b by the solution. The
// diagonal must be nonzero, as it is divided by without a test. With the factors
// [[3,4],[1/3,2/3]], indx = {2,2} and b = (1,0), the forward pass gives (0,1) and the backward
// pass (-2, 1.5), the first column of the inverse of [[1,2],[3,4]].
void lu_backsub(mat_view<const float> a, vec_view<const int> indx, vec_view<float> b) {
  const int n = clamp_count(clamp_count(a.rows(), a.cols()), std::min(indx.size(), b.size()));
  int ii = 0;  // 1-based first row with a non-zero right-hand side, 0 = none yet
  for (int i = 1; i <= n; ++i) {
    int ll = indx[i - 1];
    if (ll < 1 || ll > n) ll = i;  // an invalid interchange is ignored
    // The interchange is applied while substituting: the wanted element is taken from ll and the
    // displaced one is parked there for a later row. This works only in the ascending order in
    // which lu_decomp made the swaps. Sums run in double and are rounded to float once per
    // element.
    double s = b[ll - 1];
    b[ll - 1] = b[i - 1];
    if (ii != 0) {
      for (int k = ii; k <= i - 1; ++k)
        s -= static_cast<double>(a(i - 1, k - 1)) * static_cast<double>(b[k - 1]);
    } else if (s != 0.0) {
      // Leading zeros of b contribute nothing to the sums, so these start at the first nonzero
      // row. This saves work for the unit vectors that invert_matrix passes.
      ii = i;
    }
    b[i - 1] = static_cast<float>(s);
  }
  // Backward substitution with U runs from the last row up, because row i needs the finished
  // solution elements k > i.
  for (int i = n; i >= 1; --i) {
    double s = b[i - 1];
    for (int k = i + 1; k <= n; ++k)
      s -= static_cast<double>(a(i - 1, k - 1)) * static_cast<double>(b[k - 1]);
    b[i - 1] = static_cast<float>(s / static_cast<double>(a(i - 1, i - 1)));
  }
}

namespace {

// sign x exp(sum of ln|u(i,i)|) of an LU form, the logarithms and their sum
// in 32 bits.
float lu_determinant(const matrix<float>& w, float d) {
  // Summing logarithms keeps a long product of pivots from overflowing or underflowing midway; in
  // exchange the result carries rounding even for integer input. A zero pivot gives log =
  // -infinity and hence 0, and order 0 returns d.
  float sgn = d;
  float s = 0.0f;
  for (int i = 0; i < w.rows(); ++i) {
    const float u = w(i, i);
    if (u < 0.0f) sgn = -sgn;
    s += std::log(std::fabs(u));
  }
  return sgn * std::exp(s);
}

// Both views must be at least n by n; callers cut n to the extents or check it first.
void copy_block(mat_view<const float> from, mat_view<float> to, int n) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) to(i, j) = from(i, j);
}

// The fixed thresholds of the decomposition and of the QL iteration are
// meant for matrices of unit scale.  A matrix is brought to that scale by
// the power of two 2^-k that puts its largest element in [1, 2): exact, so
// the results are those of the matrix itself, and singularity and
// convergence are judged relative to its norm.  k is 0 for a zero matrix
// or one that is not finite.
int scale_exponent(const matrix<float>& w) {
  float big = 0.0f;
  for (int j = 0; j < w.cols(); ++j)
    for (int i = 0; i < w.rows(); ++i) big = std::max(big, std::fabs(w(i, j)));
  if (!(big > 0.0f) || !std::isfinite(big)) return 0;
  // For a largest element of 12 this is 3, and 12 / 2^3 = 1.5 lies in [1, 2).
  return std::ilogb(big);
}

void scale_by_pow2(mat_view<float> w, int k) {
  if (k == 0) return;
  for (int j = 0; j < w.cols(); ++j)
    for (int i = 0; i < w.rows(); ++i) w(i, j) = std::ldexp(w(i, j), k);
}

}  // namespace

// Inverts through lu_decomp and one lu_backsub per column. On success b holds the inverse, on
// failure the partly reduced work matrix. b is first written after the last read of a, so both may
// view the same storage. Elements of b outside the leading n by n block are not touched.
void invert_matrix(mat_view<const float> a, mat_view<float> b, bool& singular,
                   std::optional<vec_view<int>> perm) {
  const int n = clamp_count(clamp_count(a.rows(), a.cols()), std::min(b.rows(), b.cols()));
  matrix<float> w(n, n);
  copy_block(a, w, n);
  // Decomposed at unit scale: the pivot and determinant thresholds are then
  // relative, so that diag(1e-15, 1e-15) inverts while a matrix of
  // dependent rows stays singular at any scale.
  const int k = scale_exponent(w);
  // For diag(1e-15, 1e-15), k is -50 and the elements become about 1.126, far above both
  // thresholds.
  scale_by_pow2(w, -k);
  std::vector<int> idx(static_cast<std::size_t>(n));
  // Preset to "no interchange", so that perm receives valid row numbers even when lu_decomp
  // returns before it reaches all columns.
  for (int i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = i + 1;
  float d = 1.0f;
  lu_decomp(w, d, singular, vec_view<int>(idx));
  if (perm)
    for (int i = 0; i < std::min(n, perm->size()); ++i) (*perm)[i] = idx[static_cast<std::size_t>(i)];
  // Pivots can pass one by one and still have a negligible product: 1, 1e-16 and 1e-16 each exceed
  // lu_tiny, but the determinant 1e-32 does not exceed det_tiny. The negated form also classes a
  // NaN determinant as singular.
  if (!singular && !(std::fabs(lu_determinant(w, d)) > det_tiny)) singular = true;
  if (singular) {
    // b holds the work matrix of the decomposition of a itself
    if (k != 0) {
      // w was reduced at unit scale, so the factorisation is repeated on the unscaled matrix. Its
      // own flag goes to dummy, because the verdict reached at unit scale must stand.
      copy_block(a, w, n);
      bool dummy = false;
      lu_decomp(w, d, dummy);
    }
    copy_block(w, b, n);
    return;
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) b(i, j) = i == j ? 1.0f : 0.0f;
  // Each column of the identity is replaced in place by the matching column of the inverse.
  for (int i = 0; i < n; ++i) lu_backsub(w, idx, b.col(i));
  // inverse(a) = inverse(a / 2^k) / 2^k
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) b(i, j) = std::ldexp(b(i, j), -k);
}

// Works on a copy and does not rescale, so lu_tiny acts as an absolute limit here: a row with no
// element above 1e-20 gives a determinant of 0. Order 0 gives 1.
void determinant_r(mat_view<const float> a, int n, float& det) {
  n = clamp_count(n, std::min(a.rows(), a.cols()));
  matrix<float> w(n, n);
  copy_block(a, w, n);
  float d = 1.0f;
  bool singular = false;
  lu_decomp(w, d, singular);
  det = singular ? 0.0f : lu_determinant(w, d);
}

// Returns the squared modulus, not the complex determinant. For the 1x1 matrix 3+4i the real form
// is [[3,-4],[4,3]] and det is 9 + 16 = 25.
void determinant_c(mat_view<const complex_sp> a, int n, float& det) {
  n = clamp_count(n, std::min(a.rows(), a.cols()));
  // [[Re A, -Im A], [Im A, Re A]]: its determinant is |det A|^2.
  matrix<float> m(2 * n, 2 * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const complex_sp z = a(i, j);
      m(i, j) = z.real();
      m(i, j + n) = -z.imag();
      m(i + n, j) = z.imag();
      m(i + n, j + n) = z.real();
    }
  determinant_r(m, 2 * n, det);
}

// Replaces a by its inverse, one pivot per step: column k of the growing inverse takes the place
// of column k of the matrix, so no second matrix is needed. The interchanges are remembered in ik
// and jk and undone at the end.
void matinv(mat_view<float> a, int n) {
  init_err_mathgen();
  n = clamp_count(n, std::min(a.rows(), a.cols()));
  auto A = [&](int i, int j) -> float& { return a(i - 1, j - 1); };
  // Indexed 1..n like A; element 0 is unused.
  std::vector<int> ik(static_cast<std::size_t>(n + 1)), jk(static_cast<std::size_t>(n + 1));
  for (int k = 1; k <= n; ++k) {
    float amax = 0.0f;
    ik[k] = k;
    jk[k] = k;
    for (int i = k; i <= n; ++i)
      for (int j = k; j <= n; ++j)
        if (std::fabs(amax) <= std::fabs(A(i, j))) {
          // amax keeps the sign of the pivot, since it is divided by below. Because the comparison
          // is <=, the last of several equal magnitudes wins.
          amax = A(i, j);
          ik[k] = i;
          jk[k] = j;
        }
    if (amax == 0.0f || std::isnan(amax)) {
      // Leaves a partly reduced with its interchanges not undone, so the content of a is of no use
      // once the error pair is set.
      detail::set_error(" MATINV: singular matrix, the largest remaining pivot is zero");
      return;
    }
    const int ip = ik[k];
    if (ip > k)
      for (int j = 1; j <= n; ++j) {
        // One of the two exchanged rows changes sign, and the columns below are treated likewise.
        // The closing loop negates the matching partner again; changing the sign on one side alone
        // would give wrong signs in the inverse.
        const float hold = -A(k, j);
        A(k, j) = A(ip, j);
        A(ip, j) = hold;
      }
    const int jp = jk[k];
    if (jp > k)
      for (int i = 1; i <= n; ++i) {
        const float hold = -A(i, k);
        A(i, k) = A(i, jp);
        A(i, jp) = hold;
      }
    // The order of these steps matters. Column k is turned into multipliers first, the other rows
    // are then updated with the still undivided pivot row, and only afterwards is that row
    // divided. Dividing it earlier would apply 1/amax twice in the update.
    for (int i = 1; i <= n; ++i)
      if (i != k) A(i, k) = -A(i, k) / amax;
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      for (int j = 1; j <= n; ++j)
        if (j != k) A(i, j) = A(i, j) + A(i, k) * A(k, j);
    }
    for (int j = 1; j <= n; ++j)
      if (j != k) A(k, j) = A(k, j) / amax;
    // The pivot is overwritten last, with the element of the inverse that belongs in its place.
    A(k, k) = 1.0f / amax;
  }
  // Interchanges are undone in reverse order, and a row swap of the matrix becomes a column swap
  // of its inverse. For [[0,2],[4,0]], step 1 picks 4 and swaps the rows to [[4,0],[0,-2]], which
  // reduces to diag(0.25, -0.5); swapping columns with the sign change gives [[0,0.25],[0.5,0]].
  for (int k = n; k >= 1; --k) {
    const int ip = ik[k];
    if (ip > k)
      for (int i = 1; i <= n; ++i) {
        const float hold = A(i, k);
        A(i, k) = -A(i, ip);
        A(i, ip) = hold;
      }
    const int jp = jk[k];
    if (jp > k)
      for (int j = 1; j <= n; ++j) {
        const float hold = A(k, j);
        A(k, j) = -A(jp, j);
        A(jp, j) = hold;
      }
  }
}

// ----------------------------------------------------------------------------
// Singular value decomposition (Golub-Reinsch)
// ----------------------------------------------------------------------------

namespace {

// Picks the hypotenuse routine of matching precision, so that svdcmp_impl can be written once for
// both types.
template <class T>
T pythag_t(T a, T b) {
  if constexpr (std::is_same_v<T, float>)
    return pythag_sp(a, b);
  else
    return pythag_dp(a, b);
}

// Factors a = U * diag(w) * transpose(v): a is overwritten by U, and v receives V itself, not its
// transpose. The singular values come out non-negative but in no particular order. More columns
// than rows are allowed. On a size mismatch the arrays are left as they were.
template <class T>
void svdcmp_impl(mat_view<T> a, vec_view<T> w, mat_view<T> v, std::string_view name) {
  init_err_mathgen();
  const int m = a.rows(), n = a.cols();
  if (w.size() != n || v.rows() != n || v.cols() != n) {
    detail::set_error(std::string(" => Physical dimensions of arguments in ") + std::string(name) +
                      " are not compatible");
    return;
  }
  // A magnitude at or below the smallest normal number counts as zero.
  const T tiny = std::numeric_limits<T>::min();
  auto A = [&](int i, int j) -> T& { return a(i - 1, j - 1); };
  auto V = [&](int i, int j) -> T& { return v(i - 1, j - 1); };
  auto W = [&](int i) -> T& { return w[i - 1]; };
  // The extra elements allow 1-based indexing.
  std::vector<T> rv1(static_cast<std::size_t>(n + 2)), tempm(static_cast<std::size_t>(m + 2)),
      tempn(static_cast<std::size_t>(n + 2));
  T g = 0, scale = 0, anorm = 0, s = 0, f = 0, h = 0;
  int l = 0;

  // Householder reduction to bidiagonal form.
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    // scale and g still hold the result of the previous row's transformation, so this is the
    // element above the diagonal in column i. Both start at 0, which makes rv1[1] zero; the scan
    // in the iteration depends on that.
    rv1[i] = scale * g;
    g = 0;
    scale = 0;
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale += std::fabs(A(k, i));
      if (std::fabs(scale) > tiny) {
        // Dividing by the sum of magnitudes keeps the squares from overflowing or underflowing. A
        // column (3,4) has scale 7 and s = 25/49, so g = -5/7 and W becomes 7 * -5/7 = -5; the
        // sign is corrected after convergence.
        for (int k = i; k <= m; ++k) A(k, i) /= scale;
        s = 0;
        for (int k = i; k <= m; ++k) s += A(k, i) * A(k, i);
        f = A(i, i);
        // g takes the sign opposite to f, so f - g adds magnitudes and does not cancel. It also
        // makes h nonzero for the division below.
        g = -sign_of(std::sqrt(s), f);
        h = f * g - s;
        A(i, i) = f - g;
        for (int j = l; j <= n; ++j) {
          T t = 0;
          for (int k = i; k <= m; ++k) t += A(k, i) * A(k, j);
          tempn[j] = t / h;
        }
        for (int j = l; j <= n; ++j)
          for (int k = i; k <= m; ++k) A(k, j) += A(k, i) * tempn[j];
        for (int k = i; k <= m; ++k) A(k, i) *= scale;
      }
    }
    W(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale += std::fabs(A(i, k));
      if (std::fabs(scale) > tiny) {
        for (int k = l; k <= n; ++k) A(i, k) /= scale;
        s = 0;
        for (int k = l; k <= n; ++k) s += A(i, k) * A(i, k);
        f = A(i, l);
        g = -sign_of(std::sqrt(s), f);
        h = f * g - s;
        A(i, l) = f - g;
        // rv1[l..n] is borrowed as scratch space here. Each entry gets its final value at the top
        // of the pass for its own column.
        for (int k = l; k <= n; ++k) rv1[k] = A(i, k) / h;
        for (int j = l; j <= m; ++j) {
          T t = 0;
          for (int k = l; k <= n; ++k) t += A(j, k) * A(i, k);
          tempm[j] = t;
        }
        for (int k = l; k <= n; ++k)
          for (int j = l; j <= m; ++j) A(j, k) += tempm[j] * rv1[k];
        for (int k = l; k <= n; ++k) A(i, k) *= scale;
      }
    }
  }
  // The yardstick for "negligible" below: a value counts as zero when adding its magnitude to
  // anorm leaves anorm unchanged.
  for (int i = 1; i <= n; ++i) anorm = std::max(anorm, std::fabs(W(i)) + std::fabs(rv1[i]));

  // Accumulation of the right-hand transformations.
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      // g and l come from the pass before, that is rv1[i+1] and i+1. The loop must therefore run
      // downwards, and the pass for i = n does nothing but set them up.
      if (std::fabs(g) > tiny) {
        // Two successive divisions avoid forming the product A(i, l) * g, which could underflow.
        for (int j = l; j <= n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
        for (int j = l; j <= n; ++j) {
          T t = 0;
          for (int k = l; k <= n; ++k) t += A(i, k) * V(k, j);
          tempn[j] = t;
        }
        for (int j = l; j <= n; ++j)
          for (int k = l; k <= n; ++k) V(k, j) += V(k, i) * tempn[j];
      }
      for (int j = l; j <= n; ++j) {
        V(i, j) = 0;
        V(j, i) = 0;
      }
    }
    V(i, i) = 1;
    g = rv1[i];
    l = i;
  }

  // Accumulation of the left-hand transformations.
  for (int i = std::min(m, n); i >= 1; --i) {
    l = i + 1;
    g = W(i);
    for (int j = l; j <= n; ++j) A(i, j) = 0;
    if (std::fabs(g) > tiny) {
      g = T(1) / g;
      for (int j = l; j <= n; ++j) {
        T t = 0;
        for (int k = l; k <= m; ++k) t += A(k, i) * A(k, j);
        tempn[j] = (t / A(i, i)) * g;
      }
      for (int j = l; j <= n; ++j)
        for (int k = i; k <= m; ++k) A(k, j) += A(k, i) * tempn[j];
      for (int j = i; j <= m; ++j) A(j, i) *= g;
    } else {
      for (int j = i; j <= m; ++j) A(j, i) = 0;
    }
    A(i, i) += T(1);
  }

  // Diagonalisation of the bidiagonal form.
  constexpr int max_tests = 500;
  // Singular values are settled from the last to the first. Each round finds the block l..k that
  // has not yet split, and performs one shifted QR sweep on it until the block has shrunk to k
  // alone.
  for (int k = n; k >= 1; --k) {
    for (int its = 1; its <= max_tests; ++its) {
      bool rotate = false;
      int nm = 0;
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        // rv1(1) is always zero, so the scan stops at l = 1 at the latest.
        if (l == 1 || std::fabs(rv1[l]) + anorm == anorm) break;
        // A negligible W(nm) makes the block singular. rv1[l] must then be rotated away before the
        // block can be split off, and nm stays l - 1 because the rotations mix that column with
        // the columns l..k.
        if (std::fabs(W(nm)) + anorm == anorm) {
          rotate = true;
          break;
        }
      }
      if (rotate) {
        T c = 0;
        s = 1;
        // With c = 0 and s = 1 the first pass moves rv1[l] into f and clears it; the following
        // rotations chase f along the rows until it is negligible.
        for (int i = l; i <= k; ++i) {
          f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm) break;
          g = W(i);
          h = pythag_t(f, g);
          W(i) = h;
          h = T(1) / h;
          c = g * h;
          s = -(f * h);
          for (int j = 1; j <= m; ++j) {
            const T y = A(j, nm), z = A(j, i);
            A(j, nm) = y * c + z * s;
            A(j, i) = -y * s + z * c;
          }
        }
      }
      T z = W(k);
      if (l == k) {
        // Flipping the value together with its column of V leaves the product unchanged and keeps
        // the singular values non-negative.
        if (z < 0) {
          W(k) = -z;
          for (int j = 1; j <= n; ++j) V(j, k) = -V(j, k);
        }
        break;
      }
      if (its == max_tests) {
        // a, w and v are left in the middle of the iteration, so callers have to test the error
        // state, as rank_impl does.
        detail::set_error(std::string(" => ") + std::string(name) + ": convergence not reached !");
        return;
      }
      T x = W(l);
      nm = k - 1;
      T y = W(nm);
      g = rv1[nm];
      h = rv1[k];
      // The shift comes from the trailing 2x2 minor. The scan went past l = k, so rv1[k] and W(nm)
      // were found not negligible, and so was W(l), which is divided by two lines on.
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
      g = pythag_t(f, T(1));
      f = ((x - z) * (x + z) + h * ((y / (f + sign_of(g, f))) - h)) / x;
      T c = 1;
      s = 1;
      // Each step applies one rotation from the right, collected in V, and one from the left,
      // collected in a, which pushes the unwanted element down the block until it drops out at k.
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = W(i);
        h = s * g;
        g = c * g;
        z = pythag_t(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = (x * c) + (g * s);
        g = -(x * s) + (g * c);
        h = y * s;
        y = y * c;
        for (int jj = 1; jj <= n; ++jj) {
          const T xx = V(jj, j), zz = V(jj, i);
          V(jj, j) = xx * c + zz * s;
          V(jj, i) = -xx * s + zz * c;
        }
        z = pythag_t(f, h);
        W(j) = z;
        // With z this small the rotation may be chosen freely, so the previous c and s stay in use
        // and a division by zero is avoided.
        if (std::fabs(z) > tiny) {
          z = T(1) / z;
          c = f * z;
          s = h * z;
        }
        f = (c * g) + (s * y);
        x = -(s * g) + (c * y);
        for (int jj = 1; jj <= m; ++jj) {
          const T yy = A(jj, j), zz = A(jj, i);
          A(jj, j) = yy * c + zz * s;
          A(jj, i) = -yy * s + zz * c;
        }
      }
      rv1[l] = 0;
      rv1[k] = f;
      W(k) = x;
    }
  }
}

// Counts the singular values above tol, an absolute bound. The matrix is copied because svd
// overwrites its first argument. If the decomposition fails, rank is 0 and the error state stays
// set for the caller.
template <class T>
void rank_impl(mat_view<const T> a, T tol, int& rank, void (*svd)(mat_view<T>, vec_view<T>, mat_view<T>)) {
  const int m = a.rows(), n = a.cols();
  matrix<T> u(m, n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) u(i, j) = a(i, j);
  std::vector<T> w(static_cast<std::size_t>(n));
  matrix<T> v(n, n);
  svd(u, vec_view<T>(w), v);
  rank = 0;
  if (err_mathgen) return;
  for (const T x : w)
    if (x > tol) ++rank;
}

}  // namespace

void svdcmp_dp(mat_view<double> a, vec_view<double> w, mat_view<double> v) {
  svdcmp_impl(a, w, v, "SVDcmp_dp");
}
void svdcmp_sp(mat_view<float> a, vec_view<float> w, mat_view<float> v) {
  svdcmp_impl(a, w, v, "SVDcmp_sp");
}
void rank_dp(mat_view<const double> a, double tol, int& rank) { rank_impl(a, tol, rank, svdcmp_dp); }
void rank_sp(mat_view<const float> a, float tol, int& rank) { rank_impl(a, tol, rank, svdcmp_sp); }

// ----------------------------------------------------------------------------
// Linear dependence
// ----------------------------------------------------------------------------

namespace {

// Tells whether the vectors stored in B are its rows or its columns.
enum class dep_case { row, column };

// Checks the counts and picks the case; false when the routine must return
// (error raised, or more vectors than the dimension of the space).
bool dependence_setup(int na, int asize, int nb, int mb, int brows, int bcols, int factor,
                      std::string_view name, dep_case& kind) {
  if (nb > brows || mb > bcols || na > asize) {
    detail::set_error(std::string(" ") + std::string(name) +
                      ": Error in dimension of input matrix or vector");
    return false;
  }
  // Rows are tested first, so a vector that fits both ways, as with a square B, is compared with
  // the rows.
  if (na == mb) {
    kind = dep_case::row;
    // nb rows plus the extra vector cannot be independent in a space of mb dimensions. With mb =
    // 3, nb = 2 goes on to the rank test, while nb = 3 stops here.
    return !(factor * (nb + 1) > factor * mb);
  }
  if (na == nb) {
    kind = dep_case::column;
    return !(factor * (mb + 1) > factor * nb);
  }
  detail::set_error(std::string(" ") + std::string(name) +
                    ": input dimension of vector incompatible with matrix");
  return false;
}

template <class T>
void linear_dependent_real(vec_view<const T> a, int na, mat_view<const T> b, int nb, int mb,
                           bool& dependent, std::string_view name) {
  // The preset answer for every early return, errors included. A caller has to read the error pair
  // to tell a failed check from true dependence.
  dependent = true;
  init_err_mathgen();
  na = std::max(na, 0);
  nb = std::max(nb, 0);
  mb = std::max(mb, 0);
  dep_case kind{};
  if (!dependence_setup(na, a.size(), nb, mb, b.rows(), b.cols(), 1, name, kind)) return;
  // The square work matrix has room for the extra vector, and the unused part stays zero, which
  // does not change the rank.
  const int order = std::max(nb, mb) + 1;
  matrix<double> w(order, order);
  int full = 0;
  if (kind == dep_case::row) {
    for (int i = 0; i < nb; ++i)
      for (int j = 0; j < mb; ++j) w(i, j) = static_cast<double>(b(i, j));
    for (int j = 0; j < mb; ++j) w(nb, j) = static_cast<double>(a[j]);
    full = std::min(mb, nb + 1);
  } else {
    for (int j = 0; j < mb; ++j)
      for (int i = 0; i < nb; ++i) w(i, j) = static_cast<double>(b(i, j));
    for (int i = 0; i < nb; ++i) w(i, mb) = static_cast<double>(a[i]);
    full = std::min(nb, mb + 1);
  }
  int r = 0;
  rank_dp(w, 1.0e-6, r);
  // Full rank means that a and the vectors of B are independent as a set, so a B with dependent
  // vectors reports dependence whatever a is. With rows (1,0,0) and (0,1,0), a = (1,1,0) gives
  // rank 2 against full = 3 and is dependent; a = (0,0,1) gives 3 and is not.
  if (r == full) dependent = false;
}

}  // namespace

void linear_dependenti(vec_view<const int> a, int na, mat_view<const int> b, int nb, int mb,
                       bool& dependent) {
  linear_dependent_real(a, na, b, nb, mb, dependent, "Linear_DependentI");
}

void linear_dependentr(vec_view<const float> a, int na, mat_view<const float> b, int nb, int mb,
                       bool& dependent) {
  linear_dependent_real(a, na, b, nb, mb, dependent, "Linear_DependentR");
}

void linear_dependentc(vec_view<const complex_sp> a, int na, mat_view<const complex_sp> b, int nb,
                       int mb, bool& dependent) {
  dependent = true;
  init_err_mathgen();
  na = std::max(na, 0);
  nb = std::max(nb, 0);
  mb = std::max(mb, 0);
  dep_case kind{};
  if (!dependence_setup(na, a.size(), nb, mb, b.rows(), b.cols(), 2, "Linear_DependentC", kind))
    return;
  // Each complex vector becomes two real vectors of twice the length, so the order, the rank and
  // full are all doubled.
  const int order = 2 * (std::max(nb, mb) + 1);
  matrix<double> w(order, order);
  int full = 0;
  if (kind == dep_case::row) {
    // Rows of B as [Re, Im] and [-Im, Re], then the two rows from a.
    auto put_row = [&](int r1, int r2, auto value) {
      // The second row represents the vector times i, which makes every complex multiple a real
      // combination of the two. For b = (1, i) the rows are (1,0,0,1) and (0,-1,1,0); a = (i, -1)
      // = i * b yields (0,-1,1,0) first, so the rank stays 2 against full = 4.
      for (int j = 0; j < mb; ++j) {
        const complex_sp z = value(j);
        w(r1, j) = z.real();
        w(r1, j + mb) = z.imag();
        w(r2, j) = -z.imag();
        w(r2, j + mb) = z.real();
      }
    };
    for (int i = 0; i < nb; ++i) put_row(i, i + nb, [&](int j) { return b(i, j); });
    put_row(2 * nb, 2 * nb + 1, [&](int j) { return a[j]; });
    full = std::min(2 * mb, 2 * (nb + 1));
  } else {
    // Columns of B as [Re; Im] and [-Im; Re], then the two columns from a.
    auto put_col = [&](int c1, int c2, auto value) {
      for (int i = 0; i < nb; ++i) {
        const complex_sp z = value(i);
        w(i, c1) = z.real();
        w(i + nb, c1) = z.imag();
        w(i, c2) = -z.imag();
        w(i + nb, c2) = z.real();
      }
    };
    for (int j = 0; j < mb; ++j) put_col(j, j + mb, [&](int i) { return b(i, j); });
    put_col(2 * mb, 2 * mb + 1, [&](int i) { return a[i]; });
    full = std::min(2 * nb, 2 * (mb + 1));
  }
  int r = 0;
  rank_dp(w, 1.0e-6, r);
  if (r == full) dependent = false;
}

// ----------------------------------------------------------------------------
// Eigenvalues and eigenvectors
// ----------------------------------------------------------------------------

namespace {

// An absolute limit for matrices of unit scale. diagonalize_work rescales beforehand; direct
// callers of tred1, tred2, tqli1 and tqli2 get no such scaling.
constexpr float eig_tiny = 1.0e-12f;

// Reduces a symmetric matrix to tridiagonal form by Householder steps, from the last row up. The
// input is read from the diagonal and the lower triangle. d receives the diagonal and e(2..n) the
// elements beside it, with e(1) = 0. With vectors set, a ends as the accumulated transformation,
// otherwise as work space.
void tred_impl(mat_view<float> a, int n, vec_view<float> d, vec_view<float> e, bool vectors) {
  auto A = [&](int i, int j) -> float& { return a(i - 1, j - 1); };
  auto D = [&](int i) -> float& { return d[i - 1]; };
  auto E = [&](int i) -> float& { return e[i - 1]; };
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    float h = 0.0f, scale = 0.0f;
    if (l > 1) {
      for (int k = 1; k <= l; ++k) scale += std::fabs(A(i, k));
      if (std::fabs(scale) <= eig_tiny) {
        // The row is already zero left of the diagonal neighbour, so no transformation is made. h
        // stays 0, which tells the accumulation below to skip this row.
        E(i) = A(i, l);
      } else {
        for (int k = 1; k <= l; ++k) {
          A(i, k) /= scale;
          h += A(i, k) * A(i, k);
        }
        float f = A(i, l);
        float g = -sign_of(std::sqrt(h), f);
        E(i) = scale * g;
        h -= f * g;
        A(i, l) = f - g;
        f = 0.0f;
        for (int j = 1; j <= l; ++j) {
          // The scaled vector is kept in the unused upper triangle, where the accumulation finds
          // it again as A(k, i).
          if (vectors) A(j, i) = A(i, j) / h;
          g = 0.0f;
          for (int k = 1; k <= j; ++k) g += A(j, k) * A(i, k);
          for (int k = j + 1; k <= l; ++k) g += A(k, j) * A(i, k);
          // E(1..l) serves as scratch here; each of these entries gets its final value when i
          // comes down to it.
          E(j) = g / h;
          f += E(j) * A(i, j);
        }
        const float hh = f / (h + h);
        for (int j = 1; j <= l; ++j) {
          f = A(i, j);
          g = E(j) - hh * f;
          E(j) = g;
          for (int k = 1; k <= j; ++k) A(j, k) = A(j, k) - f * E(k) - g * A(i, k);
        }
      }
    } else {
      E(i) = A(i, l);
    }
    D(i) = h;
  }
  if (n < 1) return;
  if (vectors) D(1) = 0.0f;
  E(1) = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if (vectors) {
      const int l = i - 1;
      // Until this point D(i) holds h from the reduction, a mark that row i was transformed. It is
      // replaced by the true diagonal element just below, so the order must stay.
      if (std::fabs(D(i)) > eig_tiny) {
        for (int j = 1; j <= l; ++j) {
          float g = 0.0f;
          for (int k = 1; k <= l; ++k) g += A(i, k) * A(k, j);
          for (int k = 1; k <= l; ++k) A(k, j) -= g * A(k, i);
        }
      }
      D(i) = A(i, i);
      // Row and column i become those of the identity, ready for the next, larger step of the
      // accumulation.
      A(i, i) = 1.0f;
      for (int j = 1; j <= l; ++j) {
        A(i, j) = 0.0f;
        A(j, i) = 0.0f;
      }
    } else {
      D(i) = A(i, i);
    }
  }
}

// QL iteration with implicit shifts on the output of tred_impl. If z is given, it must enter as
// the transformation from tred2, or as the identity for a matrix that is tridiagonal from the
// start; its columns end as eigenvectors matching d, still unsorted.
void tqli_impl(vec_view<float> d, vec_view<float> e, int n, mat_view<float>* z,
               std::string_view mess) {
  init_err_mathgen();
  auto D = [&](int i) -> float& { return d[i - 1]; };
  auto E = [&](int i) -> float& { return e[i - 1]; };
  if (n < 1) return;
  // After this shift E(i) couples rows i and i + 1, and E(n) = 0 closes the last block.
  for (int i = 2; i <= n; ++i) E(i - 1) = E(i);
  E(n) = 0.0f;
  for (int l = 1; l <= n; ++l) {
    int iter = 0;
    for (;;) {
      int m = l;
      // Looks for the first negligible coupling, so that l..m is a block of its own. m == l means
      // that D(l) has converged.
      for (; m <= n - 1; ++m) {
        const double dd = std::fabs(static_cast<double>(D(m))) + std::fabs(static_cast<double>(D(m + 1)));
        if (std::fabs((std::fabs(static_cast<double>(E(m))) + dd) - dd) <= 1.0e-12) break;
      }
      if (m == l) break;
      if (iter == 40) {
        // After 40 sweeps the error is set and this eigenvalue is given up, but the loop goes on
        // with the next l, so d is filled with partly converged values.
        detail::set_error(mess);
        break;
      }
      ++iter;
      // For [[2,1],[1,2]], g is 0 and r is 1, so the shifted start value is 1. The single rotation
      // has s = c = 1/sqrt(2) and p = 1, which gives D(2) = 3, D(1) = 1 and, up to rounding, E(1)
      // = 0: both eigenvalues after one sweep.
      float g = (D(l + 1) - D(l)) / (2.0f * E(l));
      float r = static_cast<float>(std::sqrt(static_cast<double>(g) * g + 1.0));
      // r gets the sign of g, so the denominator has a magnitude of at least 1.
      g = D(m) - D(l) + E(l) / (g + (g >= 0.0f ? r : -r));
      float s = 1.0f, c = 1.0f, p = 0.0f;
      bool restart = false;
      for (int i = m - 1; i >= l; --i) {
        float f = s * E(i);
        const float b = c * E(i);
        r = static_cast<float>(std::sqrt(static_cast<double>(f) * f + static_cast<double>(g) * g));
        E(i + 1) = r;
        // The rotation cannot be formed from a vanishing r. The pending correction p is taken off,
        // the block is split at m, and the search starts again from the same l.
        if (std::fabs(r) <= eig_tiny) {
          D(i + 1) -= p;
          E(m) = 0.0f;
          restart = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = D(i + 1) - p;
        r = (D(i) - g) * s + 2.0f * c * b;
        p = s * r;
        D(i + 1) = g + p;
        g = c * r - b;
        if (z) {
          mat_view<float>& Z = *z;
          for (int k = 0; k < n; ++k) {
            // Z is 0-based while i is 1-based, so columns i - 1 and i here belong to D(i) and D(i
            // + 1).
            f = Z(k, i);
            Z(k, i) = s * Z(k, i - 1) + c * f;
            Z(k, i - 1) = c * Z(k, i - 1) - s * f;
          }
        }
      }
      if (restart) continue;
      D(l) -= p;
      E(l) = g;
      E(m) = 0.0f;
    }
  }
}

}  // namespace

void tred1(mat_view<float> a, int n, vec_view<float> d, vec_view<float> e) {
  tred_impl(a, n, d, e, false);
}
void tred2(mat_view<float> a, int n, vec_view<float> d, vec_view<float> e) {
  tred_impl(a, n, d, e, true);
}
void tqli1(vec_view<float> d, vec_view<float> e, int n) {
  tqli_impl(d, e, n, nullptr, " Too many iterations in TQLI1");
}
void tqli2(vec_view<float> d, vec_view<float> e, int n, mat_view<float> z) {
  tqli_impl(d, e, n, &z, " Too many iterations in TQLI2");
}

// Selection sort into descending order: (1,3,2) becomes (3,1,2) and then (3,2,1). With option 1
// the columns of v move along with their values; otherwise v is not touched. Among equal values
// the last one is taken.
void eigsrt(vec_view<float> d, mat_view<float> v, int n, int option) {
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    float p = d[i - 1];
    for (int j = i + 1; j <= n; ++j)
      if (d[j - 1] >= p) {
        k = j;
        p = d[j - 1];
      }
    if (k != i) {
      d[k - 1] = d[i - 1];
      d[i - 1] = p;
      if (option == 1) {
        const int rows = std::min(n, v.rows());
        for (int j = 0; j < rows; ++j) std::swap(v(j, i - 1), v(j, k - 1));
      }
    }
  }
}

namespace {

// tred/tqli/eigsrt on w (order n) with or without eigenvectors; d receives the
// sorted eigenvalues.  The work is done at unit scale (see scale_exponent), so
// that the QL iteration converges as far for a matrix of any units.
void diagonalize_work(matrix<float>& w, int n, std::vector<float>& d, bool vectors) {
  // w is destroyed: with vectors set its columns become the eigenvectors in the order of d,
  // otherwise it is left as work space.
  d.assign(static_cast<std::size_t>(n), 0.0f);
  std::vector<float> e(static_cast<std::size_t>(n), 0.0f);
  const int k = scale_exponent(w);
  scale_by_pow2(w, -k);
  if (vectors) {
    tred2(w, n, d, e);
    tqli2(d, e, n, w);
    eigsrt(d, w, n, 1);
  } else {
    tred1(w, n, d, e);
    tqli1(d, e, n);
    eigsrt(d, w, n, 0);
  }
  // Only the eigenvalues need the factor 2^k back, since scaling a matrix does not change its
  // eigenvectors.
  for (float& x : d) x = std::ldexp(x, k);
}

}  // namespace

void diagonalize_symm(mat_view<const float> a, int n, vec_view<float> eigenvalues,
                      std::optional<mat_view<float>> eigenvectors) {
  // Cleared before any check, so an early return leaves zeros and not old values. Elements beyond
  // n also stay zero.
  for (float& x : eigenvalues) x = 0.0f;
  init_err_mathgen();
  if (n > a.rows() || n > a.cols()) {
    detail::set_error(" Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n");
    return;
  }
  if (n < 1) return;
  matrix<float> w(n, n);
  copy_block(a, w, n);
  std::vector<float> d;
  // A failed iteration shows in the error pair alone; the values reached so far are still copied
  // out below.
  diagonalize_work(w, n, d, eigenvectors.has_value());
  for (int j = 0; j < std::min(n, eigenvalues.size()); ++j) eigenvalues[j] = d[static_cast<std::size_t>(j)];
  if (eigenvectors) {
    mat_view<float>& z = *eigenvectors;
    for (int j = 0; j < std::min(n, z.cols()); ++j)
      for (int i = 0; i < std::min(n, z.rows()); ++i) z(i, j) = w(i, j);
  }
}

void diagonalize_herm(mat_view<const complex_sp> a, int n, vec_view<float> eigenvalues,
                      std::optional<mat_view<complex_sp>> eigenvectors) {
  for (float& x : eigenvalues) x = 0.0f;
  init_err_mathgen();
  if (n > a.rows() || n > a.cols()) {
    detail::set_error(" Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");
    return;
  }
  if (n < 1) return;
  const int nn = 2 * n;
  // [[Re A, -Im A], [Im A, Re A]], symmetric when A is Hermitian.
  matrix<float> w(nn, nn);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const complex_sp z = a(i, j);
      w(i, j) = z.real();
      w(i, j + n) = -z.imag();
      w(i + n, j) = z.imag();
      w(i + n, j + n) = z.real();
    }
  std::vector<float> d;
  diagonalize_work(w, nn, d, eigenvectors.has_value());
  // The real form has each eigenvalue twice, and the descending sort puts equal ones side by side,
  // so every second one is taken. Eigenvalues 1 and -1 arrive as 1, 1, -1, -1, and indices 0 and 2
  // are read.
  for (int j = 0; j < std::min(n, eigenvalues.size()); ++j)
    eigenvalues[j] = d[static_cast<std::size_t>(2 * j)];
  if (eigenvectors) {
    mat_view<complex_sp>& z = *eigenvectors;
    // The upper half of a real eigenvector is the real part and the lower half the imaginary part,
    // matching the block layout built above.
    for (int j = 0; j < std::min(n, z.cols()); ++j)
      for (int i = 0; i < std::min(n, z.rows()); ++i) z(i, j) = complex_sp(w(i, 2 * j), w(i + n, 2 * j));
  }
}

}  // namespace math_gen
