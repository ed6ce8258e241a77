// Driver of tools/time_cycle_pyobjcryst.py: one least-squares cycle (iter
// with NCY = 1) of the PbSO4-like job of pbso4_job.h, from the same start,
// once per line "run" read from standard input, each answered with the
// seconds the cycle took, timed inside the process, the number of points,
// reflections and refined parameters; "quit" or the end of the input ends it.
// The job's files go to a scratch folder.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "fortio.h"
#include "fxtal.h"
#include "pbso4_job.h"
#include "pravon_inout.h"

int main() {
  namespace pp = pravon_params;
  auto& rs = pp::refinement_state;
  const auto dir = std::filesystem::temp_directory_path() / "time_cycle";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  fortio::open(6, "cycle.console", fortio::file_status::replace);
  pbso4_job::set_up("pbso4");
  atom_job::saved_values start;
  start.save();
  std::cout << "ready" << std::endl;
  for (std::string line; std::getline(std::cin, line) && line != "quit";) {
    if (line != "run") continue;
    start.restore();
    int status = 0, n = rs.n_refined;
    const auto t0 = std::chrono::steady_clock::now();
    try {
      iter(status, n);
    } catch (const pravon_inout::program_stop&) {
      std::cout << "error" << std::endl;
      continue;
    }
    const auto t1 = std::chrono::steady_clock::now();
    std::cout << std::chrono::duration<double>(t1 - t0).count() << " " << rs.pattern[1].NPTS << " "
              << rs.phase_pattern[1][1].n_refl << " " << rs.n_refined << std::endl;
  }
  return 0;
}
