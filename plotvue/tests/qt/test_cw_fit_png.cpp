// The plot of a constant-wavelength fit rendered offscreen through the Qt renderer: the
// red observed points, the black calculated curve through them, the blue difference curve
// below the pattern and the dark green peak marks under each peak.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>

#include "app/cw_fit_fixture.h"
#include "offscreen_support.h"
#include "plotvue_services.h"

using plot_test::pv;
using offscreen_test::offscreen;

namespace {

class CwFitPicture : public offscreen_test::picture_test<cw_fit_test::fitted_fixture> {};

TEST_F(CwFitPicture, CurvesAndMarksInTheirColours) {
  ASSERT_TRUE(offscreen);
  fitted_state(2);
  pv.MaxCourbes = 20;
  std::vector<float> sub(2 * x.size());
  cw_peak_fit::cwl_sub_profile(static_cast<int>(x.size()), x, 2, sub);
  cwl_fit_final_plot(x, yobs, ycalc, sub, static_cast<int>(x.size()), 0);
  pv.Lecture_ok = true;  // as after the read of the fitted pattern
  dessin();
  const QImage image = offscreen_test::rendered("fit.png", width, height);
  ASSERT_FALSE(image.isNull());
  // Away from the peaks the pattern is flat: the calculated line over the observed points.
  const std::size_t flat = 300;  // 32 degrees
  EXPECT_TRUE(colour_around(image, x[flat], ycalc[flat], realwin::rgb(0, 0, 0)));
  EXPECT_TRUE(colour_around(image, x[flat], yobs[flat], realwin::rgb(255, 0, 0), 6));
  const float diff = yobs[flat] - ycalc[flat] + pv.Yobs_mini - 0.2f * pv.Y_delta;
  EXPECT_TRUE(colour_around(image, x[flat], diff, realwin::rgb(0, 0, 255)));
  // The marks: vertical green bars at the positions, below the pattern.
  for (float position : {28.44f, 47.30f})
    EXPECT_TRUE(colour_around(image, position, pv.Yobs_mini - 0.1f * pv.Y_delta, realwin::rgb(0, 128, 0)))
        << position;
  // Nothing green where there is no peak.
  EXPECT_FALSE(colour_around(image, 38.0f, pv.Yobs_mini - 0.1f * pv.Y_delta, realwin::rgb(0, 128, 0)));
}

}  // namespace
