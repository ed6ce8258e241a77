#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"

using plotvue_params::pv;

class Startup : public plotvue_test::scratch_test {};

TEST_F(Startup, NoSettingsFileGivesTheSmallDefaults) {
  start_plotvue();
  EXPECT_EQ(pv.MaxCourbes, 15);
  EXPECT_EQ(pv.MaxPoints, 15000);
  EXPECT_EQ(pv.MaxRefl, 6000);
}
