// The end-of-run driver exput on synthetic states: the control-file rule,
// correlations, weight fractions, background and simulated-pattern files,
// final values, dimension table, the sequential block, the viewer files and
// the renormalisation file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "TSLB_random.h"
#include "fexpu.h"
#include "fexpu_lists.h"
#include "output_test_support.h"
#include "pn_pcr.h"

namespace {

using namespace output_test;
namespace fs = std::filesystem;

class EndOfRun : public scratch_test {
 protected:
  // One pattern of n points from 10 degrees (step 0.5), nph phases, the
  // listing open, the control file not rewritten.
  void make(int nph, int n = 12) {
    start(1, nph, 400, 100, 16);
    grid(1, 10.0f, 0.5f, n);
    rs().Pcr = 0;
    open_listing();
  }
  // exput with the console captured: what it said.
  std::vector<std::string> run_exput() {
    fortio::capture_output console;
    exput(16);
    return console.lines();
  }
  std::vector<std::string> listing() {
    if (fortio::is_open(7)) fortio::close(7);
    return file_lines(dir_ / "job.out");
  }
  static bool has(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
};

// --------------------------------------------------------- control file

TEST_F(EndOfRun, ControlFileRule) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct row {
    const char* what;
    int pcr, cry, job, sequential;
    float initial, final_chi2;
    int pcr_after;
    bool warned;
  };
  const row rows[] = {
      {"equal to 1.2 times the initial", 1, 0, 0, 0, 10.0f, 12.0f, 2, true},
      {"just below", 1, 0, 0, 0, 10.0f, std::nextafter(12.0f, 0.0f), 1, false},
      {"better", 1, 0, 0, 0, 10.0f, 5.0f, 1, false},
      {"NaN", 1, 0, 0, 0, 10.0f, nan, 2, true},
      {"Pcr 2 never warns", 2, 0, 0, 0, 10.0f, 50.0f, 2, false},
      {"simulation pattern", 1, 0, 2, 0, 10.0f, 50.0f, 1, false},
      {"sequential mode", 1, 0, 0, 1, 10.0f, 50.0f, 1, false},
      {"annealing", 1, 3, 0, 0, 10.0f, 50.0f, 1, false},
      {"Monte Carlo", 1, 2, 0, 0, 10.0f, 50.0f, 1, false},
      {"no control file", 0, 0, 0, 0, 10.0f, 50.0f, 0, false},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    make(0);
    rs().Pcr = c.pcr;
    rs().Cry = c.cry;
    pat().Job = c.job;
    pravon_inout::sequential_flag = c.sequential;
    rs().chi2_reference = c.initial;
    rs().chi2_current = c.final_chi2;
    const auto said = run_exput();
    EXPECT_EQ(rs().Pcr, c.pcr_after);
    const bool warned = has(said, " => W A R N I N G!") &&
                        has(said, " => Current parameters not saved to the current PCR file: final(Chi2) > "
                                  "1.2*initial(Chi2)") &&
                        has(said, " => Current parameters are saved in a file of extension NEW");
    EXPECT_EQ(warned, c.warned);
    EXPECT_EQ(said.size(), c.warned ? 3u : 0u);
    EXPECT_FALSE(fexpu::control_file_failed);
    fortio::close(7);
    pravon_inout::sequential_flag = 0;
  }
}

// A failed rewrite (or a .new that cannot be written) ends the run with a
// nonzero status, after every other output was written.
TEST_F(EndOfRun, FailedControlFileEndsWithNonZeroStatus) {
  struct row {
    const char* what;
    const char* failing;  // the temporary files whose writing fails
    const char* said;
  };
  const row rows[] = {
      {"rewrite", "job.pcr.tmp", " => The control file was not rewritten: the refined parameters are in job.new"},
      {"rewrite and .new", "", " => The refined parameters could not be saved: job.new could not be written"}};
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    make(0);
    write_file(dir_ / "job.pcr", "the user's control file\n");
    fortio::open(1, "job.pcr", fortio::file_status::old);
    rs().Pcr = 1;
    rs().chi2_reference = rs().chi2_current = 1.0f;
    pat().Ppl = 2;
    const std::string failing = c.failing;
    read_pcr_mod::write_failure = [&](std::string_view path, int record) {
      return record == 3 && (failing.empty() || path.ends_with(failing));
    };
    fortio::capture_output console;
    try {
      exput(16);
      ADD_FAILURE() << "exput returned";
    } catch (const pravon_inout::program_stop& stop) {
      EXPECT_NE(stop.status, 0);
    }
    read_pcr_mod::write_failure = nullptr;
    EXPECT_TRUE(fexpu::control_file_failed);
    EXPECT_EQ(read_file(dir_ / "job.pcr"), "the user's control file\n");
    EXPECT_EQ(fs::exists(dir_ / "job.new"), c.failing[0] != '\0');
    EXPECT_FALSE(fs::exists(dir_ / "job.pcr.tmp"));
    EXPECT_FALSE(fs::exists(dir_ / "job.new.tmp"));
    EXPECT_TRUE(fs::exists(dir_ / "job.bac"));  // the other outputs are written
    EXPECT_TRUE(has(console.lines(), c.said));
    const auto l = listing();
    EXPECT_TRUE(has(l, c.said));
    EXPECT_TRUE(has(l, " => Dimensions of fixed arrays in this release of Pravon:"));
    fs::remove(dir_ / "job.new");
  }
}

