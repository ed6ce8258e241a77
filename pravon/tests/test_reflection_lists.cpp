// The end-of-run reflection lists: the Rietveld partition against a numpy
// recomputation, the listing's repeated headers and second-wavelength lines,
// every .hkl and .fou layout (golden), the Hkl = 4 file read back with the
// format it declares, phases without observed intensity, and the .mic file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "fexpu_lists.h"
#include "fortio.h"
#include "least_squares_support.h"
#include "output_files_support.h"
#include "profile_test_support.h"
#include "reflections_mod.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;
namespace eor = end_of_run;

int n_refl = 0;

// One constant-step 2theta pattern of n points from x0, flat background bk,
// nph phases with the Gaussian profile (0) and scale 'scale'.
void flat_pattern(int nph, float x0, float step, int n, float bk, float scale, float wdt) {
  fresh_run_points(1, nph, 16, n + 8, 128);
  n_refl = 0;
  output_files_test::constant_step_pattern(1, n, x0, step);
  pp::pattern_state& pat = rs.pattern[1];
  pat.Wdt = wdt;
  pat.AsyLim = 0.0f;
  pat.lambda1 = 1.5406f;
  for (int i = 1; i <= n; ++i) {
    pp::BK(i, 1) = bk;
    pp::Y(i, 1) = bk;
    pp::YC(i, 1) = bk;
    pp::VAR(i, 1) = bk;
    pp::KR(i, 1) = 1 + rs.MaxREFLT;
  }
  // What follows the last point is not part of the pattern.
  pp::TXV(n + 1, 1) = 0.0f;
  for (int ph = 1; ph <= nph; ++ph) {
    rs.phase_pattern[ph][1].Npr = 0;
    rs.phase_pattern[ph][1].prof_param[1].value = scale;
    rs.phase[ph].Jbt = 0;
    rs.phase[ph].phase_name = fortio::fixlen("Phase " + std::to_string(ph), 164);
  }
}

int add_reflection(int ph, int w, int h, int k, int l, float pos, float H, float L, float ff, int mult = 6) {
  const int r = ++n_refl;
  pp::IREFS(r, 1) = reflections_mod::pack_code(ph, w, h, k, l);
  pp::IHKL(r, 1) = 0;
  pp::MLT(r, 1) = mult;
  pp::refs(r, 1, 1) = H;
  pp::refs(r, 2, 1) = pos;
  pp::refs(r, 3, 1) = L;
  pp::refs(r, 4, 1) = 1.5406f / (2.0f * std::sin(pos * 0.00872665f));
  pp::FF(r, 1) = ff;
  pp::CORR(r, 1) = 1.0f;
  pp::HALFG(r, 1) = 0.9f * H;
  pp::HALFL(r, 1) = 0.1f * H;
  pp::GAM(r, 1) = 0.2f;
  ++rs.phase_pattern[ph][1].n_refl;
  return r;
}

// The numpy pattern: points, reflections and the expected partition.
struct partition_reference {
  std::vector<std::vector<double>> expect;
  std::vector<double> rfactors;
};
partition_reference load_partition_pattern() {
  const test_fixture::keyed_rows rows = test_fixture::load_keyed_rows("reflection_lists/partition.txt");
  const std::vector<double>& g = rows.find("pattern")->second;
  flat_pattern(1, static_cast<float>(g[0]), static_cast<float>(g[1]), static_cast<int>(g[2]), 0.0f,
               static_cast<float>(g[3]), static_cast<float>(g[4]));
  auto [pb, pe] = rows.equal_range("point");
  for (auto it = pb; it != pe; ++it) {
    const int i = static_cast<int>(it->second[0]);
    pp::Y(i, 1) = static_cast<float>(it->second[1]);
    pp::VAR(i, 1) = static_cast<float>(it->second[1]);
    pp::YC(i, 1) = static_cast<float>(it->second[2]);
    pp::BK(i, 1) = static_cast<float>(it->second[3]);
  }
  int hkl = 1;
  auto [kb, ke] = rows.equal_range("peak");
  for (auto it = kb; it != ke; ++it, ++hkl)
    add_reflection(1, 1, hkl, 0, 0, static_cast<float>(it->second[0]), static_cast<float>(it->second[1]),
                   static_cast<float>(it->second[2]), static_cast<float>(it->second[3]), static_cast<int>(it->second[4]));
  partition_reference ref;
  auto [eb, ee] = rows.equal_range("expect");
  for (auto it = eb; it != ee; ++it) ref.expect.push_back(it->second);
  ref.rfactors = rows.find("rfactors")->second;
  return ref;
}

