// The whole run set-up on small jobs made from the bundled corundum job: its
// outcomes, each stop of its failure table with the lines before it, and
// each repair; the state it leaves (multiplicities, cell content, volumes
// against cctbx, the anode index against xraylib K-alpha1 wavelengths).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_reflct_util.h"
#include "pn_pcr.h"
#include "reflections_mod.h"
#include "pcr_test_support.h"
#include "setup_test_support.h"

namespace {

namespace pp = pravon_params;
namespace wo = write_out_mod;
namespace fs = std::filesystem;
using pravon_test::file_lines;
using pravon_test::read_file;
using pravon_test::write_file;

const fs::path example = fs::path(TESS_DATA_DIR) / ".." / ".." / "examples" / "corundum";
const fs::path pcr_jobs = fs::path(TESS_DATA_DIR) / "pravon" / "pcr";

// The corundum control file as lines, with edits by record.
class job_text {
 public:
  explicit job_text(const fs::path& file = example / "corundum.pcr") {
    std::istringstream is(read_file(file));
    for (std::string l; std::getline(is, l);) lines_.push_back(l);
  }
  // Field `name` of the record under the comment line that begins with
  // `header` (its names are the comment's words).
  job_text& set(const std::string& header, const std::string& name, const std::string& value) {
    const std::size_t h = find(header);
    const std::vector<std::string> names = fortio::words(lines_[h].substr(1));
    std::vector<std::string> fields = fortio::words(lines_[h + 1]);
    const auto it = std::find(names.begin(), names.end(), name);
    EXPECT_NE(it, names.end()) << name;
    fields[static_cast<std::size_t>(it - names.begin())] = value;
    std::string l;
    for (const std::string& f : fields) l += "  " + f;
    lines_[h + 1] = l;
    return *this;
  }
  job_text& job(const std::string& name, int v) { return set("!Job", name, std::to_string(v)); }
  job_text& phase(const std::string& name, int v) { return set("!Nat", name, std::to_string(v)); }
  // Replaces the n records after the comment line `header` by `records`.
  job_text& records_after(const std::string& header, int n, const std::vector<std::string>& records) {
    const std::size_t h = find(header);
    lines_.erase(lines_.begin() + static_cast<long>(h) + 1, lines_.begin() + static_cast<long>(h) + 1 + n);
    lines_.insert(lines_.begin() + static_cast<long>(h) + 1, records.begin(), records.end());
    return *this;
  }
  // Removes n records from the first that begins with `prefix`.
  job_text& drop(const std::string& prefix, int n) {
    const std::size_t h = find(prefix);
    lines_.erase(lines_.begin() + static_cast<long>(h), lines_.begin() + static_cast<long>(h) + n);
    return *this;
  }
  // The number of refined parameters.
  job_text& refined(int n) {
    lines_[find("      14    !Number")] = fortio::edit("I8", n) + "    !Number of refined parameters";
    return *this;
  }
  // Records inserted after the first that begins with `prefix`.
  job_text& insert_after(const std::string& prefix, const std::vector<std::string>& records) {
    const std::size_t h = find(prefix);
    lines_.insert(lines_.begin() + static_cast<long>(h) + 1, records.begin(), records.end());
    return *this;
  }
  // The first occurrence of a text in the records replaced.
  job_text& replace(const std::string& from, const std::string& to) {
    for (std::string& l : lines_) {
      const std::size_t at = l.find(from);
      if (at == std::string::npos) continue;
      l.replace(at, from.size(), to);
      return *this;
    }
    ADD_FAILURE() << "no text " << from;
    return *this;
  }
  job_text& append(const std::string& record) {
    lines_.push_back(record);
    return *this;
  }
  std::string text() const {
    std::string s;
    for (const std::string& l : lines_) s += l + "\n";
    return s;
  }

 private:
  std::size_t find(const std::string& header) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].rfind(header, 0) == 0) return i;
    ADD_FAILURE() << "no record " << header;
    return 0;
  }
  std::vector<std::string> lines_;
};

