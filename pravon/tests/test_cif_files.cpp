// The CIF files of a run: the corundum job of the bundled example set up and
// calculated in process, then written as structure and powder-profile CIF in
// each probe, abscissa and mode. Every file must parse in python3-gemmi and
// python3-pycifrw and pass `gemmi validate` (tools/check_cif.py), and the
// structure the readers see must be the refined one.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "fcal1.h"
#include "corundum_job_support.h"
#include "pravon_to_cif.h"

namespace {

using namespace pravon_test;
namespace pp = pravon_params;

const fs::path checker = fs::path(TESS_DATA_DIR) / ".." / ".." / "tools" / "check_cif.py";

class CifFiles : public scratch_test {
 protected:
  // The corundum neutron job set up and its pattern calculated; the
  // "observed" pattern is the calculated one, a and z(Al) count as refined.
  void SetUp() override {
    scratch_test::SetUp();
    corundum_job::set_up("cor data");
    auto& rs = pp::refinement_state;
    assignk(1, rs.pattern[1].NPTS);
    int hg = 0, hl = 0;
    calc_patterns_2theta(1, hg, hl);
    for (int i = 1; i <= rs.pattern[1].NPTS; ++i) {
      pp::Y(i, 1) = pp::YC(i, 1) + backa(i, 1);
      pp::VAR(i, 1) = std::max(1.0f, pp::Y(i, 1));
      pp::YC(i, 1) = pp::Y(i, 1);
    }
    for (int r = 1; r <= rs.phase_pattern[1][1].n_refl; ++r) pp::FOBS(r, 1) = pp::FF(r, 1);
    auto& st = rs.pattern[1].pattern_statistics;
    st.all.rp = 3.25f;
    st.all.rwp = 4.5f;
    st.all.rexp = 4.0f;
    st.all.chi2 = 1.27f;
    st.bragg.chi2 = 1.31f;
    rs.n_refined = 2;
    pp::VALX.assign(21, 0.0f);
    pp::SVALX.assign(21, 0.0f);
    auto& a = rs.phase_pattern[1][1].prof_param[pp::prof_slot::Cell];
    a.number = 1;
    pp::VALX[1] = 4.7602f;
    pp::SVALX[1] = 0.0003f;
    rs.atom[1].atom_param[3].number = 2;
    pp::SVALX[2] = 0.00012f;
    rs.phase_pattern[1][1].R_Bragg = 1.75f;
  }
  void TearDown() override {
    if (pravon_to_cif::cif_unit > 0) fortio::close(pravon_to_cif::cif_unit);
    pravon_to_cif::cif_unit = -1;
    pravon_to_cif::reset_profile_files();
    fortio::close(7);
    scratch_test::TearDown();
  }
  // The checker's findings on file, one line each; the test fails when a
  // reader refuses the file.
  static std::vector<std::string> check(const std::string& file, std::vector<std::string> tags = {}) {
    std::vector<std::string> argv{"/usr/bin/python3", checker.string(), file};
    argv.insert(argv.end(), tags.begin(), tags.end());
    const int rc = run_program(argv, "/dev/null", "check.txt", "check.err");
    const auto lines = file_lines("check.txt");
    EXPECT_EQ(rc, 0) << file << ": " << ::testing::PrintToString(lines) << read_file("check.err");
    return lines;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
  static std::vector<std::string> grep(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.starts_with(prefix)) out.push_back(l);
    return out;
  }
  static int points_outside(const pp::pattern_state& pat) {
    int n = 0;
    for (int i = 1; i <= pat.NPTS; ++i) {
      bool out = false;
      for (int r = 1; r <= pat.Nex; ++r) out = out || (pp::TXV(i, 1) >= pat.LowT[r] && pp::TXV(i, 1) <= pat.HighT[r]);
      n += out ? 0 : 1;
    }
    return n;
  }
};

// The variants of the run that change what the files hold.
struct cif_case {
  const char* name;
  int job, uni, nex;
  int ilo;
};

TEST_F(CifFiles, EveryVariantParsesInAllReadersAndHoldsTheRefinedStructure) {
  const std::vector<cif_case> cases = {
      {"neutron", 1, 0, 0, 0},         {"xray", 0, 0, 0, 0},        {"xray_excluded", 0, 0, 2, 0},
      {"synchrotron", 0, 0, 0, 3},     {"tof", -1, 1, 1, 0},        {"energy", -1, 2, 0, 0},
  };
  auto& rs = pp::refinement_state;
  auto& pat = rs.pattern[1];
  const pp::pattern_state saved = pat;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pat = saved;
    pat.Job = c.job;
    pat.Uni = c.uni;
    pat.Ilo = c.ilo;
    rs.phase_pattern[1][1].Jtyp = c.job;
    pat.Nex = c.nex;
    // Regions whose limits fall on points and on reflections.
    pat.LowT[1] = 10.0f;
    pat.HighT[1] = 20.0f;
    pat.LowT[2] = pp::refs(5, 2, 1);
    pat.HighT[2] = 149.0f;
    if (c.uni == 1) pat.total_Dtt1 = 5000.0f;
    pravon_to_cif::reset_profile_files();
    const std::string prof = std::string(c.name) + "_prof.cif", str = std::string(c.name) + ".cif";
    pravon_to_cif::write_cif_powder_profile(prof, 1, 256);
    pravon_to_cif::write_cif_template(str, 1, 1, 256);

    const auto p = check(prof, {"_pd_proc_number_of_points", "_pd_proc_point_id", "_refln_F_squared_calc",
                                "_pd_block_id", "_diffrn_radiation_probe", "_pd_proc_2theta_range_min",
                                "_pd_calc_method"});
    EXPECT_TRUE(has(p, "cor_data tag _pd_block_id cor data")) << ::testing::PrintToString(p);
    const int kept = points_outside(pat);
    EXPECT_TRUE(has(p, "cor_data tag _pd_proc_number_of_points " + std::to_string(kept)));
    EXPECT_TRUE(has(p, "cor_data loop _pd_proc_point_id " + std::to_string(kept)));
    int refl = 0;
    for (int r = 1; r <= rs.phase_pattern[1][1].n_refl; ++r) {
      bool out = false;
      for (int e = 1; e <= pat.Nex; ++e) out = out || (pp::refs(r, 2, 1) >= pat.LowT[e] && pp::refs(r, 2, 1) <= pat.HighT[e]);
      refl += out ? 0 : 1;
    }
    EXPECT_TRUE(has(p, "cor_data loop _refln_F_squared_calc " + std::to_string(refl)));
    EXPECT_EQ(has(p, "cor_data tag _diffrn_radiation_probe neutron"), c.job == 1);
    EXPECT_EQ(has(p, "cor_data tag _diffrn_radiation_probe x-rays"), c.job == 0);
    EXPECT_EQ(grep(p, "cor_data tag _pd_proc_2theta_range_min").size(), c.uni == 0 ? 1u : 0u);
    EXPECT_TRUE(has(p, "cor_data tag _pd_calc_method    Rietveld Refinement"));

    const auto s = check(str, {"_pd_proc_wavelength", "_pd_meas_2theta_fixed", "_diffrn_radiation_type",
                               "_refine_ls_R_I_factor", "_atom_type_scat_length_neutron",
                               "_atom_type_scat_Cromer_Mann_a1"});
    EXPECT_TRUE(has(s, "Corundum cell 4.7602 4.7602 12.9933 90.0 90.0 120.0")) << ::testing::PrintToString(s);
    EXPECT_TRUE(has(s, "Corundum spacegroup R -3 C|-R 3 2\"c")) << ::testing::PrintToString(s);
    const auto sites = grep(s, "Corundum site");
    ASSERT_EQ(sites.size(), 2u);
    std::istringstream al(sites[0]);
    std::string b, w, label;
    double x, y, z, u, occ;
    al >> b >> w >> label >> x >> y >> z >> u >> occ;
    EXPECT_EQ(label, "Al");
    EXPECT_NEAR(z, 0.35216, 1e-6);
    EXPECT_NEAR(u, 0.25 / (8 * M_PI * M_PI), 1e-5);
    EXPECT_NEAR(occ, 1.0, 1e-4);
    EXPECT_TRUE(has(s, "Corundum tag _refine_ls_R_I_factor 1.7500"));
    EXPECT_EQ(grep(s, "Corundum tag _pd_proc_wavelength").size(), c.uni == 0 ? 1u : 0u);
    EXPECT_EQ(grep(s, "Corundum tag _pd_meas_2theta_fixed").size(), c.uni == 1 && c.job != 0 ? 1u : 0u);
    EXPECT_EQ(grep(s, "Corundum loop _atom_type_scat_length_neutron").size(), c.job == 1 || c.job == -1 ? 1u : 0u);
    EXPECT_EQ(grep(s, "Corundum loop _atom_type_scat_Cromer_Mann_a1").size(), c.job == 0 ? 1u : 0u);
  }
}

