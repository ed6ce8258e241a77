// One redraw of a refinement profile with the texts of its reflections on: 100 000
// points and 10 000 reflections (of three phases, listed phase after phase, with
// coincidences), indices and positions written; and the texts alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_ini.h"
#include "plotvue_bench_start.h"
#include "pvu_refl.h"
#include "realwin.h"
#include "realwin_headless.h"
#include "realwin_host.h"

using plotvue_params::pv;

namespace {

// At namespace scope because its address is handed to the started program, which may use it
// through every benchmark here.
plotvue_app::realwin_host host;

// Curves 1 to 3 share one x grid; curve 4 holds the reflections, one point each. Needs at least 2
// points and 3 reflections, or a division by zero follows.
void prepare(int points, int reflections) {
  start_plotvue_for_bench(15, points, &host, reflections);
  for (int i = 1; i <= points; ++i) {
    const float x = 10.0f + 110.0f * static_cast<float>(i - 1) / static_cast<float>(points - 1);
    // A peak every 1.3 in x, centred 0.6 past each multiple: the first lies at 10.4 + 0.6 = 11.0.
    const float peak = 5000.0f * std::exp(-std::pow(std::fmod(x, 1.3f) - 0.6f, 2.0f) * 200.0f);
    pv.X(i, 1) = pv.X(i, 2) = pv.X(i, 3) = x;
    pv.Y(i, 1) = 100.0f + peak;
    pv.Y(i, 2) = 98.0f + peak;
    // The constant difference of curves 1 and 2, lowered by 200.
    pv.Y(i, 3) = -200.0f + 2.0f;
  }
  const int per_phase = reflections / 3;
  for (int i = 1; i <= reflections; ++i) {
    // The division leaves a remainder: with 10000 reflections per_phase is 3333, and the last one
    // would get phase 1 + 9999 / 3333 = 4 without the limit. Its j is 0, so it falls on the first
    // position again.
    const int phase = std::min(3, 1 + (i - 1) / per_phase);
    const int j = (i - 1) % per_phase;
    // Phases 1 and 3 share their positions; phase 2 lies between.
    pv.X(i, 4) = 10.5f + 109.0f * static_cast<float>(j) / static_cast<float>(per_phase) + (phase == 2 ? 0.003f : 0.0f);
    pv.Y(i, 4) = -400.0f;
    pv.hkl(i) = "(" + std::to_string(j % 17) + " " + std::to_string(j % 5) + " " + std::to_string(j % 3) + ")";
    pv.num_phase(i) = phase;
    pv.I_vect_K(i) = j % 7 == 0 ? 1 : 0;
  }
  for (int p = 1; p <= 4; ++p) {
    // Curve 4 counts reflections, not profile points.
    pv.nombre_de_points(p) = p == 4 ? reflections : points;
    pv.trace_pattern(p) = true;
    pv.pattern(p) = pv.set_pattern(p) = {255 + 40 * p, p == 4 ? 3 : 0, 0.5f, 1, 1};
  }
  pv.Npat = pv.nb_pattern_to_plot = 4;
  pv.file_.RIETVELD = pv.prof_fit_type.Pravon = true;
  for (int p = 1; p <= 16; ++p) pv.write_indices_reflexion(p) = pv.write_position_reflexion(p) = true;
  pv.indices_hkl.write = pv.write_position = true;
  pv.Lecture_ok = true;
}

void BM_RedrawOfAProfileWithReflectionTexts(benchmark::State& state) {
  prepare(100000, 10000);
  for (auto _ : state) dessin();
  // Counted after the loop, so this extra call is not timed.
  state.counters["texts"] = static_cast<double>(pvu_refl::reflection_texts().size());
}

void BM_ReflectionTexts(benchmark::State& state) {
  prepare(100000, 10000);
  // Drawn once beforehand, so the texts are built for a plot already laid out and the loop times
  // them alone.
  dessin();
  for (auto _ : state) benchmark::DoNotOptimize(pvu_refl::reflection_texts());
}

}  // namespace

BENCHMARK(BM_RedrawOfAProfileWithReflectionTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReflectionTexts)->Unit(benchmark::kMillisecond);
