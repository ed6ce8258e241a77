// math_gen: general mathematics of Tesslib.
//
//   * degree trigonometry, Bessel J0/J1, factorial, gcd/lcm, negligible tests,
//     overflow-safe hypotenuse, quadrant angle;
//   * small vector/matrix predicates (collinearity, equality, integer tests),
//     extreme-element location, bisection search, reduction to the cell,
//     outer product and trace;
//   * LU decomposition, inverses and determinants; SVD, rank and linear
//     dependence; symmetric/Hermitian eigenvalues; index and text sorts,
//     cubic splines and exchanges.
//
// ---------------------------------------------------------------------------
// Array conventions (every caller of the library uses these)
// ---------------------------------------------------------------------------
//  * Vectors are passed as `vec_view<T>` (mutable) or `vec_view<const T>`
//    (read only): a pointer, a length and a stride in elements.  A view is made
//    implicitly from any contiguous range (std::vector, std::array, std::span,
//    a C array), and a read-only view also from a braced list that lives for
//    the call, e.g. `equal_vector_r({0.f, 1.f}, v, 2)`.  A strided view (a row
//    of a column-major matrix, every other element, ...) is made with
//    `vec_view<T>(ptr, size, stride)` or with `mat_view::row`/`col`.
//  * Matrices are passed as `mat_view<T>`: a pointer, rows, columns, a row
//    stride and a column stride, so that element (i, j) (0-based) is
//    `data[i*row_stride + j*col_stride]`.  Storage order is the caller's:
//      - `mat_view<T>::col_major(p, rows, cols, ld)` is the Fortran layout
//        a(ld, *) and lets a routine work on the leading rows x cols block of
//        a larger allocated array (e.g. the leading n x n block of 500 x 500);
//      - nested `std::array<std::array<T, C>, R>` and C arrays `T[R][C]`
//        convert implicitly (row-major, a[i][j] is element (i, j)); this is the
//        natural form of the 3x3 rotations and metrics;
//      - `matrix<T>` below is the owning column-major matrix returned by
//        `outerprod` and used for work arrays; it converts to a view.
//    A routine reads the extents it needs from the view; where an interface
//    has an explicit order n only the leading n components or n x n block are
//    used.  A count larger than the view it applies to is limited to the
//    view's extent, so no routine reads or writes outside what it is given.
//  * Element accessors of the views are 0-based (`v[i]`, `m(i, j)`), but every
//    index that is a *value* of an interface (imaxloc, locate, the LU
//    interchange vector, sort indices, partition markers) counts from 1, with
//    0 meaning "none" or "before the first element".
//  * Complex values are `complex_sp` (std::complex<float>: two 32-bit reals,
//    real part first).  "Real" is float unless a name ends in `_dp`.
//  * Optional arguments are `std::optional<...>` defaulting to `std::nullopt`;
//    an absent optional argument is never written.
//  * Generic names (cosd, locate, determinant, ...) are C++ overloads on the
//    argument types; the suffixed members (_sp/_dp, _i/_r/_c) exist as well.
//
// Module state: `err_mathgen` / `err_mathgen_mess` (150 characters, blank
// padded; zero-filled until the first `init_err_mathgen`) and the process-wide
// comparison tolerance `math_gen_tolerance` (1.0E-5 at start).  A caller that
// changes the tolerance restores it with `set_epsg_default`.  None of this is
// re-entrant.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace math_gen {

using complex_sp = std::complex<float>;

// ----------------------------------------------------------------------------
// Views and the owning matrix
// ----------------------------------------------------------------------------

template <class From, class To>
concept array_convertible = std::is_convertible_v<From (*)[], To (*)[]>;

