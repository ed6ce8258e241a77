// The kits' table of faces.
#include "kit_fonts.h"

#include <array>

namespace kits_common {

namespace {

// Translates face names and family codes into the rows of one table of free faces, and symbol-face
// letters into Unicode. face_named trims and lowers a name and finds it in names, whose row is an
// index into faces; free_face_of builds on it and lets unknown names through. face_of_family
// searches faces by code instead.
struct named_face {
  const char* name;  // lower case
  int row;
};

// The aliases refer to these rows by position, so a row inserted in the middle would shift them.
// The rows with code 0 are reached by name alone.
constexpr std::array<font_face, 7> faces{{
    {101, "Liberation Sans", font_kind::sans, false, false},
    {102, "Liberation Serif", font_kind::serif, false, false},
    {103, "Liberation Sans", font_kind::sans, true, false},
    {104, "Liberation Mono", font_kind::mono, false, false},
    {105, "Liberation Serif", font_kind::serif, true, false},
    {0, "Liberation Serif", font_kind::serif, false, true},         // symbol
    {0, "Liberation Sans Narrow", font_kind::sans, false, false},  // narrow
}};

// Entries must be in lower case without trailing blanks, because face_named compares them with a
// name brought into that form.
constexpr named_face names[] = {
    {"arial", 0},           {"helvetica", 0},   {"ms sans serif", 0}, {"system", 0},
    {"ms shell dlg", 0},    {"times new roman", 1}, {"times roman", 1}, {"times", 1},
    {"ms serif", 1},        {"courier new", 3}, {"courier", 3},       {"symbol", 5},
    {"arial narrow", 6},
};

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// Null means an unknown name. A result points into the constant table and stays valid for the
// whole run.
const font_face* face_named(std::string_view name) {
  std::string n = trimmed(name);
  for (char& c : n)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (const named_face& f : names)
    if (n == f.name) return &faces[static_cast<size_t>(f.row)];
  return nullptr;
}

// The test for 0 keeps a request for code 0 from landing on the symbol row; like an unknown code,
// it gets the first row.
const font_face& face_of_family(int family) {
  for (const font_face& f : faces)
    if (f.family != 0 && f.family == family) return f;
  return faces[0];
}

// "Courier " gives "Liberation Mono", whereas an unknown name keeps its case and loses just its
// trailing blanks.
std::string free_face_of(std::string_view name) {
  if (const font_face* f = face_named(name)) return f->free_face;
  return trimmed(name);
}

char32_t symbol_to_unicode(unsigned char c) {
  // The Greek letters of the symbol face, by the Latin letter that carries them.
  static const char32_t lower[26] = {
      0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9,
      0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1,
      0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
  static const char32_t upper[26] = {
      0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
      0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1,
      0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
  // The offset from the first letter is the index: 'c' is 2 and gives 0x03C7.
  if (c >= 'a' && c <= 'z') return lower[c - 'a'];
  if (c >= 'A' && c <= 'Z') return upper[c - 'A'];
  // Bytes that are not Latin letters keep their number as the code point, so '5' stays '5'.
  return c;
}

}  // namespace kits_common
