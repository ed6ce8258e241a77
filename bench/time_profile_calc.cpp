// Driver of tools/time_profile_pyobjcryst.py: the pattern of
// profile_calc_job.h calculated without derivatives (Job 2, the general
// path) once per line "run SHAPE WDT" read from standard input (SHAPE tch_asym,
// tch or pv; WDT the window in FWHM), each answered with the seconds the
// calculation took, timed inside the process, the number of reflections and
// the number of reflection-points inside the windows; "quit" or the end of
// the input ends it.
#include <chrono>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "profile_calc_job.h"

namespace {

namespace pp = pravon_params;

// Reflection-points inside the windows: the reflections of each point whose
// profile the sum evaluates (|x - position| <= WDT FWHM).
long reflection_points() {
  const auto& pat = pp::refinement_state.pattern[1];
  const std::int64_t m = pp::refinement_state.MaxREFLT;
  long n = 0;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const std::int64_t c = pp::KR(i, 1);
    if (c == m) continue;
    const int first = static_cast<int>(c % m), last = static_cast<int>((c / m) % m);
    if (first == 0 || last == 0) continue;
    for (int r = first; r <= last; ++r) {
      const float d = (pp::TXV(i, 1) - pp::refs(r, 2, 1)) / pp::refs(r, 1, 1);
      if (d * d <= pat.Wdt * pat.Wdt) ++n;
    }
  }
  return n;
}

}  // namespace

int main() {
  profile_calc_job::set_up();
  auto& rs = pp::refinement_state;
  pp::calc_mode_table[1] = 0;
  rs.pattern[1].Job = 2;
  std::cout << "ready" << std::endl;
  for (std::string line; std::getline(std::cin, line) && line != "quit";) {
    std::istringstream in(line);
    std::string word, name;
    float wdt = 8.0f;
    profile_calc_job::shape s{};
    if (!(in >> word >> name >> wdt) || word != "run" || !profile_calc_job::shape_named(name, s)) {
      std::cout << "error" << std::endl;
      continue;
    }
    profile_calc_job::select(s, wdt);
    const auto t0 = std::chrono::steady_clock::now();
    int hg = 0, hl = 0;
    calc_patterns_2theta(1, hg, hl);
    const auto t1 = std::chrono::steady_clock::now();
    int nrefl = 0;
    for (int ph = 1; ph <= 3; ++ph) nrefl += rs.phase_pattern[ph][1].n_refl;
    std::cout << std::chrono::duration<double>(t1 - t0).count() << " " << nrefl << " " << reflection_points()
              << std::endl;
  }
  return 0;
}