// Strided view of a one-dimensional array.
template <class T>
class vec_view {
 public:
  using element_type = T;
  using value_type = std::remove_cv_t<T>;

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_cv_t<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;
    iterator() = default;
    iterator(T* p, std::ptrdiff_t s, int i) : p_(p), s_(s), i_(i) {}
    T& operator*() const { return p_[i_ * s_]; }
    iterator& operator++() { ++i_; return *this; }
    iterator operator++(int) { iterator t = *this; ++i_; return t; }
    bool operator==(const iterator& o) const { return p_ == o.p_ && i_ == o.i_; }
   private:
    T* p_ = nullptr;
    std::ptrdiff_t s_ = 1;
    int i_ = 0;
  };

  constexpr vec_view() noexcept = default;
  constexpr vec_view(T* data, int size, std::ptrdiff_t stride = 1) noexcept
      : p_(data), n_(size < 0 ? 0 : size), s_(stride) {}

  // Any contiguous sized range of compatible elements (vector, array, span, T[N]).
  template <class R>
    requires(!std::is_same_v<std::remove_cvref_t<R>, vec_view> &&
             std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
             array_convertible<std::remove_reference_t<std::ranges::range_reference_t<R>>, T> &&
             (std::ranges::borrowed_range<R> || std::is_const_v<T>))
  constexpr vec_view(R&& r) noexcept  // NOLINT(google-explicit-constructor)
      : p_(std::ranges::data(r)), n_(static_cast<int>(std::ranges::size(r))), s_(1) {}

  // A braced list, valid for the duration of the call it is passed to (never
  // keep such a view beyond that call).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
  constexpr vec_view(std::initializer_list<value_type> il) noexcept
    requires std::is_const_v<T>
      : p_(il.begin()), n_(static_cast<int>(il.size())), s_(1) {}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

  template <class U>
    requires(!std::is_same_v<U, T> && array_convertible<U, T>)
  constexpr vec_view(const vec_view<U>& o) noexcept  // NOLINT(google-explicit-constructor)
      : p_(o.data()), n_(o.size()), s_(o.stride()) {}

  constexpr T* data() const noexcept { return p_; }
  constexpr int size() const noexcept { return n_; }
  constexpr bool empty() const noexcept { return n_ == 0; }
  constexpr std::ptrdiff_t stride() const noexcept { return s_; }
  constexpr T& operator[](int i) const noexcept { return p_[i * s_]; }
  // The first n elements (n limited to the size).
  constexpr vec_view head(int n) const noexcept {
    return vec_view(p_, n < n_ ? n : n_, s_);
  }
  iterator begin() const { return iterator(p_, s_, 0); }
  iterator end() const { return iterator(p_, s_, n_); }

 private:
  T* p_ = nullptr;
  int n_ = 0;
  std::ptrdiff_t s_ = 1;
};

template <class T> class matrix;

// View of a two-dimensional array with arbitrary strides.
template <class T>
class mat_view {
 public:
  using element_type = T;
  using value_type = std::remove_cv_t<T>;

  constexpr mat_view() noexcept = default;
  constexpr mat_view(T* data, int rows, int cols, std::ptrdiff_t row_stride,
                     std::ptrdiff_t col_stride) noexcept
      : p_(data), r_(rows < 0 ? 0 : rows), c_(cols < 0 ? 0 : cols), rs_(row_stride),
        cs_(col_stride) {}

  // Fortran layout a(ld, *): the leading rows x cols block, ld >= rows.
  static constexpr mat_view col_major(T* data, int rows, int cols, int ld = -1) noexcept {
    return mat_view(data, rows, cols, 1, ld < 0 ? rows : ld);
  }
  // C layout a[rows][ld]: the leading rows x cols block, ld >= cols.
  static constexpr mat_view row_major(T* data, int rows, int cols, int ld = -1) noexcept {
    return mat_view(data, rows, cols, ld < 0 ? cols : ld, 1);
  }