// --------------------------------------------------------- correlations

TEST_F(EndOfRun, CorrelationList) {
  make(0);
  rs().Mat = 1;
  const int n = 5;
  rs().n_refined = n;
  const char* names[n] = {"Scale_ph1_pat1", "Zero_pat1", "U_ph1_pat1", "V_ph1_pat1", "W_ph1_pat1"};
  for (int i = 1; i <= n; ++i) {
    pp::NAMPAR(i) = names[i - 1];
    pp::RJAC(i, i) = 4.0f;
  }
  pp::RJAC(1, 2) = 0.5f * 4.0f;    // 50 %: not listed
  pp::RJAC(1, 3) = 0.51f * 4.0f;   // 51 %
  pp::RJAC(3, 4) = -0.9f * 4.0f;   // -90 %: listed with its sign
  pp::RJAC(5, 5) = -1.0f;          // a negative diagonal turns the sign
  pp::RJAC(4, 5) = 1.6f;           // 100 * 1.6 * (-1) / 2 = -80
  run_exput();
  const auto l = listing();
  const auto at = std::find(l.begin(), l.end(), " => Parameters with Correlation greater that 50% ==>");
  ASSERT_NE(at, l.end());
  const std::vector<std::string> listed(at + 1, at + 4);
  EXPECT_EQ(listed, (std::vector<std::string>{
                        " -> Correlation of parameter: Scale_ph1_pat1            with: U_ph1_pat1            ->   51%",
                        " -> Correlation of parameter: U_ph1_pat1                with: V_ph1_pat1            ->  -90%",
                        " -> Correlation of parameter: V_ph1_pat1                with: W_ph1_pat1            ->  -80%"}));
  EXPECT_TRUE(at[4].empty());
}

