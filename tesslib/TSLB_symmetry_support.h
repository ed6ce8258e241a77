// Internal helpers of crystallographic_symmetry (not part of its interface):
// the error setter, fixed-text handling and the few services of the
// numerical and text utilities that the module calls, gathered in one place.
#pragma once

#include <array>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "TSLB_symmetry.h"
#include "fortio_text.h"

namespace crystallographic_symmetry::detail {

inline constexpr std::size_t mess_len = 150;

// ---------------------------------------------------------------- texts
using fortio::adjustl;
using fortio::fixlen;
using fortio::len_trim;
using fortio::trim_view;

// Output-text rule of the module: keep the caller's length, or take the
// natural length when the text is empty on entry.
inline void put_text(std::string& dst, std::string_view src) { fortio::assign_out(dst, src); }
template <std::size_t N>
void put_text(fortio::fixed_chars<N>& dst, std::string_view src) {
  fortio::assign_out(dst, src);
}
// dst = fixlen(src, n), without a text in between.
template <std::size_t N>
void put_fixlen(fortio::fixed_chars<N>& dst, std::string_view src, std::size_t n) {
  dst.assign(src.substr(0, std::min(src.size(), n)));
  dst.resize(n, ' ');
}
// The text of a lattice kind (centring_text_of before its padding to 51).
std::string_view centring_text_view(int lattice_code);
// A routine that writes a std::string output text, run on a record's text:
// the text as it is goes in (its length is the output's), the result comes
// back into the record.
template <std::size_t N, class Write>
void write_through(fortio::fixed_chars<N>& dst, Write write) {
  std::string t(dst.view());
  write(t);
  dst = t;
}

// Sets the error pair.
inline void set_error(std::string_view message) {
  err_symm = true;
  err_symm_mess = fixlen(message, mess_len);
}

// The module lattice state and the error pair, kept while work that changes
// them runs and put back when the keeper goes out of scope.
class kept_module_state {
 public:
  kept_module_state()
      : kind_(lattice_kind), count_(lattice_count), chr_(lattice_char), vectors_(lattice_vectors),
        err_(err_symm), mess_(err_symm_mess) {}
  ~kept_module_state() {
    lattice_kind = kind_;
    lattice_count = count_;
    lattice_char = chr_;
    lattice_vectors = vectors_;
    err_symm = err_;
    err_symm_mess = mess_;
  }
  kept_module_state(const kept_module_state&) = delete;
  kept_module_state& operator=(const kept_module_state&) = delete;

