// Driver of tools/time_set_spacegroup_cctbx.py and
// tools/time_set_spacegroup_spglib.py: builds the 530 Hall settings
// with set_spacegroup (operators, texts and Wyckoff positions) once per line
// "run" read from standard input and answers each with the seconds the pass
// took, timed inside the process, the orbits built so far and the processor
// seconds of the pass; "quit" or the end of the input ends it.
#include <ctime>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "TSLB_symmetry.h"
#include "standard_settings.h"

int main() {
  namespace cs = crystallographic_symmetry;
  const std::vector<std::string> halls = bench_settings::standard_halls();
  cs::spacegroup_type g;
  long orbits = 0;
  std::cout << "ready " << halls.size() << std::endl;
  for (std::string line; std::getline(std::cin, line) && line != "quit";) {
    if (line != "run") continue;
    timespec c0{}, c1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    const auto t0 = std::chrono::steady_clock::now();
    for (const std::string& h : halls) {
      cs::set_spacegroup(h, g);
      orbits += g.wyckoff.num_orbits;
    }
    const auto t1 = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    const double cpu = static_cast<double>(c1.tv_sec - c0.tv_sec) + 1e-9 * static_cast<double>(c1.tv_nsec - c0.tv_nsec);
    std::cout << std::chrono::duration<double>(t1 - t0).count() << " " << orbits << " " << cpu
              << std::endl;
  }
  return 0;
}