  // Nested std::array, row-major: a[i][j] is element (i, j).
  template <class U, std::size_t C, std::size_t R>
    requires array_convertible<U, T>
  constexpr mat_view(std::array<std::array<U, C>, R>& a) noexcept  // NOLINT
      : mat_view(R ? a[0].data() : nullptr, static_cast<int>(R), static_cast<int>(C),
                 static_cast<std::ptrdiff_t>(C), 1) {
    static_assert(sizeof(std::array<std::array<U, C>, R>) == R * C * sizeof(U));
  }
  template <class U, std::size_t C, std::size_t R>
    requires(std::is_const_v<T> && array_convertible<const U, T>)
  constexpr mat_view(const std::array<std::array<U, C>, R>& a) noexcept  // NOLINT
      : mat_view(R ? a[0].data() : nullptr, static_cast<int>(R), static_cast<int>(C),
                 static_cast<std::ptrdiff_t>(C), 1) {
    static_assert(sizeof(std::array<std::array<U, C>, R>) == R * C * sizeof(U));
  }
  // C array U[R][C], row-major.
  template <class U, std::size_t R, std::size_t C>
    requires array_convertible<U, T>
  constexpr mat_view(U (&a)[R][C]) noexcept  // NOLINT
      : mat_view(&a[0][0], static_cast<int>(R), static_cast<int>(C),
                 static_cast<std::ptrdiff_t>(C), 1) {}

  template <class U>
    requires(!std::is_same_v<U, T> && array_convertible<U, T>)
  constexpr mat_view(const mat_view<U>& o) noexcept  // NOLINT
      : p_(o.data()), r_(o.rows()), c_(o.cols()), rs_(o.row_stride()), cs_(o.col_stride()) {}

  constexpr T* data() const noexcept { return p_; }
  constexpr int rows() const noexcept { return r_; }
  constexpr int cols() const noexcept { return c_; }
  constexpr bool empty() const noexcept { return r_ == 0 || c_ == 0; }
  constexpr std::ptrdiff_t row_stride() const noexcept { return rs_; }
  constexpr std::ptrdiff_t col_stride() const noexcept { return cs_; }
  constexpr T& operator()(int i, int j) const noexcept { return p_[i * rs_ + j * cs_]; }
  constexpr vec_view<T> row(int i) const noexcept { return vec_view<T>(p_ + i * rs_, c_, cs_); }
  constexpr vec_view<T> col(int j) const noexcept { return vec_view<T>(p_ + j * cs_, r_, rs_); }
  // The leading rows x cols block (limited to the extents).
  constexpr mat_view block(int rows, int cols) const noexcept {
    return mat_view(p_, rows < r_ ? rows : r_, cols < c_ ? cols : c_, rs_, cs_);
  }

 private:
  T* p_ = nullptr;
  int r_ = 0;
  int c_ = 0;
  std::ptrdiff_t rs_ = 1;
  std::ptrdiff_t cs_ = 1;
};

// Owning matrix, column-major, zero-initialised.
template <class T>
class matrix {
 public:
  matrix() = default;
  matrix(int rows, int cols, T init = T{})
      : r_(rows < 0 ? 0 : rows), c_(cols < 0 ? 0 : cols),
        d_(static_cast<std::size_t>(r_) * static_cast<std::size_t>(c_), init) {}
  // Row by row: matrix<float>{{4, 7}, {2, 6}}.  Short rows are zero-filled.
  matrix(std::initializer_list<std::initializer_list<T>> rows_list) {
    r_ = static_cast<int>(rows_list.size());
    c_ = 0;
    for (const auto& r : rows_list) c_ = std::max(c_, static_cast<int>(r.size()));
    d_.assign(static_cast<std::size_t>(r_) * static_cast<std::size_t>(c_), T{});
    int i = 0;
    for (const auto& r : rows_list) {
      int j = 0;
      for (const T& x : r) (*this)(i, j++) = x;
      ++i;
    }
  }
  int rows() const noexcept { return r_; }
  int cols() const noexcept { return c_; }
  T* data() noexcept { return d_.data(); }
  const T* data() const noexcept { return d_.data(); }
  T& operator()(int i, int j) noexcept { return d_[static_cast<std::size_t>(i + j * r_)]; }
  const T& operator()(int i, int j) const noexcept {
    return d_[static_cast<std::size_t>(i + j * r_)];
  }
  mat_view<T> view() noexcept { return mat_view<T>::col_major(d_.data(), r_, c_, r_); }
  mat_view<const T> view() const noexcept {
    return mat_view<const T>::col_major(d_.data(), r_, c_, r_);
  }
  operator mat_view<T>() noexcept { return view(); }              // NOLINT
  operator mat_view<const T>() const noexcept { return view(); }  // NOLINT

