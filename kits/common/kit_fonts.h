// kit_fonts.h - the faces the GUI kits draw text in: one table for the face names the
// programs give (RealWin) and the family codes they pass (Winteracter).
#pragma once

#include <string>
#include <string_view>

namespace kits_common {

enum class font_kind { sans, serif, mono };

// One face of the table.
struct font_face {
  int family;             // the family code that asks for it (0: asked for by name only)
  const char* free_face;  // the free font with the face's metrics
  font_kind kind;
  bool bold;    // the family is a bold one
  bool symbol;  // the Latin keys carry Greek letters
};

// How a kit puts the faces of the table on the desktop.
enum class font_source {
  desktop,    // the desktop's own sans or monospaced family, the free face behind it
  free_face,  // the table's free face (pictures the same on every desktop)
};

// The face a face name asks for (letters without regard to case, trailing blanks
// ignored); nullptr for a name the table does not hold (a family of the desktop).
const font_face* face_named(std::string_view name);
// The face of a family code; a code the table does not hold asks for the sans face.
const font_face& face_of_family(int family);
// The family a face name is drawn in: the table's free face, else the name itself
// (trailing blanks removed).
std::string free_face_of(std::string_view name);
// A character of a symbol face as the Unicode character it shows: Latin letters become
// Greek ones, digits, punctuation and the degree sign stay.
char32_t symbol_to_unicode(unsigned char c);

}  // namespace kits_common
