// The kit's presentation graphics (winteracter_pg.h): the computations on grids, then the
// calls that draw them as primitives into the current target.
#include "winteracter_pg.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <numeric>

#include "fortio.h"
#include "winteracter.h"
#include "winteracter_internal.h"

namespace winteracter {
namespace pg {

namespace {

// Corner offsets anticlockwise from the cell's own grid point: 0 is (0,0), 1 is (1,0), 2 is (1,1),
// 3 is (0,1). Edge e runs from corner e to corner (e + 1) & 3, so edge 0 is the bottom, 1 the
// right, 2 the top and 3 the left. The crossing, pairing and band code all rely on this numbering.
constexpr int corner_x[4] = {0, 1, 1, 0};
constexpr int corner_y[4] = {0, 0, 1, 1};

// The four corners of cell (i, j) anticlockwise from (i, j); false when one is masked.
bool cell_values(std::span<const float> g, int m1, int i, int j, double v[4]) {
  // The grid is stored with i running fastest, value (i, j) at i + m1 * j. There is no bounds
  // check here: callers keep i + 1 < m1 and j + 1 < m2.
  v[0] = g[i + m1 * j];
  v[1] = g[i + 1 + m1 * j];
  v[2] = g[i + 1 + m1 * (j + 1)];
  v[3] = g[i + m1 * (j + 1)];
  // NaN is the mask. One masked corner drops the whole cell, so contours, bands and surfaces share
  // the same holes.
  return !(std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]) || std::isnan(v[3]));
}

// Where a level crosses edge e (corner e to corner e + 1), as the fraction along it.
bool edge_crossing(const double v[4], int e, double level, double& t) {
  const int f = (e + 1) & 3;
  // A value equal to the level counts as high. An edge crosses when exactly one end is high, so
  // the division below cannot meet equal ends, and a cell has 0, 2 or 4 crossings. With ends 1 and
  // 3 and level 2, t is 0.5; with ends 2 and 1 and level 2, t is 0.
  if ((v[e] >= level) == (v[f] >= level)) return false;
  t = (level - v[e]) / (v[f] - v[e]);
  return true;
}

// The corners a saddle cell cuts off at a level: those on the other side than the mean
// (a mean on the level joins the low corners).
bool cut_off(const double v[4], int corner, double level) {
  // Corners 10, 0, 10, 0 have the mean 5. At level 4 the high corners join through the middle and
  // the two zeros are cut off; at level 6 the low corners join and the two tens are cut off. Lines
  // and bands both ask here, which keeps a band's border on the contour line.
  const bool join_high = (v[0] + v[1] + v[2] + v[3]) * 0.25 > level;
  return (v[corner] >= level) != join_high;
}

}  // namespace

// Appends loose segments in grid coordinates, cell by cell and not chained into curves. The vector
// is not cleared, so a caller that wants one level alone clears it first.
void contour_level(std::span<const float> grid, int m1, int m2, double level,
                   std::vector<segment>& out) {
  for (int j = 0; j + 1 < m2; ++j) {
    for (int i = 0; i + 1 < m1; ++i) {
      double v[4];
      if (!cell_values(grid, m1, i, j, v)) continue;
      double px[4], py[4];
      int edges[4], n = 0;
      for (int e = 0; e < 4; ++e) {
        double t = 0;
        if (!edge_crossing(v, e, level, t)) continue;
        const int f = (e + 1) & 3;
        // The crossing is stored under its edge number, so the saddle case can look it up by edge;
        // the edges array lists which entries are filled.
        px[e] = i + corner_x[e] + t * (corner_x[f] - corner_x[e]);
        py[e] = j + corner_y[e] + t * (corner_y[f] - corner_y[e]);
        edges[n++] = e;
      }
      if (n == 2) {
        out.push_back({px[edges[0]], py[edges[0]], px[edges[1]], py[edges[1]]});
      } else if (n == 4) {
        // Four crossings mean that high and low corners alternate, so two opposite corners are cut
        // off and the cell gets two segments. Corner k lies between edge k - 1 and edge k, and its
        // segment joins the crossings on those two.
        for (int k = 0; k < 4; ++k) {
          if (!cut_off(v, k, level)) continue;
          const int before = (k + 3) & 3;
          out.push_back({px[before], py[before], px[k], py[k]});
        }
      }
    }
  }
}

