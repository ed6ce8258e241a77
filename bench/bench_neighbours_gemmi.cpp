// The distance search against gemmi's NeighborSearch (Debian gemmi-dev,
// header-only) on the same structures in the same run: every distance up to
// 3.5 A around each atom of random structures of 100, 300, 1,000 and 3,000
// atoms in the asymmetric unit of P 21/c and of F d -3 m (192 operators),
// at 18 A^3 per atom of the cell. Ours is calc_dist_angle filling the
// coordination table; gemmi's is building its cell list of the sites'
// images (NeighborSearch + populate) and collecting the neighbours of every
// site. The two run in turn, each timed alone; the reported time is ours, and
// the counters and the closing table give the medians, their ratio (ours /
// gemmi), the exponent of the growth from 100 to 3,000 atoms and the peak
// heap of our search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TSLB_geom_calc.h"
#include "TSLB_geom_calc_detail.h"
#include "fortio.h"
#include "side_by_side.h"
#include "test_geom_calc_gemmi.h"
#include "test_geom_calc_random.h"
#include "test_heap_peak.h"

namespace {

namespace gc = geom_calculations;

constexpr float dmax = 3.5f;
const int sizes[] = {100, 300, 1000, 3000};

struct group_case {
  const char* name;
  const char* symbol;
  crystal_types::rvec3 ratio, angles;
};
const group_case groups[] = {
    {"P21/c", "P 1 21/c 1", {1.0f, 1.1f, 1.2f}, {90.0f, 104.0f, 90.0f}},
    {"Fd-3m", "F d -3 m", {1.0f, 1.0f, 1.0f}, {90.0f, 90.0f, 90.0f}},
};

const geom_test::random_structure& structure(int g, int n) {
  static std::map<std::pair<int, int>, geom_test::random_structure> made;
  auto it = made.find({g, n});
  if (it == made.end()) {
    const group_case& c = groups[g];
    it = made.emplace(std::make_pair(g, n),
                      geom_test::make_random_structure(c.symbol, n, 18.0f, c.ratio, c.angles, 1.3f, 17u))
             .first;
  }
  return it->second;
}

#ifdef TESS_HAVE_GEMMI
// gemmi's search: its cell list, then the neighbours (site, distance) of
// every site, as our table holds them.
std::size_t gemmi_search(gemmi::SmallStructure& st, std::vector<std::pair<int, float>>& out) {
  out.clear();
  gemmi::NeighborSearch ns(st, dmax);
  ns.populate();
  for (std::size_t i = 0; i < st.sites.size(); ++i)
    ns.for_each(st.cell.orthogonalize(st.sites[i].fract), '\0', dmax,
                [&](gemmi::NeighborSearch::Mark& m, float d2) {
                  if (d2 > 1.0e-6f) out.emplace_back(m.atom_idx, std::sqrt(d2));
                });
  return out.size();
}
#endif

struct result {
  double ours_ms = 0.0, gemmi_ms = 0.0, peak_mb = 0.0;
  long pairs = 0;
};
std::map<std::pair<int, int>, result> results;

void BM_neighbours(benchmark::State& state, int g) {
  const int n = static_cast<int>(state.range(0));
  const geom_test::random_structure& s = structure(g, n);
  if (!s.ok) {
    state.SkipWithError("the random structure could not be made");
    return;
  }
  auto ours = [&] { gc::calc_dist_angle(dmax, 0.0f, s.cell, s.group, s.atoms); };
  result& r = results[{g, n}];
  {
    // The peak of a search from cold, its working arrays included.
    geom_calculations::detail::image_grid::release_buffers();
    const heap_peak::scope heap;
    ours();
    r.peak_mb = static_cast<double>(heap.peak_bytes()) / (1024.0 * 1024.0);
  }
  r.pairs = 0;
  for (int i = 1; i <= s.atoms.natoms; ++i) r.pairs += gc::coord_info.Coord_Num(i);
#ifdef TESS_HAVE_GEMMI
  gemmi::SmallStructure st = geom_test::gemmi_structure(s);
  std::vector<std::pair<int, float>> out;
  auto peer = [&] { benchmark::DoNotOptimize(gemmi_search(st, out)); };
  const bool with_peer = true;
#else
  auto peer = [] {};
  const bool with_peer = false;
#endif
  const side_by_side::medians m = side_by_side::run(state, ours, peer, with_peer);
  r.ours_ms = m.ours_ms;
  r.gemmi_ms = m.peer_ms;
  state.counters["pairs"] = static_cast<double>(r.pairs);
  state.counters["peak_MB"] = r.peak_mb;
#ifdef TESS_HAVE_GEMMI
  state.counters["gemmi_pairs"] = static_cast<double>(out.size());
#endif
}

void print_summary() {
  if (results.empty()) return;
  fortio::write_record(6, "");
  fortio::write_record(6, " Distances up to 3.5 A: calc_dist_angle against gemmi NeighborSearch (medians)");
  fortio::write_record(6, " group   atoms  in cell     pairs   ours ms  gemmi ms   ratio  peak MB");
  for (const auto& [key, r] : results) {
    const auto& s = structure(key.first, key.second);
    fortio::write(6, "(1x,a6,i7,i9,i10,2f10.3,f8.2,f9.2)", groups[key.first].name, key.second,
                  static_cast<int>(s.images.size()), static_cast<int>(r.pairs), r.ours_ms, r.gemmi_ms,
                  r.gemmi_ms > 0.0 ? r.ours_ms / r.gemmi_ms : 0.0, r.peak_mb);
  }
  for (int g = 0; g < 2; ++g) {
    const auto lo = results.find({g, sizes[0]}), hi = results.find({g, sizes[3]});
    if (lo == results.end() || hi == results.end()) continue;
    const double span = std::log(static_cast<double>(sizes[3]) / sizes[0]);
    auto slope = [&](double a, double b) { return a > 0.0 && b > 0.0 ? std::log(b / a) / span : 0.0; };
    fortio::write(6, "(1x,a,a,a,f6.3,a,f6.3)", "exponent 100 -> 3000 atoms, ", groups[g].name, ": ours",
                  slope(lo->second.ours_ms, hi->second.ours_ms), "  gemmi",
                  slope(lo->second.gemmi_ms, hi->second.gemmi_ms));
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_neighbours, p21c, 0)
    ->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_neighbours, fd3m, 1)
    ->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return side_by_side::main(argc, argv, print_summary); }