class Job : public setup_test::setup_case {
 protected:
  void SetUp() override {
    setup_case::SetUp();
    for (const auto& e : fs::directory_iterator(example)) fs::copy_file(e.path(), dir_ / e.path().filename());
    pravon_inout::job_code = "corundum";
    pravon_inout::pattern_data_file[1] = "corundum";
  }
  // Reads the control file and runs the set-up; true when it ran to its end
  // (or its early return), false on a stop.
  bool run(const job_text& pcr, int max_point = 3000) {
    write_file("corundum.pcr", pcr.text());
    auto& rs = pp::refinement_state;
    pp::deallocate_all();
    pcr_test::read_control_file("corundum.pcr");
    EXPECT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
    rs.MaxPOINT = max_point;  // the arrays stay as large as the reader made them
    pravon_inout::openfile(2, 1, 1);
    fortio::capture_output out;
    bool ended = true;
    try {
      wo::write_out();
    } catch (const pravon_inout::program_stop&) {
      ended = false;
    }
    console_ = out.lines();
    fortio::close(7);
    fortio::close(8);
    fortio::close(2);
    fortio::close(3);
    return ended;
  }
  bool console_has(const std::string& line) const {
    return std::find(console_.begin(), console_.end(), line) != console_.end();
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> console_;
};

TEST_F(Job, BundledJobRunsThroughEveryStep) {
  job_text pcr;
  pcr.job("Opt", 1);
  ASSERT_TRUE(run(pcr));
  EXPECT_EQ(console_.back(), " => End of preliminary calculations !");
  const std::vector<std::string> out = file_lines("corundum.out");
  EXPECT_EQ(out[out.size() - 3], " => Optimizations for routine tasks applied:");
  EXPECT_EQ(out[out.size() - 2], " => Calculation mode for patter#:   1  PV_NEUTRONS_N  ");
  EXPECT_EQ(pp::calc_mode_table[1], 11);
  const auto& rs = pp::refinement_state;
  EXPECT_EQ(rs.atom[1].site_mult, 12);
  EXPECT_EQ(rs.atom[2].site_mult, 18);
  EXPECT_NEAR(rs.phase[1].ATZ, 611.76f, 0.01f);
  EXPECT_NEAR(rs.phase[1].occupation_factor, 0.99999f, 1e-5f);
  EXPECT_EQ(wo::anode_index[1], 0);  // neutrons
  EXPECT_EQ(rs.pattern[1].NPTS, 2801);
  EXPECT_EQ(rs.NCY, 10);
}

// The control file written after the set-up gives the direct cell, not the
// reciprocal metric that the cell slots hold by then.
TEST_F(Job, ControlFileWrittenAfterTheSetUpKeepsTheDirectCell) {
  job_text pcr;
  ASSERT_TRUE(run(pcr));
  read_pcr_mod::write_pcr(0, 0);
  const std::vector<std::string> back = file_lines("corundum.pcr");
  const auto head = std::find_if(back.begin(), back.end(), [](const std::string& l) { return l.rfind("!     a", 0) == 0; });
  ASSERT_NE(head, back.end());
  EXPECT_EQ((head + 1)->substr(0, 66), "   4.760200   4.760200  12.993300  90.000000  90.000000 120.000000");
}

// The pattern calculation keeps the magnetic part of every reflection of a
// magnetic phase: the column exists after the set-up of a calculated pattern.
TEST_F(Job, MagneticPhaseGetsTheMagneticPartColumn) {
  job_text pcr(pcr_jobs / "combined_trev.pcr");
  pcr.job("Job", 3);
  ASSERT_TRUE(run(pcr, 70000));
  ASSERT_GT(pp::refinement_state.phase_pattern[1][1].n_refl, 0);
  EXPECT_TRUE(pp::MAG_PART.allocated());
  EXPECT_EQ(pp::magnetic_part(pp::refinement_state.phase_pattern[1][1].n_refl, 1), 0.0f);
}

TEST_F(Job, CalculatedPatternReturnsBeforeTheChecks) {
  job_text pcr;
  pcr.job("Job", 2).job("Opt", 1).set("!NCY", "Thmin", "10").set("!NCY", "Step", "0.02").set("!NCY", "Thmax", "100");
  pp::calc_mode_table[1] = 11;  // left by an earlier job of the program
  ASSERT_TRUE(run(pcr, 70000));
  const auto& t = pp::refinement_state.pattern[1];
  EXPECT_EQ(t.NPTS, 4501);
  EXPECT_EQ(t.const_step, 1);
  EXPECT_FLOAT_EQ(pp::TXV(1, 1), 10.0f);
  EXPECT_NEAR(pp::TXV(4501, 1), 100.0f, 1e-3f);
  EXPECT_EQ(pp::refinement_state.NCY, 1);
  EXPECT_EQ(console_.back(), " => End of preliminary calculations !");
  EXPECT_FALSE(console_has(" => Reading intensity file of pattern  1  corundum"));
  EXPECT_EQ(pp::calc_mode_table[1], 0);
  // X-rays of 1.594 A: copper.
  EXPECT_EQ(wo::anode_index[1], 3);
  EXPECT_FALSE(has(file_lines("corundum.out"), " => Optimizations for routine tasks applied:"));
}

TEST_F(Job, CellVolumesMatchCctbxAndTheCellSlotsEndAsTheReciprocalMetric) {
  for (const auto& c : setup_test::refs("cell_volume")) {
    job_text pcr;
    std::string cell;
    for (int k = 0; k < 6; ++k) cell += fortio::edit("F11.5", static_cast<float>(c[static_cast<std::size_t>(k)]));
    pcr.records_after("!     a", 1, {cell + "   #cell"});
    // In a triclinic group, so that no Laue class ties the cell.
    pcr.replace("R -3 c                   <--Space group symbol", "P 1                      <--Space group symbol");
    // The larger cells give up to 199 reflections: room for them beside the
    // 2801 points.
    ASSERT_TRUE(run(pcr, 70000));
    const auto& q = pp::refinement_state.phase_pattern[1][1];
    EXPECT_NEAR(q.cell_volume, c[6], 2e-6 * c[6]) << cell;
    // Once the echo is done the cell slots hold A..F of 1/d^2, the inverse of
    // the direct metric; the direct cell stays beside them.
    const auto v = [&](int k) { return static_cast<double>(q.prof_param(5 + k).value); };
    const double A = v(1), B = v(2), C = v(3), D = v(4), E = v(5), F = v(6);
    const double recip[3][3] = {{A, F / 2, E / 2}, {F / 2, B, D / 2}, {E / 2, D / 2, C}};
    const double deg = std::acos(-1.0) / 180.0, a = c[0], b = c[1], cc = c[2];
    const double ca = std::cos(c[3] * deg), cb = std::cos(c[4] * deg), cg = std::cos(c[5] * deg);
    const double direct[3][3] = {{a * a, a * b * cg, a * cc * cb}, {a * b * cg, b * b, b * cc * ca}, {a * cc * cb, b * cc * ca, cc * cc}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) s += recip[i][k] * direct[k][j];
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 2e-5) << cell << " element " << i << j;
      }
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(q.cell_param(k + 1), c[static_cast<std::size_t>(k)], 1e-4) << cell;
  }
}

