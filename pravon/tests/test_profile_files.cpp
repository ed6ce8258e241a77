// The profile files, the two-file plots, the Grace project file and the
// line-printer printouts of the end of a run, on small synthetic patterns.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <numeric>

#include "fprf.h"
#include "output_test_support.h"
#include "pnmath.h"

namespace {

using namespace output_test;
namespace fs = std::filesystem;

class ProfileFiles : public scratch_test {
 protected:
  // Pattern 1 of 40 points from 10 degrees, nph phases with two reflections
  // each (phase n at 2theta 12 + 3n and 20 + 3n), one excluded region.
  void make(int nph, int nex = 1) {
    start(1, nph);
    grid(1, 10.0f, 0.5f, 40);
    pat().Nex = nex;
    if (nex > 0) pat().LowT[1] = 25.0f, pat().HighT[1] = 26.0f;
    int j = 0;
    for (int n = 1; n <= nph; ++n) {
      reflection(1, ++j, n, 1, 0, 0, 12.0f + 3.0f * static_cast<float>(n), 4.0f, 0);
      reflection(1, ++j, n, 1, 1, n % 3, 20.0f + 3.0f * static_cast<float>(n), 3.0f, n == 2 ? 1 : 0);
    }
    nref = j;
    ymax = 0.0f;
    bgmin = 1.0e20f;
    for (int i = 1; i <= pat().NPTS; ++i) {
      pp::YC(i, 1) += pp::BK(i, 1);
      ymax = std::max({ymax, pp::Y(i, 1), pp::YC(i, 1)});
      bgmin = std::min(bgmin, pp::BK(i, 1));
    }
  }
  int kvectors(int n, float kx) {
    phase(n).Nvk = 1;
    phase(n).phase_kvectors[1][1].value = kx;
    phase(n).phase_kvectors[1][3].value = 0.5f;
    return 1;
  }
  void open_prf() {
    pravon_inout::openfile(11, 1, 1);
    ASSERT_EQ(pravon_inout::inout_error_state.flag, 0);
  }
  std::vector<std::string> prf_lines() {
    if (fortio::is_open(17)) fortio::close(17);
    return file_lines(dir_ / "job.prf");
  }
  int nref = 0;
  float ymax = 0.0f, bgmin = 0.0f;
};

// ------------------------------------------------------------ compact layout

// The "3111" file read back with the formats of the plotting program's
// reader, for one to four phases: every value comes back.
// The overflow check of a profile file: asterisks of the format's literals
// and of its text items are no overflow, a value too wide for its field is
// one (the first such record is the one reported), on laid-out records and
// on records of the general editing alike.
TEST_F(ProfileFiles, CheckedOutputTellsOverflowsFromAsterisksInTexts) {
  struct row {
    const char* what;
    bool wide;  // a value too wide: an overflow at the third record
  };
  for (const row& r : {row{"texts with asterisks", false}, row{"a value too wide", true}}) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(fortio::open(63, "checked.prf", fortio::file_status::replace));
    {
      fprf::checked_output out(63, "checked.prf");
      const std::string star = "*", t = "\t";
      out.write("(F8.2,A,F8.2,'*')", "laid out", 1.5f, star, 2.25f);
      out.write("(F8.2,A,I4,'**')", "laid out", 3.0f, t + "**", 12);
      out.write("(F8.2,A,F8.2)", "laid out", r.wide ? 123456.0f : 4.0f, star, 5.0f);
      out.write("(2(F6.1,A))", "walked", 6.0f, star, r.wide ? 1.0e6f : 7.0f, star);
      EXPECT_EQ(out.overflowed(), r.wide);
      EXPECT_EQ(out.records(), 4);
      testing::internal::CaptureStdout();
      out.report();
      const std::string said = testing::internal::GetCapturedStdout();
      EXPECT_EQ(said.find("a value too wide for its field in record 3 (laid out)") != std::string::npos, r.wide) << said;
    }
    ASSERT_TRUE(fortio::close(63));
    std::ifstream in("checked.prf");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "    1.50*    2.25*");
  }
}