class ReflectionLists : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    pravon_test::scratch_test::SetUp();
    eor::clear_statistics();
    eor::wfrac = {};
    eor::wfrac_sig = {};
  }
};

TEST_F(ReflectionLists, PartitionAndBraggFactorsAgreeWithNumpy) {
  const partition_reference ref = load_partition_pattern();
  for (std::size_t j = 0; j < ref.expect.size(); ++j) {
    eor::listed_reflection x;
    ASSERT_TRUE(eor::partition(1, 1, static_cast<int>(j) + 1, x));
    const std::vector<double>& e = ref.expect[j];
    EXPECT_TRUE(near_rel(x.icalc, e[1], 2e-4)) << "Icalc of reflection " << j + 1;
    EXPECT_TRUE(near_rel(x.iobs, e[2], 2e-4)) << "Iobs of reflection " << j + 1;
    EXPECT_TRUE(near_rel(x.sigma, e[3], 2e-3)) << "sigma of reflection " << j + 1;
    EXPECT_TRUE(near_rel(x.fcalc, e[4], 2e-4)) << "Fcalc of reflection " << j + 1;
    EXPECT_TRUE(near_rel(x.fobs, e[5], 2e-4)) << "Fobs of reflection " << j + 1;
  }
  report_capture cap;
  eor::reflection_lists(1);
  EXPECT_TRUE(near_rel(eor::rbragg[1][1], ref.rfactors[0], 2e-3));
  EXPECT_TRUE(near_rel(eor::rf[1][1], ref.rfactors[1], 2e-3));
  EXPECT_TRUE(near_rel(eor::sum_iobs[1][1], ref.rfactors[2], 2e-4));
  EXPECT_FLOAT_EQ(rs.phase_pattern[1][1].R_Bragg, eor::rbragg[1][1]);
  // The observed F^2 left in FOBS for the CIF: FF Iobs/Icalc.
  for (std::size_t j = 0; j < ref.expect.size(); ++j) {
    const int r = static_cast<int>(j) + 1;
    EXPECT_TRUE(near_rel(pp::FOBS(r, 1), pp::FF(r, 1) * ref.expect[j][2] / ref.expect[j][1], 3e-4)) << r;
  }
  // The R-factor block goes to the listing and the summary alike.
  const std::vector<std::string> sum = cap.sum.lines();
  ASSERT_GE(sum.size(), 8u);
  EXPECT_EQ(sum[2], "     BRAGG R-Factors and weight fractions for Pattern #  1");
  EXPECT_EQ(sum[5], " => Phase:  1");
  EXPECT_EQ(sum[6].substr(0, 28), " => Bragg R-factor:  8.00   ");
}