TEST(AnodeIndex, KAlphaOneWavelengthsOfTheFiveAnodes) {
  for (const auto& r : setup_test::refs("kalpha1")) EXPECT_EQ(wo::anode_index_of(static_cast<float>(r[1])), r[2]) << r[0];
  EXPECT_EQ(wo::anode_index_of(1.5406f), 3);
  EXPECT_EQ(wo::anode_index_of(0.60f), 5);  // 0.70 is not above 0.70926
}

struct stop_case {
  const char* what;
  std::function<void(job_text&)> edit;
  int max_point;
  std::vector<std::string> console_tail;
};

class JobStops : public Job, public ::testing::WithParamInterface<stop_case> {};

TEST_P(JobStops, WithTheirLines) {
  const stop_case& c = GetParam();
  job_text pcr;
  c.edit(pcr);
  EXPECT_FALSE(run(pcr, c.max_point));
  ASSERT_GE(console_.size(), c.console_tail.size());
  EXPECT_EQ(std::vector<std::string>(console_.end() - static_cast<long>(c.console_tail.size()), console_.end()),
            c.console_tail);
}

std::vector<std::string> calc_range(job_text& p, const char* thmax) {
  p.job("Job", 2).set("!NCY", "Thmin", "10").set("!NCY", "Step", "0.02").set("!NCY", "Thmax", thmax);
  return {};
}

