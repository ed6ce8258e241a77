// The profile kernel of a refinement: the axial-divergence pseudo-Voigt and
// the three time-of-flight shapes, each evaluated with its derivatives over
// the points of one peak window (counts are per profile point).
#include <benchmark/benchmark.h>

#include <vector>

#include "TSLB_Profile_Finger.h"
#include "TSLB_Profile_TOF.h"

namespace {

// Points of a constant-wavelength window: 2theta0 +- 10 FWHM in 0.01 degree steps.
std::vector<float> cw_window(float twoth0, float fwhm) {
  std::vector<float> x;
  for (float t = twoth0 - 10 * fwhm; t <= twoth0 + 10 * fwhm; t += 0.01f) x.push_back(t);
  return x;
}

void BM_prof_val(benchmark::State& state) {
  const float twoth0 = static_cast<float>(state.range(0));
  const bool asym = state.range(1) != 0;
  prof_finger::init_prof_val();
  const auto x = cw_window(twoth0, 0.12f);
  float d1, d2, d3, d4, d5, p;
  for (auto _ : state) {
    for (float t : x) {
      prof_finger::prof_val(0.4f, 0.12f, 0.03f, 0.015f, t, twoth0, d1, d2, d3, d4, d5, p, asym);
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(d5);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
  state.SetLabel(asym ? "asymmetric" : "symmetric");
}
// 2theta0 = 10 uses the 400-point rule, 30 the 150-point rule, 120 the 6-point rule.
BENCHMARK(BM_prof_val)->Args({10, 1})->Args({30, 1})->Args({120, 1})->Args({30, 0});

// Points of a time-of-flight window: -150 .. +400 time units in steps of 2.
std::vector<float> tof_window() {
  std::vector<float> x;
  for (float t = -150.0f; t <= 400.0f; t += 2.0f) x.push_back(t);
  return x;
}

void BM_tof_jorgensen(benchmark::State& state) {
  const auto x = tof_window();
  tof_profiles::deriv_tof_type d;
  float v;
  for (auto _ : state) {
    for (float t : x) {
      tof_profiles::tof_jorgensen(t, 0.3f, 0.03f, 40.0f, v, &d);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
}
BENCHMARK(BM_tof_jorgensen);

void BM_tof_jorgensen_vondreele(benchmark::State& state) {
  const auto x = tof_window();
  tof_profiles::tof_lorentzian_on = state.range(0) != 0;
  tof_profiles::deriv_tof_type d;
  float v;
  for (auto _ : state) {
    for (float t : x) {
      tof_profiles::tof_jorgensen_vondreele(t, 0.3f, 0.03f, 15.0f, 0.4f, v, &d);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
  state.SetLabel(tof_profiles::tof_lorentzian_on ? "with Lorentzian" : "Gaussian only");
  tof_profiles::tof_lorentzian_on = false;
}
BENCHMARK(BM_tof_jorgensen_vondreele)->Arg(0)->Arg(1);

void BM_tof_carpenter(benchmark::State& state) {
  const auto x = tof_window();
  tof_profiles::tof_lorentzian_on = state.range(0) != 0;
  tof_profiles::deriv_tof_type d;
  float v;
  for (auto _ : state) {
    for (float t : x) {
      tof_profiles::tof_carpenter(t, 1.5f, 0.3f, 0.03f, 15.0f, 0.4f, 100.0f, 2.0f, v, &d);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
  state.SetLabel(tof_profiles::tof_lorentzian_on ? "with Lorentzian" : "Gaussian only");
  tof_profiles::tof_lorentzian_on = false;
}
BENCHMARK(BM_tof_carpenter)->Arg(0)->Arg(1);

}  // namespace