namespace {

// A point of a cell's boundary walked anticlockwise: a corner or a crossing of a level.
struct boundary_point {
  // The position is in grid coordinates; t is the fraction along the edge, 0 for a corner, and
  // gives the order of points on one edge.
  double x, y, t;
  int edge;
  int level;        // -1 corner, 0 the lower level, 1 the upper
  bool in_after;    // the boundary from here to the next point lies in the band
  // Stays -1 for corners and for crossings not yet paired.
  int partner;      // a crossing: the crossing its contour segment joins
  bool visited;
};

// Appends the parts of one cell where lo <= value < hi. It lists corners and crossings round the
// boundary, marks which stretches lie in the band, pairs the crossings of each level, then traces
// polygons along in-band stretches and across the cell from crossing to partner.
void band_cell(const double v[4], int i, int j, double lo, double hi, polygons& out) {
  double vmin = std::min({v[0], v[1], v[2], v[3]}), vmax = std::max({v[0], v[1], v[2], v[3]});
  // The band is half open: a cell lying entirely at hi belongs to the next band. A cell whose
  // highest corner equals lo passes this test and is left to the area test at the end.
  if (vmax < lo || vmin >= hi) return;
  if (vmin >= lo && vmax < hi) {  // the whole cell
    out.starts.push_back(static_cast<int>(out.xy.size() / 2));
    for (int k = 0; k < 4; ++k) {
      out.xy.push_back(i + corner_x[k]);
      out.xy.push_back(j + corner_y[k]);
    }
    return;
  }
  // Twelve is the most there can be: four corners and, on each of four edges, one crossing per
  // level.
  std::array<boundary_point, 12> p;
  int n = 0;
  const double levels[2] = {lo, hi};
  for (int e = 0; e < 4; ++e) {
    const int f = (e + 1) & 3;
    p[n++] = {double(i + corner_x[e]), double(j + corner_y[e]), 0.0, e, -1, false, -1, false};
    double t[2];
    int which[2], m = 0;
    // An infinite bound has no contour, so the open top band gets crossings from its lower level
    // alone.
    for (int l = 0; l < 2; ++l)
      if (std::isfinite(levels[l]) && edge_crossing(v, e, levels[l], t[m])) which[m++] = l;
    // The points must follow the walk. On an edge falling from 10 to 0 with the band 2 to 6, the
    // lower level crosses at 0.8 and the upper at 0.4, so they change places.
    if (m == 2 && t[1] < t[0]) std::swap(t[0], t[1]), std::swap(which[0], which[1]);
    for (int c = 0; c < m; ++c)
      p[n++] = {i + corner_x[e] + t[c] * (corner_x[f] - corner_x[e]),
                j + corner_y[e] + t[c] * (corner_y[f] - corner_y[e]), t[c], e, which[c], false, -1,
                false};
  }
  // Values run linearly along an edge and no level is crossed between neighbouring points, so the
  // value halfway to the next point decides for the whole stretch. The stretch ends at the next
  // crossing on the same edge, or at 1 when a corner follows.
  for (int a = 0; a < n; ++a) {
    const boundary_point& q = p[(a + 1) % n];
    const int e = p[a].edge, f = (e + 1) & 3;
    const double t_end = q.edge == e && q.level >= 0 ? q.t : 1.0;
    const double mid = v[e] + (v[f] - v[e]) * 0.5 * (p[a].t + t_end);
    p[a].in_after = mid >= lo && mid < hi;
  }
  for (int l = 0; l < 2; ++l) {
    // A level crosses an edge at most once, so at_edge can be indexed by edge. Two crossings are
    // partners outright; four are a saddle, paired round each cut-off corner just as contour_level
    // does.
    int at_edge[4] = {-1, -1, -1, -1}, found[4], m = 0;
    for (int a = 0; a < n; ++a)
      if (p[a].level == l) at_edge[p[a].edge] = a, found[m++] = a;
    if (m == 2) {
      p[found[0]].partner = found[1];
      p[found[1]].partner = found[0];
    } else if (m == 4) {
      for (int k = 0; k < 4; ++k) {
        if (!cut_off(v, k, levels[l])) continue;
        const int a = at_edge[(k + 3) & 3], b = at_edge[k];
        p[a].partner = b;
        p[b].partner = a;
      }
    }
  }
  // Corners 0, 1, 1, 0 with the band 0.25 to 0.75 show the walk: it starts at x = 0.25 on the
  // bottom, follows the edge to 0.75, jumps along the upper contour to the top, follows the top
  // back to 0.25 and jumps along the lower contour to the start. That gives one upright strip of
  // four points. The visited marks keep a later start from tracing it again.
  for (int s = 0; s < n; ++s) {
    if (p[s].visited || !p[s].in_after) continue;
    const size_t first = out.xy.size();
    int cur = s, steps = 0;
    do {
      p[cur].visited = true;
      out.xy.push_back(p[cur].x);
      out.xy.push_back(p[cur].y);
      if (p[cur].in_after) {
        // Inside the band the walk stays on the boundary; where the boundary leaves the band it
        // crosses the cell to the partner and goes on from there. Reaching the start through a
        // partner closes the polygon without repeating its first point.
        cur = (cur + 1) % n;
      } else {
        if (p[cur].partner < 0) break;
        cur = p[cur].partner;
        if (cur == s) break;
        p[cur].visited = true;
        out.xy.push_back(p[cur].x);
        out.xy.push_back(p[cur].y);
        if (!p[cur].in_after) break;  // a crossing on a crossing: nothing more to walk
        cur = (cur + 1) % n;
      }
    } while (cur != s && ++steps < 24);
    // keep it when it has an area: a band touching a corner or an edge alone has none
    double area = 0;
    // The sum below is twice the signed area, enough for a test against zero. The start index is
    // pushed only for a kept polygon, and a rejected one has its points cut off again, so starts
    // and xy stay in step. Starts count points, not doubles, hence first / 2.
    const size_t points = (out.xy.size() - first) / 2;
    for (size_t a = 0; a < points; ++a) {
      const size_t b = (a + 1) % points;
      area += out.xy[first + 2 * a] * out.xy[first + 2 * b + 1] - out.xy[first + 2 * b] * out.xy[first + 2 * a + 1];
    }
    if (points >= 3 && std::abs(area) > 1e-12)
      out.starts.push_back(static_cast<int>(first / 2));
    else
      out.xy.resize(first);
  }
}

}  // namespace

// One band alone, without the merging of whole cells that filled_bands does. Polygons are added to
// what the output already holds.
void band_polygons(std::span<const float> grid, int m1, int m2, double lo, double hi,
                   polygons& out) {
  for (int j = 0; j + 1 < m2; ++j)
    for (int i = 0; i + 1 < m1; ++i) {
      double v[4];
      if (cell_values(grid, m1, i, j, v)) band_cell(v, i, j, lo, hi, out);
    }
}

// The index of the last level not above the value, -1 below the first. The levels must ascend for
// the binary search. With levels 0, 10, 20 the value 10 gives 1, 25 gives 2 and -1 gives -1.
int band_of(double value, std::span<const double> levels) {
  return static_cast<int>(std::upper_bound(levels.begin(), levels.end(), value) - levels.begin()) - 1;
}

