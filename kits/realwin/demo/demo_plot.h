// A small plot drawn through the kit only: the progress bar, frame, graduations,
// observed points, calculated and difference curves, reflection marks and legends of a
// refinement's live plot.  Shared by the demo program and the kit's tests.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "realwin.h"

namespace realwin_demo {

using namespace realwin;

// With grid, dotted lines at the X graduations lie on the frame's white fill, under the
// curves.
inline void draw_demo_plot(int ctx, int cycle = 3, int cycles = 10, bool grid = false) {
  const int grey = rgb(192, 192, 192), green = rgb(0, 128, 0), red = rgb(255, 0, 0);
  const int label_font = select_font("Times New Roman", 12);
  const int legend_font = select_font("Times New Roman", 14);

  // Progress of the cycles.
  char text[32];
  std::snprintf(text, sizeof text, "%2d/%2d", cycle, cycles);
  set_font(ctx, legend_font);
  write_text(ctx, text, 0.92, 0.005, colour_black);
  new_pen(ctx, grey);
  draw_rectangle(ctx, 0.1, 0.0, 0.9, 0.03);
  new_brush(ctx, grey);
  draw_rectangle(ctx, 0.1, 0.0, 0.1 + 0.8 * cycle / cycles, 0.03);
  new_brush(ctx, colour_white);

  // Frame, ticks and labels: X from 10 to 150 by 20, Y from 0 to 1000 by 200.
  new_pen(ctx, colour_black, pen_solid, 0.003);
  draw_rectangle(ctx, 0.15, 0.15, 0.85, 0.85);
  if (grid) {
    new_pen(ctx, rgb(160, 160, 160), pen_dotted);
    for (int j = 1; j < 7; ++j) draw_line(ctx, 0.15 + j * 0.1, 0.84, 0.15 + j * 0.1, 0.16);
    new_pen(ctx, colour_black, pen_solid, 0.003);
  }
  set_font(ctx, label_font);
  for (int j = 0; j <= 7; ++j) {
    const double x = 0.15 + j * 0.7 / 7;
    if (j > 0 && j < 7) {
      draw_line(ctx, x, 0.85, x, 0.84);
      draw_line(ctx, x, 0.15, x, 0.16);
    }
    const std::string label = std::to_string(10 + 20 * j);
    write_text(ctx, label, x - 0.005 * label.size(), 0.865, colour_black);
  }
  for (int j = 0; j <= 5; ++j) {
    const double y = 0.85 - j * 0.7 / 5;
    if (j > 0 && j < 5) {
      draw_line(ctx, 0.16, y, 0.15, y);
      draw_line(ctx, 0.85, y, 0.84, y);
    }
    const std::string label = std::to_string(200 * j);
    write_text(ctx, label, 0.13 - 0.01 * label.size(), y - 0.02, colour_black);
  }

  // A pattern: a peak on a flat background, observed (circles), calculated (a polyline)
  // and their difference below.
  std::vector<point> calc, diff;
  new_pen(ctx, red);
  new_brush(ctx, red);
  for (int i = 0; i <= 28; ++i) {
    const double x2t = 10 + 5 * i;
    const double peak = 800 * std::exp(-std::pow((x2t - 80) / 12, 2));
    const double yc = 100 + peak, yo = yc + (i % 3 - 1) * 20;
    const double xw = 0.15 + (x2t - 10) * 0.7 / 140;
    draw_circle(ctx, xw, 0.85 - yo * 0.7 / 1000, 0.003);
    calc.push_back({xw, 0.85 - yc * 0.7 / 1000});
    diff.push_back({xw, 0.80 - (yo - yc) * 0.7 / 1000});
  }
  new_pen(ctx, colour_black);
  draw_polyline(ctx, calc);
  draw_polyline(ctx, diff);

  // Reflection marks: short vertical bars, each started at its top and continued.
  new_pen(ctx, green);
  for (double x2t : {35.0, 62.5, 80.0, 117.5}) {
    const double xw = 0.15 + (x2t - 10) * 0.7 / 140;
    draw_line(ctx, xw, 0.752, xw, 0.74);
    draw_line(ctx, std::nullopt, 0.764);
  }

  // A filled sample square of the legend, and the legends: the X legend in two faces,
  // the second piece continuing the first; the Y legend upwards; the title centred.
  new_pen(ctx, colour_black);
  new_brush(ctx, rgb(0, 0, 255));
  draw_rectangle(ctx, 0.87, 0.40, 0.97, 0.50);
  const int x_font = select_font("Times New Roman", 14, true, false, false, true);
  const int greek = select_font("Symbol", 14, true, false, false, true);
  set_font(ctx, greek);
  write_text(ctx, "2q", 0.6, 0.925, colour_black);
  set_font(ctx, x_font);
  write_text(ctx, " (\xB0)", 0, 0, colour_black, colour_transparent, text_continue);
  set_font(ctx, select_font("Times New Roman", 14, true, false, false, true, 90));
  write_text(ctx, "Intensity (a.u.)", 0.04, 0.6, colour_black);
  set_font(ctx, select_font("Times New Roman", 14));
  write_text(ctx, "Demo refinement of pattern #  1", 0, 0.06, colour_black, colour_transparent,
             text_centre);
}

}  // namespace realwin_demo
