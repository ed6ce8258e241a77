// math_gen: index sort, text sort, cubic splines and exchanges.
#include <vector>

#include "TSLB_math_gen.h"
#include "TSLB_math_gen_detail.h"

namespace math_gen {

namespace {

using detail::clamp_count;

// Quicksort on the index with an explicit stack of 50 integers (25 pending
// stretches) and straight insertion below 7 elements. The index entries are
// sorted as pairs of the value they point at and the entry itself, so that
// every comparison reads its value beside the entry: the comparisons and the
// moves are those of the index, and so is the order found.
template <class T>
void index_sort(vec_view<const T> arr, int n, vec_view<int> indx) {
  init_err_mathgen();
  n = clamp_count(n, std::min(arr.size(), indx.size()));
  constexpr int m_small = 7;
  constexpr int nstack = 50;
  struct entry {
    T v;
    int index;
  };
  std::vector<entry> e(static_cast<std::size_t>(n));
  // Entry j starts out holding position j + 1, so what indx contained beforehand is ignored and
  // the result is always a permutation of 1..n.
  for (int j = 0; j < n; ++j) e[static_cast<std::size_t>(j)] = {arr[j], j + 1};
  auto X = [&](int j) -> entry& { return e[static_cast<std::size_t>(j - 1)]; };  // entry j (1-based)
  auto V = [&](int j) -> const T& { return X(j).v; };
  auto done = [&] {
    for (int j = 0; j < n; ++j) indx[j] = e[static_cast<std::size_t>(j)].index;
  };
  int istack[nstack + 1];
  int jstack = 0;
  int l = 1, ir = n;
  for (;;) {
    // Stretches of up to seven entries (ir - l at most 6) end here. An n of zero gives ir = 0,
    // passes straight through and returns with nothing written.
    if (ir - l < m_small) {
      for (int j = l + 1; j <= ir; ++j) {
        const entry t = X(j);
        const T a = t.v;
        int i = j - 1;
        for (; i >= l; --i) {
          // Stops at an equal value, so the insertion step itself never reorders ties; the
          // exchanges in the partitioning step can.
          if (!(V(i) > a)) break;
          X(i + 1) = X(i);
        }
        X(i + 1) = t;
      }
      if (jstack == 0) return done();
      ir = istack[jstack];
      l = istack[jstack - 1];
      jstack -= 2;
    } else {
      // Median of three: the middle entry goes to l + 1, then three exchanges leave V(l) <= V(l +
      // 1) <= V(ir). The pivot is then at l + 1, and the two ends act as sentinels that stop the
      // scans below without a bounds test.
      const int k = (l + ir) / 2;
      std::swap(X(k), X(l + 1));
      if (V(l) > V(ir)) std::swap(X(l), X(ir));
      if (V(l + 1) > V(ir)) std::swap(X(l + 1), X(ir));
      if (V(l) > V(l + 1)) std::swap(X(l), X(l + 1));
      int i = l + 1;
      int j = ir;
      const entry t = X(l + 1);
      const T a = t.v;
      for (;;) {
        do ++i; while (V(i) < a);
        do --j; while (V(j) > a);
        if (j < i) break;
        std::swap(X(i), X(j));
      }
      // The scans have crossed, so position j holds a value not above the pivot. Exchanging it
      // with the pivot puts the pivot in its final place, with l..j-1 and i..ir still to be
      // sorted.
      X(l + 1) = X(j);
      X(j) = t;
      // On this exit indx is still filled from the entries, so it holds a valid permutation,
      // though only partly sorted.
      if (jstack + 2 > nstack) {
        detail::set_error(" NSTACK too small in SORT");
        return done();
      }
      jstack += 2;
      // The larger part is stacked and the smaller one sorted first, which keeps the stack
      // shallow. With l = 1, ir = 20, j = 5, i = 6 the right part has 15 entries and the left 4,
      // so 6..20 is stacked and work goes on with 1..4.
      if (ir - i + 1 >= j - l) {
        istack[jstack] = ir;
        istack[jstack - 1] = i;
        ir = j - 1;
      } else {
        istack[jstack] = j - 1;
        istack[jstack - 1] = l;
        l = i;
      }
    }
  }
}

// Byte-wise comparison, the shorter text padded with blanks.
int compare_texts(const std::string& a, const std::string& b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    // Bytes compare as unsigned, so those above 127 sort after ASCII. Because of the padding "ab"
    // equals "ab  ", and a text continuing with a control character sorts before the shorter one.
    const unsigned char ca = k < a.size() ? static_cast<unsigned char>(a[k]) : ' ';
    const unsigned char cb = k < b.size() ? static_cast<unsigned char>(b[k]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

}  // namespace

// Ascending order, with the values left untouched: 30, 10, 20 gives the index 2, 3, 1.
void sort_i(vec_view<const int> values, int n, vec_view<int> index) { index_sort(values, n, index); }
void sort_r(vec_view<const float> values, int n, vec_view<int> index) { index_sort(values, n, index); }

// Splits around the first text: on return the first marker - 1 texts are not above it and the rest
// are not below it. Two or more texts give a marker from 2 to size, so neither part is empty.
void partition(vec_view<std::string> texts, int& marker) {
  const int size = texts.size();
  marker = 1;
  if (size == 0) return;
  // A copy, because the exchanges below move texts[0] while the pivot must stay fixed.
  const std::string x = texts[0];
  int i = 0, j = size + 1;
  for (;;) {
    do --j; while (compare_texts(texts[j - 1], x) > 0);
    do ++i; while (compare_texts(texts[i - 1], x) < 0);
    if (i < j) {
      std::swap(texts[i - 1], texts[j - 1]);
    } else {
      marker = i == j ? i + 1 : i;
      return;
    }
  }
}

void sort_strings(vec_view<std::string> texts) {
  // Recursion on the smaller part only, so the depth stays logarithmic.
  while (texts.size() > 1) {
    int q = 1;
    // Both parts are non-empty here, so each pass shortens the stretch and the loop ends. Five
    // texts with q = 3 split into two and three.
    partition(texts, q);
    vec_view<std::string> left(texts.data(), q - 1, texts.stride());
    vec_view<std::string> right(texts.data() + (q - 1) * texts.stride(), texts.size() - q + 1,
                                texts.stride());
    if (left.size() < right.size()) {
      sort_strings(left);
      texts = right;
    } else {
      sort_strings(right);
      texts = left;
    }
  }
}

// ----------------------------------------------------------------------------
// Cubic splines
// ----------------------------------------------------------------------------

void spline(vec_view<const float> x, vec_view<const float> y, int n, float yp1, float ypn,
            vec_view<float> y2) {
  n = clamp_count(n, std::min({x.size(), y.size(), y2.size()}));
  auto X = [&](int i) { return x[i - 1]; };
  auto Y = [&](int i) { return y[i - 1]; };
  auto Y2 = [&](int i) -> float& { return y2[i - 1]; };
  bool degenerate = n < 2;
  // Neighbouring abscissae are divided by their difference below, so equal ones must be caught
  // first.
  for (int i = 1; i < n && !degenerate; ++i) degenerate = X(i + 1) == X(i);
  if (degenerate) {
    for (int i = 1; i <= n; ++i) Y2(i) = 0.0f;
    detail::set_error(n < 2 ? " SPLINE: fewer than two points, second derivatives set to zero"
                            : " SPLINE: coincident abscissae, second derivatives set to zero");
    return;
  }
  std::vector<float> u(static_cast<std::size_t>(n + 1));
  // An end slope above 0.99e30 is a flag for a natural end with zero second derivative; any other
  // value is imposed as the slope there.
  if (yp1 > 0.99e30f) {
    Y2(1) = 0.0f;
    u[1] = 0.0f;
  } else {
    Y2(1) = -0.5f;
    u[1] = (3.0f / (X(2) - X(1))) * ((Y(2) - Y(1)) / (X(2) - X(1)) - yp1);
  }
  // Forward elimination of the tridiagonal system. Until the back substitution, y2 holds the
  // elimination factors and u the reduced right-hand side.
  for (int i = 2; i <= n - 1; ++i) {
    const float sig = (X(i) - X(i - 1)) / (X(i + 1) - X(i - 1));
    const float p = sig * Y2(i - 1) + 2.0f;
    Y2(i) = (sig - 1.0f) / p;
    u[i] = (6.0f * ((Y(i + 1) - Y(i)) / (X(i + 1) - X(i)) - (Y(i) - Y(i - 1)) / (X(i) - X(i - 1))) /
                (X(i + 1) - X(i - 1)) -
            sig * u[i - 1]) /
           p;
  }
  float qn = 0.0f, un = 0.0f;
  if (!(ypn > 0.99e30f)) {
    qn = 0.5f;
    un = (3.0f / (X(n) - X(n - 1))) * (ypn - (Y(n) - Y(n - 1)) / (X(n) - X(n - 1)));
  }
  Y2(n) = (un - qn * u[n - 1]) / (qn * Y2(n - 1) + 1.0f);
  // Must run downwards, as each step needs the finished value above it. For x = 0, 1, 2 and y = 0,
  // 1, 0 with natural ends, the sweep leaves Y2(2) = -0.25 and u[2] = -3, and this loop gives 0,
  // -3, 0.
  for (int k = n - 1; k >= 1; --k) Y2(k) = Y2(k) * Y2(k + 1) + u[k];
}

void splint(vec_view<const float> xa, vec_view<const float> ya, vec_view<const float> y2a, int n,
            float x, float& y) {
  n = clamp_count(n, std::min({xa.size(), ya.size(), y2a.size()}));
  if (n < 1) {
    y = 0.0f;
    detail::set_error(" SPLINT: empty table");
    return;
  }
  // Bisection, which needs xa in ascending order. An argument outside the table ends in the first
  // or last interval, whose cubic is then extrapolated.
  int klo = 1, khi = n;
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (xa[k - 1] > x)
      khi = k;
    else
      klo = k;
  }
  const float h = xa[khi - 1] - xa[klo - 1];
  // A table with one point also arrives here, since klo and khi are both 1: y takes that point's
  // value and the error is set.
  if (h == 0.0f) {
    y = x >= xa[khi - 1] ? ya[khi - 1] : ya[klo - 1];
    detail::set_error(" SPLINT: coincident abscissae bracket the argument");
    return;
  }
  // The weights a and b add up to 1, and at a knot the cubic terms vanish, so the tabulated value
  // comes back. In the three-point example above, x = 0.5 gives 0.5 + 0.1875 = 0.6875.
  const float a = (xa[khi - 1] - x) / h;
  const float b = (x - xa[klo - 1]) / h;
  y = a * ya[klo - 1] + b * ya[khi - 1] +
      ((a * a * a - a) * y2a[klo - 1] + (b * b * b - b) * y2a[khi - 1]) * (h * h) * 0.16666667f;
}

// ----------------------------------------------------------------------------
// Exchanges
// ----------------------------------------------------------------------------

void swap_i(int& a, int& b) { std::swap(a, b); }
void swap_r(float& a, float& b) { std::swap(a, b); }
void swap_c(complex_sp& a, complex_sp& b) { std::swap(a, b); }

namespace {

// Through a temporary, so that overlapping views behave as whole-array copies.
template <class T>
void swap_vectors(vec_view<T> a, vec_view<T> b) {
  // Only the common length is exchanged; elements of the longer view beyond it keep their values.
  const int n = std::min(a.size(), b.size());
  std::vector<T> t(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = a[i];
  for (int i = 0; i < n; ++i) a[i] = b[i];
  for (int i = 0; i < n; ++i) b[i] = t[static_cast<std::size_t>(i)];
}

template <class T>
void swap_matrices(mat_view<T> a, mat_view<T> b) {
  // Only the common upper-left block is exchanged: a 3 x 4 and a 2 x 5 view trade their first 2
  // rows and 4 columns.
  const int r = std::min(a.rows(), b.rows()), c = std::min(a.cols(), b.cols());
  matrix<T> t(r, c);
  for (int j = 0; j < c; ++j)
    for (int i = 0; i < r; ++i) t(i, j) = a(i, j);
  for (int j = 0; j < c; ++j)
    for (int i = 0; i < r; ++i) a(i, j) = b(i, j);
  for (int j = 0; j < c; ++j)
    for (int i = 0; i < r; ++i) b(i, j) = t(i, j);
}

}  // namespace

void swap_iv(vec_view<int> a, vec_view<int> b) { swap_vectors(a, b); }
void swap_rv(vec_view<float> a, vec_view<float> b) { swap_vectors(a, b); }
void swap_cv(vec_view<complex_sp> a, vec_view<complex_sp> b) { swap_vectors(a, b); }
void swap_im(mat_view<int> a, mat_view<int> b) { swap_matrices(a, b); }
void swap_rm(mat_view<float> a, mat_view<float> b) { swap_matrices(a, b); }
void swap_cm(mat_view<complex_sp> a, mat_view<complex_sp> b) { swap_matrices(a, b); }

void masked_swap_r(float& a, float& b, bool mask) {
  if (mask) std::swap(a, b);
}

void masked_swap_rv(vec_view<float> a, vec_view<float> b, vec_view<const bool> mask) {
  // The mask limits the length too: elements it does not reach are left alone.
  const int n = std::min({a.size(), b.size(), mask.size()});
  for (int i = 0; i < n; ++i)
    if (mask[i]) std::swap(a[i], b[i]);
}

// Exchanges in place, element by element, without the temporary copy that swap_matrices takes.
void masked_swap_rm(mat_view<float> a, mat_view<float> b, mat_view<const bool> mask) {
  const int r = std::min({a.rows(), b.rows(), mask.rows()});
  const int c = std::min({a.cols(), b.cols(), mask.cols()});
  for (int j = 0; j < c; ++j)
    for (int i = 0; i < r; ++i)
      if (mask(i, j)) std::swap(a(i, j), b(i, j));
}

}  // namespace math_gen