// Band k reaches from level k up to the next level, the last one without an upper end. Values
// below the first level get no polygon. Earlier contents of the output are dropped.
void filled_bands(std::span<const float> grid, int m1, int m2, std::span<const double> levels,
                  std::vector<polygons>& out) {
  const int n = static_cast<int>(levels.size());
  out.resize(n);
  for (auto& b : out) b.clear();
  constexpr double inf = std::numeric_limits<double>::infinity();
  // cells wholly inside one band join their neighbours along the row into one rectangle
  int run_band = -1, run_from = 0, run_to = 0;
  // Writes the pending run as one rectangle of row j and ends it; without a run it does nothing.
  // It must come before anything that breaks the run: a masked cell, a cell with several bands,
  // another band or the row's end.
  auto flush = [&](int j) {
    if (run_band >= 0) {
      polygons& b = out[run_band];
      b.starts.push_back(static_cast<int>(b.xy.size() / 2));
      b.xy.insert(b.xy.end(), {double(run_from), double(j), double(run_to), double(j), double(run_to),
                               double(j + 1), double(run_from), double(j + 1)});
    }
    run_band = -1;
  };
  for (int j = 0; j + 1 < m2; ++j) {
    for (int i = 0; i + 1 < m1; ++i) {
      double v[4];
      if (!cell_values(grid, m1, i, j, v)) {
        flush(j);
        continue;
      }
      // Lowest and highest corner in the same band mean the whole cell is in it, so no clipping is
      // needed.
      const int k1 = band_of(std::min({v[0], v[1], v[2], v[3]}), levels);
      const int k2 = band_of(std::max({v[0], v[1], v[2], v[3]}), levels);
      if (k1 == k2) {
        // A new run starts on a change of band or when the last run did not end at this cell.
        // Cells below the first level have band -1 and leave no run open.
        if (k1 != run_band || run_to != i) {
          flush(j);
          if (k1 >= 0) run_band = k1, run_from = i;
        }
        run_to = i + 1;
        continue;
      }
      flush(j);
      // The cell is cut once for each band it touches. With levels 0, 10, 20 and corners from 5 to
      // 25, bands 0, 1 and 2 each get a share; the part under the first level is skipped by
      // starting at 0.
      for (int k = std::max(k1, 0); k <= k2; ++k) band_cell(v, i, j, levels[k], k + 1 < n ? levels[k + 1] : inf, out[k]);
    }
    flush(j);
  }
}

// Area in grid cells, summed over the polygons. Anticlockwise ones count positive and clockwise
// ones negative; a whole cell counts 1.
double shoelace(const polygons& p) {
  double area = 0;
  const int total = static_cast<int>(p.xy.size() / 2);
  for (int q = 0; q < p.count(); ++q) {
    const int a = p.starts[q], b = q + 1 < p.count() ? p.starts[q + 1] : total;
    for (int k = a; k < b; ++k) {
      // The last point of a polygon joins its own first point, not the first of the next polygon.
      const int l = k + 1 < b ? k + 1 : a;
      area += p.xy[2 * k] * p.xy[2 * l + 1] - p.xy[2 * l] * p.xy[2 * k + 1];
    }
  }
  return 0.5 * area;
}

// Angles are in degrees. The sines and cosines are kept so that projecting each point needs no
// trigonometry.
view3d::view3d(double rotation, double elevation) {
  const double r = rotation * M_PI / 180, e = elevation * M_PI / 180;
  cr = std::cos(r), sr = std::sin(r), ce = std::cos(e), se = std::sin(e);
}

// Turns the point about the z axis, then tilts it. u points right, v up, and depth grows away from
// the viewer: at elevation 0 v is z, while at 90 depth is -z, so higher points are nearer.
void view3d::project(double x, double y, double z, double& u, double& v, double& depth) const {
  const double xr = x * cr - y * sr, yr = x * sr + y * cr;
  u = xr;
  v = z * ce + yr * se;
  depth = yr * ce - z * se;
}

namespace {
// Maps the range onto -0.5 to 0.5, the height of the unit box. Values outside the range are not
// clamped and stick out of the box; an empty range puts everything at mid-height.
double unit_z(double value, double zlo, double zhi) {
  return zhi != zlo ? (value - zlo) / (zhi - zlo) - 0.5 : 0.0;
}
double unit_xy(int i, int m) { return m > 1 ? double(i) / (m - 1) - 0.5 : 0.0; }
}  // namespace

// The unmasked cells from farthest to nearest, so that drawing them in this order lets near quads
// cover far ones. A cell's number is i + (m1 - 1) * j, with m1 - 1 cells to a row; pg_surface
// takes it apart again.
std::vector<int> surface_order(std::span<const float> grid, int m1, int m2, double zlo,
                               double zhi, const view3d& view) {
  std::vector<int> cells;
  std::vector<double> depth;
  if (m1 < 2 || m2 < 2) return cells;
  depth.assign(size_t(m1 - 1) * (m2 - 1), 0.0);
  for (int j = 0; j + 1 < m2; ++j)
    for (int i = 0; i + 1 < m1; ++i) {
      double v[4];
      if (!cell_values(grid, m1, i, j, v)) continue;
      double d = 0;
      for (int k = 0; k < 4; ++k) {
        double u = 0, w = 0, dk = 0;
        view.project(unit_xy(i + corner_x[k], m1), unit_xy(j + corner_y[k], m2),
                     unit_z(v[k], zlo, zhi), u, w, dk);
        // The sum serves as well as the mean, as each cell adds four corners.
        d += dk;
      }
      const int c = i + (m1 - 1) * j;
      depth[c] = d;
      cells.push_back(c);
    }
  // Cells of equal depth keep their grid order, so the same grid and view give the same drawing
  // order.
  std::stable_sort(cells.begin(), cells.end(), [&](int a, int b) { return depth[a] > depth[b]; });
  return cells;
}

