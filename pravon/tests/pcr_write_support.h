// Test support for the control-file writer: a control file read, turned into
// the state the end of a run writes from (the rigid-body angles in radians
// and the layered coordinates fractional, as the run set-up leaves them),
// written, and read back.
#pragma once

#include <cmath>

#include "pcr_state_dump.h"
#include "pcr_test_support.h"

namespace pcr_write_test {

namespace pp = pravon_params;
namespace io = pravon_inout;
namespace fs = std::filesystem;

// What the run set-up does to the state that the writer undoes: rigid-body
// angles given in degrees (DEG > 0) become radians, and coordinates along
// the layer axis of a layered phase become fractional.
inline void as_set_up() {
  auto& rs = pp::refinement_state;
  int offset = 0;
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    const auto& phase = rs.phase[ph];
    for (int i = 1; i <= phase.Nat; ++i) {
      auto& at = rs.atom[offset + i];
      auto rad = [&](int c) { at.atom_param(c).value /= 57.29577951308232f; };
      if (std::abs(phase.Jbt) == 4 && at.Vek[0] > 0) {
        if (read_pcr_mod::is_first(at.label, 4) && !read_pcr_mod::is_free(at.label, 4))
          for (int c : {7, 8, 15}) rad(c);
        if (at.Mag[0] == 0 || at.Mag[0] == 3) rad(10), rad(11);
        if (at.Mag[0] == 2) rad(10);
      }
      if (phase.layer_axis >= 1 && phase.layer_axis <= 3) {
        const float c = phase.phase_cell.cell[static_cast<std::size_t>(phase.layer_axis - 1)];
        const bool rigid = std::abs(phase.Jbt) == 4;
        if (!rigid)
          at.atom_param(phase.layer_axis).value /= c;
        else if (read_pcr_mod::is_first(at.label, 4) && !read_pcr_mod::is_free(at.label, 4))
          at.atom_param(11 + phase.layer_axis).value /= c;
      }
    }
    offset += std::max(phase.Nat, 0);
  }
}

// Reads path on unit 1 as the job code into a fresh state; the reader's
// console lines are swallowed.
inline void read_job(const std::string& code, const std::string& path) {
  pravon_test::reset_program_state();
  io::job_code = code;
  io::pattern_data_file[1] = code;
  fortio::capture_output quiet;
  pcr_test::read_control_file(path);
}

// The file the writer wrote for the state's Pcr.
inline std::string written_file(const std::string& code) {
  return pp::refinement_state.Pcr == 1 ? code + ".pcr" : code + ".new";
}

// Writes the state read from code.pcr back (the final chi2 that of the
// file, so that its comment line is kept) and returns the written file.
inline std::string write_back(const std::string& code, int iscale = 100, int idif = 100) {
  as_set_up();
  pp::refinement_state.chi2_current = pp::refinement_state.chi2_reference;
  fortio::capture_output quiet;
  read_pcr_mod::write_pcr(iscale, idif);
  fortio::close(1);
  return written_file(code);
}

}  // namespace pcr_write_test
