// Records of the control file that a table of small cases shows best: the
// label tests, every background form, the rigid-body conversions, and the
// rules of the global and phase records.
#include <gtest/gtest.h>

#include <cmath>

#include "TSLB_math_3D.h"
#include "pcr_test_support.h"
#include "pn_irf.h"

namespace {

using namespace pravon_test;
using namespace pcr_test;
namespace io = pravon_inout;

// Each test builds a control file as text, reads it through read() and then checks the global
// state the reader filled. Nothing is returned, so a test that reads several texts in a row sees
// what the last read left. That is also how the loops below notice values carried over from the
// case before.
class PcrRecords : public scratch_test {
 protected:
  // Reads the text as job.pcr; the data file is named, so nothing is asked.
  void read(const std::string& text) {
    // An earlier job.pcr is overwritten, so a test can call read() once per case.
    write_file("job.pcr", text);
    io::job_code = "job";
    // The name is filled in only when it is empty, so a test can set its own data file before
    // calling read(), as the sequential-mode test does with run0042.
    if (io::pattern_data_file[1].empty()) io::pattern_data_file[1] = "job";
    pcr_test::read_control_file("job.pcr");
  }
  // The check is not fatal: after a failure the field comparisons of the same case still run and
  // show how far the reader got.
  void expect_ok() {
    EXPECT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(message_lines());
  }
  // Each key is looked up in the current state, so this must follow the read whose result is
  // meant. A mismatch reports the key with both values and the remaining keys are still compared.
  void expect_fields(const std::vector<std::pair<std::string, std::string>>& fields) {
    for (const auto& [key, want] : fields) {
      const std::string got = state_field(key);
      EXPECT_TRUE(same_value(got, want)) << key << " is " << got << ", expected " << want;
    }
  }
};

TEST(PcrLabels, FirstAndFreeAtomsOfRigidGroups) {
  struct row {
    const char* label;
    bool first, free;
  };
  // The rows fix the edges of both tests. A leading zero does not count, so A01 heads a group just
  // as A1 does. A zero alone makes no number, so N0 is free, while O10 is neither. C12 is an
  // ordinary member: not first, not free. A digit followed by a letter, as in X2y, is neither as
  // well, and an empty label is free.
  const row rows[] = {{"A1", true, false},   {"Ab1", true, false},  {"A01", true, false}, {"C12", false, false},
                      {"Cab1", false, false}, {"Ow", false, true},   {"O10", false, false}, {"C1  ", true, false},
                      {"N0", false, true},    {"X2y", false, false}, {"", false, true}};
  for (const row& r : rows) {
    EXPECT_EQ(read_pcr_mod::is_first(r.label, 4), r.first) << r.label;
    EXPECT_EQ(read_pcr_mod::is_free(r.label, 4), r.free) << r.label;
  }
  // Only the first length characters count.
  EXPECT_TRUE(read_pcr_mod::is_free("Ow12", 2));
  // Cut to two characters the label is C1, a group head; with length 4 the same label is neither
  // first nor free, as its row in the table says.
  EXPECT_TRUE(read_pcr_mod::is_first("C12", 2));
}

// A calculated job whose background is of kind nba (as written): points are
// the lines after the cycle line, instrument the lines after the instrument
// line.
std::string background_job(int nba, const std::string& points, const std::string& instrument) {
  // The kind is the fourth number of the job line, written in I4 so that a negative value keeps
  // the width of its neighbours. The leading 2 makes it a calculated job. The caller must supply
  // points and instrument lines that fit nba, since nothing here checks that they agree.
  return "Background\n   2   7   1" + fortio::edit("I4", nba) +
         "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
         " 1.5406 1.5444 0.5 40 8 0.91 0 0 0\n"
         "  1 0.1 1 1 1 1 10 0.05 100 0 0\n" +
         points + "   0\n 0 0 0 0 0 0 0 0 0\n" + instrument +
         phase("   0   0   0 0.0 0.0 0.0   2   0   0   0   0 0.0 0   0   0", "P 1", profile);
}

TEST_F(PcrRecords, EveryBackgroundForm) {
  struct bkg_case {
    const char* what;
    int nba;
    std::string points, instrument;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  // Six values and then their six codes. The coefficients start at slot 13 of glb, so the sixth
  // value lands in slot 18, and codes 11 and 21 belong to slots 13 and 18.
  const std::string six = " 1 2 3 4 5 6\n 11 0 0 0 0 21\n";
  // The magnitude of nba ends in Nba and its sign in Nba_sign, so 1 (a file) and -1 (Debye-like
  // terms) differ only in the sign. Point i puts its position in bkgx.i and its height in glb slot
  // 12 + i: the third point, 50 80 11, gives bkgx.3 = 50, slot 15 = 80 and code 11. In the second
  // Debye-like value line a written 0 ends as 1, while 0.5 is kept.
  const bkg_case cases[] = {
      {"polynomial", 0, "", six,
       {{"pattern.1.Nba", "0"}, {"pattern.1.Nba_sign", "1"}, {"pattern.1.glb.13", "1"}, {"pattern.1.glb.18", "6"},
        {"pattern.1.glbcode.13", "11"}, {"pattern.1.glbcode.18", "21"}}},
      {"polynomial and Debye-like terms", -1, "",
       six + " 7 8 9 10 11 12\n 0 0 0 0 0 0\n 0 0.5 0 0 0 0\n 31 0 0 0 0 0\n",
       {{"pattern.1.Nba", "1"}, {"pattern.1.Nba_sign", "-1"}, {"pattern.1.glb.25", "7"}, {"pattern.1.glb.30", "12"},
        {"pattern.1.glb.31", "1"}, {"pattern.1.glb.32", "0.5"}, {"pattern.1.glb.36", "1"},
        {"pattern.1.glbcode.31", "31"}}},
      {"Fourier filtering", -2, "", " 100.5\n",
       {{"pattern.1.Nba", "2"}, {"pattern.1.Nba_sign", "-1"}, {"pattern.1.fourier_window", "100.5"},
        {"pattern.1.glb.13", "0"}}},
      {"twelve coefficients", -3, "", six + " 7 8 9 10 11 12\n 0 0 0 0 0 41\n",
       {{"pattern.1.Nba", "3"}, {"pattern.1.glb.19", "7"}, {"pattern.1.glb.24", "12"}, {"pattern.1.glbcode.24", "41"}}},
      {"cosine Fourier series", -4, "", six + " 7 8 9 10 11 12\n 0 0 0 0 0 0\n",
       {{"pattern.1.Nba", "4"}, {"pattern.1.glb.24", "12"}}},
      {"transformed background file", 1, "", " 0 0.2 0.01 0.5\n 11 0 0 0\n",
       {{"pattern.1.Nba", "1"}, {"pattern.1.Nba_sign", "1"}, {"pattern.1.glb.13", "1"}, {"pattern.1.glb.14", "0.2"},
        {"pattern.1.glb.16", "0.5"}, {"pattern.1.glbcode.13", "11"}}},
      {"interpolated points with codes", 5, " 10 100 0\n 30 90 0\n 50 80 11\n 70 70 0\n 100 60 0\n", "",
       {{"pattern.1.Nba", "5"}, {"pattern.1.bkgx.3", "50"}, {"pattern.1.glb.15", "80"}, {"pattern.1.glbcode.15", "11"},
        {"pattern.1.glb.17", "60"}, {"pattern.1.bkg_refined", "1"}}},
      {"interpolated points without codes", -6, " 10 100\n 20 95\n 30 90\n 40 85\n 50 80\n 60 75\n", "",
       {{"pattern.1.Nba", "6"}, {"pattern.1.Nba_sign", "-1"}, {"pattern.1.bkgx.6", "60"}, {"pattern.1.glb.18", "75"},
        {"pattern.1.bkg_refined", "0"}}},
      {"three points written negative read none", -3, "", six + " 7 8 9 10 11 12\n 0 0 0 0 0 0\n",
       {{"pattern.1.bkgx.1", "0"}, {"pattern.1.glb.13", "1"}}},
  };
  // The order of the cases matters. Fourier filtering expects slot 13 at 0 after polynomials have
  // set it to 1, and the last case expects bkgx.1 at 0 after two cases with points, so a read that
  // kept old background values would fail here.
  for (const bkg_case& c : cases) {
    SCOPED_TRACE(c.what);
    read(background_job(c.nba, c.points, c.instrument));
    expect_ok();
    expect_fields(c.fields);
  }
}

TEST_F(PcrRecords, RigidBodyConversionsAgreeWithNumpyAndTheLibrary) {
  // A row holds KIND, DEG, three coordinates as written, the three expected after the read, and
  // the KIND expected at the end.
  const auto rows = test_fixture::file_lines(std::string(TESS_DATA_DIR) + "/pravon/pcr/rigid_conversions.txt");
  int cases = 0;
  for (const std::string& line : rows) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    int kind = 0, deg = 0, final_kind = 0;
    float in[3]{}, out[3]{};
    is >> kind >> deg >> in[0] >> in[1] >> in[2] >> out[0] >> out[1] >> out[2] >> final_kind;
    SCOPED_TRACE(line);
    // The coordinates go to columns 9 to 11 of the atom. The fixed 0.1 and 0.3 land in columns 7
    // and 15, the two angles checked at the end of the loop.
    const std::string atoms =
        "C1    C   0.0 0.0 0.0 0.5 1.0 0.0 0.1 0.2 0\n 0 0 0 0 0 0 0 0\n" + fortio::edit("F12.7", in[0]) +
        fortio::edit("F12.7", in[1]) + fortio::edit("F12.7", in[2]) + " 0 0 0 0.3 0" + fortio::edit("I4", deg) +
        fortio::edit("I5", kind) + "\n 0 0 0 0 0 0 0\n";
    read(job(std_job, phase("   1   0   0 0.0 0.0 0.0   4   0   0   0   0 0.0 0   0   0", "P 1", atoms + profile)));
    expect_ok();
    const auto& at = pravon_params::refinement_state.atom[1];
    // The tolerance is 2e-5 for values up to 1 in size and grows in proportion above that: an
    // angle of 90 may differ by 0.0018.
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(at.atom_param(9 + c).value, out[c], 2e-5 * std::max(1.0f, std::fabs(out[c])));
    EXPECT_EQ(at.Mag[0], final_kind);  // KIND
    // The sign of DEG only tells the unit of the angles as written. Once they are in degrees it is
    // dropped, so -1 is stored as 1.
    EXPECT_EQ(at.Vek[0], std::abs(deg));  // DEG
    // The library gives the same conversion through Cartesian coordinates.
    if (kind < 0 && deg > 0) {
      // The tens digit of a negative KIND is the system written and the units digit the one
      // wanted: 0 spherical, 1 Cartesian, 2 cylindrical. KIND -21 gives from = 2 and to = 1, and
      // KIND -2 gives from = 0 and to = 2.
      const int from = (-kind) / 10, to = (-kind) % 10;
      math_3d::rvec3 x{};
      if (from == 0) math_3d::get_cart_from_spher(in[0], in[1], in[2], x, "D");
      if (from == 1) x = {in[0], in[1], in[2]};
      if (from == 2) math_3d::get_cart_from_cylin(in[0], in[1], in[2], x, "D");
      // Starting from the Cartesian values covers to == 1, which therefore needs no branch of its
      // own.
      float r[3] = {x[0], x[1], x[2]};
      if (to == 0) math_3d::get_spheric_coord(x, r[0], r[1], r[2], "D");
      if (to == 2) math_3d::get_cylindr_coord(x, r[0], r[1], r[2], "D");
      // This comparison allows only a few units in the last place, much tighter than the one
      // against the table.
      for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(at.atom_param(9 + c).value, r[c]);
    }
    // Angles of a group head given in radians (DEG < 0) end in degrees.
    const float f = deg < 0 ? 57.29577951308232f : 1.0f;
    // With DEG -1 the written 0.1 becomes 5.729578 and the 0.3 becomes 17.18873; with a positive
    // DEG both stay as written.
    EXPECT_FLOAT_EQ(at.atom_param[7].value, 0.1f * f);
    EXPECT_FLOAT_EQ(at.atom_param[15].value, 0.3f * f);
    ++cases;
  }
  // Without a lower bound, a table with no usable rows would let the test pass with nothing
  // compared.
  EXPECT_GE(cases, 10);
}

TEST_F(PcrRecords, RigidGroupMembersAndFreeAtoms) {
  // C1 opens a group in cylindrical degrees converted to Cartesian; C2 copies
  // its DEG and KIND; Ow has no digit: a free atom.
  const std::string atoms =
      "C1    C   0.1 0.2 0.3 0.5 1.0 0 10 20 0\n 0 0 0 0 0 0 0 0\n 1.5 30 0.2 0 0 0 5 0 1 -21\n 0 0 0 0 0 0 0\n"
      "C2    C   0.0 0.0 0.0 0.5 1.0 1 0 0 0\n 0 0 0 0 0 0 0 0\n 2.0 90 0.5\n 0 0 0\n"
      "Ow    O   0.4 0.5 0.6 0.5 1.0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0.1 0.2 0.3 0.4 0.5 0.6 0 0\n 0 0 0 0 0 0 0\n";
  read(job(std_job, phase("   3   0   0 0.0 0.0 0.0   4   0   0   0   0 0.0 0   0   0", "P 1", atoms + profile)));
  expect_ok();
  // For C1, radius 1.5 at 30 degrees gives x = 1.5 cos 30 = 1.299038 and y = 0.75. C2 writes only
  // three coordinates, and its radius 2 at 90 degrees gives y = 2, which shows that the conversion
  // of the head was applied to it too. The six numbers of Ow fill columns 9 to 14 unchanged.
  expect_fields({{"atom.1.N_t", "0"},     {"atom.1.Mag.0", "1"},   {"atom.1.Vek.0", "1"},   {"atom.1.col.9", "1.299038"},
                 {"atom.1.col.10", "0.75"}, {"atom.1.col.7", "10"}, {"atom.2.Mag.0", "1"},   {"atom.2.Vek.0", "1"},
                 {"atom.2.col.10", "2"},   {"atom.2.col.11", "0.5"}, {"atom.2.col.6", "1"},   {"atom.3.N_t", "2"},
                 {"atom.3.Mag.0", "0"},    {"atom.3.Vek.0", "0"},   {"atom.3.col.14", "0.6"}, {"atom.3.col.3", "0.6"}});
  // The x of C2 is 2 cos 90, which in single precision need not come out as exactly zero, hence
  // the tolerance.
  EXPECT_NEAR(std::stof(state_field("atom.2.col.9")), 0.0f, 1e-6f);
}

TEST_F(PcrRecords, NpattLineFlagsAreReadFromColumn15) {
  const std::string rest = " 1 0 0 0 0 0 0\n 2 7 0 0 0 0 0 0 0 0 0 0 0\n 2 7 0 0 0 0 0 0 0 0 0 0 0\na.dat\nb.dat\n";
  struct flags_case {
    const char* npatt_line;
    int use1, use2;
  };
  const flags_case cases[] = {
      {"NPATT      2       1 0 <- Flags for patterns (1:refined, 0: excluded)", 1, 0},
      {"NPATT 2 1 0", 1, 1},  // flags before column 15 are not seen
      {"NPATT      2", 1, 1},
  };
  for (const flags_case& c : cases) {
    SCOPED_TRACE(c.npatt_line);
    // The text ends with the two data file names, so only fields taken from the first lines are
    // compared and the error code is not checked. read() is not used because the file names its
    // own data files.
    write_file("job.pcr", std::string("Title\n") + c.npatt_line + "\nWEIGH 3.0 1.0\n" + rest);
    pcr_test::read_control_file("job.pcr");
    expect_fields({{"NPATT", "2"}, {"pattern.1.Pat_Use", std::to_string(c.use1)},
                   {"pattern.2.Pat_Use", std::to_string(c.use2)}});
    // The weights line is taken whatever its keyword; an unused pattern is
    // scaled by the sum of the used ones.
    const float sum = c.use2 ? 4.0f : 3.0f;
    // With both patterns used the weights 3 and 1 become 0.75 and 0.25. With the second excluded
    // the sum is 3, giving 1 and 0.3333: the excluded pattern is scaled too, not set to zero.
    expect_fields({{"pattern.1.W_PAT", pcr_test::num(3.0f / sum)}, {"pattern.2.W_PAT", pcr_test::num(1.0f / sum)}});
  }
}

TEST_F(PcrRecords, DataFileQuestionAndItsReplies) {
  struct reply_case {
    const char* reply;
    const char* name;
    const char* ext;
  };
  // An empty reply takes the job code as the name. A reply with a dot is split there, the dot
  // staying with the extension; one without a dot leaves the extension empty.
  const reply_case cases[] = {{"\n", "job", ""}, {"pattern.uxd\n", "pattern", ".uxd"}, {"data\n", "data", ""}};
  for (const reply_case& c : cases) {
    // An empty name is what makes the reader ask, so it is cleared for each case, and read()
    // cannot be used because it would fill the name in.
    io::pattern_data_file[1].clear();
    fortio::feed_input in(c.reply);
    fortio::capture_output out;
    write_file("job.pcr", minimal_pcr("Title"));
    io::job_code = "job";
    pcr_test::read_control_file("job.pcr");
    expect_ok();
    EXPECT_EQ(out.lines(), (std::vector<std::string>{"==> Give the name of data file (yy for yy.dat)",
                                                     " =>                           (yy.uxd, or yy.acq)",
                                                     " =>                 (<cr> =job):"}));
    EXPECT_EQ(fortio::trim(io::pattern_data_file[1]), c.name);
    EXPECT_EQ(fortio::trim(io::pattern_data_ext[1]), c.ext);
  }
}

TEST_F(PcrRecords, SequentialModeReadsTheDataFileOfTheSequence) {
  io::sequential_flag = 1;
  // Only entry 1 is set, yet both patterns must end with this name and extension.
  io::pattern_data_file[1] = "run0042";
  io::pattern_data_ext[1] = ".dat";
  read(minimal_multi_pcr("Sequence", 2));
  expect_ok();
  expect_fields({{"pattern.1.data_file", "run0042"}, {"pattern.2.data_file", "run0042"}, {"pattern.2.data_ext", ".dat"},
                 {"Rpa", "-2"}, {"Pcr", "1"}, {"Sho", "1"}, {"pattern.1.Ioc", "1"}});
}

TEST_F(PcrRecords, WavelengthLineRules) {
  // muR not above 1e-4 leaves Iabscor as it was (the default 2); Ilo 2 with
  // an absorbing sample gives 1.
  struct wave_case {
    const char* what;
    const char* ilo;
    const char* mur;
    const char* iabscor;
  };
  const wave_case cases[] = {{"tiny muR", "0", "0.00005", "2"}, {"transmission", "2", "0.5", "1"},
                             {"cylinder", "0", "0.5", "2"},     {"Lobanov formula", "0", "-0.3", "4"}};
  for (const wave_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = minimal_pcr("Title");
    const std::string job_line = "   2   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
    // Ilo is the tenth number of the job line; the other eighteen stay as they were.
    std::string with_ilo = "   2   7   1   0   0   0   0   0   0" + fortio::edit("I4", std::stoi(c.ilo)) +
                           "   0   0   0   0   0   0   0   0   0";
    // If the line is not in the text, find gives npos and replace throws std::out_of_range, so a
    // change to the minimal file stops the test instead of leaving the case unedited.
    text.replace(text.find(job_line), job_line.size(), with_ilo);
    const std::string wave = " 1.5406 1.5444 0.5 40 8 0.91 0 0 0";
    // The fifth number drops from 8 to 1.5, and the Wdt expected in every case is 3: a value this
    // small is not kept.
    text.replace(text.find(wave), wave.size(), std::string(" 1.5406 1.5444 0.5 40 1.5 0.91 ") + c.mur + " 0 0");
    read(text);
    expect_ok();
    expect_fields({{"pattern.1.Iabscor", c.iabscor}, {"pattern.1.Wdt", "3"}});
  }
}

TEST_F(PcrRecords, ContributionFlagsOverTheWritersLines) {
  // 41 patterns: the writer puts 40 flags on a line and the 41st on the next.
  const int n = 41;
  std::string text = minimal_multi_pcr("Many patterns", n);
  std::string one_line;
  for (int i = 0; i < n; ++i) one_line += " 1";
  std::string two_lines;
  // Index 39 is pattern 40, the last flag on the first line. Its 0 beside the 1 of pattern 41
  // shows whether the reader goes on to the second line at the right place.
  for (int i = 0; i < 40; ++i) two_lines += (i == 39 ? " 0" : " 1");
  two_lines += "\n 1";
  text.replace(text.find(one_line + "\n"), one_line.size(), two_lines);
  // The pattern lines of pattern 40 go with it.
  const std::string pair = "   0   0   0   0   0\n 0 0 0 1 0 0 0\n";
  // find takes the first match, which need not stand at the place of pattern 40. What counts is
  // that one copy fewer remains, because a pattern that does not contribute has no such lines to
  // read.
  text.replace(text.find(pair), pair.size(), "");
  const std::string block = " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0.01 0 0 0 0 0\n 0 0 0 0 0 0 0\n 5 5 5 90 90 90\n"
                            " 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";
  text.replace(text.rfind(block), block.size(), "");
  read(text);
  expect_ok();
  expect_fields({{"NPATT", "41"}, {"pp.1.39.contrib", "1"}, {"pp.1.40.contrib", "0"}, {"pp.1.41.contrib", "1"}});
}

TEST_F(PcrRecords, SpecialReflectionTableGrowsForALaterPhase) {
  // Phase 1 creates the table with room for 80 per phase and pattern; phase 2
  // brings 82, which fill the profile slots up to 349.
  auto special_phase = [](int n) {
    // The running number is written as the first index, so a table entry tells which line it came
    // from: 82 must be found at entry 82 of phase 2.
    std::string lines;
    for (int j = 1; j <= n; ++j) lines += " " + std::to_string(j) + " 0 0 0 0.001 0 0.0001 0 0 0\n";
    return "Phase\n   0   0   0 0.0 0.0 0.0   2   0   0   0   0 0.0 0   0   1\n"
           "   0   0   0   0   0   0 0.0 0.0 0.0 0.0 0" +
           fortio::edit("I4", n) + " 0\nP 1\n" + profile + lines;
  };
  std::string text = job("   2   7   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                         special_phase(2) + special_phase(82));
  read(text);
  expect_ok();
  // Each reflection takes three profile slots, the first at 101 + 3j: 104 for j = 1 and 347 to 349
  // for j = 82. An 83rd would end at 352, past the 350 available. The second entry of phase 1 is
  // checked as well, because it must survive the growth of the table.
  expect_fields({{"specref_capacity", "82"}, {"specref.1.2.1.1", "2"}, {"specref.1.82.2.1", "82"},
                 {"pp.2.1.prof.104", "0.001"}, {"pp.2.1.prof.347", "0.001"}, {"pp.2.1.prof.348", "0.0001"}});
  // One more needs slots past the 350 of the table.
  read(job("   2   7   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
           special_phase(2) + special_phase(83)));
  EXPECT_EQ(string_utilities::findfmt_error_code, 100);
  EXPECT_EQ(message_lines(), (std::vector<std::string>{
                                 "         Number of special-reflection parameters (slots):    352",
                                 " Maximum number of special-reflection parameters (slots):    350",
                                 " Too many special-reflection parameters (slots)"}));
}

TEST_F(PcrRecords, LinearRestraintThatCannotBeReadLeavesNone) {
  std::string text = minimal_pcr("Title");
  const std::string sw = "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n";
  // The ninth switch goes from 0 to 1, which announces one linear restraint at the end of the
  // file.
  text.replace(text.find(sw), sw.size(), "   0   0   1   0   1   0   0   0   1   1   0   0   0   0   0   0   0\n");
  // The second coefficient, x.y, is not a number. The read must still finish without an error,
  // with the announced count of 1 back at 0.
  text += "set1     2   1.0  0.1\n  1.0  1  x.y  2\n";
  read(text);
  expect_ok();
  expect_fields({{"NLI", "0"}});
}

TEST_F(PcrRecords, NonMagneticPhaseIgnoresItsMagneticMatrices) {
  // A nuclear phase with explicit operators and MagMat 9: the count is reset
  // to 0 before it is checked, so nothing is read for it.
  const std::string sym = "   1   1   1   9\n   1   0   0 0.0   0   1   0 0.0   0   0   1 0.0\n";
  // Only the single operator follows the counts. If the 9 were kept, the reader would take the
  // profile lines for magnetic matrices.
  read(job(std_job, phase("   0   0   0 0.0 0.0 0.0   2   0   1   0   0 0.0 0   0   0", "P 1", sym + profile)));
  expect_ok();
  expect_fields({{"phase.1.MagMat", "0"}, {"phase.1.Nsym", "1"}, {"phase.1.symbol_form", "2"}});
}

TEST_F(PcrRecords, AtomCommentDoesNotDisturbTheNumbers) {
  // The comment starts inside the field list: the fields before it still
  // read, those after it read as zero.
  const std::string atoms = "Si1   SI  0.1 0.2 #the site 0.3 0.5\n 0 0 0 0 0\n";
  // The 0.3 and 0.5 behind the # belong to the comment, so column 3 ends as 0 and not 0.3.
  read(job(std_job, phase("   1   0   0 0.0 0.0 0.0   0   0   0   0   0 0.0 0   0   0", "P 1", atoms + profile)));
  expect_ok();
  expect_fields({{"atom.1.col.2", "0.2"}, {"atom.1.col.3", "0"}, {"atom.1.comment", "#the site 0.3 0.5"}});
}

TEST_F(PcrRecords, NuclearAtomWithASashModel) {
  // A family-A atom with N_t 4: two form-factor pairs, then the SASH record
  // (type written in capitals, index triples of "ylmp", a full local frame);
  // N_t -4 reads no betas.
  const std::string atoms = "O1   SASH 0.1 0.2 0.3 0.5 1.0 0 0 -4 0\n 0 0 0 0 0\n"
                            " 1 2 3 4 5 6 7\n 0 0 0 0 0 0 11\n 8 9 10 11 12 13 14\n 0 0 0 0 0 0 0\n"
                            "YLMP  2  0.0 1.0 0.0 -1.0 0.0 0.0 0.0 0.0 1.0\n   1  0  0   2  2  1\n";
  read(job(std_job, phase("   1   0   0 0.0 0.0 0.0   0   0   0   0   0 0.0 0   0   0", "P 1", atoms + profile)));
  expect_ok();
  // The first seven values fill columns 19 to 25, with code 11 on the last, and the next seven
  // fill 26 to 32, ending in 14. The nine frame numbers go in row by row: 0 1 0 is the first row,
  // so frame.1.2 is 1 and frame.2.1 is -1.
  expect_fields({{"atom.1.N_t", "-4"},        {"atom.1.col.19", "1"},     {"atom.1.code.25", "11"},
                 {"atom.1.col.32", "14"},      {"atom.1.Spc", "1"},        {"sash.1.type", "ylmp"},
                 {"sash.1.n", "2"},            {"sash.1.index.2.1", "2"},  {"sash.1.index.2.3", "1"},
                 {"sash.1.frame.1.2", "1"},    {"sash.1.frame.1.1", "0"},  {"sash.1.frame.2.1", "-1"},
                 {"atom.1.col.13", "0"}});
}

TEST_F(PcrRecords, MagneticTypeThirdFieldIsMom) {
  struct third_case {
    int jbt;
    const char* ang;
    const char* mom;
  };
  // The same 2 is written in both cases. Only the phase type decides where it goes: Mom for Jbt
  // -5, Ang for Jbt 0, and the other count must stay 0.
  for (const third_case& c : {third_case{-5, "0", "2"}, third_case{0, "2", "0"}}) {
    const std::string line = "   0   0   2 0.0 0.0 0.0" + fortio::edit("I4", c.jbt) + "   0   0   0   0 0.0 0   0   0";
    std::string constraints = c.jbt == 0 ? "A1 B1 C1 1 1 0 0 0 0 0 0 90 1\nA1 B1 C1 1 1 0 0 0 0 0 0 90 1\n"
                                         : "Mn 4.0 0.1\nMn 4.0 0.1\n";
    // The constraint lines come after the profile, two of them to match the count of 2, in the
    // form that belongs to the phase type.
    read(job(std_job, phase(line, "P 1", profile + constraints)));
    expect_ok();
    expect_fields({{"phase.1.Ang", c.ang}, {"phase.1.Mom", c.mom}});
  }
}

}  // namespace