 private:
  int r_ = 0;
  int c_ = 0;
  std::vector<T> d_;
};

// ----------------------------------------------------------------------------
// Module state
// ----------------------------------------------------------------------------

extern bool err_mathgen;
extern std::string err_mathgen_mess;  // 150 characters
extern float math_gen_tolerance;      // 1.0E-5 at start

inline constexpr std::size_t err_mathgen_mess_len = 150;

void init_err_mathgen();
void set_epsg(float eps);
void set_epsg_default();

// ----------------------------------------------------------------------------
// Degree trigonometry (inline: these run in the innermost loops)
// ----------------------------------------------------------------------------

inline constexpr double deg_to_rad = 0.017453292519943295;  // pi/180
inline constexpr double rad_to_deg = 57.29577951308232;     // 180/pi

inline float cosd_sp(float x) noexcept {
  return static_cast<float>(std::cos(static_cast<double>(x) * deg_to_rad));
}
inline float sind_sp(float x) noexcept {
  return static_cast<float>(std::sin(static_cast<double>(x) * deg_to_rad));
}
inline float tand_sp(float x) noexcept {
  return static_cast<float>(std::tan(static_cast<double>(x) * deg_to_rad));
}
inline double cosd_dp(double x) noexcept { return std::cos(x * deg_to_rad); }
inline double sind_dp(double x) noexcept { return std::sin(x * deg_to_rad); }
inline double tand_dp(double x) noexcept { return std::tan(x * deg_to_rad); }

// |x| > 1 gives 0 (x > 0) or 180 (otherwise).
inline float acosd_sp(float x) noexcept {
  if (std::fabs(x) > 1.0f) return x > 0.0f ? 0.0f : 180.0f;
  return static_cast<float>(std::acos(static_cast<double>(x)) * rad_to_deg);
}
inline double acosd_dp(double x) noexcept {
  if (std::fabs(x) > 1.0) return x > 0.0 ? 0.0 : 180.0;
  return std::acos(x) * rad_to_deg;
}
// |x| > 1 gives 90 (x > 0) or -90 (otherwise).
inline float asind_sp(float x) noexcept {
  if (std::fabs(x) > 1.0f) return x > 0.0f ? 90.0f : -90.0f;
  return static_cast<float>(std::asin(static_cast<double>(x)) * rad_to_deg);
}
inline double asind_dp(double x) noexcept {
  if (std::fabs(x) > 1.0) return x > 0.0 ? 90.0 : -90.0;
  return std::asin(x) * rad_to_deg;
}
// The radian value is rounded to 32 bits before conversion to degrees.
inline float atand_sp(float x) noexcept {
  const float r = static_cast<float>(std::atan(static_cast<double>(x)));
  return static_cast<float>(static_cast<double>(r) * rad_to_deg);
}
inline double atand_dp(double x) noexcept { return std::atan(x) * rad_to_deg; }
inline float atan2d_sp(float y, float x) noexcept {
  const float r = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
  return static_cast<float>(static_cast<double>(r) * rad_to_deg);
}
inline double atan2d_dp(double y, double x) noexcept { return std::atan2(y, x) * rad_to_deg; }