// Ticks ascend whichever way round a and b are given. A zero or non-finite range gives one tick at
// the lower end if that is finite, otherwise none.
std::vector<double> nice_ticks(double a, double b) {
  std::vector<double> ticks;
  const double lo = std::min(a, b), hi = std::max(a, b), range = hi - lo;
  if (!(range > 0) || !std::isfinite(range)) {
    if (std::isfinite(lo)) ticks.push_back(lo);
    return ticks;
  }
  // Aims at about five steps and rounds to 1, 2, 5 or 10 times a power of ten. For 0 to 100 the
  // raw step is 20, the power 10 and m is 2, so the step is 20 and the ticks are 0, 20, 40, 60, 80
  // and 100.
  const double raw = range / 5;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / p;
  const double step = (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * p;
  // The tolerance keeps a tick that rounding pushes just past an end. Ticks are multiples k * step
  // rather than a running sum, so errors do not build up.
  const double eps = step * 1e-9;
  for (double k = std::ceil((lo - eps) / step); k * step <= hi + eps; k += 1) {
    const double t = k * step;
    ticks.push_back(std::abs(t) < eps ? 0.0 : t);
  }
  return ticks;
}

// Decimals follow the step, not the value: a step of 0.05 gives 2, a step of 20 gives 0, and the
// limit is 6. The small addend keeps a step such as 0.1 from slipping to another count through
// rounding in the logarithm. A zero step gives no decimals.
std::string tick_text(double value, double step) {
  int decimals = 0;
  if (step > 0 && std::isfinite(step)) decimals = std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 6);
  std::string s = fortio::edit("F16." + std::to_string(decimals), value);
  s.erase(0, s.find_first_not_of(' '));
  if (decimals == 0 && !s.empty() && s.back() == '.') s.pop_back();
  // A text made up of just minus, zeros and point is a rounded zero, so "-0.00" becomes "0.00".
  if (s.find_first_not_of("-0.") == std::string::npos) s.erase(0, s.find_first_not_of('-'));  // no "-0"
  return s;
}

}  // namespace pg

// --------------------------------------------------------------- the drawing calls --

namespace {

using detail::draw_op;
using detail::op_kind;

struct set_style {
  int style = 0, option1 = 0, option2 = 0, colour1 = colour_black, colour2 = colour_black;
};

// One plot's settings, shared by all pg_ calls. pg_new_plot resets the type, sizes, styles, user
// ticks and the surface flag; units, z range, angles, label positions and key area carry over to
// the next plot.
struct pg_state {
  int type = pg_type_contour, sets = 0, m1 = 0, m2 = 0, option = pg_style_lines;
  std::vector<set_style> styles;
  double units[4] = {0, 0, 1, 1};
  double z1 = 0, z2 = 1;
  double elevation = 30, rotation = 45;
  std::vector<double> user_ticks;
  // Fractions along the x, y and z axes, 0.5 being the middle.
  double label_pos[3] = {0.5, 0.5, 0.5};
  double key[4] = {0.85, 0.1, 0.98, 0.9};
  // the 3-D box as last drawn: its view and its fit into the area
  bool surface_drawn = false;
  pg::view3d view{45, 30};
  double fit_cx = 0.5, fit_cy = 0.5, fit_sx = 1, fit_sy = 1;
  // Written by the 2-D y scale and read by pg_label_y, so the scale has to be drawn before the
  // label.
  int number_chars_y = 0;  // the widest number of the y scale, for the y label
};

// An operation into the display list without a transcript line of its own: the call that
// draws it writes one line for all.
void emit(draw_op op) {
  detail::quiet_notes quiet;
  detail::record_op(std::move(op));
}

pg_state& st() {
  static pg_state s;
  return s;
}

// Sets count from 1. A number outside the plot's sets gets the default style, in black.
set_style style_of(int set) {
  const auto& s = st().styles;
  return set >= 1 && set <= static_cast<int>(s.size()) ? s[set - 1] : set_style{};
}

// Plot units to target fractions, through the graphics area.
void plot_fraction(double x, double y, double& fx, double& fy) {
  // Reversed units work, as the difference keeps its sign. An axis without extent maps to the low
  // edge of the area. Nothing is clipped here.
  const auto& a = detail::drawing_view().area;
  const auto& u = st().units;
  const double ux = u[2] - u[0], uy = u[3] - u[1];
  fx = a[0] + (ux != 0 ? (x - u[0]) / ux : 0) * (a[2] - a[0]);
  fy = a[1] + (uy != 0 ? (y - u[1]) / uy : 0) * (a[3] - a[1]);
}

// A grid position (i, j) to target fractions.
void grid_fraction(double gi, double gj, double& fx, double& fy) {
  // The first and last grid points fall on the ends of the plot units: with m1 = 5 and x from 0 to
  // 100, gi = 1 becomes 25, a quarter of the way across the area.
  const auto& u = st().units;
  const int m1 = st().m1, m2 = st().m2;
  const double x = u[0] + (m1 > 1 ? gi / (m1 - 1) : 0) * (u[2] - u[0]);
  const double y = u[1] + (m2 > 1 ? gj / (m2 - 1) : 0) * (u[3] - u[1]);
  plot_fraction(x, y, fx, fy);
}

// A point of the unit box to target fractions, by the last fit.
void box_fraction(double x, double y, double z, double& fx, double& fy) {
  // Uses the view and fit stored by pg_surface, so its callers run during or after that call.
  const auto& s = st();
  double u = 0, v = 0, d = 0;
  s.view.project(x, y, z, u, v, d);
  fx = s.fit_cx + u * s.fit_sx;
  fy = s.fit_cy + v * s.fit_sy;
}

void record_line(const draw_op& pen, double x1, double y1, double x2, double y2) {
  draw_op op = pen;
  op.kind = op_kind::line;
  op.xy = {x1, y1, x2, y2};
  emit(std::move(op));
}

void record_text(const draw_op& pen, double x, double y, std::string text, int justify, double angle) {
  draw_op op = pen;
  op.kind = op_kind::text;
  op.xy = {x, y};
  op.text = std::move(text);
  op.justify = justify;
  op.angle = angle;
  emit(std::move(op));
}

std::string quoted(std::string_view text) { return detail::quote(text); }

// Pass the capital letter: the options match it in either case.
bool has(std::string_view options, char c) {
  return options.find(c) != std::string_view::npos ||
         options.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c)))) != std::string_view::npos;
}