// The listed intensities against the pattern calculation itself: (3 0 0)
// and (2 2 1) of a cubic cell coincide, with multiplicities 6 and 24. Their
// Icalc add up to the integral of the calculated profile, and their Iobs to
// that of the observed counts, whatever the multiplicities.
TEST_F(ReflectionLists, ListedIntensitiesAddUpToTheCalculatedProfile) {
  namespace pt = profile_test;
  pt::cubic_gaussian_pattern(50.0f, 0.01f, 57.0f, 0);
  pt::entry(1, 1, 1, 3, 0, 0, 6, 120.0f, 1.7f, 53.5f);
  pt::entry(2, 1, 1, 2, 2, 1, 24, 45.0f, 1.7f, 53.5f);
  ASSERT_TRUE(fortio::open(7, "job.out", fortio::file_status::replace).ok());
  pt::cycle(true);
  const int n = pt::pat().NPTS;
  double calc = 0.0, obs = 0.0;
  for (int i = 1; i <= n; ++i) {
    const float yc = pp::YC(i, 1);
    pp::Y(i, 1) = yc * static_cast<float>(1.1 + 0.2 * std::tanh(4.0 * (pp::TXV(i, 1) - 53.5)));
    pp::VAR(i, 1) = std::max(pp::Y(i, 1), 1.0f);
    calc += 0.01 * yc;
    obs += 0.01 * pp::Y(i, 1);
  }
  ASSERT_GT(calc, 0.0);
  eor::listed_reflection a, b;
  ASSERT_TRUE(eor::partition(1, 1, 1, a));
  ASSERT_TRUE(eor::partition(1, 1, 2, b));
  EXPECT_TRUE(near_rel(a.icalc + b.icalc, calc, 1e-4));
  EXPECT_TRUE(near_rel(a.iobs + b.iobs, obs, 1e-4));
  // Each its share: scale x multiplicity x Lp x |F|^2 over the same profile.
  EXPECT_TRUE(near_rel(a.icalc / b.icalc, (6.0 * 120.0) / (24.0 * 45.0), 1e-5));
  EXPECT_TRUE(near_rel(a.fcalc * a.fcalc, 120.0, 1e-4));
  EXPECT_TRUE(near_rel(b.fcalc * b.fcalc, 45.0, 1e-4));
}

// The step of the last point is the one before it: a peak on the last point
// keeps half its area whatever follows the pattern in TXV.
TEST_F(ReflectionLists, LastPointUsesThePreviousStep) {
  flat_pattern(1, 10.0f, 0.01f, 201, 10.0f, 1.0f, 4.0f);
  add_reflection(1, 1, 1, 0, 0, 12.0f, 0.1f, 1.0f, 100.0f);
  // The rectangle sum of the profile over the points up to the peak.
  double expected = 0.0;
  for (int i = 1; i <= 201; ++i) {
    const double d = (pp::TXV(i, 1) - 12.0) / 0.1;
    if (std::fabs(d) <= 4.0) expected += 0.93943727 * std::exp(-2.7725887 * d * d) / 0.1 * 0.01;
  }
  for (float after : {0.0f, 1.0e4f}) {
    pp::TXV(202, 1) = after;
    eor::listed_reflection x;
    ASSERT_TRUE(eor::partition(1, 1, 1, x));
    EXPECT_TRUE(near_rel(x.icalc / (6 * 100.0), expected, 1e-4)) << "TXV after the pattern " << after;
  }
}

// A phase whose sum of Iobs is 0 gets R = 0 with one warning and the run
// goes on to the next phase; a simulation resets only the numerators.
TEST_F(ReflectionLists, PhaseWithoutObservedIntensityGetsZeroR) {
  for (int job : {0, 2}) {
    SCOPED_TRACE("Job " + std::to_string(job));
    flat_pattern(2, 10.0f, 0.01f, 201, 10.0f, 1.0f, 4.0f);
    rs.pattern[1].Job = job;
    add_reflection(1, 1, 1, 0, 0, 15.0f, 0.1f, 1.0f, 100.0f);  // beyond Thmax = 12
    add_reflection(2, 1, 1, 1, 0, 11.0f, 0.1f, 1.0f, 100.0f);
    for (int i = 1; i <= 201; ++i) {
      const float d = (pp::TXV(i, 1) - 11.0f) / 0.1f;
      pp::YC(i, 1) = 10.0f + 100.0f * 0.93943727f * std::exp(-2.7725887f * d * d) / 0.1f;
      pp::Y(i, 1) = 10.0f + 1.1f * (pp::YC(i, 1) - 10.0f);
    }
    report_capture cap;
    ASSERT_NO_THROW(eor::reflection_lists(1));
    EXPECT_EQ(eor::rbragg[1][1], 0.0f);
    EXPECT_EQ(eor::sum_iobs[1][1], 0.0f);
    int warnings = 0;
    for (const std::string& l : cap.console.lines()) warnings += l.find("Sum(Iobs)=0") != std::string::npos;
    if (job == 0) {
      EXPECT_EQ(warnings, 1);
      EXPECT_TRUE(near_rel(eor::rbragg[2][1], 100.0 * 0.1 / 1.1, 2e-3));
    } else {
      EXPECT_EQ(warnings, 0);
      EXPECT_EQ(eor::rbragg[2][1], 0.0f);
      EXPECT_EQ(eor::rf[2][1], 0.0f);
      EXPECT_GT(eor::sum_iobs[2][1], 0.0f);
    }
  }
}

