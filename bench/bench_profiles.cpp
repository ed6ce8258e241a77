// The profile kernel of a refinement: the axial-divergence pseudo-Voigt and
// the three time-of-flight shapes, each evaluated with its derivatives over
// the points of one peak window (counts are per profile point); the
// constant-wavelength kernels point by point and in their loop forms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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
// The loop form: the quadrature of the reflection built once for the window.
void BM_prof_val_points(benchmark::State& state) {
  const float twoth0 = static_cast<float>(state.range(0));
  const bool asym = state.range(1) != 0;
  prof_finger::init_prof_val();
  const auto x = cw_window(twoth0, 0.12f);
  const std::size_t n = x.size();
  std::vector<float> d1(n), d2(n), d3(n), d4(n), d5(n), p(n);
  for (auto _ : state) {
    prof_finger::prof_val_points(0.4f, 0.12f, 0.03f, 0.015f, x, twoth0, d1, d2, d3, d4, d5, p, asym);
    benchmark::DoNotOptimize(p.data());
    benchmark::DoNotOptimize(d5.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  state.SetLabel(asym ? "asymmetric, loop form" : "symmetric, loop form");
}
// 2theta0 = 10 uses the 600-point rule, 30 the 150-point rule, 120 the
// 150-point rule (its weight function lies above the peak), 160 the 300-point rule.
BENCHMARK(BM_prof_val)->Args({10, 1})->Args({30, 1})->Args({120, 1})->Args({160, 1})->Args({30, 0});
BENCHMARK(BM_prof_val_points)->Args({10, 1})->Args({30, 1})->Args({120, 1})->Args({160, 1})->Args({30, 0});

// The symmetric kernel alone, point form against loop form.
void BM_psvoigtian(benchmark::State& state) {
  const auto x = cw_window(30.0f, 0.12f);
  // the peak's parameters as a pattern calculation has them: not constants
  float t0 = 30.0f, eta = 0.4f, gam = 0.12f;
  benchmark::DoNotOptimize(t0);
  benchmark::DoNotOptimize(eta);
  benchmark::DoNotOptimize(gam);
  float d1, d2, d3, p;
  for (auto _ : state) {
    for (float t : x) {
      prof_finger::psvoigtian(t, t0, eta, gam, d1, d2, d3, p);
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(d1);
      benchmark::DoNotOptimize(d2);
      benchmark::DoNotOptimize(d3);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
  state.SetLabel("point form");
}
BENCHMARK(BM_psvoigtian);

void BM_psvoigtian_points(benchmark::State& state) {
  const auto x = cw_window(30.0f, 0.12f);
  const std::size_t n = x.size();
  std::vector<float> d1(n), d2(n), d3(n), p(n);
  for (auto _ : state) {
    prof_finger::psvoigtian_points(x, 30.0f, 0.4f, 0.12f, d1, d2, d3, p);
    benchmark::DoNotOptimize(p.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  state.SetLabel("loop form");
}
BENCHMARK(BM_psvoigtian_points);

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

// The time-of-flight shapes' exponential over 4096 arguments in -40 .. 0, in
// four lanes (where the processor has AVX2) or two.
void BM_tof_exp_shapes(benchmark::State& state) {
  const bool avx = tof_profiles::detail::rows_in_avx;
  tof_profiles::detail::rows_in_avx = avx && state.range(0) == 4;
  std::vector<double> x(4096), e(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = -40.0 * static_cast<double>((i * 2654435761u) % 4096) / 4096.0;
  for (auto _ : state) {
    tof_profiles::detail::exp_shapes(x, e);
    benchmark::DoNotOptimize(e.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
  state.SetLabel(tof_profiles::detail::rows_in_avx ? "four lanes" : "two lanes");
  tof_profiles::detail::rows_in_avx = avx;
}
BENCHMARK(BM_tof_exp_shapes)->Arg(4)->Arg(2);

// The two Gaussian terms of 100 Jorgensen-Von Dreele peaks over 400 points
// each, from far on the rising side to far on the decay.
void BM_tof_gaussian_pairs(benchmark::State& state) {
  struct peak {
    float alfa, beta, gamma;
    std::vector<float> dt;
  };
  std::vector<peak> peaks;
  for (int p = 0; p < 100; ++p) {
    const float alfa = 0.01f * std::pow(200.0f, p / 99.0f), beta = 0.5f * std::pow(0.01f, ((p * 37) % 100) / 99.0f);
    const float gamma = 0.2f * std::pow(750.0f, ((p * 61) % 100) / 99.0f);
    peak k{alfa, beta, gamma, {}};
    const double reach = 60.0 / std::min(alfa, beta) + 12.0 * gamma;
    for (int j = 0; j < 400; ++j) k.dt.push_back(static_cast<float>(-reach + 2.0 * reach * j / 400.0));
    peaks.push_back(std::move(k));
  }
  std::vector<double> sum(400);
  for (auto _ : state) {
    for (const peak& k : peaks) {
      tof_profiles::detail::jorgensen_gauss_sums(k.dt, k.alfa, k.beta, k.gamma, sum);
      benchmark::DoNotOptimize(sum.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 100 * 400);
}
BENCHMARK(BM_tof_gaussian_pairs);

}  // namespace