inline float cosd(float x) noexcept { return cosd_sp(x); }
inline double cosd(double x) noexcept { return cosd_dp(x); }
inline float sind(float x) noexcept { return sind_sp(x); }
inline double sind(double x) noexcept { return sind_dp(x); }
inline float tand(float x) noexcept { return tand_sp(x); }
inline double tand(double x) noexcept { return tand_dp(x); }
inline float acosd(float x) noexcept { return acosd_sp(x); }
inline double acosd(double x) noexcept { return acosd_dp(x); }
inline float asind(float x) noexcept { return asind_sp(x); }
inline double asind(double x) noexcept { return asind_dp(x); }
inline float atand(float x) noexcept { return atand_sp(x); }
inline double atand(double x) noexcept { return atand_dp(x); }
inline float atan2d(float y, float x) noexcept { return atan2d_sp(y, x); }
inline double atan2d(double y, double x) noexcept { return atan2d_dp(y, x); }

// ----------------------------------------------------------------------------
// Scalar functions
// ----------------------------------------------------------------------------

float bessj0(float x);
float bessj1(float x);

// |n|! (n = 0 gives 1).  |n| > 12 does not fit 32 bits: the result is then 0
// and the error pair is set.
int factorial(int n);
// Greatest common divisor of |a| and |b|; pgcd(a, 0) = |a|, pgcd(0, 0) = 0.
// The one value that does not fit 32 bits, 2^31 (arguments 0 and -2^31),
// is returned as its two's-complement image -2^31.
int pgcd(int a, int b);
// Least common multiple; the larger argument when the smaller is <= 1.
// A multiple beyond the 32-bit range gives 0.
int ppcm(int a, int b);

// True unless |x| exceeds math_gen_tolerance.
bool negligibler(float x);
bool negligiblec(complex_sp z);
inline bool negligible(float x) { return negligibler(x); }
inline bool negligible(complex_sp z) { return negligiblec(z); }

float pythag_sp(float a, float b);
double pythag_dp(double a, double b);
inline float pythag(float a, float b) { return pythag_sp(a, b); }
inline double pythag(double a, double b) { return pythag_dp(a, b); }

// Angle of (x, y) from the positive x axis, in (-pi, pi]; in degrees when a
// unit flag (any text) is given.
void rtan_sp(float y, float x, float& angle,
             std::optional<std::string_view> unit = std::nullopt);
void rtan_dp(double y, double x, double& angle,
             std::optional<std::string_view> unit = std::nullopt);
inline void rtan(float y, float x, float& angle,
                 std::optional<std::string_view> unit = std::nullopt) {
  rtan_sp(y, x, angle, unit);
}
inline void rtan(double y, double x, double& angle,
                 std::optional<std::string_view> unit = std::nullopt) {
  rtan_dp(y, x, angle, unit);
}

// ----------------------------------------------------------------------------
// Vector and matrix predicates and utilities
// ----------------------------------------------------------------------------

// a = c*b over the first n components.
bool co_linear_c(vec_view<const complex_sp> a, vec_view<const complex_sp> b, int n);
bool co_linear_i(vec_view<const int> a, vec_view<const int> b, int n);
bool co_linear_r(vec_view<const float> a, vec_view<const float> b, int n);
inline bool co_linear(vec_view<const complex_sp> a, vec_view<const complex_sp> b, int n) {
  return co_linear_c(a, b, n);
}
inline bool co_linear(vec_view<const int> a, vec_view<const int> b, int n) {
  return co_linear_i(a, b, n);
}
inline bool co_linear(vec_view<const float> a, vec_view<const float> b, int n) {
  return co_linear_r(a, b, n);
}

