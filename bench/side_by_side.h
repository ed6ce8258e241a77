// Ours against a peer on the same input in the same run: each benchmark
// round runs the two in turn (the order swapped every round), each timed
// alone; the reported time is ours, and the medians of both are kept for the
// closing table that main prints.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace side_by_side {

inline double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The medians, in milliseconds, of the rounds of ours and of the peer (0
// when there is no peer).
struct medians {
  double ours_ms = 0.0, peer_ms = 0.0;
  double ratio() const { return peer_ms > 0.0 ? ours_ms / peer_ms : 0.0; }
};

template <class Ours, class Peer>
medians run(benchmark::State& state, Ours&& ours, Peer&& peer, bool with_peer) {
  std::vector<double> t_ours, t_peer;
  bool first = true;
  for (auto _ : state) {
    double a = 0.0, b = 0.0;
    if (first) a = seconds(ours);
    if (with_peer) b = seconds(peer);
    if (!first) a = seconds(ours);
    first = !first;
    state.SetIterationTime(a);
    t_ours.push_back(a);
    t_peer.push_back(b);
  }
  medians m{1.0e3 * median(t_ours), 1.0e3 * median(t_peer)};
  state.counters["ours_ms"] = m.ours_ms;
  if (with_peer) {
    state.counters["peer_ms"] = m.peer_ms;
    state.counters["ratio"] = m.ratio();
  }
  return m;
}

// The benchmarks, then the closing table.
template <class Summary>
int main(int argc, char** argv, Summary&& summary) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  summary();
  return 0;
}

}  // namespace side_by_side