// The listing: the column header before listed reflections 1, 61, 121, ...,
// and second-wavelength lines only with Ioc = 2 (nothing with Ioc = 0).
TEST_F(ReflectionLists, ListingHeadersAndSecondWavelength) {
  const std::string header = " No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      "
                             "Sigma   StrFactor^2    d-hkl     CORR";
  struct {
    int ioc, rows;
  } cases[] = {{0, 0}, {1, 65}, {2, 70}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Ioc " + std::to_string(c.ioc));
    flat_pattern(1, 10.0f, 0.01f, 1001, 10.0f, 1.0f, 3.0f);
    rs.pattern[1].Ioc = c.ioc;
    for (int j = 0; j < 65; ++j) add_reflection(1, 1, j + 1, 0, 0, 10.5f + 0.12f * static_cast<float>(j), 0.05f, 1.0f, 10.0f);
    for (int j = 0; j < 5; ++j) add_reflection(1, 2, j + 1, 0, 0, 10.56f + 0.12f * static_cast<float>(j), 0.05f, 1.0f, 10.0f);
    report_capture cap;
    eor::reflection_lists(1);
    const std::vector<std::string> out = cap.out.lines();
    std::vector<std::size_t> at;
    int rows = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == header) at.push_back(i);
      if (out[i].size() > 20 && out[i][0] == ' ' && std::isdigit(static_cast<unsigned char>(out[i][4]))) ++rows;
    }
    EXPECT_EQ(rows, c.rows);
    if (c.rows == 0) {
      EXPECT_TRUE(at.empty());
      continue;
    }
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(out[at[0] - 1], "");
    EXPECT_EQ(out[at[0] + 1], "");
    EXPECT_EQ(out[at[1] + 2].substr(0, 9), "   61   1");
    EXPECT_EQ(out[at[1] - 1], "");
  }
}

// A nuclear-plus-magnetic phase lists the magnetic share of Icalc: Icalc
// times the magnetic F^2 over the whole F^2.
TEST_F(ReflectionLists, MagneticShareOfIcalc) {
  flat_pattern(1, 10.0f, 0.01f, 401, 10.0f, 1.0f, 3.0f);
  rs.pattern[1].Ioc = 1;
  rs.phase[1].Jbt = 10;
  pp::allocate_magnetic_part();
  const int r = add_reflection(1, 1, 1, 0, 0, 11.0f, 0.1f, 1.0f, 400.0f);
  pp::magnetic_part(r, 1) = 100.0f;
  report_capture cap;
  eor::reflection_lists(1);
  const std::string header = " No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Imag       "
                             "Iobs      Sigma      d-hkl     CORR";
  const std::vector<std::string> out = cap.out.lines();
  const auto at = std::find(out.begin(), out.end(), header);
  ASSERT_NE(at, out.end());
  const std::string& row = *(at + 2);
  const double icalc = std::stod(row.substr(62, 11)), imag = std::stod(row.substr(73, 11));
  EXPECT_GT(icalc, 300.0);
  EXPECT_NEAR(imag, 0.25 * icalc, 0.1) << row;
}

