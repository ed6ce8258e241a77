// sxr_layouts: the eight reflection-file layouts, the sort of the
// observations by ascending sort key, and the description of the layout in
// the listing.
//
//   0 ShelX-like      (3i4,2f8.2)                          needs cell and wavelength
//   1 free format     h k l intensity sigma                needs cell and wavelength
//   2 COLL5, 2 lines  (i6,3f7.3,2f10.2,3f8.2) + one line   needs cell and wavelength
//   3 intensity file  three header lines, the format read from the file
//   4 COLL5           (i6,3i4,2f10.2,4f8.2)
//   5 COLL5           (i6,3f6.2,f8.0,f4.0,4f8.2)
//   6 K3Q             (i4,3f6.2,2f10.2,4f8.2)
//   7 SXD             header copied to the intensity file, format read from it; needs the cell
//
// Fixed columns are read with blanks as zeros and implied decimals. An
// observation whose two-theta cannot exist (lambda sin(theta)/lambda > 1) or
// whose values are not finite numbers is rejected to the reject file with its
// reason; more than 400000 observations stop the run.
#pragma once

namespace sxredux {

struct reduction_state;

// Reads the opened reflection file in the layout of the settings into the
// observation table (the tests for the cell and the wavelength come first).
void read_reflections(reduction_state& rs);
// Orders the observations by ascending sort key through a scratch file.
void sort_reflections(reduction_state& rs);
// The description of the layout and the count, in the listing.
void write_layout_description(reduction_state& rs);

}  // namespace sxredux