// The ticks of an axis from a to b: the user ticks inside it, else steps of 1, 2, 5 x 10^n.
std::vector<double> axis_ticks(double a, double b, bool user, double& step) {
  std::vector<double> t;
  const double lo = std::min(a, b), hi = std::max(a, b), eps = (hi - lo) * 1e-9;
  // One list of user ticks serves both x and y. Ticks outside the axis are left out, and sorting
  // makes the step between the first two usable for the number of decimals. A single tick takes
  // the axis length as its step.
  if (user && !st().user_ticks.empty()) {
    for (double v : st().user_ticks)
      if (v >= lo - eps && v <= hi + eps) t.push_back(v);
    std::sort(t.begin(), t.end());
    step = t.size() > 1 ? t[1] - t[0] : hi - lo;
  } else {
    t = pg::nice_ticks(a, b);
    step = t.size() > 1 ? t[1] - t[0] : 0;
  }
  return t;
}

// A scale of the 2-D plot: along the bottom (x) or the left edge (y).
void scale_2d(bool x_axis, std::string_view options) {
  const draw_op pen = detail::current_pen();
  const auto& a = detail::drawing_view().area;
  const auto& u = st().units;
  double step = 0;
  const auto ticks = x_axis ? axis_ticks(u[0], u[2], true, step) : axis_ticks(u[1], u[3], true, step);
  // Tick lengths and gaps are fractions of the whole target, not of the graphics area.
  const double tick_y = 0.012, tick_x = 0.008;
  int widest = 0;
  for (double t : ticks) {
    double fx = 0, fy = 0;
    plot_fraction(x_axis ? t : u[0], x_axis ? u[1] : t, fx, fy);
    if (x_axis) fy = a[1]; else fx = a[0];
    if (has(options, 'T')) {
      if (x_axis) record_line(pen, fx, fy, fx, fy - tick_y);
      else record_line(pen, fx, fy, fx - tick_x, fy);
    }
    if (has(options, 'N')) {
      std::string s = pg::tick_text(t, step);
      widest = std::max(widest, static_cast<int>(s.size()));
      if (x_axis) record_text(pen, fx, fy - tick_y - 0.006 - pen.char_height, s, justify_centre, 0);
      else record_text(pen, fx - tick_x - 0.006, fy - pen.char_height * 0.35, s, justify_right, 0);
    }
  }
  // Stays 0 when the options ask for no numbers, which brings the y label closer to the axis.
  if (!x_axis) st().number_chars_y = widest;
  detail::note(std::string(x_axis ? "pg_scale_x " : "pg_scale_y ") + quoted(options) + " " +
               std::to_string(ticks.size()) + " ticks");
}

// A scale of the 3-D box: x along its front base edge, y along its right base edge, z up
// its left front edge; the numbers in plot units, the z ones in the z units.
void scale_3d(int axis, std::string_view options) {
  const draw_op pen = detail::current_pen();
  const auto& s = st();
  const double a = axis == 0 ? s.units[0] : axis == 1 ? s.units[1] : s.z1;
  const double b = axis == 0 ? s.units[2] : axis == 1 ? s.units[3] : s.z2;
  double step = 0;
  // User ticks apply to x and y; the z axis takes computed ones.
  auto ticks = axis_ticks(a, b, axis < 2, step);
  // An axis from 0 to 60 gets the step 10 and seven ticks, thinned here to 0, 20, 40 and 60.
  if (ticks.size() > 6) {  // the box's edges are short: every other tick
    std::vector<double> fewer;
    for (size_t k = 0; k < ticks.size(); k += 2) fewer.push_back(ticks[k]);
    ticks.swap(fewer);  // the numbers keep the decimals of the finer step
  }
  // Finds the point for value t at a distance out from the box, measured in box units: 0 on the
  // axis, 0.04 for the tick's end, 0.12 for the number.
  auto at = [&](double t, double out, double& fx, double& fy) {
    const double f = b != a ? (t - a) / (b - a) - 0.5 : 0.0;
    if (axis == 0) box_fraction(f, -0.5 - out, -0.5, fx, fy);
    else if (axis == 1) box_fraction(0.5 + out, f, -0.5, fx, fy);
    else box_fraction(-0.5 - out, -0.5 - out, f, fx, fy);
  };
  double fx1 = 0, fy1 = 0, fx2 = 0, fy2 = 0;
  at(a, 0, fx1, fy1);
  at(b, 0, fx2, fy2);
  record_line(pen, fx1, fy1, fx2, fy2);
  for (double t : ticks) {
    double px = 0, py = 0, qx = 0, qy = 0, nx = 0, ny = 0;
    at(t, 0, px, py);
    at(t, 0.04, qx, qy);
    at(t, 0.12, nx, ny);
    if (has(options, 'T')) record_line(pen, px, py, qx, qy);
    // The number is justified away from the axis: right-justified where the axis lies to its
    // right, left-justified where it lies to its left, so the digits do not run back over the box.
    if (has(options, 'N'))
      record_text(pen, nx, ny - pen.char_height * 0.35, pg::tick_text(t, step),
                  nx < px - 1e-9 ? justify_right : nx > px + 1e-9 ? justify_left : justify_centre, 0);
  }
  static const char* names[3] = {"pg_scale_x ", "pg_scale_y ", "pg_scale_z "};
  detail::note(std::string(names[axis]) + quoted(options) + " " + std::to_string(ticks.size()) + " ticks");
}

}  // namespace

