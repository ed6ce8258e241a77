// The peak-cluster file: the grouping rules, the thresholds, the small-sigma
// rule, the order of time-of-flight clusters, the names of the file; what it
// holds reads back through the integrated-intensity reader without loss. The
// simulated single-crystal file of a calculation reads back too, and the
// generated single-crystal list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "TSLB_reflct_util.h"
#include "integ_test_support.h"

namespace {

using namespace integ_test;

// Peak entries of a phase refined by profile matching: position, FWHM and
// the extracted intensity with its sigma.
struct peak {
  std::array<int, 3> h;
  float pos, fwhm, intensity, sigma;
};

void cluster_run(const std::vector<peak>& peaks, int uni, float rmub, float rmuc, int npatt = 1, int p = 1, int ph = 1) {
  start(ph, npatt);
  auto& pat = rs().pattern[p];
  pat.Uni = uni;
  pat.lambda1 = 1.54056f;
  pat.muR = 0.1f;
  pat.Cthm = 0.8f;
  pat.Rpolarz = 0.0f;
  pat.pattern_params[pp::glb_slot::Lambda].value = 90.0f;  // the bank angle, restored to degrees
  phase(ph, {4, 4, 4, 90, 90, 90}, "P m -3 m", 2, p);
  rs().phase[ph].Jvi = 11;
  rs().phase[ph].phase_name = "Cubic phase";
  auto& pps = rs().phase_pattern[ph][p];
  pps.Jtyp = uni == 1 ? -1 : 0;
  pps.Rmub = rmub;
  pps.Rmuc = rmuc;
  pp::allocate_fhasen();
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const peak& k = peaks[i];
    pp::IREFS(r, p) = reflections_mod::pack_code(ph, 1, k.h[0], k.h[1], k.h[2]);
    pp::refs(r, 1, p) = k.fwhm;
    pp::refs(r, 2, p) = k.pos;
    pp::ASFA(r, p) = 0.5f * r;
    pp::BSFA(r, p) = -0.25f * r;
    pp::FHASEN(r, p) = static_cast<float>(r);
    pp::FOBS(r, p) = k.intensity;
    pp::SIGM(r, p) = k.sigma;
  }
}

// The data lines of the file: F and sigma.
std::vector<std::pair<float, float>> data_of(const std::string& file, bool has_k = false) {
  std::vector<std::pair<float, float>> out;
  const auto lines = pravon_test::file_lines(file);
  const std::size_t first = 3 + (has_k ? 0 : 0);
  for (std::size_t i = first; i < lines.size(); ++i) {
    std::array<int, 3> h{};
    float f = 0, s = 0;
    if (lines[i].size() < 44 || !fortio::read_str(lines[i], "(3i4,2f16.5)", h, f, s).ok()) continue;
    out.emplace_back(f, s);
  }
  return out;
}

class clusters : public pravon_test::scratch_test {};

TEST_F(clusters, grouping_rules_of_neighbouring_peaks) {
  struct grouping {
    const char* what;
    std::vector<peak> peaks;
    float rmub, rmuc;
    std::vector<std::pair<float, float>> lines;  // F, sigma as written
  } table[] = {
      {"0.05 apart with FWHM 0.1: one cluster", {{{1, 0, 0}, 20.0f, 0.1f, 100.0f, 3.0f}, {{1, 1, 0}, 20.05f, 0.1f, 50.0f, 4.0f}},
       1.0f, 0.0f, {{-1.0f, 3.0f}, {150.0f, 5.0f}}},
      {"0.12 apart: two", {{{1, 0, 0}, 20.0f, 0.1f, 100.0f, 3.0f}, {{1, 1, 0}, 20.12f, 0.1f, 50.0f, 4.0f}}, 1.0f, 0.0f,
       {{100.0f, 3.0f}, {50.0f, 4.0f}}},
      {"a weak neighbour 0.08 apart with cw 0.5", {{{1, 0, 0}, 20.0f, 0.1f, 100.0f, 3.0f}, {{1, 1, 0}, 20.08f, 0.1f, 5.0f, 4.0f}},
       0.5f, 0.2f, {{-1.0f, 3.0f}, {105.0f, 5.0f}}},
      {"a strong neighbour 0.08 apart with cw 0.5", {{{1, 0, 0}, 20.0f, 0.1f, 100.0f, 3.0f}, {{1, 1, 0}, 20.08f, 0.1f, 50.0f, 4.0f}},
       0.5f, 0.2f, {{100.0f, 3.0f}, {50.0f, 4.0f}}},
      {"one entry", {{{1, 0, 0}, 20.0f, 0.1f, 100.0f, -3.0f}}, 1.0f, 0.0f, {{100.0f, 3.0f}}},
      {"no entry", {}, 1.0f, 0.0f, {}},
      {"a tiny closing value gets sigma 1", {{{1, 0, 0}, 20.0f, 0.1f, 0.0002f, 0.0002f}, {{1, 1, 0}, 20.01f, 0.1f, 0.0003f, 0.0002f}},
       1.0f, 0.0f, {{-1.0f, 0.0002f}, {0.0005f, 1.0f}}},
  };
  for (const grouping& t : table) {
    SCOPED_TRACE(t.what);
    cluster_run(t.peaks, 0, t.rmub, t.rmuc);
    run_captured([&] { reflections_mod::intensity_clusters(static_cast<int>(t.peaks.size()), 1, 1); });
    const auto lines = pravon_test::file_lines("job1.int");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "! Phase No:   1 Cubic phase                     Overlapped reflections re-grouped ");
    EXPECT_EQ(lines[1], "(3i4,2f16.5,i4,3f14.4)        ");
    EXPECT_EQ(lines[2], "  1.54056   0   2    0.1000");
    EXPECT_EQ(lines[3], "    0.8000    0.0000");
    const auto got = data_of("job1.int");
    ASSERT_EQ(got.size(), t.lines.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, t.lines[i].first, 1e-5f) << i;
      EXPECT_NEAR(got[i].second, t.lines[i].second, 1e-5f) << i;
    }
  }
  // Thresholds of 0 become 1 and 0.2, as the listing says.
  cluster_run({}, 0, 0.0f, 0.0f);
  run_captured([] { reflections_mod::intensity_clusters(0, 1, 1); });
  const auto out = listing();
  EXPECT_TRUE(has_line(out, " ==> conditions (\"a\" or \"b\") to group peaks in codfiln.int:"));
  EXPECT_TRUE(has_line(out, "   a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2  cw =  1.00"));
  EXPECT_TRUE(has_line(out, "   b) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))/2 and io(i+1)<isum*ci  ci =  0.20"));
}