// The refined value and its uncertainty in the file; the hexagonal gamma
// without one; the single-crystal items quote the program name.
TEST_F(CifFiles, StructureFileTextsOfBothModes) {
  pravon_to_cif::write_cif_template("sx.cif", 0, 1, 256);
  const auto lines = file_lines("sx.cif");
  for (const char* want : {"_cell_length_a                       4.7602(3)",
                           "_cell_angle_gamma                    120.00000",
                           "_computing_data_reduction            'SXREDUX (TSLB-v.1)'",
                           "# 6. CRYSTAL DATA"})
    EXPECT_TRUE(has(lines, want)) << want;
  bool al = false;
  for (const auto& l : lines) al = al || (l.starts_with(" Al    0.00000") && l.find("0.35216(12)") != std::string::npos);
  EXPECT_TRUE(al);
  EXPECT_FALSE(has(lines, "# 6. POWDER SPECIMEN AND CRYSTAL DATA"));
  const auto s = check("sx.cif", {"_diffrn_reflns_number", "_pd_meas_number_of_points"});
  EXPECT_TRUE(has(s, "Corundum tag _diffrn_reflns_number "));
  EXPECT_TRUE(grep(s, "Corundum tag _pd_meas_number_of_points").empty());
}

// Two patterns of one data file: one file, two blocks of distinct names; a
// file from an earlier run is replaced, not extended.
TEST_F(CifFiles, TwoPatternsOfOneDataFileGiveTwoBlocksOfOneFile) {
  auto& rs = pp::refinement_state;
  write_file("cor data_prof.cif", "data_left_from_an_earlier_run\n_x 1\n");
  rs.NPATT = 2;
  pp::fit_pattern_extent();
  rs.pattern[2] = rs.pattern[1];
  pravon_inout::pattern_data_file[2] = "cor data";
  // Pattern 2 has no reflections: its block has no (empty) reflection loop.
  for (int p = 1; p <= pp::NPHT; ++p) rs.phase_pattern[p][2].n_refl = 0;
  pravon_to_cif::write_cif_powder_profile("cor data_prof.cif", 1, 256);
  pravon_to_cif::write_cif_powder_profile("cor data_prof.cif", 2, 256);
  fortio::close(pravon_to_cif::cif_unit);
  const auto p = check("cor data_prof.cif", {"_pd_block_id", "_refln_index_h"});
  EXPECT_TRUE(has(p, "cor_data_1 tag _pd_block_id cor data")) << ::testing::PrintToString(p);
  EXPECT_TRUE(has(p, "cor_data_2 tag _pd_block_id cor data"));
  EXPECT_TRUE(grep(p, "left_from").empty());
  EXPECT_EQ(grep(p, "cor_data_2 loop _refln_index_h").size(), 0u);
  // The structure file ends the run's CIF output: the next run starts the
  // profile file anew.
  pravon_to_cif::write_cif_template("cor.cif", 1, 1, 256);
  pravon_to_cif::write_cif_powder_profile("cor data_prof.cif", 1, 256);
  fortio::close(pravon_to_cif::cif_unit);
  const auto again = check("cor data_prof.cif", {"_pd_block_id"});
  EXPECT_TRUE(grep(again, "cor_data_2").empty()) << ::testing::PrintToString(again);
}

