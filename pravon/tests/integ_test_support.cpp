// Test support of the integrated-intensity code: the bodies.
#include "integ_test_support.h"

namespace integ_test {

// Run this before phase and listing: it makes the state that phase fills and opens unit 7, which
// listing reads back. Both report files are opened with replace, so text of an earlier run is
// dropped.
void start(int nph, int npatt, int max_param) {
  start_run(npatt, nph, max_refl, 400, max_param);
  pravon_params::allocate_magnetic_part();  // as the set-up does for integrated data
  pravon_inout::job_code = "job";
  fortio::open(7, "job.out", fortio::file_status::replace);
  fortio::open(8, "job.sum", fortio::file_status::replace);
  for (int p = 1; p <= npatt; ++p) rs().pattern[p].W_PAT = 1.0f;
}

void phase(int ph, const std::array<float, 6>& cell, const std::string& group, int jbt, int p) {
  set_cell(ph, p, cell);
  set_group(ph, group);
  rs().phase[ph].Jbt = jbt;
  auto& pps = rs().phase_pattern[ph][p];
  pps.contrib = 1;
  pps.Irf = 4;
  pps.Rmua = 1.0f;
  pps.prof_param[ps::Scale].value = 1.0f;
}

void copy_fixture(const std::string& relpath, const std::string& name, bool golden) {
  std::string text = pravon_test::read_file(std::string(TESS_DATA_DIR) + "/" + relpath);
  // Cuts through the first newline. Text without a newline stays whole, because npos + 1 wraps to
  // 0.
  if (golden) text = text.substr(text.find('\n') + 1);
  write_text(name, text);
}

std::vector<std::string> listing() {
  // Unit 7 is still open, so buffered lines must reach job.out before it is read by name.
  fortio::flush(7);
  return pravon_test::file_lines("job.out");
}

// Matches a piece anywhere within a line, so spacing around it does not matter.
bool has_line(const std::vector<std::string>& lines, const std::string& piece) {
  for (const std::string& l : lines)
    if (l.find(piece) != std::string::npos) return true;
  return false;
}

}  // namespace integ_test