// Mat = 3 with 12 parameters: the matrix rows in (i4,12g11.3,g14.3).
TEST_F(EndOfRun, InverseMatrixRows) {
  make(0);
  rs().Mat = 3;
  rs().n_refined = 12;
  for (int i = 1; i <= 12; ++i) {
    pp::NAMPAR(i) = "P" + std::to_string(i);
    for (int j = 1; j <= 12; ++j) pp::RJAC(i, j) = i == j ? 2.0f : 0.001f * static_cast<float>(i + j);
    pp::VX(i) = 0.5f * static_cast<float>(i);
  }
  run_exput();
  const auto l = listing();
  const auto at = std::find(l.begin(), l.end(), " ==> Inverse of the LSQ matrix and final list of shifts:");
  ASSERT_NE(at, l.end());
  EXPECT_EQ(at[2], "    " + fortio::write_str("(12I11)", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
  EXPECT_EQ(at[3].size(), 4u + 12u * 11u + 14u);
  EXPECT_EQ(at[3].substr(0, 15), "   1   2.00    ");
  EXPECT_EQ(at[14].substr(4 + 12 * 11), fortio::edit("G14.3", 6.0f));
}

// ------------------------------------------------------ weight fractions

// A synthetic mixture against the numpy reference of the Hill & Howard
// relation: a magnetic phase has none, a Brindley factor 0 counts as 1.
TEST_F(EndOfRun, WeightFractionsAgainstReference) {
  const auto ref = test_fixture::load_keyed_rows("pravon/output/weight_fractions.txt");
  const auto [p0, p1] = ref.equal_range("phase");
  const auto [f0, f1] = ref.equal_range("fraction");
  const int nph = static_cast<int>(std::distance(p0, p1));
  make(nph);
  int n = 0;
  for (auto it = p0; it != p1; ++it) {
    const auto& v = it->second;
    ++n;
    auto& q = phase_in(n);
    q.prof_param[pp::prof_slot::Scale].value = static_cast<float>(v[0]);
    phase(n).ATZ = static_cast<float>(v[1]);
    q.phase_volume_terms[1] = static_cast<float>(v[2]);
    q.Brind = static_cast<float>(v[3]);
    q.phase_volume_terms[3] = static_cast<float>(v[4]);
    q.phase_volume_terms[2] = static_cast<float>(v[5]);
    phase(n).Jbt = static_cast<int>(v[6]);
    q.contrib = static_cast<int>(v[7]);
    q.n_refl = 10 * n;
  }
  fexpu::settle_brindley(1);
  EXPECT_EQ(fexpu::weight_fractions(1), 10 + 20 + 30 + 40);
  n = 0;
  for (auto it = f0; it != f1; ++it) {
    ++n;
    EXPECT_NEAR(end_of_run::wfrac[n], it->second[0], 1e-4 * std::max(1.0, it->second[0])) << n;
    EXPECT_NEAR(end_of_run::wfrac_sig[n], it->second[1], 1e-4 * std::max(1.0, it->second[1])) << n;
  }
  EXPECT_EQ(phase_in(4).Brind, 1.0f);
  // A phase contributing to no active pattern counts for nothing.
  phase(2).phase_inactive = 1;
  EXPECT_EQ(fexpu::weight_fractions(1), 10 + 30 + 40);
  EXPECT_EQ(end_of_run::wfrac[2], 0.0f);
}

// ------------------------------------------- background and difference files

TEST_F(EndOfRun, BackgroundFiles) {
  for (int ppl : {2, 3, 4})
    for (int constant : {1, 0}) {
      const std::string golden = "bac_ppl" + std::to_string(ppl) + (constant ? "_constant" : "_variable") + ".bac";
      SCOPED_TRACE(golden);
      make(0);
      pat().Ppl = ppl;
      pat().const_step = constant;
      pat().Tsample = 295.5f;
      pat().pattern_params[pp::glb_slot::Zero].value = 0.02f;
      if (!constant)
        for (int i = 1; i <= pat().NPTS; ++i) pp::TXV(i, 1) += 0.01f * static_cast<float>(i * i);
      run_exput();
      expect_golden(golden, file_lines(dir_ / "job.bac"));
      fortio::close(7);
    }
}

// -------------------------------------------------- simulated pattern

// A simulation pattern (Job 2) takes the calculated pattern with its
// background as observation; with Dum the .sim file holds a Poisson draw of
// it, reproducible from a seed given to the run's generator.
TEST_F(EndOfRun, SimulatedPatternWithNoise) {
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    make(0, 20);
    pat().Job = 2;
    rs().Dum = 1;
    rs().title = fortio::fixlen("COMM A simulated pattern", 80);
    std::vector<std::int32_t> seed(static_cast<std::size_t>(random_gener::uniform_seed_size()), 12345);
    random_gener::uniform_put_seed(seed);
    run_exput();
    const auto sim = file_lines(dir_ / "job.sim");
    if (run == 0) first = sim;
    else EXPECT_EQ(sim, first);
    fortio::close(7);
  }
  expect_golden("simulated.sim", first);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0].substr(0, 48), fortio::write_str("(3F16.6)", 10.0f, 0.5f, 19.5f));
  EXPECT_EQ(first[0].substr(48), "   A simulated pattern" + std::string(56, ' '));
}

