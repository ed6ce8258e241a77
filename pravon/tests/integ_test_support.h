// Test support of the integrated-intensity code: a run of one pattern with
// integrated-data phases, the listing open in the scratch folder, files of
// the job, and the fixtures of tools/make_integ_reference.py.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reflections_test_support.h"

namespace integ_test {

using namespace refl_test;

inline constexpr int max_refl = 200;

// A fresh run: npatt patterns, nph phases, the listing (.out) and summary
// (.sum) open as job.out and job.sum, the job named "job".
inline void start(int nph = 1, int npatt = 1, int max_param = 20) {
  start_run(npatt, nph, max_refl, 400, max_param);
  pravon_params::allocate_magnetic_part();  // as the set-up does for integrated data
  pravon_inout::job_code = "job";
  fortio::open(7, "job.out", fortio::file_status::replace);
  fortio::open(8, "job.sum", fortio::file_status::replace);
  for (int p = 1; p <= npatt; ++p) rs().pattern[p].W_PAT = 1.0f;
}

// A phase with a cell and a group, taking part in pattern p with Irf 4.
inline void phase(int ph, const std::array<float, 6>& cell, const std::string& group, int jbt = 0, int p = 1) {
  set_cell(ph, p, cell);
  set_group(ph, group);
  rs().phase[ph].Jbt = jbt;
  auto& pps = rs().phase_pattern[ph][p];
  pps.contrib = 1;
  pps.Irf = 4;
  pps.Rmua = 1.0f;
  pps.prof_param[ps::Scale].value = 1.0f;
}

inline void write_text(const std::string& name, const std::string& text) { pravon_test::write_file(name, text); }

// A fixture file of TESS_DATA_DIR copied into the scratch folder, without its
// header line when it is a golden file.
inline void copy_fixture(const std::string& relpath, const std::string& name, bool golden) {
  std::string text = pravon_test::read_file(std::string(TESS_DATA_DIR) + "/" + relpath);
  if (golden) text = text.substr(text.find('\n') + 1);
  write_text(name, text);
}

// The index of the j-th reflection of the phase whose block follows `before`
// integrated reflections of the earlier phases.
inline int index_of(int j, int before = 0) { return rs().MaxREFLT - before - j + 1; }

// Lines of the listing so far.
inline std::vector<std::string> listing() {
  fortio::flush(7);
  return pravon_test::file_lines("job.out");
}

inline bool has_line(const std::vector<std::string>& lines, const std::string& piece) {
  for (const std::string& l : lines)
    if (l.find(piece) != std::string::npos) return true;
  return false;
}

}  // namespace integ_test