// Leading n x n blocks / first n components; n <= 0 gives true.
bool equal_matrix_i(mat_view<const int> a, mat_view<const int> b, int n);
bool equal_matrix_r(mat_view<const float> a, mat_view<const float> b, int n);
bool equal_vector_i(vec_view<const int> a, vec_view<const int> b, int n);
bool equal_vector_r(vec_view<const float> a, vec_view<const float> b, int n);
inline bool equal_matrix(mat_view<const int> a, mat_view<const int> b, int n) {
  return equal_matrix_i(a, b, n);
}
inline bool equal_matrix(mat_view<const float> a, mat_view<const float> b, int n) {
  return equal_matrix_r(a, b, n);
}
inline bool equal_vector(vec_view<const int> a, vec_view<const int> b, int n) {
  return equal_vector_i(a, b, n);
}
inline bool equal_vector(vec_view<const float> a, vec_view<const float> b, int n) {
  return equal_vector_r(a, b, n);
}

// 1-based index of the first largest / smallest element, 0 when none.
int imaxloc_i(vec_view<const int> v);
int imaxloc_r(vec_view<const float> v);
int iminloc_i(vec_view<const int> v);
int iminloc_r(vec_view<const float> v);
inline int imaxloc(vec_view<const int> v) { return imaxloc_i(v); }
inline int imaxloc(vec_view<const float> v) { return imaxloc_r(v); }
inline int iminloc(vec_view<const int> v) { return iminloc_i(v); }
inline int iminloc(vec_view<const float> v) { return iminloc_r(v); }

// Bisection in xx(1..n), ascending or descending; j in 0..n with
// xx(j) < x <= xx(j+1) for an ascending table.
int locate_i(vec_view<const int> xx, int n, int x);
int locate_r(vec_view<const float> xx, int n, float x);
inline int locate(vec_view<const int> xx, int n, int x) { return locate_i(xx, n, x); }
inline int locate(vec_view<const float> xx, int n, float x) { return locate_r(xx, n, x); }

// Each component v - aint(v) with v = u + 10, in 32-bit arithmetic: the
// fractional coordinate in [0, 1) for components above -10.  The fixed-size
// form returns a std::array and allocates nothing.
namespace detail {
inline float modulo_lat_one(float u) noexcept {
  const float v = u + 10.0f;
  return v - std::trunc(v);
}
}  // namespace detail
std::vector<float> modulo_lat(vec_view<const float> u);
template <std::size_t N>
std::array<float, N> modulo_lat(const std::array<float, N>& u) noexcept {
  std::array<float, N> r{};
  for (std::size_t i = 0; i < N; ++i) r[i] = detail::modulo_lat_one(u[i]);
  return r;
}

// r(i, j) = a(i)*b(j).
matrix<double> outerprod_dp(vec_view<const double> a, vec_view<const double> b);
matrix<float> outerprod_sp(vec_view<const float> a, vec_view<const float> b);
inline matrix<double> outerprod(vec_view<const double> a, vec_view<const double> b) {
  return outerprod_dp(a, b);
}
inline matrix<float> outerprod(vec_view<const float> a, vec_view<const float> b) {
  return outerprod_sp(a, b);
}

// Sum of a(i, i), i = 1..min(rows, cols); 0 for an empty matrix.
complex_sp traza_c(mat_view<const complex_sp> a);
int traza_i(mat_view<const int> a);
float traza_r(mat_view<const float> a);
inline complex_sp traza(mat_view<const complex_sp> a) { return traza_c(a); }
inline int traza(mat_view<const int> a) { return traza_i(a); }
inline float traza(mat_view<const float> a) { return traza_r(a); }

// Every element within math_gen_tolerance of its nearest integer (halves away
// from zero); an empty array gives true.
bool zbelongn(float x);
bool zbelongv(vec_view<const float> v);
bool zbelongm(mat_view<const float> a);
inline bool zbelong(float x) { return zbelongn(x); }
inline bool zbelong(vec_view<const float> v) { return zbelongv(v); }
inline bool zbelong(mat_view<const float> a) { return zbelongm(a); }