TEST_F(ProfileFiles, CompactLayoutReadsBackWithThePlotReadersFormats) {
  for (int nph = 1; nph <= 4; ++nph) {
    SCOPED_TRACE(nph);
    make(nph);
    const int nk = kvectors(std::min(nph, 2), 0.25f);
    pat().pattern_params[pp::glb_slot::Zero].value = -0.0321f;
    open_prf();
    fprf::write_prf(1, nk, nref, -0.0321f, ymax);
    const std::string path = (dir_ / "job.prf").string();
    fortio::close(17);
    ASSERT_TRUE(fortio::open(40, path, fortio::file_status::old).ok());
    std::string line;
    fortio::read_record(40, line);
    EXPECT_EQ(line, fortio::fixlen("Output test", 80));
    fortio::read_record(40, line);
    EXPECT_EQ(line, "3111   1.0000  -0.0321");
    float thmax = 0, thmin = 0, step = 0;
    int vers = 0;
    ASSERT_TRUE(fortio::read(40, "(2F8.3,F8.5,I8)", thmax, thmin, step, vers).ok());
    EXPECT_FLOAT_EQ(thmax, 29.5f);
    EXPECT_FLOAT_EQ(thmin, 10.0f);
    EXPECT_FLOAT_EQ(step, 0.5f);
    int n_ph = 0, npts = 0;
    float l1 = 0, l2 = 0, z1 = 0, z2 = 0, z3 = 0;
    ASSERT_TRUE(fortio::read(40, "(I3,I7,5F10.5)", n_ph, npts, l1, l2, z1, z2, z3).ok());
    EXPECT_EQ(n_ph, nph);
    EXPECT_EQ(npts, 40);
    EXPECT_FLOAT_EQ(l2, 1.5444f);
    EXPECT_NEAR(z1, -0.0321f, 1e-5f);
    std::vector<int> counts(static_cast<std::size_t>(2 * nph));
    ASSERT_TRUE(fortio::read(40, "(8I5,8I3)", std::span<int>(counts)).ok());
    for (int n = 1; n <= nph; ++n) {
      EXPECT_EQ(counts[static_cast<std::size_t>(n - 1)], 2);
      EXPECT_EQ(counts[static_cast<std::size_t>(nph + n - 1)], n == std::min(nph, 2) ? 1 : 0);
    }
    std::vector<float> yo(40), yc(40);
    ASSERT_TRUE(fortio::read(40, "(8(F7.0,1X))", std::span<float>(yo)).ok());
    ASSERT_TRUE(fortio::read(40, "(8(F7.0,1X))", std::span<float>(yc)).ok());
    for (int i = 1; i <= 40; ++i) {
      EXPECT_NEAR(yo[static_cast<std::size_t>(i - 1)], pp::Y(i, 1), 0.0006f);
      EXPECT_NEAR(yc[static_cast<std::size_t>(i - 1)], pp::YC(i, 1), 0.0006f);
    }
    std::vector<int> codes(static_cast<std::size_t>(nref)), ivk(static_cast<std::size_t>(nref));
    std::vector<float> pos(static_cast<std::size_t>(nref));
    ASSERT_TRUE(fortio::read(40, "(8I10)", std::span<int>(codes)).ok());
    ASSERT_TRUE(fortio::read(40, "(10F8.3)", std::span<float>(pos)).ok());
    int nex = -1;
    float lo = 0, hi = 0;
    ASSERT_TRUE(fortio::read(40, "(I8)", nex).ok());
    ASSERT_EQ(nex, 1);
    ASSERT_TRUE(fortio::read(40, "(2F8.2)", lo, hi).ok());
    EXPECT_FLOAT_EQ(lo, 25.0f);
    EXPECT_FLOAT_EQ(hi, 26.0f);
    float kx = 0, ky = 1, kz = 0;
    ASSERT_TRUE(fortio::read(40, "(3F10.5)", kx, ky, kz).ok());
    EXPECT_FLOAT_EQ(kx, 0.25f);
    EXPECT_FLOAT_EQ(ky, 0.0f);
    EXPECT_FLOAT_EQ(kz, 0.5f);
    ASSERT_TRUE(fortio::read(40, "(24I3)", std::span<int>(ivk)).ok());
    for (int j = 1; j <= nref; ++j) {
      EXPECT_EQ(codes[static_cast<std::size_t>(j - 1)], pp::IREFS(j, 1));
      EXPECT_FLOAT_EQ(pos[static_cast<std::size_t>(j - 1)], pp::refs(j, 2, 1));
      EXPECT_EQ(ivk[static_cast<std::size_t>(j - 1)], pp::IHKL(j, 1));
    }
    EXPECT_TRUE(fortio::read_record(40, line).end());
    fortio::close(40);
  }
}

