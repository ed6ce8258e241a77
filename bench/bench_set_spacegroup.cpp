// Building space groups: the 530 standard settings of the settings table
// from their Hall symbols (one item is one set_spacegroup call, Wyckoff
// positions included), and the translationengleiche-subgroup search of
// F m -3 m, which builds about 2300 groups from generators.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TSLB_symmetry.h"
#include "standard_settings.h"

namespace {

namespace cs = crystallographic_symmetry;
using bench_settings::standard_halls;

void BM_set_spacegroup_standard_settings(benchmark::State& state) {
  const auto halls = standard_halls();
  if (halls.size() != 530) {
    state.SkipWithError("the settings table does not hold the 530 standard settings");
    return;
  }
  cs::spacegroup_type g;
  int orbits = 0;
  for (auto _ : state) {
    for (const auto& h : halls) {
      cs::set_spacegroup(h, g);
      orbits += g.wyckoff.num_orbits;
      benchmark::DoNotOptimize(g.multiplicity);
    }
  }
  benchmark::DoNotOptimize(orbits);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(halls.size()));
  state.SetLabel("530 Hall symbols per iteration");
}
BENCHMARK(BM_set_spacegroup_standard_settings)->Unit(benchmark::kMillisecond);

void BM_t_subgroups_fm3m(benchmark::State& state) {
  cs::spacegroup_type g;
  cs::set_spacegroup("F M -3 M", g);
  std::vector<cs::spacegroup_type> subgroups(120);
  int count = 0;
  for (auto _ : state) {
    cs::get_t_subgroups(g, subgroups, count);
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel(std::to_string(count) + " subgroups");
}
BENCHMARK(BM_t_subgroups_fm3m)->Unit(benchmark::kMillisecond);

}  // namespace