// -------------------------------------- final values and dimension table

TEST_F(EndOfRun, FinalValuesAndDimensionTable) {
  make(0);
  rs().n_refined = 3;
  const char* names[] = {"Scale_ph1_pat1", "Zero_pat1", "a_ph1_pat1"};
  const float values[] = {0.0123456f, -0.0321f, 4.75891f}, sigmas[] = {0.0000123f, 0.0012f, 0.00021f};
  for (int i = 1; i <= 3; ++i) {
    pp::NAMPAR(i) = names[i - 1];
    pp::VALX[static_cast<std::size_t>(i)] = values[i - 1];
    pp::SVALX[static_cast<std::size_t>(i)] = sigmas[i - 1];
  }
  run_exput();
  expect_golden("final_values.out", listing());
}

// ------------------------------------------------ the sequential block

TEST_F(EndOfRun, SequentialBlock) {
  make(2);
  rs().Rpa = -2;
  rs().n_refined = 2;
  rs().chi2_current = 1.75f;
  rs().processed_files = 3;
  pat().Tsample = 10.5f;
  pat().Numor = 4711;
  pp::NAMPAR(1) = "Scale_ph1_pat1";
  pp::NAMPAR(2) = "Biso_Fe1";
  pp::VALX[1] = 0.25f, pp::SVALX[1] = 0.01f;
  pp::VALX[2] = 0.1f, pp::SVALX[2] = 0.3f;  // sigma above twice the value: 0 and 1
  for (int n = 1; n <= 2; ++n) {
    auto& q = phase_in(n);
    phase(n).Jbt = 0;
    phase(n).ATZ = 100.0f * static_cast<float>(n);
    q.prof_param[pp::prof_slot::Scale].value = 0.01f;
    q.phase_volume_terms = {0.0f, 150.0f, 0.04f, 1.0e-8f};
    q.Brind = 1.0f;
  }
  run_exput();
  const auto seq = file_lines(dir_ / "job.seq");
  expect_golden("sequential.seq", seq);
  ASSERT_GE(seq.size(), 14u);
  EXPECT_EQ(seq[13], "     2            Biso_Fe1     0.0000000         1.0000000    ");
}

// ---------------------------------------------------- renormalisation file

TEST_F(EndOfRun, RenormalisationFileMustHoldThePattern) {
  const auto dat = [&](int n) {
    std::string s = "h1\nh2\nh3\nh4\n10.0 " + std::to_string(10.0 + 0.5 * (n - 1)) + " 0.5\n";
    for (int i = 1; i <= n; ++i) {
      s += fortio::write_str("(F6.0,F10.0)", 2.0f, 100.0f + static_cast<float>(i));
      if (i % 5 == 0 || i == n) s += "\n";
    }
    return s;
  };
  // The file of the pattern: VAR and Y replaced, YC scaled by VAR / mean.
  make(0, 12);
  pat().Prf = 4;
  pat().Ins = -11;
  write_file(dir_ / "data1.dat", dat(12));
  pp::VAR(3, 1) = 7.0f;
  const float yc = pp::YC(3, 1) + pp::BK(3, 1);
  run_exput();
  EXPECT_EQ(pp::VAR(3, 1), 2.0f);
  EXPECT_EQ(pp::Y(3, 1), 103.0f);
  EXPECT_FLOAT_EQ(pp::YC(3, 1), yc);
  // A file of more points than the pattern stops the run with a message
  // instead of writing past the pattern.
  fortio::close(7);
  make(0, 12);
  pat().Prf = 4;
  pat().Ins = -11;
  write_file(dir_ / "data1.dat", dat(300));
  fortio::capture_output console;
  EXPECT_THROW(exput(16), pravon_inout::program_stop);
  EXPECT_TRUE(has(console.lines(), " => The renormalisation file data1.dat does not hold the 12 points of pattern 1"));
}

