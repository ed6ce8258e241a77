// crystallographic_symmetry: lattice kinds, centring vectors, lattice state.
#include <algorithm>
#include <limits>

#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

// Holds the current lattice as shared module state and works out centring vectors and lattice
// letters. latsym turns a symbol into this state, and callers must run it before they ask
// lattice_trans about Z, the one letter whose vectors come from here and not from the constant
// table. The closing functions leave this state alone: get_centring_vectors completes a set of
// generators in the caller's array, and the two type functions then name such a set with one
// letter.
int lattice_kind = 0;
std::string lattice_char(1, '\0');
std::array<rvec3, max_lattice_points> lattice_vectors{};
// Number of entries of lattice_vectors in use, the origin at index 0 included. It is 0 until
// latsym first runs, so readers must cope with that value.
int lattice_count = 0;

namespace {

// A position here plus 1 is the lattice code, and the same position indexes kinds. The two must
// keep the same order.
constexpr std::string_view letters = "PABCIRFZ";

// points counts the origin, but vectors leaves it out, so points - 1 entries are filled: F has 4
// points and 3 vectors.
struct kind_row {
  char letter;
  int points;
  std::array<rvec3, 3> vectors;
  const char* text;
};

const std::array<kind_row, 8> kinds{{
    {'P', 1, {}, "  P: { 000 }"},
    {'A', 2, {{{0.0f, 0.5f, 0.5f}}}, "  A: { 000;  0  1/2 1/2 }+"},
    {'B', 2, {{{0.5f, 0.0f, 0.5f}}}, "  B: { 000; 1/2  0  1/2 }+"},
    {'C', 2, {{{0.5f, 0.5f, 0.0f}}}, "  C: { 000; 1/2 1/2  0  }+"},
    {'I', 2, {{{0.5f, 0.5f, 0.5f}}}, "  I: { 000; 1/2 1/2 1/2 }+"},
    {'R', 3,
     {{{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}}},
     "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+"},
    {'F', 4, {{{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}}},
     "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+"},
    {'Z', 1, {}, "  Z: { 000;  Unconventional Z-centering vectors  }+"},
}};

// The letter found by the last scan of latsym; code 0 before any call.
char last_letter = '\0';

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Recognition of a centring vector: 0 none, else 1 A, 2 B, 3 C, 4 I, 5 R.
int recognise(const rvec3& v) {
  // Components in twelfths of the cell, so that halves and thirds become whole numbers: 2/3 1/3
  // 1/3 gives 8 4 4. The components are not reduced to the cell first, so -1/2 gives -6 and
  // matches nothing.
  static constexpr std::array<std::array<int, 3>, 6> table{
      {{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};
  std::array<int, 3> k{detail::nint(12.0f * v[0]), detail::nint(12.0f * v[1]),
                       detail::nint(12.0f * v[2])};
  // The last two rows are the two R vectors, and both yield 5.
  for (int e = 0; e < 6; ++e)
    if (k == table[static_cast<std::size_t>(e)]) return e < 5 ? e + 1 : 5;
  return 0;
}

// Writes the letter of the flags with the precedence F, R, I, C, B, A, P.
char letter_of_flags(std::array<bool, 6> f) {  // A B C I R F
  // Two of the face centrings imply the third, since A + B = (1/2, 1/2, 1), which is C modulo the
  // cell. Such a set is therefore F.
  if ((f[0] ? 1 : 0) + (f[1] ? 1 : 0) + (f[2] ? 1 : 0) >= 2) {
    f[5] = true;
    f[0] = f[1] = f[2] = f[3] = false;
  }
  char c = 'P';
  if (f[0]) c = 'A';
  if (f[1]) c = 'B';
  if (f[2]) c = 'C';
  if (f[3]) c = 'I';
  if (f[4]) c = 'R';
  if (f[5]) c = 'F';
  return c;
}

}  // namespace

std::string centring_text_of(int lattice_code) { return detail::fixlen(detail::centring_text_view(lattice_code), 51); }

// The view points at a string literal, so it stays valid after the call. A code outside 1..8 gives
// an empty view.
std::string_view detail::centring_text_view(int lattice_code) {
  if (lattice_code < 1 || lattice_code > 8) return {};
  return kinds[static_cast<std::size_t>(lattice_code - 1)].text;
}

char lattice_letter_of(int lattice_code) {
  if (lattice_code < 1 || lattice_code > 8) return '?';
  return letters[static_cast<std::size_t>(lattice_code - 1)];
}

void latsym(std::string_view symbol, std::optional<int> num_vectors,
            std::optional<std::span<const rvec3>> vectors) {
  init_err_symm();
  const std::string text = detail::adjustl(symbol);
  const int n = detail::len_trim(text);
  // Only the first character that is neither blank nor a minus sign counts: "-I 4" selects I. A
  // symbol without one leaves last_letter alone, so the letter of the previous call is used again.
  for (int i = 0; i < n; ++i) {
    const char c = text[static_cast<std::size_t>(i)];
    if (c != ' ' && c != '-') {
      last_letter = c;
      break;
    }
  }
  char letter = last_letter;
  // Every call starts again from the origin alone. Entries past lattice_count may still hold
  // vectors of an earlier lattice and must not be read.
  lattice_count = 1;
  lattice_vectors[0] = rvec3{};

  const char up = upper(letter);
  const auto code = letters.find(up);
  // Z has a row in the table, but that row carries no vectors, so it must not take this branch.
  if (code != std::string_view::npos && up != 'Z') {
    const kind_row& k = kinds[code];
    letter = up;
    lattice_kind = static_cast<int>(code) + 1;
    lattice_count = k.points;
    for (int j = 1; j < k.points; ++j)
      lattice_vectors[static_cast<std::size_t>(j)] = k.vectors[static_cast<std::size_t>(j - 1)];
  } else if (up == 'Z') {
    if (num_vectors && vectors) {
      letter = 'Z';
      lattice_kind = 8;
      // At most 11 vectors, and never more than the caller's array holds.
      const int given = std::max(0, std::min({*num_vectors, max_lattice_points - 1,
                                              static_cast<int>(vectors->size())}));
      lattice_count = given + 1;
      for (int j = 1; j <= given; ++j)
        lattice_vectors[static_cast<std::size_t>(j)] = (*vectors)[static_cast<std::size_t>(j - 1)];
    } else {
      detail::set_error("Unconventional Lattice Symbol Z needs centring vectors");
    }
  } else {
    detail::set_error("Wrong Lattice Symbol " + std::string(1, letter));
  }
  // Also reached after an error: lattice_char then shows the rejected letter as typed, and
  // lattice_kind keeps its former value.
  lattice_char.assign(1, letter);
}

bool lattice_trans(const rvec3& v, std::string_view lat) {
  // This comes before lat is looked at, so such a vector is accepted for any letter, and P needs
  // no case of its own below.
  if (detail::zbelongv(v)) return true;
  const std::string_view l = detail::trim_view(lat);
  if (l.size() != 1) return false;
  const char c = l[0];
  auto test = [&](const rvec3& cv) {
    return detail::zbelongv(rvec3{cv[0] - v[0], cv[1] - v[1], cv[2] - v[2]});
  };
  // Only a capital Z reads the module state; a lower-case z ends in false, while the other letters
  // are accepted in either case.
  if (c == 'Z') {
    for (int k = 1; k < std::min(lattice_count, max_lattice_points); ++k)
      if (test(lattice_vectors[static_cast<std::size_t>(k)])) return true;
    return false;
  }
  if (std::string_view("ABCIRF").find(upper(c)) == std::string_view::npos) return false;
  const kind_row& k = kinds[letters.find(upper(c))];
  for (int j = 1; j < k.points; ++j)
    if (test(k.vectors[static_cast<std::size_t>(j - 1)])) return true;
  return false;
}

// On entry L is the number of generators at the front of the array, the origin not among them; on
// return it is the number of vectors after completion. The size of the span is the capacity.
void get_centring_vectors(int& L, std::span<rvec3> vectors) {
  const std::size_t N = vectors.size();
  if (L <= 0) return;
  if (detail::count_exceeds(L, N, "GET_CENTRING_VECTORS")) return;
  // Reciprocals of the components of every column of the array.
  std::vector<rvec3> work(N);
  for (std::size_t k = 0; k < N; ++k)
    for (int i = 0; i < 3; ++i) {
      const float x = vectors[k][static_cast<std::size_t>(i)];
      // Components near zero get 0 in place of a huge reciprocal, so they do not affect the maxima
      // below.
      work[k][static_cast<std::size_t>(i)] = std::fabs(x) > 0.0002f ? 1.0f / x : 0.0f;
    }
  auto column_max = [&](std::size_t k) {
    return std::max({work[k][0], work[k][1], work[k][2]});
  };
  if (L == 1) {
    float big = std::numeric_limits<float>::lowest();
    // The maximum runs over all N columns, not just the first, so the unused ones must not hold
    // leftover small fractions, which would raise the number of multiples.
    for (std::size_t k = 0; k < N; ++k) big = std::max(big, column_max(k));
    if (big > static_cast<float>(N) + 1.5f) {
      detail::set_error(" Too many centring vectors for the array in GET_CENTRING_VECTORS");
      return;
    }
    // The largest reciprocal is the order of the generator. For 2/3 1/3 1/3 it is 3, so the loop
    // adds one multiple, 4/3 2/3 2/3, reduced to 1/3 2/3 2/3, and L becomes 2.
    const int m = detail::nint(big);
    if (m - 1 > static_cast<int>(N)) {
      detail::set_error(" Too many centring vectors for the array in GET_CENTRING_VECTORS");
      return;
    }
    // Starting at 2 keeps vectors[0] untouched, which v1 refers to on each pass.
    for (int k = 2; k <= m - 1; ++k) {
      const rvec3& v1 = vectors[0];
      const float fk = static_cast<float>(k);
      vectors[static_cast<std::size_t>(k - 1)] =
          detail::modulo_lat(rvec3{fk * v1[0], fk * v1[1], fk * v1[2]});
    }
    L = std::max(L, m - 1);
    return;
  }
  // Combinations of the first two (L = 2) or three (L >= 3) vectors.
  const int nvec = L == 2 ? 2 : 3;
  // Highest multiplier of each generator, its order less one: 1 for a vector of halves, 2 for one
  // of thirds.
  std::array<int, 3> top{0, 0, 0};
  for (int c = 0; c < nvec; ++c) {
    const float m = column_max(static_cast<std::size_t>(c));
    top[static_cast<std::size_t>(c)] =
        m > 1000.0f ? 999 : detail::nint(m) - 1;  // no lattice needs more
  }
  const rvec3 v1 = vectors[0], v2 = vectors[1];
  const rvec3 v3 = nvec == 3 ? vectors[2] : rvec3{};
  int count = L;
  bool full = count >= static_cast<int>(N);
  for (int i = 0; i <= top[0]; ++i)
    for (int j = 0; j <= top[1]; ++j)
      for (int k = 0; k <= top[2]; ++k) {
        rvec3 s;
        for (int c = 0; c < 3; ++c) {
          const auto cc = static_cast<std::size_t>(c);
          s[cc] = static_cast<float>(k) * v3[cc] + static_cast<float>(j) * v2[cc] +
                  static_cast<float>(i) * v1[cc];
        }
        // With C and A as generators, i = j = 1 sums to 1/2 1 1/2, reduced to 1/2 0 1/2. This is
        // B, and the list of three makes F.
        const rvec3 w = detail::modulo_lat(s);
        if (std::fabs(w[0]) + std::fabs(w[1]) + std::fabs(w[2]) < 0.0006f) continue;
        bool known = false;
        for (int p = 0; p < count && !known; ++p) {
          const rvec3& q = vectors[static_cast<std::size_t>(p)];
          known = std::fabs(w[0] - q[0]) + std::fabs(w[1] - q[1]) + std::fabs(w[2] - q[2]) <
                  0.0006f;
        }
        if (known) continue;
        // A full array is no error by itself, because the remaining combinations may all be known.
        // Only a further new vector fails, and L then still counts those stored.
        if (full) {
          detail::set_error(" Too many centring vectors for the array in GET_CENTRING_VECTORS");
          L = count;
          return;
        }
        vectors[static_cast<std::size_t>(count)] = w;
        ++count;
        if (count == static_cast<int>(N)) full = true;
      }
  L = count;
}

void get_lattice_type(int L, std::span<const rvec3> vectors, std::string& lattype) {
  // L leaves out the origin, and no conventional lattice has more than the three vectors of F.
  if (L > 3) {
    detail::put_text(lattype, "Z");
    return;
  }
  if (L <= 0) {
    detail::put_text(lattype, "P");
    return;
  }
  if (detail::count_exceeds(L, vectors.size(), "GET_LATTICE_TYPE")) return;
  std::array<bool, 6> flags{};
  for (int k = 0; k < L; ++k) {
    const int kind = recognise(vectors[static_cast<std::size_t>(k)]);
    // One unknown vector decides for Z here, whereas max_conv_lattice_type skips it.
    if (kind == 0) {
      detail::put_text(lattype, "Z");
      return;
    }
    flags[static_cast<std::size_t>(kind - 1)] = true;
  }
  detail::put_text(lattype, std::string(1, letter_of_flags(flags)));
}

// Names the conventional centring contained in the set. For 1/4 1/4 1/2, 1/2 1/2 0 and 3/4 3/4 1/2
// only the second is recognised, so the answer is C where get_lattice_type gives Z. With none
// recognised it is P.
void max_conv_lattice_type(int L, std::span<const rvec3> vectors, std::string& lattype) {
  if (L <= 0) {
    detail::put_text(lattype, "P");
    return;
  }
  if (detail::count_exceeds(L, vectors.size(), "MAX_CONV_LATTICE_TYPE")) return;
  std::array<bool, 6> flags{};
  for (int k = 0; k < L; ++k) {
    const int kind = recognise(vectors[static_cast<std::size_t>(k)]);
    if (kind != 0) flags[static_cast<std::size_t>(kind - 1)] = true;
  }
  detail::put_text(lattype, std::string(1, letter_of_flags(flags)));
}

}  // namespace crystallographic_symmetry
