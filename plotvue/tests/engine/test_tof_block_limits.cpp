// A time-of-flight block goes into the fit state only within the fit's limits: at most 60
// background points and 500 parameters (6 + Nbac + 6 Npeak); beyond them nothing changes.
#include <gtest/gtest.h>

#include <string>

#include "plotvue_params.h"
#include "pvu_fit_input.h"
#include "pvu_pik.h"
#include "pvu_tof_model.h"

namespace {

namespace td = tof_diffraction;

pvu_pik::tof_block block(int nbac, int npeak) {
  pvu_pik::tof_block b;
  b.title = "TITLE: limits";
  b.tof_init = 9000.0f;
  b.tof_fin = 12000.0f;
  for (int i = 0; i < nbac; ++i) b.background.push_back({9000.0f + 10.0f * static_cast<float>(i), 5.0f, 0});
  b.peaks.resize(static_cast<std::size_t>(npeak));
  return b;
}

TEST(TofBlockLimits, ABlockBeyondTheLimitsLeavesTheFitStateAsItWas) {
  struct {
    int nbac, npeak;
    bool taken;
  } const cases[] = {
      {60, 1, true},    // the most background points
      {61, 1, false},
      {2, 82, true},    // 6 + 2 + 492 = 500 parameters
      {8, 81, true},    // 6 + 8 + 486 = 500
      {9, 81, false},   // 501
  };
  const int npeak_before = plotvue_params::pv.npeak;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nbac) + " background points, " + std::to_string(c.npeak) + " peaks");
    td::reset();
    td::nbac = 3;
    td::npeakx = 1;
    EXPECT_EQ(pvu_fit_input::apply_tof_block(block(c.nbac, c.npeak)), c.taken);
    EXPECT_EQ(td::nbac, c.taken ? c.nbac : 3);
    EXPECT_EQ(td::npeakx, c.taken ? c.npeak : 1);
    if (c.taken) {
      EXPECT_EQ(td::vs.np, 6 + c.nbac + 6 * c.npeak);
    }
  }
  td::reset();
  plotvue_params::pv.npeak = npeak_before;
}

}  // namespace