// ------------------------------------------------------------ viewer files

class ViewerFiles : public EndOfRun {
 protected:
  // Phase n with atoms at the positions given; a cubic cell of 4 A.
  void atoms(int n, const std::vector<std::array<float, 3>>& at, int offset) {
    phase(n).Nat = static_cast<int>(at.size());
    crystal_types::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, phase(n).phase_cell);
    for (std::size_t i = 0; i < at.size(); ++i) {
      auto& a = rs().atom[static_cast<std::size_t>(offset) + i + 1];
      a.label = fortio::fixlen("Fe" + std::to_string(i + 1), 10);
      a.Typ = fortio::fixlen(phase(n).Jbt == 0 ? "FE" : "MFE3", 4);
      for (int c = 0; c < 3; ++c) a.atom_param(c + 1).value = at[i][static_cast<std::size_t>(c)];
      a.atom_comment = std::string(80, ' ');
    }
  }
  std::vector<std::string> studio(int n, int offset, int mode) {
    fortio::open(140, "one.pst", fortio::file_status::replace);
    pravon_studio(n, offset, 140, mode);
    fortio::close(140);
    return file_lines(dir_ / "one.pst");
  }
};

// The display commands of the texts of a phase, one case a row: the lines
// that must be written.
TEST_F(ViewerFiles, DisplayCommands) {
  struct row {
    const char* what;
    const char* name;
    const char* cell_text;
    const char* atom_text;
    std::vector<std::string> lines;
  };
  const row rows[] = {
      {"VIEW and BKG", "Magnetite VIEW 0 0 1 BKG WHITE", "", "", {"VIEW 0 0 1", "BKG  1.00 1.00 1.00 1.00"}},
      {"lower-case colour after a view keyword", "X VIEW 0 0 1 BKG white", "", "", {"VIEW 0 0 1", "BKG  white"}},
      {"lower-case colour alone", "X bkg white", "", "", {"BKG  1.00 1.00 1.00 1.00"}},
      {"SVIEW beats VIEW", "X SVIEW 1 1 0", "", "", {"SVIEW 1 1 0"}},
      {"BOX after a hash", "X", "#BOX -1 2 -1 2 -1 2", "",
       {fortio::write_str("(A,3F12.6,3F9.4)", "CELL ", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f) + "  ",
        "BOX -1 2 -1 2 -1 2" + std::string(61, ' ')}},
      {"hash after BOX", "X", "BOX 0 1 0 1 0 1 # multiple", "",
       {fortio::write_str("(A,3F12.6,3F9.4)", "CELL ", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f) + "  "}},
      {"COLOR with BOND", "X", "", "# COLOR red BOND Fe O 0 2.1",
       {fortio::fixlen("BOND Fe O 0 2.1", 68)}},
      {"DARKGREEN is not GREEN", "X", "", "# COLOR DARKGREEN", {}},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    make(1);
    phase(1).phase_name = fortio::fixlen(c.name, 164);
    phase(1).phase_comment = c.cell_text;
    atoms(1, {{0.0f, 0.0f, 0.0f}}, 0);
    rs().atom[1].atom_comment = fortio::fixlen(c.atom_text, 80);
    const auto l = studio(1, 0, 0);
    for (const std::string& want : c.lines) EXPECT_TRUE(has(l, want)) << "missing: [" << want << "]";
    const auto atom_line = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("ATOM ", 0) == 0; });
    ASSERT_NE(atom_line, l.end());
    const std::string text = atom_line->substr(5 + 4 + 2 + 4 + 2 + 27 + 2);
    EXPECT_EQ(text.size(), 132u);
    if (std::string(c.what) == "COLOR with BOND") {
      EXPECT_EQ(fortio::trim(text), " COLOR  1.00 0.00 0.00 1.00");
    }
    if (std::string(c.what) == "DARKGREEN is not GREEN") {
      EXPECT_EQ(fortio::trim(text), " COLOR  0.00 0.39 0.00 1.00");
    }
  }
}