 private:
  int kind_, count_;
  std::string chr_;
  std::array<rvec3, max_lattice_points> vectors_;
  bool err_;
  std::string mess_;
};

// Refuses a count larger than the extent of an array; true when refused.
bool count_exceeds(long count, std::size_t extent, std::string_view routine);

// ------------------------------------------------------------ numbers
// Nearest integer, halves away from zero.
inline int nint(double v) { return static_cast<int>(std::lround(v)); }

inline imat3 matmul(const imat3& a, const imat3& b) {
  imat3 c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}
rvec3 matvec(const imat3& a, const rvec3& v);
inline bool is_identity(const imat3& r) {
  return r == imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}
inline bool is_minus_identity(const imat3& r) {
  return r == imat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
}
inline bool is_zero(const imat3& r) { return r == imat3{}; }
inline imat3 negated(imat3 r) {
  for (auto& row : r)
    for (auto& e : row) e = -e;
  return r;
}

// Services of math_gen / math_3d / string_utilities as the module uses them.
rvec3 modulo_lat(const rvec3& u);
bool zbelongv(const rvec3& v);
int determ_a_i(const imat3& a);
int traza_i(const imat3& a);
// Inverse of a real matrix; false (and b the adjugate) when singular.
bool matrix_inverse(const rmat3& a, rmat3& b);
void get_fraction_2dig(float v, std::string& text);
void get_fraction_1dig(float v, std::string& text);
// The x,y,z text of get_symsymbr; two_digits writes every fraction n/d up to
// 24/24 (5/12, 1/24, ...) where get_symsymbr has room for one digit only.
void symsymbr_text(const rmat3& rot, const rvec3& tr, std::string& text, bool two_digits);
// The texts of get_symsymbi and symsymbr_text at their natural length (kept
// per thread; valid until the next call from the thread).
std::string_view symsymbi_natural(const imat3& rot, const rvec3& tr);
std::string_view symsymbr_natural(const rmat3& rot, const rvec3& tr, bool two_digits);
// read_xsym(text, 1, rot, &tr) and then init_err_symm(): the results (and the
// sign read_xsym keeps between calls) of texts read before are remembered.
void read_xsym_kept(std::string_view text, imat3& rot, rvec3& tr);
// symsymbr_natural of a matrix of whole numbers.
std::string_view symsymbr_natural(const imat3& rot, const rvec3& tr, bool two_digits);
// That text in 40 characters (cut or blank-padded).
void symsymbr_text40(const imat3& rot, const rvec3& tr, bool two_digits, text40& out);

// ------------------------------------------- operators in twelfths
// An operator with its translation in twelfths of the cell edges.
struct seitz_op {
  imat3 r{};
  std::array<int, 3> t{};
  bool operator==(const seitz_op&) const = default;
};
inline int mod12(int k) {
  const int m = k % 12;
  return m < 0 ? m + 12 : m;
}
inline std::array<int, 3> twelfths(const rvec3& v) {
  return {nint(12.0 * v[0]), nint(12.0 * v[1]), nint(12.0 * v[2])};
}
// Product a*b with the translation reduced modulo 12.
inline seitz_op seitz_product(const seitz_op& a, const seitz_op& b) {
  seitz_op c;
  c.r = matmul(a.r, b.r);
  for (std::size_t i = 0; i < 3; ++i)
    c.t[i] = mod12(a.t[i] + a.r[i][0] * b.t[0] + a.r[i][1] * b.t[1] + a.r[i][2] * b.t[2]);
  return c;
}
// Centring reduction of a translation (0..11) by lattice code 1..8 (P A B C
// I R F Z), and the lattice pattern test of a translation difference.
void centring_reduce(std::array<int, 3>& t, int lattice_code);
bool lattice_pattern(const std::array<int, 3>& u, int lattice_code);
// True when b is k, or has k's rotation with a translation sum or
// difference that matches the lattice pattern.
bool seitz_match(const seitz_op& k, const seitz_op& b, int lattice_code);
// True when b is already in list (equal, or the same rotation with a
// translation sum or difference that matches the lattice pattern).
bool seitz_present(const seitz_op& b, const std::vector<seitz_op>& list, int lattice_code);
// Completes list to a group by sweeps of products (i <= j); false when more
// than capacity operators would be needed.
bool seitz_closure(std::vector<seitz_op>& list, int lattice_code, std::size_t capacity);
// When the list holds -1, moves a set of coset representatives modulo -1 to
// the front (list order kept among them and among the rest) and returns their
// number; returns the list size when there is no -1. inv receives the index
// of the first -1 (or -1).
int coset_representatives(std::vector<seitz_op>& list, int lattice_code, int& inv);
// The first -1 of list, with its translation, if there is one.
std::optional<seitz_op> first_minus_identity(const std::vector<seitz_op>& list);
// A centre the generators left open (centre_code 1) decided by a -1 the
// closure reached: code 2 when it is at the origin, else code 0 with the
// centre at half its translation. Nothing changes without a -1 or when the
// centre was already decided.
void centre_from_minus_identity(const std::optional<seitz_op>& minus_one, int& centre_code,
                                rvec3& centre);

// Free-format (list-directed) read of one integer from a text; false when
// the read fails.
bool read_free_int(std::string_view text, int& value);

// The rotation and phase of a magnetic operator text, decoded from work's
// character first (1-based) on; text is the caller's, named in the messages.
void decode_msymm(std::string_view work, int first, std::string_view text, imat3& rot, int& phase);

// The Wyckoff orbits of representatives 1..n (at most 26) under group, as
// wyckoff_orbit writes them, into the group's Wyckoff record (count of
// orbits, texts, numbers of positions and multiplicities); the operators are
// prepared once for all of them.
void fill_orbits(spacegroup_type& group, int n, const std::function<std::string_view(int)>& representative);

// The listing of write_wyckoff, the positions first put in order of their
// number of representative coordinates when sort is true.
void write_wyckoff_listing(const wyckoff_type& wyckoff, std::string_view symbol, int unit, bool sort);

}  // namespace crystallographic_symmetry::detail
