// io_formats: the job description of a keyword structure file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TSLB_form_cif.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace {

using io_formats::job_info_type;

// Feeds short lists of keyword lines to get_job_info and checks the resulting job: title, phases,
// commands and the ranges of the patterns. Expected limits are recomputed here in double precision
// from wavelength, calibration or energy, then compared with the stored floats. The helpers build
// padded lines, run the routine over them and compare intervals; the last test also reads the
// shared findfmt_error_code, which must be looked at before another call changes it.
constexpr double pi = 3.141592653589793238;
constexpr float inf = std::numeric_limits<float>::infinity();

// Pads to 132 characters, the line length that the structure-file loader also hands out.
std::vector<std::string> file(std::initializer_list<const char*> texts) {
  std::vector<std::string> lines;
  for (const char* t : texts) lines.push_back(fortio::fixlen(t, 132));
  return lines;
}

// The line range is counted from 1 and includes its last line, so 1 to size() covers the whole
// list.
job_info_type job_of(const std::vector<std::string>& lines) {
  job_info_type job;
  io_formats::get_job_info(lines, 1, static_cast<int>(lines.size()), job);
  return job;
}

double sind(double a) { return std::sin(a * pi / 180.0); }

void expect_interval(const io_formats::interval_type& r, double low, double high, const char* what) {
  SCOPED_TRACE(what);
  // Infinity needs an exact comparison, since inf minus inf is not a number and would fail a
  // tolerance check. The small absolute term keeps a tolerance when the expected limit is 0, where
  // the relative term vanishes.
  if (std::isinf(low)) EXPECT_EQ(r.low, inf); else EXPECT_NEAR(r.low, low, 2e-6 * std::fabs(low) + 1e-12);
  if (std::isinf(high)) EXPECT_EQ(r.high, inf); else EXPECT_NEAR(r.high, high, 2e-6 * std::fabs(high) + 1e-12);
}

// sin(theta)/lambda and Q from a d range.
void expect_from_d(const job_info_type& job, int k, double d_low, double d_high) {
  expect_interval(job.range_d[k], d_low, d_high, "d");
  // The limits change places because sin(theta)/lambda is 1/(2d): d from 1 to 2 gives 0.25 to 0.5.
  expect_interval(job.range_stl[k], 0.5 / d_high, 0.5 / d_low, "stl");
  expect_interval(job.range_q[k], 2 * pi / d_high, 2 * pi / d_low, "q");
}

TEST(JobInfo, WithoutJobKeywords) {
  const job_info_type job = job_of(file({"Cell 5 5 5 90 90 90", "Spgr P 1", "Atom A A 0 0 0"}));
  EXPECT_EQ(job.title, fortio::fixlen(" General Job: Tesslib", 120));
  EXPECT_EQ(job.num_phases, 1);
  EXPECT_EQ(job.num_patterns, 1);
  EXPECT_EQ(job.num_cmd, 0);
  EXPECT_TRUE(job.cmd.empty());
  ASSERT_EQ(job.Phas_nam.size(), 1u);
  // The single default phase carries the same text as the default title, in a field of 128 instead
  // of 120 characters.
  EXPECT_EQ(job.Phas_nam[0], fortio::fixlen(" General Job: Tesslib", 128));
  ASSERT_EQ(job.Patt_typ.size(), 1u);
  EXPECT_EQ(job.Patt_typ[0], fortio::fixlen("XRAY_2THE", 16));
  EXPECT_FLOAT_EQ(job.Lambda[0].low, 1.5405f);
  EXPECT_FLOAT_EQ(job.Lambda[0].high, 1.5405f);
  EXPECT_EQ(job.ratio[0], 0.0f);
  EXPECT_EQ(job.range_2theta[0].low, 0.0f);
  EXPECT_EQ(job.range_2theta[0].high, 120.0f);
  EXPECT_EQ(job.range_stl[0].low, 0.0f);
  EXPECT_NEAR(job.range_stl[0].high, 0.56217, 1e-5);  // sin 60 / 1.5405
  EXPECT_NEAR(job.range_stl[0].high, sind(60) / 1.5405, 1e-6);
  // A lower angle of 0 makes sin(theta)/lambda 0, so d has no upper limit.
  expect_interval(job.range_d[0], 0.5 / (sind(60) / 1.5405), inf, "d");
  EXPECT_NEAR(job.range_d[0].low, 0.88941, 1e-5);
}