const stop_case stop_cases[] = {
    {"job type 4", [](job_text& p) { p.job("Job", 4); }, 3000, {" => Invalid JOBTYP"}},
    {"Monte Carlo without parameters",
     [](job_text& p) { p = job_text(pcr_jobs / "montecarlo.pcr"); p.job("Nre", 0).drop("! Limits", 3); }, 3000,
     {" =>Montecarlo search for 0 parameters???"}},
    {"annealing without parameters",
     [](job_text& p) { p = job_text(pcr_jobs / "anneal.pcr"); p.job("Nre", 0).drop("! Limits", 3); }, 3000,
     {" =>Simulated Annealing for 0 parameters???"}},
    {"variable-scale profile matching with IRF 0", [](job_text& p) { p.phase("Jbt", 3).phase("Nat", 0).drop("Al ", 4); },
     3000,
     {" =>  Illegal JBT and IRF for phase:       1", " =>  If ABS(JBT)=3 then IRF must be = 2", " => Illegal JBT and IRF"}},
    {"IRF 5", [](job_text& p) { p.phase("Irf", 5); }, 3000, {" => Illegal IRF value"}},
    {"calculated pattern of one point", [](job_text& p) { calc_range(p, "10"); }, 3000,
     {" => Error on Intensity file, check your instr parameter!"}},
    // A calculated range that is not one, said as such.
    {"calculated pattern of zero step", [](job_text& p) { calc_range(p, "20"); p.set("!NCY", "Step", "0"); }, 3000,
     {" => Calculated pattern  1: Thmin = 10.00000, Step = 0.00000, Thmax = 20.00000", " => The step of a calculated pattern must be a positive number"}},
    {"calculated pattern of negative step", [](job_text& p) { calc_range(p, "20"); p.set("!NCY", "Step", "-0.02"); }, 3000,
     {" => Calculated pattern  1: Thmin = 10.00000, Step = -0.02000, Thmax = 20.00000", " => The step of a calculated pattern must be a positive number"}},
    {"calculated pattern from above", [](job_text& p) { calc_range(p, "5"); }, 3000,
     {" => Calculated pattern  1: Thmin = 10.00000, Step = 0.02000, Thmax = 5.00000", " => Thmin must be below Thmax for a calculated pattern"}},
    {"refined phase without atoms", [](job_text& p) { p.phase("Nat", 0).drop("Al ", 4); }, 3000,
     {" => Phase  1 (Corundum) has no atoms: its structure factors, and so its intensities, are zero",
      " => Parameters of a phase without atoms are refined: give its atoms or fix them"}},
    {"calculated pattern beyond MaxPOINT", [](job_text& p) { calc_range(p, "100"); }, 3000,
     {" => Too many data points NPTS>MaxPOINT!", " => Too many data points"}},
    {"points and reflections beyond the point arrays", [](job_text&) {}, 2801,
     {" => End of preliminary calculations !", " => Too many reflections or too many points!"}},
    {"background file with only its title",
     [](job_text& p) {
       p.job("Nba", 1).records_after("!   Background", 2, {" 1.0 0.0 0.0 0.0", " 0.0 0.0 0.0 0.0"});
       write_file("corundum.bac", "empty can\n");
     },
     3000, {" => End of file *.BAC"}},
};

INSTANTIATE_TEST_SUITE_P(Table, JobStops, ::testing::ValuesIn(stop_cases), pravon_test::case_name());