// The whole file of a phase without texts, and of magnetic phases: one
// moment per site in variant B with two moments on one site, basis
// functions with four operators, a conical phase.
TEST_F(ViewerFiles, GoldenFiles) {
  make(1);
  atoms(1, {{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}}, 0);
  expect_golden("studio_plain.pst", studio(1, 0, 0));

  make(1);
  phase(1).Jbt = 1;
  phase(1).Nvk = 1;
  phase(1).phase_kvectors[1][3].value = 0.5f;
  atoms(1, {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, {0.5f, 0.5f, 0.5f}}, 0);
  for (int i = 1; i <= 3; ++i) {
    auto& a = rs().atom(i);
    a.Mag[0] = 1;
    a.Vek[0] = 1;
    a.atom_param[6].value = static_cast<float>(i);
    a.atom_param[12].value = 0.25f;
  }
  const auto two = studio(1, 0, -1);
  expect_golden("studio_two_moments.pst", two);
  EXPECT_EQ(std::count_if(two.begin(), two.end(), [](const std::string& s) { return s.rfind("MATOM", 0) == 0; }), 2);
  EXPECT_EQ(std::count_if(two.begin(), two.end(), [](const std::string& s) { return s.rfind("SKP", 0) == 0; }), 3);

  make(1);
  auto& ph = phase(1);
  ph.Jbt = -1;
  ph.Isy = -2;
  ph.Nsym = 4;
  ph.N_Bas = 2;
  ph.MagMat = 1;
  ph.coef_im_flag[2] = 1;
  const int rot[4][3] = {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
  for (int m = 0; m < 4; ++m)
    for (int c = 0; c < 3; ++c) ph.phase_spacegroup.operators[static_cast<std::size_t>(m)].rot[c][c] = rot[m][c];
  for (int m = 1; m <= 4; ++m) {
    rs().basis_vectors[m][1][1][0] = std::complex<float>(1.0f, 0.0f);
    rs().basis_vectors[m][1][2][2] = std::complex<float>(0.0f, static_cast<float>(m));
  }
  atoms(1, {{0.1f, 0.2f, 0.3f}}, 0);
  rs().atom[1].Typ = "MFE3";
  rs().atom[1].N_t = 1;
  rs().atom[1].Mag[0] = 1;
  rs().atom[1].atom_param[6].value = 2.0f;  // C1
  rs().atom[1].atom_param[7].value = 0.5f;  // C2
  const auto basis = studio(1, 0, -1);
  expect_golden("studio_basis.pst", basis);
  for (int m = 1; m <= 4; ++m)
    EXPECT_TRUE(std::any_of(basis.begin(), basis.end(), [&](const std::string& s) {
      return s.rfind("MATOM Fe1_" + std::to_string(m) + " ", 0) == 0;
    })) << m;

  make(1);
  phase(1).Jbt = 5;
  phase(1).Nvk = 1;
  phase(1).phase_kvectors[1][1].value = 0.1f;
  atoms(1, {{0.0f, 0.0f, 0.0f}}, 0);
  auto& a = rs().atom[1];
  a.atom_param[6].value = 3.0f;    // Mom
  a.atom_param[7].value = 30.0f;   // Phic
  a.atom_param[9].value = 90.0f;   // cone phi
  a.atom_param[10].value = 90.0f;  // cone theta
  expect_golden("studio_cone.pst", studio(1, 0, -1));
}

// Through exput: a magnetic phase linked to its host is drawn into the host's
// file; the same text with an upper-case M does not link; a host with a
// drawing file instead of a viewer file leaves the magnetic phase its own.
TEST_F(ViewerFiles, LinkedMagneticPhases) {
  struct row {
    const char* what;
    const char* host_name;
    int host_jvi;
    bool linked;
  };
  for (const row& c : {row{"linked", "Nuclear magph2", 0, true}, row{"upper case", "Nuclear Magph2", 0, false},
                       row{"host without viewer file", "Nuclear magph2", 1, false}}) {
    SCOPED_TRACE(c.what);
    make(2);
    phase(1).phase_name = fortio::fixlen(c.host_name, 164);
    phase(1).Jvi = c.host_jvi;
    phase(2).Jbt = -1;
    atoms(1, {{0.0f, 0.0f, 0.0f}}, 0);
    atoms(2, {{0.0f, 0.0f, 0.0f}}, 1);
    run_exput();
    EXPECT_EQ(fs::exists(dir_ / "job1.pst"), c.host_jvi == 0);
    EXPECT_EQ(fs::exists(dir_ / "job2.pst"), !c.linked);
    if (c.linked) {
      const auto l = file_lines(dir_ / "job1.pst");
      EXPECT_TRUE(has(l, "LATTICE P"));
      EXPECT_EQ(std::count(l.begin(), l.end(), std::string("!   FILE for Pravon Studio: generated automatically by Pravon ")), 1);
    }
    fortio::close(7);
    fs::remove(dir_ / "job1.pst");
    fs::remove(dir_ / "job2.pst");
  }
}

}  // namespace