// Two reflections (the second of the second wavelength) through every .hkl
// and .fou layout, against the reviewed golden file.
TEST_F(ReflectionLists, HklAndFouLayouts) {
  std::vector<std::string> all;
  for (int hkl : {1, 2, -2, 3, 4, 5}) {
    flat_pattern(1, 10.0f, 0.01f, 401, 10.0f, 2.0f, 3.0f);
    rs.pattern[1].Hkl = hkl;
    rs.pattern[1].Fou = hkl == 1 ? 1 : hkl == 2 ? 2 : hkl == 3 ? 3 : hkl == 4 ? 4 : 0;
    rs.pattern[1].Numor = 123;
    rs.pattern[1].Tsample = 4.5f;
    rs.phase[1].ATZ = 1234.5f;
    const int r1 = add_reflection(1, 1, 1, 0, 2, 11.0f, 0.1f, 1.5f, 100.0f, 6);
    const int r2 = add_reflection(1, 2, 1, 0, 2, 12.0f, 0.1f, 1.5f, 100.0f, 6);
    for (int r : {r1, r2}) {
      pp::ASFA(r, 1) = 8.0f;
      pp::BSFA(r, 1) = -6.0f;
      pp::PHASEN(r, 1) = 5.6397f;
    }
    for (int i = 1; i <= 401; ++i) {
      double yc = 10.0;
      for (int r : {r1, r2}) {
        const double d = (pp::TXV(i, 1) - pp::refs(r, 2, 1)) / 0.1;
        yc += 1800.0 * 0.93943727 * std::exp(-2.7725887 * d * d) / 0.1;  // scale 2 x m 6 x L 1.5 x F^2 100
      }
      pp::YC(i, 1) = static_cast<float>(yc);
      pp::Y(i, 1) = static_cast<float>(10.0 + 0.9 * (yc - 10.0));
      pp::VAR(i, 1) = pp::Y(i, 1);
    }
    fortio::capture_output hkl_file(10), fou_file(9);
    report_capture cap;
    eor::reflection_lists(1);
    all.push_back("== Hkl " + std::to_string(hkl) + " Fou " + std::to_string(rs.pattern[1].Fou));
    for (const std::string& l : hkl_file.lines()) all.push_back(l);
    for (const std::string& l : fou_file.lines()) all.push_back(l);
  }
  output_files_test::compare_golden("reflection_lists/layouts.txt", all);
}

// The Hkl = 4 file declares the record format it writes: read with that
// format, its records give back the F^2 and sigma of the partition.
TEST_F(ReflectionLists, IntensityFileReadsBackWithItsFormat) {
  for (int nvk : {0, 1}) {
    SCOPED_TRACE("Nvk " + std::to_string(nvk));
    flat_pattern(1, 10.0f, 0.01f, 401, 10.0f, 2.0f, 3.0f);
    rs.pattern[1].Hkl = 4;
    rs.phase[1].Nvk = nvk;
    rs.phase[1].phase_kvectors[1] = {pp::coded_value{}, {0.5f}, {0.0f}, {0.25f}};
    const int r = add_reflection(1, 1, 2, -1, 3, 11.0f, 0.1f, 1.5f, 2345.678f, 6);
    pp::IHKL(r, 1) = nvk;
    for (int i = 1; i <= 401; ++i) {
      const double d = (pp::TXV(i, 1) - 11.0) / 0.1;
      pp::YC(i, 1) = static_cast<float>(10.0 + 7036.0 * 0.93943727 * std::exp(-2.7725887 * d * d) / 0.1);
      pp::Y(i, 1) = 10.0f + 1.05f * (pp::YC(i, 1) - 10.0f);
      pp::VAR(i, 1) = pp::Y(i, 1);
    }
    eor::listed_reflection x;
    ASSERT_TRUE(eor::partition(1, 1, r, x));
    fortio::capture_output hkl_file(10);
    report_capture cap;
    eor::reflection_lists(1);
    const std::vector<std::string> f = hkl_file.lines();
    ASSERT_GE(f.size(), 4u);
    EXPECT_EQ(f[1], nvk == 0 ? "(3i4,2f14.4,i4,3f8.4)" : "(4i4,2f14.4,i4,3f8.0)");
    EXPECT_EQ(f[2], "  1.5406   0   0");
    const std::string& rec = f.back();
    int h = 0, k = 0, l = 0, v = 0, code = 0;
    float f2 = 0.0f, s = 0.0f;
    const fortio::io_status st = nvk == 0 ? fortio::read_str(rec, f[1], h, k, l, f2, s, code)
                                          : fortio::read_str(rec, f[1], h, k, l, v, f2, s, code);
    ASSERT_FALSE(st.error()) << rec;
    EXPECT_EQ(h * 100 + k * 10 + l, 200 - 10 + 3);
    EXPECT_EQ(v, nvk);
    EXPECT_NEAR(f2, x.f2, 1e-4 * x.f2);
    EXPECT_NEAR(s, x.sigma_f2, 1e-4);
    EXPECT_EQ(code, 1);
    EXPECT_NEAR(f2, 1.05f * 2345.678f, 0.01f * 2345.678f);
  }
}