// The count records (one up to 8 phases, two from 9), the region records
// with Nex 0, the decimals chosen by ymax, and a value too wide for F7.0.
TEST_F(ProfileFiles, CompactLayoutEdgeCases) {
  for (int nph : {8, 9}) {
    SCOPED_TRACE(nph);
    make(nph, nph == 9 ? 0 : 1);
    open_prf();
    fprf::write_prf(1, 0, nref, 0.0f, ymax);
    const auto lines = prf_lines();
    // Title, code, range, header, then the count record(s), 5 lines of Y.
    const std::string counts = lines.at(4);
    EXPECT_EQ(counts.size(), static_cast<std::size_t>(5 * 2 * std::min(nph, 8)));
    if (nph == 9) { EXPECT_EQ(lines.at(5), "    2    0"); }
    const std::size_t y0 = nph == 9 ? 6 : 5;
    EXPECT_EQ(lines.at(y0).substr(0, 8), fortio::edit("F7.3", pp::Y(1, 1)) + " ");
    // Nex record, then the regions and the IHKL records.
    const std::size_t nex_line = y0 + 5 + 5 + static_cast<std::size_t>((nref + 7) / 8 + (nref + 9) / 10);
    EXPECT_EQ(lines.at(nex_line), nph == 9 ? "       0" : "       1");
    if (nph == 8) { EXPECT_EQ(lines.at(nex_line + 1), "   25.00   26.00"); }
    EXPECT_EQ(lines.size(), nex_line + 1 + (nph == 9 ? 0 : 1) + static_cast<std::size_t>((nref + 23) / 24));
  }
  // Decimals: 4 below 100, 3 from 100; 0 decimals and a value of a million
  // overflow F7.0 and are reported once, naming the file.
  struct decimals_row {
    float ymax;
    float y1;
    const char* field;
  };
  for (const decimals_row& d : {decimals_row{99.99f, 12.5f, "12.5000"}, decimals_row{100.0f, 12.5f, " 12.500"},
                                decimals_row{100000.0f, 1000000.0f, "*******"}}) {
    SCOPED_TRACE(d.ymax);
    make(1, 0);
    for (int i = 1; i <= pat().NPTS; ++i) pp::Y(i, 1) = pp::YC(i, 1) = 1.0f;
    pp::Y(1, 1) = d.y1;
    open_listing();
    open_prf();
    {
      fortio::capture_output console;
      fprf::write_prf(1, 0, nref, 0.0f, d.ymax);
      const auto said = console.lines();
      if (d.y1 >= 1000000.0f) {
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("job.prf"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("observed profile"), std::string::npos) << said[0];
      } else {
        EXPECT_TRUE(said.empty());
      }
    }
    EXPECT_EQ(prf_lines().at(5).substr(0, 7), d.field);
    fortio::close(7);
  }
}

// ---------------------------------------------------------- tab-separated

