// The console driver of the indexing core: fills the shared blocks from a
// line list, sets lines aside that are higher orders of the first line, and
// calls the searches in their order over the volume shells (the 400 A^3
// shells, the monoclinic extensions, the triclinic scans around the volume
// estimate), as the indexing program's shell does. It then reads back the
// solution summary and shows the table of solutions.
//
// Its job file is the older layout of the indexing program's input file, with
// 2-theta data only, after any comment lines that begin with "#":
//   title
//   N  2  cubic tetragonal hexagonal orthorhombic monoclinic triclinic
//   Amax Bmax Cmax VOLmin VOLmax BEmin BEmax
//   wavelength molecular-weight density density-error
//   EPS FOM [impurities zero-switch zero-refinement]
//   2theta [error]            (one line per peak; errors when EPS = 1)
// The zero switch must be 0 (no correction) or a known correction in degrees
// 2-theta of at most 0.5.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dikhot_core.h"

namespace dikhot {

struct job {
  std::string title;
  int n = 20;                              // N: lines used by the searches and M(N)
  std::array<bool, 6> systems{};           // cubic .. triclinic
  float a_max = 25, b_max = 25, c_max = 25;
  float vol_min = 0, vol_max = 2500;
  float beta_min = 90, beta_max = 125;     // degrees
  float wavelength = 1.540598f;
  float mol_weight = 0, density = 0, density_err = 0;
  float eps = 0.03f;                       // 2-theta error; 1: per-line errors
  float fom = 10;
  int impurities = 0;                      // negative: the searches step through 0..|n|
  float zero_shift = 0;                    // known zero error, added to every 2-theta
  int zero_refine = 0;
  std::vector<float> tth, tth_err;         // observed 2-theta and (EPS = 1) its errors
};

struct run_result {
  search_status status = search_status::done;
  std::vector<std::string> solutions;  // the rows of the solution summary
  std::string message;                 // why the run did not search or its files are not whole
};

// Reads a job file; false with a message on a malformed file.
bool read_job(std::string_view path, job& j, std::string& message);

// Fills the shared blocks of the core for the job (lines, constants,
// thresholds, limits; lines set aside) without searching: what run_job does
// first. v_est is the volume estimate of the triclinic scan. False with a
// message when the job cannot be run.
bool prepare_run(const job& j, std::string& message, float& v_est);

// Runs the searches of the job with the listing in base + ".ind" and the
// solution summary in base + ".ucp". Window lines go to the window sink.
run_result run_job(const job& j, const std::string& base);

}  // namespace dikhot