// Codes numbered past the declared count are not refined, and said so
// with the parameters' names; the run goes on.
TEST_F(Job, CodesBeyondTheRefinedCountAreWarnedOfByName) {
  job_text pcr;
  pcr.refined(5);
  ASSERT_TRUE(run(pcr));
  const auto head = std::find(console_.begin(), console_.end(),
                              " => W A R N I N G : 10 parameter(s) coded beyond the number of refined parameters (5) are not refined:");
  ASSERT_NE(head, console_.end());
  EXPECT_EQ(std::vector<std::string>(head + 1, head + 11), (std::vector<std::string>{
                " =>    Z_Al_ph1             code number    10", " =>    Biso_Al_ph1          code number    12",
                " =>    X_O_ph1              code number    11", " =>    Biso_O_ph1           code number    13",
                " =>    V_ph1_pat1           code number     6", " =>    W_ph1_pat1           code number     7",
                " =>    Cell_A_ph1_pat1      code number     8", " =>    Cell_B_ph1_pat1      code number     8",
                " =>    Cell_C_ph1_pat1      code number     9", " =>    Ypar_ph1_pat1        code number    14"}));
  EXPECT_TRUE(has(file_lines("corundum.out"), *head));
}

TEST_F(Job, HolesAreListedBeforeTheStop) {
  // Two numbers that no code selects: both reported, then the stop.
  job_text pcr;
  pcr.refined(16);
  EXPECT_FALSE(run(pcr));
  EXPECT_EQ(std::vector<std::string>(console_.end() - 3, console_.end()),
            (std::vector<std::string>{"    => Hole in the matrix!, missing element:      15",
                                      "    => Hole in the matrix!, missing element:      16",
                                      " => Hole(s) in the Normal Matrix"}));
  const std::vector<std::string> listing = file_lines("corundum.out");
  EXPECT_TRUE(has(listing, " => Hole in the matrix!, element  15in the Normal matrix is missing"));
  EXPECT_TRUE(has(listing, " => Hole in the matrix!, element  16in the Normal matrix is missing"));
}

TEST_F(Job, ZeroCountsAreRepaired) {
  // A correction file that divides the profile by 1e5 leaves variances of a
  // few 1e-8: every point is taken as a zero count.
  write_file("corundum.cor", "profile correction\n 2 1 1\n 1.0e5 0.0\n");
  job_text pcr;
  pcr.job("Cor", 2);
  ASSERT_TRUE(run(pcr));
  EXPECT_EQ(pp::Y(1, 1), 1.0f);
  EXPECT_EQ(pp::VAR(1, 1), 1.0e6f);
  EXPECT_EQ(pp::VAR(2801, 1), 1.0e6f);
  const std::vector<std::string> listing = file_lines("corundum.out");
  EXPECT_TRUE(has(listing, " => Intensities corrections in file *.cor"));
  EXPECT_TRUE(has(listing, " => Zero counts at step no.      2 at 2theta/TOF/E(KeV):        10.0500  Intensity fixed to "
                           "1.0 and variance to 1E6"));
}

TEST_F(Job, RepairsOfThePhaseParameters) {
  // G1 = 1 refined is moved to 0.999; negative X of profile function 7
  // becomes 0.001 with the console lines.
  job_text pcr;
  pcr.job("Nor", 1)
      .records_after("!  Pref1", 2,
                     {"  1.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
                      "   151.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00"})
      .set("!       U", "X", "-0.2")
      .refined(15);
  ASSERT_TRUE(run(pcr));
  const auto& rs = pp::refinement_state;
  const auto& pps = rs.phase_pattern[1][1];
  EXPECT_FLOAT_EQ(pps.prof_param[pp::prof_slot::Pref1].value, 0.999f);
  EXPECT_FLOAT_EQ(pps.prof_param[pp::prof_slot::X].value, 0.001f);
  EXPECT_FLOAT_EQ(pps.prof_param[pp::prof_slot::Y].value, 0.05f);
  EXPECT_TRUE(console_has(" => Input X and/or Y parameters negative!"));
  EXPECT_TRUE(console_has(" =>                (value fixed at 0.001)"));
}