TEST(JobInfo, TitlePhasesAndCommands) {
  const job_info_type job = job_of(file({
      "Title my compound",
      "NPATT 3",
      "  PHASE_1 Quartz low",
      "phase_2   Cristobalite",
      "CMDL_1 fix x",
      "cmdl_2 Keep ALL",
      "PATT_1 XRAY_2THE 1.5406",
      "PATT_2 NEUT_TOF 0 0 1000",
  }));
  // The title is raised to upper case, whereas phase names and commands below keep their case.
  EXPECT_EQ(fortio::trim(job.title), "MY COMPOUND");
  EXPECT_EQ(job.title.size(), 120u);
  EXPECT_EQ(job.num_patterns, 2);  // the pattern lines decide, not NPATT
  ASSERT_EQ(job.num_phases, 2);
  EXPECT_EQ(job.Phas_nam[0], fortio::fixlen(" Quartz low", 128));  // the blank of column 8 stays
  EXPECT_EQ(job.Phas_nam[1], fortio::fixlen("   Cristobalite", 128));
  ASSERT_EQ(job.num_cmd, 2);
  EXPECT_EQ(job.cmd[0], fortio::fixlen("fix x", 128));
  EXPECT_EQ(job.cmd[1], fortio::fixlen("Keep ALL", 128));
}

