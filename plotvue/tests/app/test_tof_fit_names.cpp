// The time-of-flight fit of the pattern on screen names its results after that pattern,
// whatever short name the last file dialog left (none after a read from the command line,
// another file after opening it): the titles of _PF.new and _TOF.prf and the result
// window's list of output files.
#include <gtest/gtest.h>

#include <fstream>

#include "plot_fixture.h"
#include "pvu_tof.h"
#include "pvu_tof_fit.h"
#include "tof_fit_fixture.h"

using plot_test::pv;

namespace {

class TofFitNames : public plot_test::plot_fixture {};

TEST_F(TofFitNames, ResultsAreNamedAfterTheFittedPattern) {
  for (const char* left_by_dialog : {"", "other.dat"}) {
    fresh();
    tof_fit_test::load_example(dir_);
    ASSERT_FALSE(HasFatalFailure());
    pv.fichier_reduit = left_by_dialog;
    pv.fit_file_name = "tof_synthetic.xy";  // as the fit command takes it from the pattern on screen
    pv.fit_from_pik = false;
    pvu_tof::install_fit_ui();
    int ierr = 0;
    pvu_tof_fit::tof_profile_fitting(ierr);
    ASSERT_EQ(ierr, 0) << left_by_dialog;
    for (const char* file : {"tof_synthetic_PF.new", "tof_synthetic_TOF.prf"}) {
      std::ifstream in(dir_ / file);
      std::string first;
      std::getline(in, first);
      EXPECT_EQ(first, "TITLE: tof_synthetic.xy") << file << " after '" << left_by_dialog << "'";
    }
    std::string window;
    for (const auto& l : realwin::scroll_lines(pv.peakmod_text_window)) window += l + "\n";
    EXPECT_NE(window.find("\n    . tof_synthetic_PF.new:  input file with refined parameters\n"
                          "    . tof_synthetic_PF.out:  summary of the fitting procedure\n"),
              std::string::npos)
        << window;
  }
}

}  // namespace
