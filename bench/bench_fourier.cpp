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
#include <filesystem>
#include <fstream>
#include <vector>

#include "fortio.h"
#include "four_fft.h"
#include "four_operations.h"
#include "four_parametros.h"
#include "TSLB_cryst_types.h"
#include "TSLB_fft.h"
#include "TSLB_maps.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"

namespace {

// The state of the benchmarked run.
four_parametros::fourier_state fs;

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
  four_operations::init_var(fs);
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
    four_fft::do_fft(fs);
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

// The binary map file of a 256^3 map (its 65,536 density records, about 64
// MB) beside one write of as many bytes to a file in the same folder: the
// disk's own speed, the file cache's on most machines.
void BM_binary_file_256(benchmark::State& state) {
  load_state("P 21 21 21", 40.0f);
  fs.grid = {256, 256, 256};
  fs.rho = [] {
    std::vector<float> rho(256u * 256u * 256u);
    for (std::size_t k = 0; k < rho.size(); ++k) rho[k] = static_cast<float>(k % 1013) * 0.01f - 5.0f;
    return rho;
  }();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tess_bench_fourier_bin";
  std::filesystem::create_directories(dir);
  fs.binary_file = fortio::fixlen((dir / "map.bin").string(), fs.binary_file.size());
  const std::filesystem::path plain = dir / "plain.bin";
  const std::vector<char> bytes(fs.rho.size() * 4 + 256u * 256u * 8u, 'x');
  double t_map = 0.0, t_plain = 0.0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    four_operations::generate_filebin(fs);
    auto t1 = std::chrono::steady_clock::now();
    {
      std::ofstream out(plain, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    auto t2 = std::chrono::steady_clock::now();
    t_map += std::chrono::duration<double, std::milli>(t1 - t0).count();
    t_plain += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  std::filesystem::remove_all(dir);
  const double n = static_cast<double>(state.iterations());
  state.counters["map_file_ms"] = t_map / n;
  state.counters["plain_write_ms"] = t_plain / n;
  state.counters["ratio"] = t_map / t_plain;
  state.SetLabel(fs.err ? "the map file failed" : "map file time / one write of as many bytes");
}
BENCHMARK(BM_binary_file_256)->Unit(benchmark::kMillisecond);

void BM_peak_search_128(benchmark::State& state) {
  load_state("F m -3 m", 40.0f);
  four_fft::do_fft(fs);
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