TEST_F(Job, ConstantScaleProfileMatchingLosesItsScaleCode) {
  job_text pcr;
  pcr.phase("Jbt", 2);
  run(pcr);  // the atoms' parameters of a profile-matching phase leave holes
  EXPECT_TRUE(console_has(" => Scale factor fixed for phase:       1"));
  EXPECT_EQ(pp::refinement_state.phase_pattern[1][1].prof_param[pp::prof_slot::Scale].code, 0.0f);
}

// The neutron |F|^2 of the corundum structure by direct summation
// (tools/make_structure_factors.py), by s^2.
std::vector<std::pair<double, double>> corundum_f2() {
  std::vector<std::pair<double, double>> rows;
  std::istringstream in(read_file(fs::path(TESS_DATA_DIR) / "structure_factors" / "direct_sums.txt"));
  bool corundum = false;
  for (std::string l; std::getline(in, l);) {
    std::istringstream is(l);
    std::string kind;
    is >> kind;
    if (kind == "structure") corundum = l.find(" corundum ") != std::string::npos;
    if (!corundum || kind != "refl") continue;
    double h, k, ll, s2, re, im;
    is >> h >> k >> ll >> s2 >> re >> im;
    rows.emplace_back(s2, re * re + im * im);
  }
  return rows;
}

TEST_F(Job, ProfileMatchingWithAtomsStartsFromTheirStructureFactors) {
  // The generated list of a constant-scale profile-matching phase with atoms
  // starts from the |F|^2 of those atoms, with the pattern's scattering
  // lengths (not those of unit scatterers).
  job_text pcr;
  pcr.phase("Jbt", 2)
      .replace("   101.00   121.00", "     0.00     0.00")
      .replace("  111.00     0.00     0.00   131.00", "    0.00     0.00     0.00     0.00")
      .replace("41.00000", " 0.00000")
      .replace("141.000", " 41.000")
      .refined(9);
  ASSERT_TRUE(run(pcr));
  const auto& rs = pp::refinement_state;
  const pp::phase_state& ph = rs.phase[1];
  const auto reference = corundum_f2();
  ASSERT_EQ(reference.size(), 17u);
  int compared = 0;
  for (int n = 1; n <= rs.phase_pattern[1][1].n_refl; ++n) {
    const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(n, 1));
    const std::array<float, 3> h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
    const double s2 = std::pow(reflections_utilities::hs_r(h, ph.phase_cell), 2);
    for (const auto& [ref_s2, f2] : reference)
      if (std::fabs(ref_s2 - s2) < 1e-6 * ref_s2) {
        EXPECT_NEAR(pp::FF(n, 1), f2, 1e-4 * f2 + 1e-3) << c.h << " " << c.k << " " << c.l;
        ++compared;
      }
  }
  EXPECT_EQ(compared, 17);
}

TEST_F(Job, BackgroundPointsInExcludedRegionsAreFixed) {
  job_text pcr;
  pcr.job("Nba", 3)
      .job("Nex", 1)
      .records_after("!   Background", 2, {})
      .insert_after(" 10  0.10", {"  15.0 200.0 0.0", "  60.0 180.0 151.0", " 120.0 150.0 161.0", "  50.0 70.0"})
      .refined(16);
  EXPECT_FALSE(run(pcr));  // parameter 15 is now a hole
  const auto& rs = pp::refinement_state;
  EXPECT_EQ(rs.pattern[1].pattern_params[14].number, 0);
  EXPECT_EQ(rs.pattern[1].pattern_params[15].number, 16);
  const std::vector<std::string> listing = file_lines("corundum.out");
  EXPECT_TRUE(has(listing, " => Background height fixed to      180.00 at point (in excluded region):        60.00"));
  EXPECT_TRUE(has(listing, " => Excluded regions for Pattern#  1"));
  EXPECT_TRUE(has(listing, "     50.0000     70.0000"));
  // The background between the points, the closing point at Thmax.
  EXPECT_NEAR(pp::BK(1, 1), 200.0f, 1e-3f);
  EXPECT_NEAR(pp::BK(2801, 1), 150.0f, 1e-3f);
}