// The Hkl = 4 file read back by the program's integrated-intensity reader
// gives back the F^2 and sigma written.
TEST_F(ReflectionLists, IntensityFileReadBackByTheIntensityReader) {
  flat_pattern(1, 10.0f, 0.01f, 401, 10.0f, 2.0f, 3.0f);
  rs.pattern[1].Hkl = 4;
  set_phase(1, "P m -3 m", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f});
  const int hkl[][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
  const float pos[] = {10.8f, 11.6f, 12.9f};
  for (int j = 0; j < 3; ++j) add_reflection(1, 1, hkl[j][0], hkl[j][1], hkl[j][2], pos[j], 0.1f, 1.5f, 100.0f + 50.0f * j, 6);
  for (int i = 1; i <= 401; ++i) {
    double yc = 10.0;
    for (int r = 1; r <= 3; ++r) {
      const double d = (pp::TXV(i, 1) - pp::refs(r, 2, 1)) / 0.1;
      yc += 3.0 * pp::FF(r, 1) * 0.93943727 * std::exp(-2.7725887 * d * d) / 0.1;
    }
    pp::YC(i, 1) = static_cast<float>(yc);
    pp::Y(i, 1) = static_cast<float>(10.0 + 1.1 * (yc - 10.0));
    pp::VAR(i, 1) = pp::Y(i, 1);
  }
  std::vector<eor::listed_reflection> written(3);
  for (int r = 1; r <= 3; ++r) ASSERT_TRUE(eor::partition(1, 1, r, written[static_cast<std::size_t>(r - 1)]));
  pravon_inout::job_code = "rb";
  ASSERT_TRUE(fortio::open(10, "rb1.hkl", fortio::file_status::replace).ok());
  {
    report_capture cap;
    eor::reflection_lists(1);
  }
  fortio::close(10);
  // The phase read back as integrated data.
  rs.phase_pattern[1][1].Irf = 4;
  rs.phase_pattern[1][1].n_refl = 0;
  rs.pattern[1].NPTS = 0;  // integrated data: no profile points
  report_capture cap;
  ASSERT_NO_THROW(reflections_mod::read_integ_hkl(1, 1)) << cap.console.text();
  ASSERT_EQ(rs.phase[1].n_int_refl, 3);
  for (int j = 0; j < 3; ++j) {
    const int r = rs.MaxREFLT - j;  // integrated data fill the list from its end
    const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(r, 1));
    EXPECT_EQ(c.h * 100 + c.k * 10 + c.l, hkl[j][0] * 100 + hkl[j][1] * 10 + hkl[j][2]);
    EXPECT_NEAR(pp::FOBS(r, 1), written[static_cast<std::size_t>(j)].f2, 1e-4 * written[static_cast<std::size_t>(j)].f2);
    EXPECT_NEAR(pp::SIGM(r, 1), written[static_cast<std::size_t>(j)].sigma_f2, 1e-4);
  }
}

