// The least-squares pieces of a refinement cycle: the solution of the normal
// equations (dp_inv, O(n^3)) at n = 100, 300 and 500 refined parameters, on
// a symmetric positive definite matrix, beside LAPACK's Cholesky inverse
// (dpotrf + dpotri, the reference library of liblapack-dev) of the same
// matrix when the build found it; and the Bragg intensities (bragg) of
// a profile-matching phase of 10^4 reflections, half of them second-
// wavelength reflections that take their intensity from their first through
// the look-back. Each prints the time per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frfact.h"
#include "fortio.h"
#include "fxtal.h"
#include "pravon_init.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;
pp::refinement_state_type& rs = pp::refinement_state;

void set_run(int maxparam, int maxreflt, int maxpoint) {
  rs.NPATT = 1;
  rs.MaxPOINT = maxpoint;
  rs.MaxREFLT = maxreflt;
  rs.MaxPARAM = maxparam;
  rs.MaxOVERL = 8;
  rs.pattern[1].Pat_Use = 1;
  pravon_init::init_val();
  pp::deallocate_all();
  pp::allocate_arrays();
  rs.Nph = 1;
  rs.phase_pattern[1][1].contrib = 1;
}

// A = M M^T + n I with M(i, j) = ((7 i + 13 j) mod 17) - 8, row by row.
std::vector<float> test_matrix(int n) {
  std::vector<float> a(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      long s = i == j ? n : 0;
      for (int m = 1; m <= n; ++m) s += (((7 * i + 13 * m) % 17) - 8) * (((7 * j + 13 * m) % 17) - 8);
      a[static_cast<std::size_t>((i - 1) * n + j - 1)] = static_cast<float>(s);
    }
  return a;
}

void BM_dp_inv(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  set_run(n, 16, 16);
  const std::vector<float> a = test_matrix(n);
  std::vector<float> b(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) b[static_cast<std::size_t>(i - 1)] = static_cast<float>((i % 5) - 2);
  float cond = 0.0f;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= n; ++i) {
      std::copy_n(&a[static_cast<std::size_t>((i - 1) * n)], n, pp::RJAC.row(i));
      pp::VX(i) = b[static_cast<std::size_t>(i - 1)];
    }
    state.ResumeTiming();
    dp_inv(pp::RJAC, pp::VX, n, cond);
    benchmark::DoNotOptimize(pp::VX(1));
  }
  state.counters["condition"] = cond;
}
BENCHMARK(BM_dp_inv)->Arg(100)->Arg(300)->Arg(500)->Unit(benchmark::kMillisecond);

#ifdef TESS_BENCH_LAPACK
extern "C" {
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uplo_len);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uplo_len);
}

// The peer: the Cholesky factor and the inverse from it, in double precision.
void BM_lapack_potrf_potri(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> a = test_matrix(n);
  std::vector<double> work(a.size());
  int info = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(a.begin(), a.end(), work.begin());
    state.ResumeTiming();
    dpotrf_("L", &n, work.data(), &n, &info, 1);
    dpotri_("L", &n, work.data(), &n, &info, 1);
    benchmark::DoNotOptimize(work[0]);
  }
  state.counters["info"] = info;
}
BENCHMARK(BM_lapack_potrf_potri)->Arg(100)->Arg(300)->Arg(500)->Unit(benchmark::kMillisecond);
#endif

void BM_bragg(benchmark::State& state) {
  constexpr int n_refl = 10000, n_points = 40000;
  set_run(16, n_refl, n_points);
  pp::pattern_state& pat = rs.pattern[1];
  pat.Uni = 0;
  pat.NPTS = n_points;
  pat.const_step = 1;
  pat.Thmin = 5.0f;
  pat.Step = 0.004f;
  pat.Thmax = 5.0f + 0.004f * (n_points - 1);
  pat.Wdt = 4.0f;
  pat.Nex = 0;
  rs.phase[1].Jbt = 2;
  rs.phase_pattern[1][1].Npr = 1;
  rs.phase_pattern[1][1].prof_param[1].value = 1.0f;
  for (int i = 1; i <= n_points; ++i) {
    pp::TXV(i, 1) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
    pp::KR(i, 1) = 1 + rs.MaxREFLT;
    pp::BK(i, 1) = 10.0f;
    pp::YC(i, 1) = 50.0f;
    pp::Y(i, 1) = 60.0f + 20.0f * std::sin(0.01f * static_cast<float>(i));
  }
  // Pairs of reflections (lambda 1, lambda 2) of distinct indices.
  for (int r = 1; r <= n_refl; ++r) {
    const int pair = (r - 1) / 2, w = (r - 1) % 2 + 1;
    const int h = pair % 40 - 20, k = (pair / 40) % 40 - 20, l = pair / 1600 - 2;
    pp::IREFS(r, 1) = reflections_mod::pack_code(1, w, h, k, l);
    pp::IHKL(r, 1) = 0;
    pp::refs(r, 1, 1) = 0.05f;
    pp::refs(r, 2, 1) = pat.Thmin + 1.0f + 150.0f * static_cast<float>(pair) / (n_refl / 2) + (w == 2 ? 0.02f : 0.0f);
    pp::refs(r, 3, 1) = 1.0f;
    pp::FF(r, 1) = 100.0f;
    pp::CORR(r, 1) = 1.0f;
  }
  rs.phase_pattern[1][1].n_refl = n_refl;
  fortio::capture_output console;  // the factors' lines
  for (auto _ : state) {
    bragg(0);
    benchmark::DoNotOptimize(pp::FF(n_refl, 1));
    console.clear();
  }
}
BENCHMARK(BM_bragg)->Unit(benchmark::kMillisecond);

}  // namespace