TEST_F(Job, CellContentAndLayerCoordinates) {
  // A given ATZ of at least 2 stays; a layered phase along c turns z from
  // angstroms into a fraction of c.
  job_text pcr;
  pcr.set("!Nat", "ATZ", "600.0")
      .replace("0.35216", "4.57570")  // 0.35216 c, in angstroms
      .insert_after("Corundum", {"COMMANDS", "LAYER_C 1", "End of commands"});
  ASSERT_TRUE(run(pcr));
  const auto& rs = pp::refinement_state;
  ASSERT_EQ(rs.phase[1].layer_axis, 3);
  EXPECT_EQ(rs.phase[1].ATZ, 600.0f);
  EXPECT_NEAR(rs.atom[1].atom_param[3].value, 4.5757f / 12.9933f, 1e-6f);
  EXPECT_EQ(rs.atom[1].atom_param[1].value, 0.0f);
  const std::vector<std::string> listing = file_lines("corundum.out");
  EXPECT_TRUE(has(listing, " => The given value of ATZ is        600.00 the program has calculated:         611.76"));
  EXPECT_TRUE(has(listing, " => Layered structure along c: z-coordinates in Angstroms trasformed to fractional "));
}

}  // namespace

namespace {

TEST_F(Job, SiteSymmetryAndParameterSummaryFiles) {
  job_text pcr;
  pcr.set("!Ipr", "Rpa", "1").set("!Ipr", "Sym", "1");
  ASSERT_TRUE(run(pcr));
  const std::vector<std::string> sym = file_lines("corundum.sym");
  ASSERT_GT(sym.size(), 60u);
  EXPECT_EQ(sym[0], "  Corundum, alpha-Al2O3, constant-wavelength neutrons (simulated data)       ");
  EXPECT_EQ(std::vector<std::string>(sym.begin() + 1, sym.begin() + 5),
            (std::vector<std::string>{"            --------------------------------",
                                      "            SYMMETRY INFORMATION ON PHASE:  1",
                                      "            --------------------------------", ""}));
  const auto al = std::find(sym.begin(), sym.end(),
                            "  -> Information on Atom: Al   at position:    0.00000   0.00000   0.35216  Multiplicity:  12");
  ASSERT_NE(al, sym.end());
  EXPECT_EQ(std::vector<std::string>(al + 1, al + 5),
            (std::vector<std::string>{"     List of symmetry operators and symmetry elements of the site point group:",
                                      "     Operator   1: x,y,z                         1",
                                      "     Operator   2: -y,x-y,z                      3+ 0,0,z",
                                      "     Operator   3: -x+y,-x,z                     3- 0,0,z"}));
  EXPECT_TRUE(has(sym, "     Operator   2: x-y,-y,-z+1/2                 2 x,0,1/4"));
  EXPECT_TRUE(has(sym, "      12:            0.33333  0.66667  0.81451   y+1/3,x+2/3,-z+1/6"));
  const std::vector<std::string> rpa = file_lines("corundum.rpa");
  ASSERT_GE(rpa.size(), 21u);
  EXPECT_EQ(rpa[1], "FILES => PCR-file : corundum.pcr");
  EXPECT_EQ(rpa[2], "FILES => DAT-files: corundum");
  EXPECT_EQ(rpa[3].substr(0, 12), "DATE & TIME ");  // the run date, set by the run
  EXPECT_EQ(std::vector<std::string>(rpa.begin() + 4, rpa.begin() + 21),
            (std::vector<std::string>{
                "REM   NPHASE    IDUM   IASG    NRELL   ICRYG ", "GLB1     1       0       0       0       0",
                "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI", "GLB1     1       7       0       0       0       0",
                "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ", "GLB2     0       0       0       0       0       0",
                "REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  IPL2",
                "OUT1    0     0     1     0     1     0     0     0     0     1",
                "REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly", "OUT2   10     1     1     0     0     0     0",
                "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ", "OUT1    0     1     0     1     1     0",
                "REM    IOT   IPL   IPC  LST1  LST2  LST3  ", "OUT2    0     0     1     0     0     0",
                "REM   IPL2  INSTR  JLKH JFOU  IANALY", "OUT3    1    10     0     0     0", "DATT        1   1      295.00"}));
}

}  // namespace

