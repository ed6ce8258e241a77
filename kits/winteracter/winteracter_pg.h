// winteracter_pg.h - the kit's presentation graphics: contour lines, filled contours and
// 3-D surfaces of a grid at given levels, with border, scales, labels, title and key.
//
// The pictures are computed here and drawn as the kit's primitives into the current target
// (window or bitmap), inside its graphics area (set_area), so the headless display list and
// the Qt rendering show the same picture.  Every call writes one transcript line; the
// primitives it draws are in the display list, not in the transcript.
//
// Grids are M1 x M2 reals, first index fastest (value(i, j) = grid[i + M1 * j]); node (i, j)
// lies at x = x1 + i (x2 - x1) / (M1 - 1), y = y1 + j (y2 - y1) / (M2 - 1) of the plot
// units.  A node that is not a number masks the cells around it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace winteracter {

// ------------------------------------------------------------------- the pictures --

inline constexpr int pg_type_contour = 8;
// style options of the contour plot
inline constexpr int pg_style_lines = 0;      // contour lines
inline constexpr int pg_style_filled = 8;     // filled contours
inline constexpr int pg_style_surface = 33;   // 3-D surface

// A new plot: its type (8), number of data sets (one per level), grid size and style option.
void pg_new_plot(int type, int sets, int m1, int m2, int style_option);
// Style of set k (from 1): lines take style as the line type (0 solid, 1 dotted, 2 dashed,
// 3 dot-dashed) and colour1; filled contours and surfaces fill with colour1.
void pg_set_style(int set, int style, int option1, int option2, int colour1, int colour2);
// Plot units of the graphics area (x1, y1) to (x2, y2); a surface's z range.
void pg_units(double x1, double y1, double x2, double y2);
void pg_units_z(double z1, double z2);
// View of the 3-D surface: elevation above the base plane and rotation about the vertical.
void pg_elevation(double degrees);
void pg_rotation(double degrees);
// Draws the grid at the levels (ascending; level k takes set k's style) in the style
// option of the plot.  Filled contours: the band from level k to k + 1 takes set k's
// colour, above the last level the last colour, below the first nothing is drawn.
void pg_contour(std::span<const float> grid, std::span<const double> levels);
// The 3-D surface (style option 33): quads filled by the band of their mean, back to front.
void pg_surface(std::span<const float> grid, std::span<const double> levels);

// Frame and scales in the current colour.  Options: "T" ticks, "N" numbers.  Ticks fall on
// steps of 1, 2 or 5 x 10^n unless user ticks are set (pg_user_ticks, for x and y).
void pg_border();
void pg_scale_x(std::string_view options);
void pg_scale_y(std::string_view options);
void pg_scale_z(std::string_view options);
void pg_user_ticks(std::span<const double> ticks);  // empty: automatic ticks again
// Label positions as fractions along the axes; labels ("9": the y label written upwards).
void pg_label_positions(double x, double y, double z);
void pg_label_x(std::string_view text);
void pg_label_y(std::string_view text, std::string_view options = "");
void pg_label_z(std::string_view text);
// Title above the plot, justified left, centred or right (justify_*).
void pg_title(std::string_view text, int justify);
// The key: one entry per set, in the key area (target fractions), texts justified as asked.
void pg_key_area(double x1, double y1, double x2, double y2);
void pg_key(const std::vector<std::string>& texts, int justify);

// --------------------------------------------------------- the computations alone --

namespace pg {

struct segment {
  double x1, y1, x2, y2;
};
// Polygons as one list of points with the start of each (the last closes to its first).
struct polygons {
  std::vector<double> xy;
  std::vector<int> starts;  // index into xy/2 of each polygon's first point
  void clear() { xy.clear(), starts.clear(); }
  int count() const { return static_cast<int>(starts.size()); }
};

// Contour segments of one level in grid coordinates (node (i, j) at (i, j)).  Crossings
// are interpolated linearly along the cell edges; a saddle cell joins its four crossings
// around the corners on the side of the mean of its corners.  Appends to out.
void contour_level(std::span<const float> grid, int m1, int m2, double level,
                   std::vector<segment>& out);
// Region of the band lo <= value < hi (hi may be infinite) in grid coordinates, exactly
// bounded by the contour segments of both levels: one or more polygons per cell,
// anticlockwise.  Appends to out.
void band_polygons(std::span<const float> grid, int m1, int m2, double lo, double hi,
                   polygons& out);
// Filled contours of all bands at once: out[k] receives band k (levels[k] .. levels[k+1],
// the last open above).
void filled_bands(std::span<const float> grid, int m1, int m2, std::span<const double> levels,
                  std::vector<polygons>& out);
double shoelace(const polygons& p);  // signed area of all polygons

// Orthographic view of the unit box [-0.5, 0.5]^3: turned by rotation about the vertical,
// then tilted so the eye is elevation degrees above the base plane.  Screen u to the right,
// v upwards, depth growing away from the eye.
struct view3d {
  double cr = 1, sr = 0, ce = 1, se = 0;
  view3d(double rotation, double elevation);
  void project(double x, double y, double z, double& u, double& v, double& depth) const;
};
// The cells of an M1 x M2 surface, back to front (farthest first), as cell indices
// i + (M1 - 1) j; z values normalised to the unit box by [zlo, zhi].
std::vector<int> surface_order(std::span<const float> grid, int m1, int m2, double zlo,
                               double zhi, const view3d& view);
// Band index of a value for levels ascending: -1 below the first, else the last level
// not above it.
int band_of(double value, std::span<const double> levels);
// Ticks on steps of 1, 2 or 5 x 10^n covering [a, b] (either order) with 4 to 10 ticks.
std::vector<double> nice_ticks(double a, double b);
// A tick's number with as many decimals as the step needs, through the formatting layer.
std::string tick_text(double value, double step);

}  // namespace pg
}  // namespace winteracter