// ----------------------------------------------------------------------------
// Determinants, inverses and LU decomposition (32-bit reals)
// ----------------------------------------------------------------------------
// These report through their own singular flag or a zero determinant, except
// matinv, which has no flag and sets the error pair on a zero pivot.

// LU decomposition with partial pivoting and implicit row scaling of the
// n x n matrix a (n = rows).  d = +-1, the parity of the interchanges; indx(j)
// (1-based) is the row exchanged with row j at step j.  A row within 1.0E-20
// of zero gives singular with a untouched; a pivot within 1.0E-20 gives
// singular, that pivot set to 1.0E-20 and a partial decomposition.
void lu_decomp(mat_view<float> a, float& d, bool& singular,
               std::optional<vec_view<int>> indx = std::nullopt);
// Solves the system whose LU form lu_decomp left in a; b is the right-hand
// side in, the solution out.
void lu_backsub(mat_view<const float> a, vec_view<const int> indx, vec_view<float> b);
// b = inverse of a (b may be the same storage as a).  a is decomposed after
// scaling by the power of two that puts its largest element in [1, 2), so
// the thresholds of lu_decomp and |det| <= 1.0E-30 judge singularity
// relative to the matrix's scale; b then holds the LU work matrix of a, not
// an inverse.
void invert_matrix(mat_view<const float> a, mat_view<float> b, bool& singular,
                   std::optional<vec_view<int>> perm = std::nullopt);
// Determinant of the leading n x n block (0 when singular).
void determinant_r(mat_view<const float> a, int n, float& det);
// |det A|^2 of the leading n x n block, through the real 2n x 2n form of A.
void determinant_c(mat_view<const complex_sp> a, int n, float& det);
inline void determinant(mat_view<const float> a, int n, float& det) { determinant_r(a, n, det); }
inline void determinant(mat_view<const complex_sp> a, int n, float& det) {
  determinant_c(a, n, det);
}
// In-place Gauss-Jordan inversion with full pivoting of the leading n x n
// block.  It clears the error pair; when the largest remaining element is
// zero (a singular matrix) it sets the error pair and returns, leaving a
// partly eliminated (finite, but not an inverse).
void matinv(mat_view<float> a, int n);

// ----------------------------------------------------------------------------
// Singular values, rank and linear dependence
// ----------------------------------------------------------------------------
// All clear the error pair first.  svdcmp: A (m x n) becomes U, w the n
// singular values (>= 0, unsorted), V the n x n orthogonal matrix with
// A = U diag(w) V^T.  w.size() and both extents of V must be n.

void svdcmp_dp(mat_view<double> a, vec_view<double> w, mat_view<double> v);
void svdcmp_sp(mat_view<float> a, vec_view<float> w, mat_view<float> v);
// Number of singular values strictly above tol (0 after a failed SVD).
void rank_dp(mat_view<const double> a, double tol, int& rank);
void rank_sp(mat_view<const float> a, float tol, int& rank);
// dependent = a(1..na) is a combination of the nb used rows (na == mb) or of
// the mb used columns (na == nb) of b.  On any error it stays true.
void linear_dependentc(vec_view<const complex_sp> a, int na, mat_view<const complex_sp> b, int nb,
                       int mb, bool& dependent);
void linear_dependenti(vec_view<const int> a, int na, mat_view<const int> b, int nb, int mb,
                       bool& dependent);
void linear_dependentr(vec_view<const float> a, int na, mat_view<const float> b, int nb, int mb,
                       bool& dependent);

// ----------------------------------------------------------------------------
// Eigenvalues and eigenvectors (32-bit reals)
// ----------------------------------------------------------------------------
// Front ends: the whole eigenvalue vector is zeroed, then its first n
// elements receive the eigenvalues in descending order; when the eigenvector
// matrix is given, its column j is the unit eigenvector of eigenvalue j.
// After more than 40 QL sweeps on one eigenvalue the error pair is set but
// every result is still returned.  The matrix is reduced at unit scale (by
// the power of two that puts its largest element in [1, 2)), so that the
// thresholds of the building blocks below are relative to its norm.