// ---------------------------------------------- the program as a process

namespace {

class EndOfRunProcess : public scratch_test {
 protected:
  // Runs the console program on job; its exit status.
  int run() { return test_fixture::run_process(PRAVON_BINARY, {"job"}, "", (dir_ / "console.txt").string()); }
  std::vector<std::string> console() { return file_lines(dir_ / "console.txt"); }
  bool console_has(const std::string& text) {
    const auto c = console();
    return std::any_of(c.begin(), c.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  std::vector<std::string> leftovers() {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".tmp") v.push_back(e.path().filename().string());
    return v;
  }
};

// A normal rewrite reads back to the same values and the run ends with 0; a value too wide for its field
// leaves the control file byte for byte, puts the state in .new, leaves no
// temporary file and ends with a nonzero status.
TEST_F(EndOfRunProcess, RewriteKeepsTheControlFileSafe) {
  write_file(dir_ / "job.pcr", minimal_pcr("Test job"));
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(leftovers().empty());
  const std::string once = read_file(dir_ / "job.pcr");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(read_file(dir_ / "job.pcr"), once);  // a rewritten file rewrites to itself

  std::string wide = minimal_pcr("Test job");
  // (a background origin Bkpos of 10^6 degrees: the calculation goes
  // through, the control file's F8.3 field cannot hold it)
  const std::string bkpos = " 0.5 40 8 ";
  wide.replace(wide.find(bkpos), bkpos.size(), " 0.5 1000000 8 ");
  write_file(dir_ / "job.pcr", wide);
  EXPECT_NE(run(), 0);
  EXPECT_EQ(read_file(dir_ / "job.pcr"), wide);
  EXPECT_TRUE(fs::exists(dir_ / "job.new"));
  EXPECT_TRUE(leftovers().empty());
  const auto console = file_lines(dir_ / "console.txt");
  EXPECT_TRUE(std::any_of(console.begin(), console.end(),
                          [](const std::string& l) { return l.find("too wide for its field") != std::string::npos; }));
}

// A full disk under any output file (the full device behind a link of its
// name): the run ends with a nonzero status and the file named, and the
// control file is not rewritten.
TEST_F(EndOfRunProcess, FailedOutputEndsTheRunNamingTheFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device";
  for (const char* name : {"job.out", "job.sum"}) {
    SCOPED_TRACE(name);
    const std::string pcr = minimal_pcr("Test job");
    write_file(dir_ / "job.pcr", pcr);
    fs::remove(dir_ / "job.out");
    fs::remove(dir_ / "job.sum");
    fs::create_symlink("/dev/full", dir_ / name);
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(console_has(std::string(" => Error writing file: ") + name + " (write failed on " + name +
                            " (No space left on device))"));
    EXPECT_EQ(read_file(dir_ / "job.pcr"), pcr);
    EXPECT_TRUE(leftovers().empty());
    fs::remove(dir_ / name);
  }
}

// A control file that is a symbolic link is rewritten through it: the link
// stays, the file it leads to takes the new records. A temporary file of a
// killed run, even a link to another file, is neither read nor written
// through: it is replaced and goes.
TEST_F(EndOfRunProcess, LinksAndStaleTemporaryFiles) {
  write_file(dir_ / "job.pcr", minimal_pcr("Test job"));
  ASSERT_EQ(run(), 0);
  const std::string rewritten = read_file(dir_ / "job.pcr");

  fs::create_directory(dir_ / "kept");
  fs::rename(dir_ / "job.pcr", dir_ / "kept" / "real.pcr");
  write_file(dir_ / "kept" / "real.pcr", minimal_pcr("Test job"));
  fs::create_symlink("kept/real.pcr", dir_ / "job.pcr");
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "job.pcr"));
  EXPECT_EQ(read_file(dir_ / "kept" / "real.pcr"), rewritten);
  EXPECT_FALSE(fs::exists(dir_ / "kept" / "real.pcr.tmp"));
  fs::remove(dir_ / "job.pcr");