// A second phase of the same name and elements, and a third without atoms:
// distinct block names, the scattering types listed once in the file, no
// empty loop.
TEST_F(CifFiles, PhasesSharingNameAndElements) {
  auto& rs = pp::refinement_state;
  rs.phase[2] = rs.phase[1];
  rs.phase[3] = rs.phase[1];
  rs.phase[3].Nat = 0;
  rs.phase_pattern[2][1] = rs.phase_pattern[1][1];
  rs.phase_pattern[3][1] = rs.phase_pattern[1][1];
  rs.atom[3] = rs.atom[1];
  rs.atom[4] = rs.atom[2];
  rs.Nph = 3;
  pravon_to_cif::write_cif_template("three.cif", 1, 3, 256);
  const auto s = check("three.cif", {"_atom_type_symbol", "_atom_site_label"});
  EXPECT_TRUE(has(s, "Corundum loop _atom_type_symbol 2")) << ::testing::PrintToString(s);
  EXPECT_TRUE(grep(s, "Corundum_phase_2 loop _atom_type_symbol").empty());
  EXPECT_TRUE(has(s, "Corundum_phase_2 loop _atom_site_label 2"));
  EXPECT_TRUE(grep(s, "Corundum_phase_3 loop").empty());
  EXPECT_EQ(grep(s, "Corundum_phase_3 pycifrw").size(), 1u);
}