TEST(JobInfo, AngleDispersivePatterns) {
  struct Case {
    const char* line;
    const char* kind;
    float l1, l2, ratio, tth1, tth2;
  };
  // The rows cover the defaults. In the fourth, a first wavelength of 0 becomes 1.5405, and the
  // upper angle 10, being below 20, becomes 120. In the fifth, a second wavelength of 0 repeats
  // the first and the ratio 0.7 is dropped to 0.
  const Case cases[] = {
      {"PATT_1 XRAY_2THE 1.5406", "XRAY_2THE", 1.5406f, 1.5406f, 0, 0, 120},
      {"PATT_1 NEUT_2THE 2.52 0 0 10 150", "NEUT_2THE", 2.52f, 2.52f, 0, 10, 150},
      {"patt_1 xray_2the 1.5406 1.5444 0.5 5 100", "XRAY_2THE", 1.5406f, 1.5444f, 0.5f, 5, 100},
      {"PATT_1 XRAY_SXTA 0 0.71 0.3 20 10", "XRAY_SXTA", 1.5405f, 0.71f, 0.3f, 20, 120},
      {"PATT_1 NEUT_SXTA 0.8 0 0.7 0 60", "NEUT_SXTA", 0.8f, 0.8f, 0, 0, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const job_info_type job = job_of(file({c.line}));
    ASSERT_EQ(job.num_patterns, 1);
    EXPECT_EQ(job.Patt_typ[0], fortio::fixlen(c.kind, 16));
    EXPECT_FLOAT_EQ(job.Lambda[0].low, c.l1);
    EXPECT_FLOAT_EQ(job.Lambda[0].high, c.l2);
    EXPECT_FLOAT_EQ(job.ratio[0], c.ratio);
    EXPECT_FLOAT_EQ(job.range_2theta[0].low, c.tth1);
    EXPECT_FLOAT_EQ(job.range_2theta[0].high, c.tth2);
    // The lower limit uses the first wavelength and the upper limit the second. For the fourth
    // row, s1 is sin 10 / 1.5405 = 0.1127 and s2 is sin 60 / 0.71 = 1.2198, so d starts at 0.5 /
    // 1.2198 = 0.410.
    const double s1 = sind(c.tth1 / 2) / c.l1, s2 = sind(c.tth2 / 2) / c.l2;
    expect_interval(job.range_stl[0], s1, s2, "stl");
    expect_interval(job.range_q[0], 4 * pi * s1, 4 * pi * s2, "q");
    expect_interval(job.range_d[0], 0.5 / s2, s1 == 0 ? inf : 0.5 / s1, "d");
  }
}

// d is the inverse of t = dtt1 d + dtt2 d^2, linear when dtt2 is 0.
TEST(JobInfo, TimeOfFlightRangeInvertsTheCalibration) {
  struct Case {
    const char* line;
    double dtt1, dtt2, t1, t2;
  };
  // In the first row a dtt1 of 0 becomes 1000. Where the upper time is missing, it is twice the
  // lower: 1000 gives 2000 and 10000 gives 20000.
  const Case cases[] = {
      {"PATT_2 NEUT_TOF 0 0 1000", 1000, 0, 1000, 2000},
      {"PATT_1 NEUT_TOF 7476.9 -1.54 3000 18000", 7476.9, -1.54, 3000, 18000},
      {"PATT_1 NEUT_TOF 7476.9 4.5 3000 18000", 7476.9, 4.5, 3000, 18000},
      {"PATT_1 NEUT_TOF 20000 12.5 10000", 20000, 12.5, 10000, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const job_info_type job = job_of(file({c.line}));
    EXPECT_EQ(job.Patt_typ[0], fortio::fixlen("NEUT_TOF", 16));
    EXPECT_FLOAT_EQ(job.dtt1[0], static_cast<float>(c.dtt1));
    EXPECT_FLOAT_EQ(job.dtt2[0], static_cast<float>(c.dtt2));
    EXPECT_FLOAT_EQ(job.range_tof[0].low, static_cast<float>(c.t1));
    EXPECT_FLOAT_EQ(job.range_tof[0].high, static_cast<float>(c.t2));
    const double d1 = job.range_d[0].low, d2 = job.range_d[0].high;
    // Putting d back into the calibration tests the inversion without repeating its formula. The
    // tolerance is relative to the time.
    EXPECT_NEAR(c.dtt1 * d1 + c.dtt2 * d1 * d1, c.t1, 1e-5 * c.t1);
    EXPECT_NEAR(c.dtt1 * d2 + c.dtt2 * d2 * d2, c.t2, 1e-5 * c.t2);
    // With a positive dtt2 the quadratic also has a negative root, near -1662 for 7476.9 and 4.5,
    // which would satisfy the equation as well.
    EXPECT_GT(d1, 0.0);
    expect_from_d(job, 0, d1, d2);
  }
  // The linear case exactly: d = t / dtt1.
  const job_info_type job = job_of(file({"PATT_2 NEUT_TOF 0 0 1000"}));
  // 1000 / 1000 and 2000 / 1000 give d from 1 to 2.
  EXPECT_FLOAT_EQ(job.range_d[0].low, 1.0f);
  EXPECT_FLOAT_EQ(job.range_d[0].high, 2.0f);
  EXPECT_FLOAT_EQ(job.range_stl[0].low, 0.25f);
  EXPECT_FLOAT_EQ(job.range_stl[0].high, 0.5f);
}

TEST(JobInfo, EnergyDispersivePattern) {
  job_info_type job = job_of(file({"PATT_1 XRAY_ENER 0 0 0 0"}));
  EXPECT_FLOAT_EQ(job.dtt1[0], 12.4f);
  EXPECT_EQ(job.dtt2[0], 0.0f);
  EXPECT_EQ(job.range_Energy[0].low, 0.0f);
  EXPECT_EQ(job.range_Energy[0].high, 0.0f);
  // The energies are reported as 0, yet d is finite: 2.0 and 0.01 stand in for them in the
  // division, giving 6.2 to 1240.
  expect_from_d(job, 0, 12.4 / 2.0, 12.4 / 0.01);

  job = job_of(file({"PATT_1 XRAY_ENER 6.2 0 10 40"}));
  EXPECT_FLOAT_EQ(job.range_Energy[0].low, 10.0f);
  // d is dtt1 divided by the energy, so the higher energy gives the lower limit: 6.2 / 40 = 0.155
  // and 6.2 / 10 = 0.62.
  expect_from_d(job, 0, 6.2 / 40, 6.2 / 10);
}

TEST(JobInfo, OtherKindsAndUnreadablePatternLines) {
  job_info_type job = job_of(file({"PATT_1 ELEC_DIFF 1 2 3 4 5", "PHASE_1 A"}));
  EXPECT_EQ(job.Patt_typ[0], fortio::fixlen("ELEC_DIFF", 16));
  // For this kind the word is kept but its numbers are not used, and the ranges stay 0.
  EXPECT_EQ(job.Lambda[0].low, 0.0f);
  EXPECT_EQ(job.range_stl[0].high, 0.0f);

  // A kind word too long for its field stops the reading at that line: the
  // later patterns, the phase names and the commands stay blank.
  job = job_of(file({"PATT_1 NEUT_2THE 2.52", "PATT_2 NEUTRON_TOF 1 2 3", "PATT_3 XRAY_2THE 1.54",
                     "PHASE_1 Rutile", "CMDL_1 go"}));
  EXPECT_NE(string_utilities::findfmt_error_code, 0);
  // The counts still include the lines after the failure; only their contents are blank.
  ASSERT_EQ(job.num_patterns, 3);
  EXPECT_FLOAT_EQ(job.Lambda[0].low, 2.52f);
  EXPECT_EQ(job.Patt_typ[1], std::string(16, ' '));
  EXPECT_EQ(job.Patt_typ[2], std::string(16, ' '));
  EXPECT_EQ(job.Phas_nam[0], std::string(128, ' '));
  ASSERT_EQ(job.num_cmd, 1);
  EXPECT_EQ(job.cmd[0], std::string(128, ' '));

  // Only the range counts, and a range outside the array is cut to it.
  const auto lines = file({"TITLE one", "PATT_1 XRAY_2THE 1.1", "TITLE two"});
  // The range 2 to 10 is cut to 2 to 3, so the first title is not seen. The error code of the
  // previous call must be cleared as well.
  io_formats::get_job_info(lines, 2, 10, job);
  EXPECT_EQ(fortio::trim(job.title), "TWO");
  EXPECT_FLOAT_EQ(job.Lambda[0].low, 1.1f);
  EXPECT_EQ(string_utilities::findfmt_error_code, 0);
  // A start beyond the end selects no lines, and the reused job must return to the default pattern
  // instead of keeping 1.1.
  io_formats::get_job_info(lines, 3, 2, job);
  EXPECT_EQ(job.Patt_typ[0], fortio::fixlen("XRAY_2THE", 16));
  EXPECT_FLOAT_EQ(job.Lambda[0].low, 1.5405f);
}

}  // namespace