  write_file(dir_ / "job.pcr", minimal_pcr("Test job"));
  write_file(dir_ / "victim.txt", "not a control file\n");
  fs::create_symlink("victim.txt", dir_ / "job.pcr.tmp");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(read_file(dir_ / "victim.txt"), "not a control file\n");
  EXPECT_FALSE(fs::is_symlink(dir_ / "job.pcr"));
  EXPECT_EQ(read_file(dir_ / "job.pcr"), rewritten);
  EXPECT_TRUE(leftovers().empty());

  write_file(dir_ / "job.pcr", minimal_pcr("Test job"));
  write_file(dir_ / "job.pcr.tmp", "half a control file of a killed run\n");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(read_file(dir_ / "job.pcr"), rewritten);
  EXPECT_TRUE(leftovers().empty());
}

// A control file that can be read but not written is said to be so (run as
// an unprivileged user when the tests run as root, who may write anything).
TEST_F(EndOfRunProcess, ReadOnlyControlFileIsSaidToBeSo) {
  write_file(dir_ / "job.pcr", minimal_pcr("Test job"));
  fs::permissions(dir_ / "job.pcr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_, fs::perms::all);
  const std::string out = (dir_ / "console.txt").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int none = ::open("/dev/null", O_RDONLY);
    if (fd < 0 || none < 0 || ::dup2(none, 0) < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) _exit(120);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(121);
    if (::chdir(dir_.c_str()) != 0) _exit(122);
    char* argv[] = {const_cast<char*>(PRAVON_BINARY), const_cast<char*>("job"), nullptr};
    ::execv(PRAVON_BINARY, argv);
    _exit(123);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(console_has(" => The control file job.pcr can be read but not written: make it writable (Unit: 1)"));
  EXPECT_FALSE(console_has("Error opening file"));
  EXPECT_EQ(read_file(dir_ / "job.pcr"), minimal_pcr("Test job"));
}

}  // namespace