// Layout 3: the point and reflection records split into their columns; a
// point on a region limit has no difference; -3 with more reflections than
// points is written as 3 and the run keeps 3.
TEST_F(ProfileFiles, TabLayoutColumns) {
  make(2);
  pat().Prf = 3;
  open_prf();
  fprf::kaleida(1, nref, 0, bgmin, ymax);
  const auto lines = prf_lines();
  // Title, header, counts (with Nex), one region, column header, points, reflections.
  ASSERT_EQ(lines.size(), 5u + 40u + static_cast<std::size_t>(nref));
  EXPECT_EQ(lines[2], "    2    2    0    0    1");
  EXPECT_EQ(lines[3], "      25.00000      26.00000");
  EXPECT_EQ(lines[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  const int at_low = 31;  // 2theta 25.0
  const auto cols = test_fixture::split(lines[4 + at_low] + "\t", '\t');
  ASSERT_EQ(cols.size(), 5u);
  EXPECT_FLOAT_EQ(std::stof(cols[0]), 25.0f);
  EXPECT_NEAR(std::stof(cols[3]), -0.25f * ymax, 1e-3f);  // o - c = 0 on the limit
  EXPECT_NEAR(std::stof(cols[4]), pp::BK(at_low, 1) - 0.25f * bgmin, 1e-3f);
  const auto one = test_fixture::split(lines[4 + 1] + "\t", '\t');
  EXPECT_NEAR(std::stof(one[3]), pp::Y(1, 1) - pp::YC(1, 1) - 0.25f * ymax, 1e-3f);
  const std::string r = lines[5 + 40 + 2];  // phase 2, first reflection
  const auto rc = test_fixture::split(r + "\t", '\t');
  ASSERT_EQ(rc.size(), 8u);
  EXPECT_FLOAT_EQ(std::stof(rc[0]), 18.0f);
  EXPECT_EQ(rc[1], std::string(8, ' '));
  EXPECT_EQ(std::stoi(rc[5]), -static_cast<int>(ymax * 0.0625f));
  EXPECT_EQ(rc[6], "(  1  0  0)");
  EXPECT_EQ(rc[7], "  0");

  struct row {
    int npts_kept, extra_refl;
    int prf_after;
    std::size_t combined, plain_points;
  };
  // 40 points: 8 reflections (combined 8, then 32 points); 48 reflections
  // (more than points: layout 3).
  for (const row& c : {row{40, 0, -3, 4, 36}, row{40, 40, 3, 0, 40}}) {
    make(2);
    for (int j = 0; j < c.extra_refl; ++j) reflection(1, nref + 1 + j, 1, 2, 0, 0, 15.0f, 2.0f);
    nref += c.extra_refl;
    pat().Prf = -3;
    open_prf();
    fprf::choose_tab_layout(1);
    fprf::kaleida(1, nref, 0, bgmin, ymax);
    EXPECT_EQ(pat().Prf, c.prf_after);
    const auto l = prf_lines();
    const std::size_t body = 5;
    if (c.prf_after == -3) {
      EXPECT_EQ(l[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK");
      ASSERT_EQ(l.size(), body + 40u);
      for (int j = 0; j < nref; ++j) EXPECT_EQ(test_fixture::split(l[body + j] + "\t", '\t').size(), 9u) << j;
      EXPECT_EQ(test_fixture::split(l[body + static_cast<std::size_t>(nref)] + "\t", '\t').size(), 5u);
    } else {
      EXPECT_EQ(l.size(), body + 40u + static_cast<std::size_t>(nref));
    }
  }
}

// ------------------------------------------------------------------- IGOR

TEST_F(ProfileFiles, IgorGoldenFilesParseAsIgorText) {
  struct row {
    const char* golden;
    int job, dum, nph;
  };
  for (const row& c : {row{"igor_fit.prf", 0, 0, 2}, row{"igor_tof_simulated.prf", -2, 1, 1}}) {
    SCOPED_TRACE(c.golden);
    make(c.nph);
    pat().Job = c.job;
    rs().Dum = c.dum;
    pat().pattern_statistics.all.chi2 = 3.25f;
    phase(1).phase_name = fortio::fixlen("A phase name that is much longer than thirty characters", 164);
    open_prf();
    fprf::wigor(1, nref, c.nph, pat().NPTS);
    EXPECT_FALSE(fortio::is_open(17));
    const auto lines = file_lines(dir_ / "job.prf");
    expect_golden(c.golden, lines);
    // Igor Text: "IGOR" first; every WAVES line is followed by BEGIN, data
    // lines of as many numbers as the wave names, and END; commands after
    // the data start with "X ".
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "IGOR");
    std::size_t i = 1;
    int waves = 0;
    while (i < lines.size() && lines[i].rfind("WAVES", 0) == 0) {
      const std::string names = lines[i].substr(5);
      const std::size_t n_names = static_cast<std::size_t>(std::count(names.begin(), names.end(), ',')) + 1;
      ASSERT_EQ(lines.at(i + 1), "BEGIN");
      i += 2;
      for (; i < lines.size() && lines[i] != "END"; ++i) {
        std::istringstream is(lines[i]);
        std::vector<double> v;
        for (double x; is >> x;) v.push_back(x);
        EXPECT_TRUE(v.size() == n_names || (v.empty() && lines[i].empty())) << lines[i];
      }
      ASSERT_LT(i, lines.size());
      ++i;
      ++waves;
    }
    EXPECT_EQ(waves, 1 + c.nph + 1);  // the pattern, the phases, the region
    for (; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("X ", 0), 0u) << lines[i];
  }
}

// The worked numbers of the layout: y_top 2999 gives u = 99 and q = 24; with
// two phases and a largest difference of 150 the difference offset is -396
// and the excluded-region level -222.
TEST_F(ProfileFiles, IgorOffsets) {
  make(2);
  for (int i = 1; i <= pat().NPTS; ++i) pp::Y(i, 1) = pp::YC(i, 1) = 100.0f;
  pp::YC(3, 1) = 2999.0f;
  pp::Y(4, 1) = 250.0f;  // difference 150
  open_prf();
  fprf::wigor(1, nref, 2, pat().NPTS);
  const auto lines = file_lines(dir_ / "job.prf");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "X Modify offset(Diff)={0,   -396}"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "       25.00       -222"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "X Modify offset(tik2)={0,  -123}"), lines.end());
}

// -------------------------------------------------------- two-file plots

TEST_F(ProfileFiles, TwoFilePlots) {
  // picsure with bgmin not below ymax creates no file.
  make(1);
  fprf::picsure(1, nref, 200.0f, 200.0f);
  EXPECT_FALSE(fs::exists(dir_ / "job.pl1"));
  EXPECT_FALSE(fs::exists(dir_ / "job.pl2"));

  // Excluded region 20.0-25.0 on 10 + 0.02 (i - 1): points 501 to 751 zeroed,
  // and the run keeps the zeros.
  start(1, 1, 1200);
  grid(1, 10.0f, 0.02f, 1000);
  pat().Nex = 1;
  pat().LowT[1] = 20.0f;
  pat().HighT[1] = 25.0f;
  fprf::picsure(1, 0, 0.0f, 500.0f);
  EXPECT_NE(pp::Y(500, 1), 0.0f);
  EXPECT_EQ(pp::Y(501, 1), 0.0f);
  EXPECT_EQ(pp::YC(751, 1), 0.0f);
  EXPECT_NE(pp::Y(752, 1), 0.0f);
  EXPECT_GE(file_lines(dir_ / "job.pl1").size(), 1000u);

  // plot_xvgr writes integers, plot_xy reals; phase 3 marks.
  make(3);
  fprf::plot_xvgr(1, nref, bgmin, ymax);
  auto pl1 = file_lines(dir_ / "job.pl1");
  auto pl2 = file_lines(dir_ / "job.pl2");
  ASSERT_EQ(pl1.size(), 40u);
  ASSERT_EQ(pl2.size(), static_cast<std::size_t>(nref));
  const int t = static_cast<int>(0.0625f * ymax);
  EXPECT_EQ(pl1[0], fortio::write_str("(F14.4,4(1X,I8))", 10.0f, static_cast<int>(pp::Y(1, 1)),
                                      static_cast<int>(pp::YC(1, 1)),
                                      static_cast<int>(pp::Y(1, 1) - pp::YC(1, 1)) - static_cast<int>(0.25f * ymax),
                                      static_cast<int>(pp::BK(1, 1)) - static_cast<int>(0.25f * bgmin)));
  EXPECT_EQ(pl2[4], fortio::write_str("(F14.4,I8,A)", 21.0f, -2 * t, " (  1  0  0)   0"));
  fprf::plot_xy(1, nref, bgmin, ymax);
  pl2 = file_lines(dir_ / "job.pl2");
  EXPECT_EQ(pl2[4].substr(14, 8), fortio::edit("I8", static_cast<int>(-2.0f * 0.0625f * ymax)));
  // Pattern 12 of a multi-pattern run.
  start(12, 1);
  grid(12, 10.0f, 0.5f, 10);
  fprf::plot_xy(12, 0, 0.0f, 100.0f);
  EXPECT_TRUE(fs::exists(dir_ / "job_12.pl1"));
  EXPECT_TRUE(fs::exists(dir_ / "job_12.pl2"));
}

// -------------------------------------------------------------- Grace

// Runs gracebat (the batch Grace); its exit status, -1 when it is missing.
int gracebat(const std::vector<std::string>& args) {
  for (const char* exe : {"/usr/bin/gracebat", "/usr/bin/grace"})
    if (fs::exists(exe)) return test_fixture::run_process(exe, args, "", "");
  return -1;
}

TEST_F(ProfileFiles, GraceProjectLoadsAndRenders) {
  struct row {
    const char* what;
    int uni;
    float y_scale;
  };
  for (const row& c : {row{"cw", 0, 1.0f}, row{"tof", 1, 1.0f}, row{"strong", 0, 500.0f}}) {
    SCOPED_TRACE(c.what);
    make(2);
    pat().Uni = c.uni;
    if (c.uni == 1)
      for (int i = 1; i <= 40; ++i) pp::TXV(i, 1) = 5000.0f + 2500.0f * static_cast<float>(i - 1);
    for (int i = 1; i <= 40; ++i) pp::Y(i, 1) *= c.y_scale, pp::YC(i, 1) *= c.y_scale;
    ymax *= c.y_scale;
    fprf::plot_agr(1, nref, ymax, 40);
    const fs::path agr = dir_ / "job.agr";
    ASSERT_TRUE(fs::exists(agr));
    const auto lines = file_lines(agr);
    expect_golden(std::string("grace_") + c.what + ".agr", lines);
    if (c.uni == 1) { EXPECT_NE(std::find(lines.begin(), lines.end(), "@    xaxis  tick major   16000"), lines.end()); }
    const int rc = gracebat({"-nosafe", "-hardcopy", "-hdevice", "PNG", "-printfile", (dir_ / "out.png").string(),
                             agr.string()});
    if (rc == -1) GTEST_SKIP() << "gracebat is not installed (Debian package grace)";
    EXPECT_EQ(rc, 0);
    EXPECT_GT(fs::file_size(dir_ / "out.png"), 0u);
    // Saved back by Grace: the four sets with their points (the points of
    // the excluded region 25-26 and the marks inside it left out).
    EXPECT_EQ(gracebat({"-nosafe", agr.string(), "-hardcopy", "-saveall", (dir_ / "saved.agr").string()}), 0);
    const auto saved = file_lines(dir_ / "saved.agr");
    std::map<std::string, int> points;
    std::string current;
    for (const std::string& l : saved) {
      if (l.rfind("@target ", 0) == 0) current = l.substr(8);
      else if (!l.empty() && l[0] != '@' && l[0] != '&' && l[0] != '#' && !current.empty()) ++points[current];
      else if (l == "&") current.clear();
    }
    const int kept = c.uni == 1 ? 40 : 37;
    EXPECT_EQ(points["G0.S0"], kept);
    EXPECT_EQ(points["G0.S1"], kept);
    EXPECT_EQ(points["G0.S2"], kept);
    EXPECT_EQ(points["G0.S3"], nref - 1);
    // The font and colour maps are Grace's own defaults.
    for (const std::string& l : lines)
      if (l.rfind("@map ", 0) == 0) { EXPECT_NE(std::find(saved.begin(), saved.end(), l), saved.end()) << l; }
  }
}

// ---------------------------------------------------------- line printer

TEST_F(ProfileFiles, LinePrinterTablePages) {
  struct row {
    int npts;
    int uni;
    std::size_t records;  // 61 per full page; 62 for a partial one
    std::vector<int> groups_of_partial_rows;  // rows 1, 11, 60 of the partial page
  };
  for (const row& c : {row{240, 0, 61, {}}, row{250, 0, 61 + 62, {1, 0, 0}}, row{360, 2, 61 + 62, {2, 2, 2}}}) {
    SCOPED_TRACE(c.npts);
    start(1, 1, 400);
    grid(1, 10.0f, 0.5f, c.npts);
    pat().Uni = c.uni;
    for (int i = 1; i <= c.npts; ++i) pp::BK(i, 1) = 7.0f;
    open_listing();
    lp_pattern(1);
    fortio::close(7);
    // The background array is untouched: later outputs read it.
    for (int i = 1; i <= c.npts; ++i) ASSERT_EQ(pp::BK(i, 1), 7.0f);
    const auto l = file_lines(dir_ / "job.out");
    ASSERT_EQ(l.size(), c.records);
    const std::string h = c.uni == 2 ? "Energy   YOBS    YCALC VARIANCE " : "2THETA   YOBS    YCALC VARIANCE ";
    EXPECT_EQ(l[0], "1 " + h + h + h + h);
    EXPECT_EQ(l[1].size(), 128u);
    EXPECT_EQ(l[1].substr(0, 8), c.uni == 2 ? "     10." : "  10.000");
    EXPECT_EQ(l[1].substr(32, 8), c.uni == 2 ? "     40." : "  40.000");  // point 61
    if (c.records > 61) {
      EXPECT_EQ(l[61], "");
      EXPECT_EQ(l[62], "1 " + h + h + h + h);
      const std::size_t rows[] = {63, 73, 122};
      for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(l[rows[r]].size(), 32u * c.groups_of_partial_rows[r]) << r;
    }
  }
}

TEST_F(ProfileFiles, LinePrinterPlotMarks) {
  start(1, 1);
  grid(1, 10.0f, 0.5f, 12);
  pp::Y(1, 1) = 1000.0f, pp::YC(1, 1) = 900.0f;   // F 22, G 20, H 63
  pp::Y(2, 1) = -40.0f, pp::YC(2, 1) = 0.0f;      // observed clamped to 2
  pp::Y(3, 1) = 90000.0f, pp::YC(3, 1) = 10.0f;   // far right
  open_listing();
  int s_int = 0, s_diff = 0;
  lp_plot(1, s_int, s_diff);
  fortio::close(7);
  EXPECT_EQ(s_int, 50);
  EXPECT_EQ(s_diff, 50);
  const auto l = file_lines(dir_ / "job.out");
  ASSERT_EQ(l.size(), 4u + 12u);
  EXPECT_EQ(l[0], "1" + std::string(30, ' ') + fortio::fixlen("Output test", 80));
  EXPECT_EQ(l[2].substr(0, 21), "        500      1000");
  EXPECT_EQ(l[3].substr(0, 21), "      -2500     -2000");
  const auto at = [&](int point, int col) { return l[3 + static_cast<std::size_t>(point)][static_cast<std::size_t>(col)]; };
  EXPECT_EQ(at(1, 21), '0');
  EXPECT_EQ(at(1, 22), '+');
  EXPECT_EQ(at(1, 23), '0');
  EXPECT_EQ(at(1, 20), '-');
  EXPECT_EQ(at(1, 63), '*');
  EXPECT_EQ(l[4].substr(114, 6), " 10.00");  // point 1 carries its X
  EXPECT_EQ(at(2, 1), '0');
  EXPECT_EQ(at(2, 2), '-');  // the calculated mark overwrites '+'
  EXPECT_EQ(at(2, 3), '0');
  EXPECT_EQ(at(3, 120), '*');
}

}  // namespace

namespace {

// Golden files of the two-file plots (three writers, one excluded region)
// and of the line-printer printouts (250 points: a full page and a partial
// one; the plot of 12 points).
TEST_F(ProfileFiles, PlotAndLinePrinterGoldens) {
  using writer = void (*)(int, int, float, float);
  const std::pair<const char*, writer> writers[] = {
      {"picsure", fprf::picsure}, {"xvgr", fprf::plot_xvgr}, {"xy", fprf::plot_xy}};
  for (const auto& [name, write] : writers) {
    SCOPED_TRACE(name);
    make(2);
    write(1, nref, bgmin, ymax);
    expect_golden(std::string("plot_") + name + ".pl1", file_lines(dir_ / "job.pl1"));
    expect_golden(std::string("plot_") + name + ".pl2", file_lines(dir_ / "job.pl2"));
  }
  start(1, 1, 400);
  grid(1, 10.0f, 0.05f, 250);
  open_listing();
  lp_pattern(1);
  start(1, 1);
  grid(1, 10.0f, 0.5f, 12);
  int s_int = 5, s_diff = 2;
  lp_plot(1, s_int, s_diff);
  fortio::close(7);
  expect_golden("line_printer.out", file_lines(dir_ / "job.out"));
}

}  // namespace
