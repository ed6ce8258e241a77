// Building space groups: the 530 standard settings of the settings table
// from their Hall symbols (one item is one set_spacegroup call, Wyckoff
// positions included), and the translationengleiche-subgroup search of
// F m -3 m, which builds about 2300 groups from generators.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TSLB_sym_table.h"
#include "TSLB_symmetry.h"
#include "fortio.h"

namespace {

namespace cs = crystallographic_symmetry;
namespace st = symmetry_tables;

// Hall symbols of the 530 settings of the Hall-symbol list: the table less
// its 82 further entries (centred triclinic cells, short monoclinic symbols,
// unbarred cubic symbols and the fifteen single entries).
std::vector<std::string> standard_halls() {
  static const std::vector<std::string> singles{
      "B 1 21/M 1", "F 1 2/M 1", "C 1 1 2/A", "B 1 21/C 1", "P M N B:1", "P B N M:1",
      "P M C N:1", "B M M B:1", "C C M B:1", "I C M A:1", "C 4 2 21", "C -4 B 2",
      "F -4 D 2", "F 4/M M M"};
  st::set_spgr_info();
  std::vector<std::string> halls;
  for (int i = 1; i <= st::num_spgr_info; ++i) {
    const auto& e = st::Spgr_Info(i);
    const auto w = fortio::words(e.sg_hm);
    const std::string hm = e.sg_hm.substr(0, e.sg_hm.find_last_not_of(' ') + 1);
    if (e.sg_number <= 2 && w[0] != "P") continue;
    if (e.sg_number >= 3 && e.sg_number <= 15 && w.size() == 2) continue;
    if ((e.laue_index == 13 || e.laue_index == 14) && w.size() >= 3 && w[2] == "3" &&
        w[1][0] >= 'A' && w[1][0] <= 'Z' && hm.find(":1") == std::string::npos)
      continue;
    if (i == 113) continue;  // "I 1 2/C 1" kept under number 13
    bool single = false;
    for (const auto& s : singles) single = single || hm == s;
    if (single) continue;
    halls.push_back(e.sg_hall);
  }
  return halls;
}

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
