// winteracter_hardcopy.h - the kit's hard copy: a display list replayed as encapsulated
// level-2 PostScript or as a placeable Windows metafile.  Used by the kit's core (the
// hard-copy calls of winteracter.h) and by the backends that print; not for programs.
#pragma once

#include <string>

#include "winteracter_internal.h"

namespace winteracter::hardcopy {

// A picture to put on a device: the display list (positions in fractions of its target,
// y up), the picture's size in device units and how many device units a pixel of the
// target becomes (line widths, dash lengths).  With background off the cleared areas are
// left out (white paper).
struct picture {
  const detail::display_list* list = nullptr;
  int width = 0, height = 0;
  double pixel = 1.0;
  bool background = true;
  std::string title;
};

// Dots per inch of the file hard copies, and their size (A4 landscape).
inline constexpr int file_dpi = 300;
inline constexpr int file_width = 3508, file_height = 2480;

// The PostScript file: DSC 3.0 with a bounding box in points, standard fonts re-encoded
// to Latin-1, texts escaped into 7-bit ASCII.
std::string postscript(const picture& p);
// The metafile: the 22-byte placeable header (file_dpi units per inch), the metafile
// header and pen, brush, font, polyline, polygon, ellipse, rectangle and text records.
std::string metafile(const picture& p);

// The PostScript name of a kit family in a style (0 plain, 1 italic, 2 bold, 3 both).
std::string postscript_font(int family, int style);

}  // namespace winteracter::hardcopy
