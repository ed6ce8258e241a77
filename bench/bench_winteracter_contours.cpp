// The kit's contouring on a 128 x 128 section at 20 levels: the segments of all levels,
// the filled bands, and whole drawings (lines, filled, surface) into a headless bitmap.
// tools/time_contours_contourpy.py times the independent library on the same grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "winteracter.h"
#include "winteracter_headless.h"
#include "winteracter_pg.h"

namespace {

namespace w = winteracter;
namespace pg = winteracter::pg;

constexpr int side = 128, n_levels = 20;

// The grid of the timing script: cos(0.11 i) sin(0.07 j) + 0.3 cos(0.05 (i + j)).
std::vector<float> grid() {
  std::vector<float> z(side * side);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      z[i + side * j] = static_cast<float>(std::cos(0.11 * i) * std::sin(0.07 * j) + 0.3 * std::cos(0.05 * (i + j)));
  return z;
}
std::vector<double> levels() {
  std::vector<double> l;
  for (int k = 1; k <= n_levels; ++k) l.push_back(-1.3 + 2.6 * k / (n_levels + 1));
  return l;
}

void BM_ContourLines(benchmark::State& state) {
  const auto z = grid();
  const auto lv = levels();
  std::vector<pg::segment> segs;
  segs.reserve(1 << 16);
  for (auto _ : state) {
    segs.clear();
    for (double l : lv) pg::contour_level(z, side, side, l, segs);
    benchmark::DoNotOptimize(segs.data());
  }
  state.counters["segments"] = static_cast<double>(segs.size());
}
BENCHMARK(BM_ContourLines)->Unit(benchmark::kMillisecond);

void BM_FilledContours(benchmark::State& state) {
  const auto z = grid();
  const auto lv = levels();
  std::vector<pg::polygons> bands;
  for (auto _ : state) {
    pg::filled_bands(z, side, side, lv, bands);
    benchmark::DoNotOptimize(bands.data());
  }
  int polys = 0;
  for (const auto& b : bands) polys += b.count();
  state.counters["polygons"] = polys;
}
BENCHMARK(BM_FilledContours)->Unit(benchmark::kMillisecond);

// A whole redraw in one mode: the pictures and their display list on a headless bitmap.
void BM_Redraw(benchmark::State& state) {
  const int option = static_cast<int>(state.range(0));
  const auto z = grid();
  const auto lv = levels();
  w::headless::reset();
  w::main_window_options o;
  o.width = 800;
  o.height = 600;
  w::open_main_window(o);
  const int bitmap = w::create_bitmap(800, 600);
  for (auto _ : state) {
    w::select_bitmap(bitmap);
    w::set_area(0, 0, 1, 1);
    w::clear_area(0);
    w::set_area(0.2, 0.16, 0.7, 0.84);
    w::pg_new_plot(w::pg_type_contour, n_levels, side, side, option);
    for (int k = 1; k <= n_levels; ++k) w::pg_set_style(k, 4, 3, 3, 196 + k, 196 + k);
    w::pg_units(0, 0, 1, 1);
    w::pg_units_z(-1.3, 1.3);
    w::pg_contour(z, lv);
    w::pg_border();
    w::pg_scale_x("TN");
    w::pg_scale_y("TN");
    w::headless::clear_transcript();
  }
}
BENCHMARK(BM_Redraw)->Arg(w::pg_style_lines)->Arg(w::pg_style_filled)->Arg(w::pg_style_surface)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