namespace {

class RigidBody : public setup_test::setup_case {};

TEST_F(RigidBody, AnglesGivenInDegreesBecomeRadians) {
  // C1 opens its group: the group's angles P7, P8 and P15 and, for KIND 2,
  // P10 are converted; C2 of the same group keeps P7, P8 and P15.
  const std::string atoms =
      "C1    C   0.0 0.0 0.0 0.5 1.0 0.0 90.0 30.0 0\n 0 0 0 0 0 0 0 0\n"
      "   1.0000000  15.0000000   0.3000000 0 0 0 60.0 0   1    2\n 0 0 0 0 0 0 0\n"
      "C2    C   0.0 0.0 0.0 0.5 1.0 0.0 90.0 30.0 0\n 0 0 0 0 0 0 0 0\n"
      "   1.0000000  15.0000000   0.3000000 0 0 0 60.0 0   1    2\n 0 0 0 0 0 0 0\n";
  pravon_test::write_file("job.pcr", pcr_test::job(pcr_test::std_job,
                                                    pcr_test::phase("   2   0   0 0.0 0.0 0.0   4   0   0   0   0 0.0 0   0   0",
                                                                    "P 1", atoms + pcr_test::profile)));
  // P 1 on its 5 A cell gives some 480 entries at two wavelengths: the
  // reader sizes the arrays of the run.
  pp::deallocate_all();
  pravon_inout::job_code = "job";
  pravon_inout::pattern_data_file[1] = "job";
  pcr_test::read_control_file("job.pcr");
  ASSERT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
  open_listings();
  fortio::capture_output out;
  write_out_mod::write_out();
  const auto& c1 = pp::refinement_state.atom[1].atom_param;
  const auto& c2 = pp::refinement_state.atom[2].atom_param;
  constexpr float rad = 0.017453292f;
  EXPECT_FLOAT_EQ(c1[7].value, 90.0f * rad);
  EXPECT_FLOAT_EQ(c1[8].value, 30.0f * rad);
  EXPECT_FLOAT_EQ(c1[15].value, 60.0f * rad);
  EXPECT_FLOAT_EQ(c1[10].value, 15.0f * rad);
  EXPECT_FLOAT_EQ(c1[11].value, 0.3f);
  EXPECT_FLOAT_EQ(c2[7].value, 90.0f);
  EXPECT_FLOAT_EQ(c2[10].value, 15.0f * rad);
  const std::vector<std::string> l = listing();
  EXPECT_NE(std::find(l.begin(), l.end(), " => Structural model: Rigid-Body refinement"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <=="),
            l.end());
}

}  // namespace

namespace {

class MagneticPart : public setup_test::setup_case {};

TEST_F(MagneticPart, KeptApartFromTheBackgroundOfLongPatterns) {
  // Points beyond MaxPOINT - MaxREFLT (2800 here) keep their background
  // while the magnetic parts of every reflection are written.
  pp::refinement_state.pattern[1].NPTS = 2950;
  for (int i = 1; i <= 2950; ++i) pp::BK(i, 1) = static_cast<float>(i);
  pp::allocate_magnetic_part();
  for (int r = 1; r <= pp::refinement_state.MaxREFLT; ++r) pp::magnetic_part(r, 1) = -1.0f;
  for (int i = 2801; i <= 2950; ++i) EXPECT_EQ(pp::BK(i, 1), static_cast<float>(i)) << i;
  EXPECT_EQ(pp::magnetic_part(200, 1), -1.0f);
  // A later allocation starts from zeros.
  pp::allocate_magnetic_part();
  EXPECT_EQ(pp::magnetic_part(1, 1), 0.0f);
}

}  // namespace