// Time-of-flight clusters come from the last to the first, members before
// their closing line; the header gives sin(theta) of the bank.
TEST_F(clusters, time_of_flight_clusters_come_last_first) {
  cluster_run({{{2, 0, 0}, 10000.0f, 8.0f, 30.0f, 1.0f},
               {{1, 1, 1}, 10005.0f, 8.0f, 40.0f, 1.0f},
               {{1, 1, 0}, 14000.0f, 9.0f, 50.0f, 2.0f},
               {{1, 0, 0}, 20000.0f, 12.0f, 60.0f, 2.0f}},
              1, 1.0f, 0.0f);
  run_captured([] { reflections_mod::intensity_clusters(4, 1, 1); });
  const auto lines = pravon_test::file_lines("job1.int");
  EXPECT_EQ(lines[2], "  0.70711   0  -2");
  const auto got = data_of("job1.int");
  ASSERT_EQ(got.size(), 4u);
  const std::vector<std::pair<float, float>> want = {{60.0f, 2.0f}, {50.0f, 2.0f}, {-1.0f, 1.0f}, {70.0f, std::sqrt(2.0f)}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-5f) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-5f) << i;
  }
}

// What the cluster file holds reads back unchanged, on both scales.
TEST_F(clusters, the_file_reads_back_without_loss) {
  for (int uni : {0, 1}) {
    SCOPED_TRACE(uni == 0 ? "2theta" : "time of flight");
    const std::vector<peak> peaks = {{{1, 0, 0}, uni ? 20000.0f : 22.2f, uni ? 12.0f : 0.1f, 123.25f, 3.5f},
                                     {{1, 1, 0}, uni ? 20003.0f : 22.23f, uni ? 12.0f : 0.1f, 40.5f, 1.25f},
                                     {{1, 1, 1}, uni ? 14000.0f : 39.1f, uni ? 9.0f : 0.12f, 77.125f, 2.0f}};
    cluster_run(peaks, uni, 1.0f, 0.0f);
    run_captured([] { reflections_mod::intensity_clusters(3, 1, 1); });
    // The same phase, in a run that takes the file as integrated data.
    std::vector<std::pair<float, float>> written = data_of("job1.int");
    const int jtyp = uni ? -1 : 0;
    start();
    phase(1, {4, 4, 4, 90, 90, 90}, "P m -3 m", 2);
    rs().phase_pattern[1][1].Jtyp = jtyp;
    bool stopped = false;
    const auto lines = run_captured([] { reflections_mod::read_integ_hkl(1, 1); }, &stopped);
    ASSERT_FALSE(stopped) << (lines.empty() ? "" : lines.back());
    // The cluster layout has no c4, which the time-of-flight reader asks for:
    // it widens the format with a warning and reads the rest unchanged.
    EXPECT_EQ(has_line(lines, "WARNING"), uni == 1) << lines.back();
    ASSERT_EQ(rs().phase[1].n_int_refl, 3);
    EXPECT_EQ(rs().phase[1].int_data_subkind, uni ? -2 : 2);
    for (int j = 1; j <= 3; ++j) {
      const int r = index_of(j);
      EXPECT_EQ(pp::FOBS(r, 1), written[static_cast<std::size_t>(j - 1)].first) << j;
      EXPECT_EQ(pp::SIGM(r, 1), written[static_cast<std::size_t>(j - 1)].second) << j;
    }
    // 2theta: the first two merge, the third is alone; the written order is the entries'.
    if (uni == 0) {
      EXPECT_EQ(reflections_mod::unpack_code(pp::IREFS(index_of(2), 1)).k, 1);
      EXPECT_EQ(pp::FOBS(index_of(2), 1), 163.75f);
      EXPECT_EQ(pp::MLT(index_of(3), 1), 8);
    }
  }
}