TEST(CifTexts, BlockNamesAndValues) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"PbSO4 at 295 K", "PbSO4_at_295_K"}, {"  ", "fallback"}, {"a\tb", "a_b"}, {std::string(90, 'x'), std::string(70, 'x')}};
  for (const auto& [in, want] : names) EXPECT_EQ(pravon_to_cif::block_name(in, "fallback"), want) << in;
  const std::vector<std::pair<std::string, std::string>> values = {
      {"x-rays", "x-rays"},          {"two words", "'two words'"},  {"it's here", "'it's here'"},
      {"it' s", "\"it' s\""},         {"_name", "'_name'"},          {"data_x", "'data_x'"},
      {"", "?"}};
  for (const auto& [in, want] : values) EXPECT_EQ(pravon_to_cif::cif_value(in), want) << in;
}

// A reflection that only excluded points reach (the high-angle end of the
// pattern excluded) is still calculated: the end-of-run lists and the CIF
// see its current F^2, not the one of the list's generation.
TEST_F(CifFiles, ReflectionsBeyondTheLastUsedPointAreCalculated) {
  auto& rs = pp::refinement_state;
  auto& pat = rs.pattern[1];
  const int n = rs.phase_pattern[1][1].n_refl;
  std::vector<float> want;
  for (int r = 1; r <= n; ++r) want.push_back(pp::FF(r, 1));
  const float last = pp::TXV(pat.NPTS, 1), cut = last - 20.0f;
  pat.Nex = 1;
  pat.LowT[1] = cut;
  pat.HighT[1] = last + 1.0f;
  int beyond = 0;
  for (int r = 1; r <= n; ++r) {
    beyond += pp::refs(r, 2, 1) - pat.Wdt * pp::refs(r, 1, 1) > cut;
    pp::FF(r, 1) = -1.0f;
  }
  ASSERT_GT(beyond, 3);
  assignk(1, pat.NPTS);
  int hg = 0, hl = 0;
  calc_patterns_2theta(1, hg, hl);
  for (int r = 1; r <= n; ++r) EXPECT_EQ(pp::FF(r, 1), want[static_cast<std::size_t>(r - 1)]) << r;
}

}  // namespace