// Comes before the set styles, because it resizes the style list to defaults. Clearing the surface
// flag sends the following scales and labels back to their 2-D form.
void pg_new_plot(int type, int sets, int m1, int m2, int style_option) {
  auto& s = st();
  s.type = type;
  s.sets = std::max(0, sets);
  s.m1 = m1, s.m2 = m2;
  s.option = style_option;
  s.styles.assign(s.sets, set_style{});
  s.user_ticks.clear();
  s.surface_drawn = false;
  detail::note("pg_new_plot " + std::to_string(type) + " " + std::to_string(sets) + " " +
               std::to_string(m1) + " " + std::to_string(m2) + " " + std::to_string(style_option));
}

void pg_set_style(int set, int style, int option1, int option2, int colour1, int colour2) {
  auto& s = st();
  if (set < 1 || set > s.sets) {
    detail::note("pg_set_style refused: no set " + std::to_string(set));
    return;
  }
  // Colours wrap into 0 to 255, so 300 is stored as 44, while the transcript shows the number as
  // passed.
  s.styles[set - 1] = {style, option1, option2, colour1 & 255, colour2 & 255};
  detail::note("pg_set_style " + std::to_string(set) + " " + std::to_string(style) + " " +
               std::to_string(option1) + " " + std::to_string(option2) + " " +
               std::to_string(colour1) + " " + std::to_string(colour2));
}

void pg_units(double x1, double y1, double x2, double y2) {
  auto& s = st();
  s.units[0] = x1, s.units[1] = y1, s.units[2] = x2, s.units[3] = y2;
  {
    detail::quiet_notes quiet;
    set_units(x1, y1, x2, y2);  // the pointer reads out in plot units
  }
  detail::note("pg_units " + detail::number(x1) + " " + detail::number(y1) + " " +
               detail::number(x2) + " " + detail::number(y2));
}
// pg_surface scales heights by this range and pg_scale_z numbers its axis from it, so the numbers
// fit the surface when the range stays the same between the two calls.
void pg_units_z(double z1, double z2) {
  st().z1 = z1, st().z2 = z2;
  detail::note("pg_units_z " + detail::number(z1) + " " + detail::number(z2));
}
// Elevation and rotation take effect at the next pg_surface, which builds the view from them; a
// surface already drawn and its scales keep the old view.
void pg_elevation(double degrees) {
  st().elevation = degrees;
  detail::note("pg_elevation " + detail::number(degrees));
}
void pg_rotation(double degrees) {
  st().rotation = degrees;
  detail::note("pg_rotation " + detail::number(degrees));
}

void pg_contour(std::span<const float> grid, std::span<const double> levels) {
  auto& s = st();
  if (s.option == pg_style_surface) {
    pg_surface(grid, levels);
    return;
  }
  // The tests on m1 and m2 come first, so the product is formed from positive sizes.
  if (s.m1 < 2 || s.m2 < 2 || grid.size() < size_t(s.m1) * s.m2) {
    detail::note("pg_contour refused: grid smaller than the plot");
    return;
  }
  const draw_op pen = detail::current_pen();
  // Levels beyond the number of sets have no style and are dropped. With 12 levels and 10 sets ten
  // are drawn, and in the filled style the tenth band then has no upper end.
  const int n = std::min(static_cast<int>(levels.size()), std::max(s.sets, 0));
  levels = levels.first(n);
  int drawn = 0;
  if (s.option == pg_style_filled) {
    std::vector<pg::polygons> bands;
    pg::filled_bands(grid, s.m1, s.m2, levels, bands);
    for (int k = 0; k < n; ++k) {
      const pg::polygons& b = bands[k];
      const int total = static_cast<int>(b.xy.size() / 2);
      draw_op op = pen;
      op.kind = op_kind::polygon;
      op.fill = fill_solid;
      // Band k, counted from 0, takes the colour of set k + 1.
      op.rgb = palette_rgb(style_of(k + 1).colour1);
      op.line_type = 0, op.line_width = 1;
      for (int q = 0; q < b.count(); ++q) {
        const int from = b.starts[q], to = q + 1 < b.count() ? b.starts[q + 1] : total;
        // The operation is reused for the next polygon: emit takes it by value, so what was
        // recorded does not change with it.
        op.xy.resize(2 * size_t(to - from));
        for (int p = from; p < to; ++p)
          grid_fraction(b.xy[2 * p], b.xy[2 * p + 1], op.xy[2 * (p - from)], op.xy[2 * (p - from) + 1]);
        emit(op);
        ++drawn;
      }
    }
    detail::note("pg_contour filled " + std::to_string(n) + " levels " + std::to_string(drawn) + " polygons");
    return;
  }
  std::vector<pg::segment> segs;
  for (int k = 0; k < n; ++k) {
    segs.clear();
    pg::contour_level(grid, s.m1, s.m2, levels[k], segs);
    const set_style ss = style_of(k + 1);
    draw_op op = pen;
    op.rgb = palette_rgb(ss.colour1);
    // The set's style is the line type here, held to the range 0 to 3.
    op.line_type = std::clamp(ss.style, 0, 3);
    for (const auto& g : segs) {
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      grid_fraction(g.x1, g.y1, x1, y1);
      grid_fraction(g.x2, g.y2, x2, y2);
      record_line(op, x1, y1, x2, y2);
    }
    drawn += static_cast<int>(segs.size());
  }
  detail::note("pg_contour lines " + std::to_string(n) + " levels " + std::to_string(drawn) + " segments");
}

