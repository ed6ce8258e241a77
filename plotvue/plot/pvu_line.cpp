// One pattern as a continuous line: one polyline per run of points, the runs split at
// the borders of the excluded regions.
#include <algorithm>

#include "pvu_plot.h"
#include "realwin.h"

namespace pvu_plot {

namespace {

// Walks through a pattern's points collecting those inside the frame's width and hands each
// finished run to draw_run, which draws it if it has two points or more and empties it in either
// case. Without excluded regions the pattern is a single run drawn with the pen already selected;
// with them, a small state machine in plot_continuous_line decides where a run ends and in which
// colour it is drawn.
void draw_run(int context, std::vector<realwin::point>& run, int colour, int width) {
  if (run.size() >= 2) {
    realwin::new_pen(context, colour, realwin::pen_solid, std::nullopt, width);
    realwin::draw_polyline(context, run);
  }
  run.clear();
}

}  // namespace

void plot_continuous_line(int context, int p) {
  if (p < 1 || p > pv.nombre_de_points.size()) return;
  const int n = pv.nombre_de_points(p);
  std::vector<realwin::point> run;
  run.reserve(static_cast<std::size_t>(std::max(n, 0)));
  const excluded_regions regions;
  if (!regions.any()) {
    for (int i = 1; i <= n; ++i) {
      const plot_point f = frame_point(pv.X(i, p), pv.Y(i, p));
      if (f.in_frame) run.push_back({f.x, f.y});
    }
    if (run.size() >= 2) realwin::draw_polyline(context, run);
    return;
  }
  enum class open_run { none, outside, excluded } open = open_run::none;
  bool previous_excluded = false;
  plot_point previous;
  for (int i = 1; i <= n; ++i) {
    const plot_point f = frame_point(pv.X(i, p), pv.Y(i, p));
    const bool excluded = regions.contains(pv.X(i, p));
    if (!excluded) {
      // With points 1-2 outside, 3-4 excluded and 5-7 outside, and excluded points shown, the runs
      // are 1-2, then 2-3-4 in the excluded colour, then 6-7.
      if (previous_excluded && open == open_run::excluded) {
        draw_run(context, run, pv.excluded_region_color, 1);
        open = open_run::none;  // this point is not taken: the line resumes after it
      } else {
        if (f.in_frame) run.push_back({f.x, f.y});
        open = open_run::outside;
      }
    } else {
      if (!previous_excluded && open == open_run::outside) {
        draw_run(context, run, pv.current_color, pv.current_pen_width);
        open = open_run::none;
      }
      if (pv.plot_in_excluded_regions) {
        if (open != open_run::excluded) {
          run.clear();
          // The excluded run starts from the last point before the region, so that it joins the
          // line already drawn.
          if (i > 1 && previous.in_frame) run.push_back({previous.x, previous.y});
          open = open_run::excluded;
        }
        if (f.in_frame) run.push_back({f.x, f.y});
      }
    }
    previous_excluded = excluded;
    previous = f;
  }
  // The last run has no border after it to trigger its drawing.
  if (open == open_run::outside)
    draw_run(context, run, pv.current_color, pv.current_pen_width);
  else if (open == open_run::excluded)
    draw_run(context, run, pv.excluded_region_color, 1);
}

}  // namespace pvu_plot