void diagonalize_herm(mat_view<const complex_sp> a, int n, vec_view<float> eigenvalues,
                      std::optional<mat_view<complex_sp>> eigenvectors = std::nullopt);
void diagonalize_symm(mat_view<const float> a, int n, vec_view<float> eigenvalues,
                      std::optional<mat_view<float>> eigenvectors = std::nullopt);
// Householder tridiagonalisation: d the diagonal, e the subdiagonal with
// e(1) = 0 and e(i) linking rows i-1 and i.  tred2 leaves Q in a.
void tred1(mat_view<float> a, int n, vec_view<float> d, vec_view<float> e);
void tred2(mat_view<float> a, int n, vec_view<float> d, vec_view<float> e);
// Implicit QL: d the eigenvalues (unsorted); tqli2 rotates z (identity or the
// Q of tred2 on entry) into the eigenvectors.
void tqli1(vec_view<float> d, vec_view<float> e, int n);
void tqli2(vec_view<float> d, vec_view<float> e, int n, mat_view<float> z);
// Selection sort of d(1..n) descending; option 1 permutes the columns of v.
void eigsrt(vec_view<float> d, mat_view<float> v, int n, int option);

// ----------------------------------------------------------------------------
// Sorting, interpolation and exchanges
// ----------------------------------------------------------------------------

// Index sort: values(index(1)) <= values(index(2)) <= ... over the first n
// values (1-based indices, values not moved).  Clears the error pair; sets it
// when the 50-entry stack would overflow.
void sort_i(vec_view<const int> values, int n, vec_view<int> index);
void sort_r(vec_view<const float> values, int n, vec_view<int> index);
inline void sort(vec_view<const int> values, int n, vec_view<int> index) {
  sort_i(values, n, index);
}
inline void sort(vec_view<const float> values, int n, vec_view<int> index) {
  sort_r(values, n, index);
}
// In-place ascending sort of texts (byte values, shorter texts blank-padded).
void sort_strings(vec_view<std::string> texts);
// The splitting step of sort_strings; marker is 1-based.
void partition(vec_view<std::string> texts, int& marker);

// Second derivatives of the cubic spline through (x(i), y(i)), i = 1..n, with
// end slopes yp1 and ypn; a slope above 0.99E30 makes that end natural.
// Fewer than two points or two equal consecutive abscissae set the error pair
// and give y2 = 0 (linear interpolation).
void spline(vec_view<const float> x, vec_view<const float> y, int n, float yp1, float ypn,
            vec_view<float> y2);
// Spline value at x (extrapolated beyond the table).  Where the bracketing
// abscissae coincide (one-point table, duplicated end point) y is the nearer
// tabulated ordinate and the error pair is set; an empty table gives 0.
void splint(vec_view<const float> xa, vec_view<const float> ya, vec_view<const float> y2a, int n,
            float x, float& y);

void swap_i(int& a, int& b);
void swap_r(float& a, float& b);
void swap_c(complex_sp& a, complex_sp& b);
// Vectors and matrices of the same shape (only the common extent is touched).
void swap_iv(vec_view<int> a, vec_view<int> b);
void swap_rv(vec_view<float> a, vec_view<float> b);
void swap_cv(vec_view<complex_sp> a, vec_view<complex_sp> b);
void swap_im(mat_view<int> a, mat_view<int> b);
void swap_rm(mat_view<float> a, mat_view<float> b);
void swap_cm(mat_view<complex_sp> a, mat_view<complex_sp> b);
void masked_swap_r(float& a, float& b, bool mask);
void masked_swap_rv(vec_view<float> a, vec_view<float> b, vec_view<const bool> mask);
void masked_swap_rm(mat_view<float> a, mat_view<float> b, mat_view<const bool> mask);

}  // namespace math_gen