void pg_surface(std::span<const float> grid, std::span<const double> levels) {
  auto& s = st();
  if (s.m1 < 2 || s.m2 < 2 || grid.size() < size_t(s.m1) * s.m2) {
    detail::note("pg_surface refused: grid smaller than the plot");
    return;
  }
  const int n = std::min(static_cast<int>(levels.size()), std::max(s.sets, 0));
  levels = levels.first(n);
  s.view = pg::view3d(s.rotation, s.elevation);
  // fit the projected box into the graphics area, with one pixel scale along both axes
  double umin = 1e30, umax = -1e30, vmin = 1e30, vmax = -1e30;
  // The three bits of c pick the low or high side in x, y and z, which gives the eight corners of
  // the box.
  for (int c = 0; c < 8; ++c) {
    double u = 0, v = 0, d = 0;
    s.view.project((c & 1) - 0.5, ((c >> 1) & 1) - 0.5, ((c >> 2) & 1) - 0.5, u, v, d);
    umin = std::min(umin, u), umax = std::max(umax, u), vmin = std::min(vmin, v), vmax = std::max(vmax, v);
  }
  const auto& a = detail::drawing_view().area;
  int w = 1, h = 1;
  target_size(w, h);
  const double aw = (a[2] - a[0]) * w, ah = (a[3] - a[1]) * h;
  // Pixels per box unit, the smaller of what width and height allow, so the box is not stretched.
  // On a target of 800 by 400 used in full, a projected box of 1.4 by 1.2 allows 571 and 333; 333
  // is taken, giving fractions per unit of about 0.42 across and 0.83 up.
  const double scale = std::min(aw / std::max(umax - umin, 1e-9), ah / std::max(vmax - vmin, 1e-9));
  s.fit_sx = scale / w, s.fit_sy = scale / h;
  // Puts the middle of the projected box on the middle of the area.
  s.fit_cx = 0.5 * (a[0] + a[2]) - 0.5 * (umin + umax) * s.fit_sx;
  s.fit_cy = 0.5 * (a[1] + a[3]) - 0.5 * (vmin + vmax) * s.fit_sy;
  // From here on the scale and label calls work on the 3-D box, until the next pg_new_plot.
  s.surface_drawn = true;

  const draw_op pen = detail::current_pen();
  const std::vector<int> order = pg::surface_order(grid, s.m1, s.m2, s.z1, s.z2, s.view);
  draw_op fill = pen, edge = pen;
  fill.kind = edge.kind = op_kind::polygon;
  fill.fill = fill_solid, edge.fill = fill_hollow;
  fill.line_type = edge.line_type = 0;
  fill.line_width = edge.line_width = 1;
  fill.xy.resize(8);
  for (int c : order) {
    // Undoes the cell number: with m1 = 5, cell 9 is i = 1, j = 2.
    const int i = c % (s.m1 - 1), j = c / (s.m1 - 1);
    double v[4];
    v[0] = grid[i + s.m1 * j], v[1] = grid[i + 1 + s.m1 * j];
    v[2] = grid[i + 1 + s.m1 * (j + 1)], v[3] = grid[i + s.m1 * (j + 1)];
    static constexpr int cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
      const double x = s.m1 > 1 ? double(i + cx[k]) / (s.m1 - 1) - 0.5 : 0;
      const double y = s.m2 > 1 ? double(j + cy[k]) / (s.m2 - 1) - 0.5 : 0;
      const double z = s.z2 != s.z1 ? (v[k] - s.z1) / (s.z2 - s.z1) - 0.5 : 0;
      box_fraction(x, y, z, fill.xy[2 * k], fill.xy[2 * k + 1]);
    }
    // Each quad has one colour, chosen by the mean of its corners. A mean below the first level
    // takes palette entry 0.
    const int band = pg::band_of(0.25 * (v[0] + v[1] + v[2] + v[3]), levels);
    fill.rgb = palette_rgb(band < 0 ? 0 : style_of(band + 1).colour1);
    edge.xy = fill.xy;
    // The outline follows its own fill at once, so nearer quads drawn later cover it along with
    // the fill. Collecting the outlines for the end would show hidden edges.
    emit(fill);
    emit(edge);
  }
  detail::note("pg_surface " + std::to_string(n) + " levels " + std::to_string(order.size()) + " quads");
}

void pg_border() {
  const draw_op pen = detail::current_pen();
  const auto& a = detail::drawing_view().area;
  draw_op op = pen;
  op.kind = op_kind::polygon;
  op.fill = fill_hollow;
  op.xy = {a[0], a[1], a[2], a[1], a[2], a[3], a[0], a[3]};
  emit(std::move(op));
  detail::note("pg_border");
}

void pg_scale_x(std::string_view options) {
  if (st().surface_drawn) scale_3d(0, options);
  else scale_2d(true, options);
}
void pg_scale_y(std::string_view options) {
  if (st().surface_drawn) scale_3d(1, options);
  else scale_2d(false, options);
}
void pg_scale_z(std::string_view options) {
  if (st().surface_drawn) scale_3d(2, options);
  else detail::note("pg_scale_z refused: no surface drawn");
}

// The values are copied. An empty list brings back the computed ticks, as does the next
// pg_new_plot.
void pg_user_ticks(std::span<const double> ticks) {
  st().user_ticks.assign(ticks.begin(), ticks.end());
  detail::note("pg_user_ticks " + std::to_string(ticks.size()));
}

void pg_label_positions(double x, double y, double z) {
  auto& p = st().label_pos;
  p[0] = x, p[1] = y, p[2] = z;
  detail::note("pg_label_positions " + detail::number(x) + " " + detail::number(y) + " " + detail::number(z));
}

