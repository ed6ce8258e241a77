// The Fourier program's hot paths on a realistic size: the synthesis and
// inverse FFT of a 128^3 map from 10^4 reflections, the FFT alone side by
// side with FFTW (single precision, same grid, planned with FFTW_MEASURE),
// and the peak search of 100 peaks in a group of 192 operators.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "four_fft.h"
#include "four_operations.h"
#include "four_parametros.h"
#include "TSLB_cryst_types.h"
#include "TSLB_fft.h"
#include "TSLB_maps.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"

namespace {

using four_parametros::fs;

std::vector<fft_harm::complex_sp> noise(std::size_t n) {
  std::vector<fft_harm::complex_sp> v(n);
  std::uint32_t s = 12345;
  auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
  };
  for (auto& c : v) c = fft_harm::complex_sp(next(), next());
  return v;
}

// 10^4 reflections of random amplitudes and phases in the state, on a
// 128^3 grid of a cubic cell of the group.
void load_state(const char* group, float a) {
  four_operations::init_var();
  crystal_types::set_crystal_cell({a, a, a}, {90, 90, 90}, fs.cell);
  crystallographic_symmetry::set_spacegroup(group, fs.spacegroup);
  fs.grid = {128, 128, 128};
  fs.smin = 0.0f;
  fs.smax = 10.0f;
  std::uint32_t s = 777;
  auto next = [&](int m) {
    s = s * 1664525u + 1013904223u;
    return static_cast<int>((s >> 8) % static_cast<std::uint32_t>(m));
  };
  while (fs.reflections.size() < 10000) {
    four_parametros::reflection_type r;
    r.h = {next(41) - 20, next(41) - 20, next(21)};
    if (reflections_utilities::hkl_absent(r.h, fs.spacegroup)) continue;
    r.fo = 1.0f + static_cast<float>(next(1000));
    r.s = reflections_utilities::hs_i(r.h, fs.cell);
    four_parametros::weight(r) = 1.0f;
    four_parametros::phase(r) = static_cast<float>(next(2) * 180);
    fs.reflections.push_back(r);
  }
  fs.nref = static_cast<int>(fs.reflections.size());
}

void BM_synthesis_128(benchmark::State& state) {
  load_state("P 21 21 21", 40.0f);
  for (auto _ : state) {
    four_fft::do_fft();
    benchmark::DoNotOptimize(fs.rho.data());
  }
  state.SetLabel("10^4 reflections, 4 operators, 128^3 grid");
}
BENCHMARK(BM_synthesis_128)->Unit(benchmark::kMillisecond);

void BM_hfft_vs_fftw_128(benchmark::State& state) {
  const std::array<int, 3> d{128, 128, 128};
  const auto x = noise(128u * 128u * 128u);
  std::vector<fft_harm::complex_sp> a = x, b = x;
  fftwf_plan plan = fftwf_plan_dft_3d(128, 128, 128, reinterpret_cast<fftwf_complex*>(b.data()),
                                      reinterpret_cast<fftwf_complex*>(b.data()), FFTW_FORWARD, FFTW_MEASURE);
  double t_hfft = 0.0, t_fftw = 0.0;
  for (auto _ : state) {
    a = x;
    b = x;
    auto t0 = std::chrono::steady_clock::now();
    int err = 0;
    fft_harm::hfft(a, d, -1, err);
    auto t1 = std::chrono::steady_clock::now();
    fftwf_execute(plan);
    auto t2 = std::chrono::steady_clock::now();
    t_hfft += std::chrono::duration<double, std::milli>(t1 - t0).count();
    t_fftw += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  fftwf_destroy_plan(plan);
  const double n = static_cast<double>(state.iterations());
  state.counters["hfft_ms"] = t_hfft / n;
  state.counters["fftw_ms"] = t_fftw / n;
  state.counters["ratio"] = t_hfft / t_fftw;
  state.SetLabel("hfft time / FFTW time on 128^3, run side by side");
}
BENCHMARK(BM_hfft_vs_fftw_128)->Unit(benchmark::kMillisecond);

void BM_peak_search_128(benchmark::State& state) {
  load_state("F m -3 m", 40.0f);
  four_fft::do_fft();
  std::vector<maps_calculations::peak_type> peaks(100);
  int found = 0;
  for (auto _ : state) {
    int count = 100;
    maps_calculations::search_peaks(fs.rho, fs.grid, fs.spacegroup, fs.cell, count, peaks, 1);
    found = count;
  }
  state.counters["peaks"] = found;
  state.SetLabel("100 peaks, 192 operators, 128^3 map");
}
BENCHMARK(BM_peak_search_128)->Unit(benchmark::kMillisecond);

}  // namespace
