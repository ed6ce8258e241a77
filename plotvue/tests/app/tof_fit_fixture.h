// The synthetic time-of-flight example read as pattern 1 from the scratch folder, with the
// first block of its input file in the fit state.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_fit_input.h"
#include "pvu_tof_fit.h"
#include "pvu_tof_model.h"

namespace tof_fit_test {

inline void load_example(const std::filesystem::path& scratch) {
  using plotvue_params::pv;
  std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/tof_synthetic.xy", scratch / "tof_synthetic.xy",
                             std::filesystem::copy_options::overwrite_existing);
  pv.file_name = "tof_synthetic.xy";
  pv.Num_file_format = 1;
  lecture_fichier();
  ASSERT_TRUE(pv.Lecture_ok);
  tof_diffraction::reset();
  ASSERT_TRUE(pvu_fit_input::apply_tof_block(
      plotvue_test::read_tof_block(std::string(EXAMPLES_DIR) + "/tof_synthetic.pik")));
  pv.num_file_on_screen = 1;
}

}  // namespace tof_fit_test
