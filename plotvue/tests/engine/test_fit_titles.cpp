// The title an input file gives a fit is headed " => TITLE: " once in what the fit writes,
// whichever written form of the input file it comes from.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_fit_input.h"
#include "pvu_pf_files.h"

using plotvue_params::pv;

namespace {

class FitTitles : public plotvue_test::scratch_test {
 protected:
  void TearDown() override {
    pv.fit_from_pik = false;
    scratch_test::TearDown();
  }
};

TEST_F(FitTitles, AnInputFilesTitleIsHeadedOnceInTheProfileFile) {
  struct {
    const char* title;  // the block's title line as read
    const char* text;   // what is left for a head of its own
  } const cases[] = {
      {"TITLE: si_cu.xy, silicon", "si_cu.xy, silicon"},      // hand-written or saved .pik
      {" => TITLE: si_cu.xy   ", "si_cu.xy"},                // a fit's .new
      {"=>TITLE:si_cu.xy", "si_cu.xy"},
      {"   silicon 111", "silicon 111"},                     // no head
      {"=> silicon", "=> silicon"},                          // an arrow alone is text
      {"Title: si_cu.xy", "Title: si_cu.xy"},                // the head is upper case
      {" => TITLE: TITLE: x", "TITLE: x"},                   // one head taken, not every one
      {" => TITLE:   ", ""},
  };
  pv.fit_from_pik = true;
  cw_peak_fit::npeakx = 0;
  const std::vector<float> none;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(pvu_fit_input::title_text(c.title), c.text);
    ASSERT_TRUE(pvu_pf_files::write_xrf_file("t_PF.XRF", {none, none, none, none, none, [](float) { return 0.0f; },
                                                          c.title}));
    std::ifstream in("t_PF.XRF");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, std::string(" => TITLE: ") + c.text);
  }
}

}  // namespace
