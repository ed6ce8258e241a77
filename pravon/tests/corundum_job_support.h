// Test support for the end-of-run structure files: the corundum neutron job
// of the pattern-calculation check (two atoms in R -3 c) read and set up in
// the current folder as job "cor".
#pragma once

#include "fwrite_out.h"
#include "pcr_test_support.h"

namespace corundum_job {

namespace pp = pravon_params;

// Copies the control file, opens the listing, reads and sets up the job;
// data_file is the data-file name of pattern 1.
inline void set_up(const std::string& data_file) {
  const auto acceptance = pravon_test::fs::path(TESS_DATA_DIR) / "pravon" / "acceptance";
  pravon_test::fs::copy_file(acceptance / "acc_n_rietveld.pcr", "cor.pcr");
  pravon_inout::job_code = "cor";
  pravon_inout::pattern_data_file[1] = data_file;
  auto& rs = pp::refinement_state;
  rs.MaxPOINT = 3000;
  rs.MaxREFLT = 500;
  rs.MaxPARAM = 20;
  rs.MaxOVERL = 200;
  pp::allocate_arrays();
  ASSERT_TRUE(fortio::open(7, "cor.out", fortio::file_status::replace).ok());
  pcr_test::read_control_file("cor.pcr");
  ASSERT_EQ(string_utilities::findfmt_error_code, 0);
  write_out_mod::write_out();
}

}  // namespace corundum_job