// A profile-matching phase writes its own reflection file and, with Rpa = 2,
// the .sav lines in the output range; tiny intensities are written 0.001.
// Both hold the extracted intensity, which the next run reads back (Irf 2).
// The peak-cluster file (|Jvi| = 11) holds the extracted intensities too,
// divided by the geometric factor, scale and correction for Jvi = -11 (its
// third line then says F^2); tiny ones are written 0.0001.
TEST_F(ReflectionLists, ProfileMatchingFiles) {
  struct cluster_case {
    int jvi;
    float geometric;   // REFS(r,3) of the reflections
    int subkind;       // the cluster file's third line
    float per_intensity;  // the cluster value of (1 0 0) over its extracted intensity
  };
  for (const cluster_case c : {cluster_case{11, 1.0f, 2, 1.0f}, cluster_case{-11, 2.0f, 1, 0.5f}}) {
    SCOPED_TRACE(c.jvi);
    flat_pattern(1, 10.0f, 0.01f, 401, 10.0f, 1.0f, 3.0f);
    pravon_inout::job_code = "job";
    rs.Rpa = 2;
    rs.phase[1].Jbt = 2;
    rs.phase[1].Jvi = c.jvi;
    rs.pattern[1].v2Th1_TOF1 = 10.0f;
    rs.pattern[1].v2Th2_TOF2 = 12.5f;
    add_reflection(1, 1, 1, 0, 0, 11.0f, 0.1f, c.geometric, 50.0f);
    add_reflection(1, 1, 2, 0, 0, 13.0f, 0.1f, c.geometric, 50.0f);  // no counts: Iobs 0
    for (int i = 1; i <= 401; ++i) {
      const double d = (pp::TXV(i, 1) - 11.0) / 0.1;
      pp::YC(i, 1) = static_cast<float>(10.0 + 50.0 * 0.93943727 * std::exp(-2.7725887 * d * d) / 0.1);
      pp::Y(i, 1) = pp::YC(i, 1);
      pp::VAR(i, 1) = 0.0f;
    }
    eor::listed_reflection x;
    ASSERT_TRUE(eor::partition(1, 1, 1, x));
    fortio::capture_output sav(11);
    report_capture cap;
    eor::reflection_lists(1);
    std::ifstream in("job1.hkl");
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 21), " Pattern#  1 Phase No");
    EXPECT_EQ(lines[2].substr(0, 17), "   1   0   0    6");
    EXPECT_NEAR(std::stof(lines[2].substr(17, 15)), x.iobs, 1e-3f);
    EXPECT_NEAR(std::stof(lines[2].substr(32, 15)), std::max(x.sigma, 0.002f), 1e-3f);
    EXPECT_GT(x.iobs, 5.0f * x.f2);  // not its F^2: that is Iobs over the multiplicity 6, scale and factor
    EXPECT_EQ(lines[3].substr(17, 15), "          0.001");
    EXPECT_EQ(lines[3].substr(32, 15), "          0.002");
    const std::vector<std::string> s = sav.lines();
    ASSERT_EQ(s.size(), 2u);  // one reflection in the range, then -100
    EXPECT_EQ(s[0].substr(0, 16), "   1   0   0   6");
    EXPECT_NEAR(std::stof(s[0].substr(16, 14)), x.iobs, 1e-3f);
    EXPECT_EQ(s[1], "-100");
    // The peak-cluster file takes the lines of the phase's file as its entries.
    const std::vector<std::string> clusters = output_files_test::file_lines("job1.int");
    ASSERT_GE(clusters.size(), 5u);
    EXPECT_EQ(clusters[2].substr(9, 8), "   0   " + std::to_string(c.subkind));
    EXPECT_EQ(clusters[clusters.size() - 2].substr(0, 12), "   1   0   0");
    EXPECT_NEAR(std::stof(clusters[clusters.size() - 2].substr(12, 16)), c.per_intensity * x.iobs, 1e-3f);
    EXPECT_EQ(clusters.back().substr(0, 12), "   2   0   0");
    EXPECT_EQ(clusters.back().substr(12, 16), "         0.00010");
  }
}

}  // namespace