// A surface's axis label, centred on its place beyond the axis, kept inside the target.
void keep_inside(double& fx, const draw_op& pen, std::string_view text) {
  // The width is estimated as characters times character width. Twenty characters of 0.013333 have
  // a half width of 0.133, so the centre stays between 0.143 and 0.857. A text too wide for the
  // target is centred at 0.5, and the min and max keep the clamp's bounds in order.
  const double half = 0.5 * static_cast<double>(text.size()) * pen.char_width;
  fx = std::clamp(fx, std::min(0.5, 0.01 + half), std::max(0.5, 0.99 - half));
}

void pg_label_x(std::string_view text) {
  const draw_op pen = detail::current_pen();
  const auto& s = st();
  const auto& a = detail::drawing_view().area;
  double fx = 0, fy = 0;
  if (s.surface_drawn) {
    // The distance 0.42 from the box lies beyond the tick numbers, which stand at 0.12.
    box_fraction(s.label_pos[0] - 0.5, -0.5 - 0.42, -0.5, fx, fy);
    keep_inside(fx, pen, text);
  } else {
    fx = a[0] + s.label_pos[0] * (a[2] - a[0]);
    fy = a[1] - 0.012 - 0.012 - 2.2 * pen.char_height;
  }
  record_text(pen, fx, fy, std::string(text), justify_centre, 0);
  detail::note("pg_label_x " + quoted(text));
}

void pg_label_y(std::string_view text, std::string_view options) {
  const draw_op pen = detail::current_pen();
  const auto& s = st();
  const auto& a = detail::drawing_view().area;
  // A 9 in the options turns the text by 90 degrees to read upwards.
  const bool upwards = options.find('9') != std::string_view::npos;
  double fx = 0, fy = 0;
  if (s.surface_drawn) {
    box_fraction(0.5 + 0.42, s.label_pos[1] - 0.5, -0.5, fx, fy);
    keep_inside(fx, pen, text);
  } else {
    // Steps left past the tick and the widest number of the y scale drawn before, then a little
    // more for turned text.
    fx = a[0] - 0.008 - 0.012 - s.number_chars_y * pen.char_width - (upwards ? 0.3 * pen.char_height : 0);
    fy = a[1] + s.label_pos[1] * (a[3] - a[1]);
  }
  const bool centred = upwards || s.surface_drawn;
  record_text(pen, fx, fy, std::string(text), centred ? justify_centre : justify_right, upwards ? 90 : 0);
  detail::note("pg_label_y " + quoted(text) + " " + quoted(options));
}

void pg_label_z(std::string_view text) {
  const draw_op pen = detail::current_pen();
  const auto& s = st();
  if (!s.surface_drawn) {
    detail::note("pg_label_z refused: no surface drawn");
    return;
  }
  double fx = 0, fy = 0;
  box_fraction(-0.5 - 0.3, -0.5 - 0.3, s.label_pos[2] - 0.5, fx, fy);
  record_text(pen, fx, fy, std::string(text), justify_centre, 90);
  detail::note("pg_label_z " + quoted(text));
}

void pg_title(std::string_view text, int justify) {
  const draw_op pen = detail::current_pen();
  const auto& a = detail::drawing_view().area;
  // A little above the area, but no higher than 0.96 of the target so that the title stays in
  // view.
  const double fy = std::min(0.96, a[3] + 0.05);
  const double fx = justify == justify_left ? a[0] : justify == justify_right ? a[2] : 0.5 * (a[0] + a[2]);
  record_text(pen, fx, fy, std::string(text), std::clamp(justify, 0, 2), 0);
  detail::note("pg_title " + quoted(text));
}

void pg_key_area(double x1, double y1, double x2, double y2) {
  auto& k = st().key;
  k[0] = x1, k[1] = y1, k[2] = x2, k[3] = y2;
  detail::note("pg_key_area " + detail::number(x1) + " " + detail::number(y1) + " " +
               detail::number(x2) + " " + detail::number(y2));
}

// One entry per set from the bottom of the key area: a swatch (a line sample for contour
// lines) and the set's text.
void pg_key(const std::vector<std::string>& texts, int justify) {
  const draw_op pen = detail::current_pen();
  const auto& s = st();
  const int n = std::min(static_cast<int>(texts.size()), s.sets);
  if (n > 0) {
    const double* k = s.key;
    // Rows share the height of the key area but grow no taller than 0.05. With the default area
    // 0.8 high, 4 entries get 0.05 each and 40 entries 0.02.
    const double row = std::min((k[3] - k[1]) / n, 0.05);
    const double sw = std::min(0.025, 0.3 * (k[2] - k[0]));
    for (int e = 0; e < n; ++e) {
      const set_style ss = style_of(e + 1);
      // The swatch fills the lower 70 percent of its row; the rest separates it from the entry
      // above.
      const double y0 = k[1] + e * row, y1 = y0 + 0.7 * row;
      draw_op op = pen;
      op.rgb = palette_rgb(ss.colour1);
      if (s.option == pg_style_lines) {
        op.line_type = std::clamp(ss.style, 0, 3);
        record_line(op, k[0], 0.5 * (y0 + y1), k[0] + sw, 0.5 * (y0 + y1));
      } else {
        op.kind = op_kind::polygon;
        op.fill = fill_solid;
        op.xy = {k[0], y0, k[0] + sw, y0, k[0] + sw, y1, k[0], y1};
        emit(op);
      }
      // Centred text is centred on the space right of the swatch, and left-justified text starts
      // just after it.
      const double tx = justify == justify_right ? k[2] : justify == justify_centre ? 0.5 * (k[0] + sw + k[2]) : k[0] + sw + 0.005;
      record_text(pen, tx, y0 + 0.1 * row, texts[e], std::clamp(justify, 0, 2), 0);
    }
  }
  detail::note("pg_key " + std::to_string(n) + " entries");
}

}  // namespace winteracter