TEST_F(clusters, file_names_and_a_file_that_cannot_be_made) {
  // Phase 3 of pattern 1 in a run of two patterns, and of pattern 2.
  for (int p : {1, 2}) {
    cluster_run({{{1, 0, 0}, 20.0f, 0.1f, 10.0f, 1.0f}}, 0, 1.0f, 0.0f, 2, p, 3);
    pravon_inout::openfile(1000, 0, 0);
    run_captured([p] { reflections_mod::intensity_clusters(1, 3, p); });
  }
  EXPECT_TRUE(std::filesystem::exists("job3.int"));
  EXPECT_TRUE(std::filesystem::exists("job3_2.int"));
  // A folder of the file's name: the opener's message, and no file written.
  cluster_run({{{1, 0, 0}, 20.0f, 0.1f, 10.0f, 1.0f}}, 0, 1.0f, 0.0f);
  std::filesystem::create_directory("job1.int");
  bool stopped = false;
  const auto lines = run_captured([] { reflections_mod::intensity_clusters(1, 1, 1); }, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(has_line(lines, "Error opening file: job1.int Unit:26"));
}

// ------------------------------------------------ the generated list
class single_crystal : public pravon_test::scratch_test {};

// A long axis gives indices beyond the +/-127 of the reflection code: those
// are left out, and every listed code holds the indices of its own sin(theta)/lambda.
TEST_F(single_crystal, indices_beyond_the_code_are_left_out) {
  start();
  rs().Cry = 4;
  rs().Lambda = 1.0f;
  phase(1, {200.0f, 1.0f, 1.0f, 90, 90, 90}, "P -1");  // h00 with h from 97 to 140 only
  auto& pat = rs().pattern[1];
  pat.Thmin = 28.0f;
  pat.Thmax = 41.0f;
  run_captured([] { reflections_mod::sx_genera(max_refl, 1); });
  const auto& ph = rs().phase[1];
  ASSERT_EQ(ph.n_int_refl, 31);
  int longest = 0;
  for (int j = 1; j <= ph.n_int_refl; ++j) {
    const int r = index_of(j);
    const auto c = reflections_mod::unpack_code(pp::IREFS(r, 1));
    const std::array<float, 3> q{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
    ASSERT_NEAR(pp::refs(r, 4, 1), reflections_utilities::hs_r(q, ph.phase_cell), 1e-5f) << c.h << " " << c.k << " " << c.l;
    longest = std::max(longest, std::abs(c.h));
  }
  EXPECT_EQ(longest, 127);
}

// A phase without propagation vectors lists the unique reflections of its
// Laue class in the range, without absences, in generator order; the
// calculation writes them as an .int file that reads back.
TEST_F(single_crystal, generated_list_and_simulated_file) {
  start();
  rs().Cry = 4;
  rs().Lambda = 1.0f;
  phase(1, {5.5f, 6.5f, 7.5f, 90, 90, 90}, "P n m a");
  auto& pat = rs().pattern[1];
  pat.Thmin = 10.0f;
  pat.Thmax = 60.0f;
  run_captured([] { reflections_mod::sx_genera(max_refl, 1); });
  const auto& ph = rs().phase[1];
  ASSERT_GT(ph.n_int_refl, 20);
  EXPECT_EQ(ph.int_nobs, ph.n_int_refl);
  const float smin = std::sin(5.0f * 3.14159265f / 180.0f), smax = std::sin(30.0f * 3.14159265f / 180.0f);
  std::set<std::array<int, 3>> seen;
  for (int j = 1; j <= ph.n_int_refl; ++j) {
    const int r = index_of(j);
    const auto c = reflections_mod::unpack_code(pp::IREFS(r, 1));
    const std::array<int, 3> h{c.h, c.k, c.l};
    EXPECT_FALSE(reflections_utilities::hkl_absenti(h, ph.phase_spacegroup)) << h[0] << h[1] << h[2];
    EXPECT_GE(pp::refs(r, 4, 1), smin);
    EXPECT_LE(pp::refs(r, 4, 1), smax * 1.0001f);
    EXPECT_EQ(pp::ICOD(r, 1), 1);
    EXPECT_FLOAT_EQ(pp::SIGM(r, 1), 0.1f);
    EXPECT_FLOAT_EQ(pp::GAM(r, 1), 1.0f);
    for (const auto& other : seen) EXPECT_FALSE(reflections_utilities::hkl_equivi(h, other, ph.phase_spacegroup, true));
    seen.insert(h);
  }
  // The calculation fills FOBS and writes the file of the simulated intensities.
  for (int j = 1; j <= ph.n_int_refl; ++j) {
    pp::FF(index_of(j), 1) = 10.0f * j;
    pp::CORR(index_of(j), 1) = 0.5f;
  }
  run_captured([] { reflections_mod::integ_output(1, 1, 1); });
  const int n = ph.n_int_refl;
  start();
  phase(1, {5.5f, 6.5f, 7.5f, 90, 90, 90}, "P n m a");
  std::filesystem::rename("job.int", "job1.int");
  bool stopped = false;
  const auto lines = run_captured([] { reflections_mod::read_integ_hkl(1, 1); }, &stopped);
  ASSERT_FALSE(stopped) << (lines.empty() ? "" : lines.back());
  ASSERT_EQ(rs().phase[1].n_int_refl, n);
  for (int j = 1; j <= n; ++j) {
    EXPECT_FLOAT_EQ(pp::FOBS(index_of(j), 1), 5.0f * j) << j;
    EXPECT_FLOAT_EQ(pp::refs(index_of(j), 1, 1), 0.5f) << "CORR read as c1";
  }
}

// Satellites: the pure vectors first, satellites h + k (and -h + k of
// reflections with a zero index), none equivalent to one listed before; with
// Irf -1 no fundamental; an orientation matrix gives the geometry factor.
TEST_F(single_crystal, satellites_of_a_propagation_vector) {
  for (int irf : {4, -1}) {
    SCOPED_TRACE("Irf " + std::to_string(irf));
    start();
    rs().Cry = 4;
    rs().Lambda = 1.2f;
    phase(1, {4, 4, 4, 90, 90, 90}, "P m -3 m");
    rs().phase_pattern[1][1].Irf = irf;
    auto& ph = rs().phase[1];
    ph.Nvk = 1;
    ph.nvk_negative = 'N';
    ph.phase_kvectors[1][1].value = 0.5f;
    ph.phase_kvectors[1][2].value = 0.5f;
    rs().pattern[1].Thmin = 5.0f;
    rs().pattern[1].Thmax = 50.0f;
    const std::array<std::array<float, 3>, 3> ub = {{{0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.25f}}};
    run_captured([&] { reflections_mod::sx_genera(max_refl, 1, &ub); });
    // Generated in m-3m (h >= k >= l >= 0) up to |q| a = 2.82: 100 110 111 200 210
    // 211. Listed: the vector (.5 .5 0), then 1.5 .5 0, 1.5 1.5 0, 1.5 1.5 1,
    // 2.5 .5 0; every -h + k is equivalent to one of them, 2.5 1.5 0 and
    // 2.5 1.5 1 are out of range.
    ASSERT_EQ(ph.n_int_refl, irf == -1 ? 5 : 11);
    const int first = index_of(1);
    EXPECT_EQ(pp::IHKL(first, 1), 1);
    const auto c0 = reflections_mod::unpack_code(pp::IREFS(first, 1));
    EXPECT_EQ(c0.h, 0);
    EXPECT_EQ(pp::MLT(1, 1), 2);  // the build list keeps the multiplicity
    EXPECT_NEAR(pp::GAM(first, 1), 1.0f, 1e-6f);  // (0.5 0.5 0) is perpendicular to z
    std::vector<std::array<float, 3>> listed;
    int fundamentals = 0;
    for (int j = 1; j <= ph.n_int_refl; ++j) {
      const int r = index_of(j);
      const auto c = reflections_mod::unpack_code(pp::IREFS(r, 1));
      std::array<float, 3> q{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
      if (pp::IHKL(r, 1) != 0) {
        q[0] += 0.5f;
        q[1] += 0.5f;
      } else {
        ++fundamentals;
      }
      EXPECT_NEAR(pp::refs(r, 4, 1), reflections_utilities::hs_r(q, ph.phase_cell), 1e-5f);
      const double q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
      EXPECT_NEAR(pp::GAM(r, 1), 1.0 - q[2] * q[2] / q2, 1e-5);
      for (const auto& other : listed) EXPECT_FALSE(reflections_utilities::hkl_equivr(q, other, ph.phase_spacegroup, false));
      listed.push_back(q);
    }
    if (irf == -1) EXPECT_EQ(fundamentals, 0);
    else EXPECT_GT(fundamentals, 0);
  }
}

}  // namespace
