// The plot of a time-of-flight fit of the synthetic example, rendered offscreen through the
// Qt renderer: the red observed points, the black calculated curve through them, the blue
// difference curve below the pattern and the dark green marks under the three peaks, with
// no single-peak curves.
#include <gtest/gtest.h>

#include <QImage>

#include "app/plot_fixture.h"
#include "app/tof_fit_fixture.h"
#include "offscreen_support.h"
#include "plotvue_services.h"
#include "pvu_tof.h"
#include "pvu_tof_fit.h"
#include "pvu_tof_model.h"

using plot_test::pv;
using offscreen_test::offscreen;

namespace {

class TofFitPicture : public offscreen_test::picture_test<plot_test::plot_fixture> {};

TEST_F(TofFitPicture, CurvesAndMarksInTheirColours) {
  ASSERT_TRUE(offscreen);
  tof_fit_test::load_example(dir_);
  if (HasFatalFailure()) return;
  pv.MaxCourbes = 20;
  pvu_tof::install_fit_ui();
  int ierr = 0;
  pvu_tof_fit::tof_profile_fitting(ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(pv.Npat, 4);  // observed, calculated, difference, marks: no single-peak curves
  pv.Lecture_ok = true;
  dessin();
  const QImage image = offscreen_test::rendered("tof_fit.png", width, height);
  ASSERT_FALSE(image.isNull());

  const auto& x = pvu_tof_fit::xx;
  const auto& yobs = pvu_tof_fit::fobs;
  const auto& ycalc = pvu_tof_fit::fcalc;
  // A point between the second and third peaks, where the pattern is background.
  std::size_t flat = 0;
  while (flat + 1 < x.size() && x[flat] < 9980.0f) ++flat;
  EXPECT_TRUE(colour_around(image, x[flat], ycalc[flat], realwin::rgb(0, 0, 0)));
  EXPECT_TRUE(colour_around(image, x[flat], yobs[flat], realwin::rgb(255, 0, 0), 6));
  const float diff = yobs[flat] - ycalc[flat] + pv.Yobs_mini - 0.2f * pv.Y_delta;
  EXPECT_TRUE(colour_around(image, x[flat], diff, realwin::rgb(0, 0, 255)));
  // The marks under the fitted positions, none between them.
  const float mark = pv.Yobs_mini - 0.1f * pv.Y_delta;
  for (int k = 0; k < 3; ++k) {
    const float position = tof_diffraction::vs.pv[static_cast<std::size_t>(6 + tof_diffraction::nbac + 6 * k)];
    EXPECT_TRUE(colour_around(image, position, mark, realwin::rgb(0, 128, 0))) << position;
  }
  EXPECT_FALSE(colour_around(image, 9650.0f, mark, realwin::rgb(0, 128, 0)));
  // At the tallest peak the calculated curve reaches the observed maximum.
  std::size_t top = 0;
  for (std::size_t i = 0; i < yobs.size(); ++i)
    if (yobs[i] > yobs[top]) top = i;
  EXPECT_TRUE(colour_around(image, x[top], ycalc[top], realwin::rgb(0, 0, 0), 4));
}

}  // namespace
