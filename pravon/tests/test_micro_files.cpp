// The microstructure files: integral breadths of the .mic records against
// scipy's Voigt profile and the Thompson-Cox-Hastings breadth, the
// resolution-limited record, time-of-flight reflections out of the averages,
// the strain surface of an isotropic model, the binary map file read back by
// a reader of the map file's record layout, and the per-pattern names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "TSLB_atom_mod.h"
#include "TSLB_symmetry.h"
#include "fexpu_lists.h"
#include "fexpu_micro.h"
#include "fortio.h"
#include "fortio_binary.h"
#include "output_files_support.h"
#include "refinement_support.h"
#include "reflections_mod.h"

namespace {

using namespace refinement_test;
namespace pp = pravon_params;
namespace ps = pravon_params::prof_slot;

using output_files_test::file_lines;

// One pattern, one cubic phase with the TCH profile (7), resolution given.
void micro_run(int uni) {
  fresh_run(1, 1, 16, 16);
  pravon_inout::job_code = "mic";
  set_phase(1, "P m -3 m", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f});
  rs.phase[1].phase_name = fortio::fixlen("cubic", 164);
  rs.pattern[1].Uni = uni;
  rs.pattern[1].Res = 1;
  rs.phase_pattern[1][1].Npr = 7;
}

int add_reflection(int r, float tt, float H, float hgo, float hgi, float hlo, float hli, float lambda) {
  pp::IREFS(r, 1) = reflections_mod::pack_code(1, 1, r, 0, 0);
  pp::refs(r, 1, 1) = H;
  pp::refs(r, 2, 1) = tt;
  pp::refs(r, 4, 1) = lambda / (2.0f * std::sin(tt * 0.00872665f));
  pp::GAM(r, 1) = 0.3f;
  pp::HALFG(r, 1) = hgo;
  pp::GGI(r, 1) = hgi * hgi;
  pp::HALFL(r, 1) = hlo;
  pp::CCI(r, 1) = hli;
  return r;
}

class MicroFiles : public pravon_test::scratch_test {};

TEST_F(MicroFiles, IntegralBreadthsAgainstVoigtAndTch) {
  const test_fixture::keyed_rows rows = test_fixture::load_keyed_rows("microstructure/breadths.txt");
  auto [b, e] = rows.equal_range("case");
  for (auto it = b; it != e; ++it) {
    const std::vector<double>& c = it->second;
    SCOPED_TRACE("2theta " + std::to_string(c[0]));
    micro_run(0);
    rs.pattern[1].lambda1 = static_cast<float>(c[1]);
    add_reflection(1, static_cast<float>(c[0]), 0.2f, static_cast<float>(c[2]), static_cast<float>(c[3]),
                   static_cast<float>(c[4]), static_cast<float>(c[5]), static_cast<float>(c[1]));
    fortio::capture_output mic(29);
    float s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    int no_size = 0, no_strain = 0;
    micro_structure(1, 1, 10.0f, 11.0f, s1, s2, s3, s4, no_size, no_strain);
    const std::vector<std::string> l = mic.lines();
    ASSERT_EQ(l.size(), 1u);
    const auto field = [&](int k) { return std::stod(l[0].substr(static_cast<std::size_t>(10 * k), 10)); };
    EXPECT_NEAR(field(5), c[6], 2e-4) << l[0];  // betaG
    EXPECT_NEAR(field(6), c[7], 2e-4) << l[0];  // betaL
    EXPECT_NEAR(field(7), c[8], 0.01 * c[8]) << l[0];  // De Keijser against the Voigt breadth
    EXPECT_NEAR(std::stod(l[0].substr(l[0].size() - 10)), c[9], 2e-4 * c[9] + 2e-4) << l[0];  // Beta_TCH
  }
}

// The heading of a 2theta .mic file and its records (a normal one with
// integer indices, a satellite with real indices, a resolution-limited one),
// the date line masked, against the reviewed golden file.
TEST_F(MicroFiles, HeadingAndRecordsGolden) {
  micro_run(0);
  rs.pattern[1].lambda1 = 1.5406f;
  rs.phase[1].Nvk = 1;
  rs.phase[1].phase_kvectors[1] = {pp::coded_value{}, {0.5f}, {0.0f}, {0.0f}};
  rs.phase_pattern[1][1].prof_param[ps::U].value = 0.01f;
  rs.phase_pattern[1][1].prof_param[ps::Y].value = 0.02f;
  rs.phase_pattern[1][1].prof_param[ps::X].value = 0.03f;
  add_reflection(1, 30.0f, 0.2f, 0.12f, 0.08f, 0.06f, 0.02f, 1.5406f);
  add_reflection(2, 45.0f, 0.25f, 0.15f, 0.09f, 0.07f, 0.02f, 1.5406f);
  pp::IHKL(2, 1) = 1;
  add_reflection(3, 60.0f, 0.1f, 0.05f, 0.08f, 0.02f, 0.01f, 1.5406f);
  fortio::capture_output mic(29);
  micro_comment(1, 1);
  micro_structure_mod::micro_sums m;
  for (int r = 1; r <= 3; ++r) micro_structure(1, 1, r, 100.0f * r, 90.0f * r, m);
  std::vector<std::string> lines = mic.lines();
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[4].substr(0, 21), "!  Date and Time   : ");
  lines[4] = "!  Date and Time   : <date>";
  output_files_test::compare_golden("microstructure/mic_records.mic", lines);
  EXPECT_EQ(m.n_size, 2);
  EXPECT_EQ(m.n_strain, 2);
}

// A reflection narrower than the resolution gets the short record and
// leaves both averages; time-of-flight reflections write no record and
// count for neither, so the averages "cannot be calculated".
TEST_F(MicroFiles, ResolutionLimitedAndTimeOfFlight) {
  micro_run(0);
  rs.pattern[1].lambda1 = 1.5406f;
  add_reflection(1, 40.0f, 0.1f, 0.05f, 0.08f, 0.02f, 0.01f, 1.5406f);
  fortio::capture_output mic(29);
  micro_structure_mod::micro_sums m;
  micro_structure(1, 1, 1, 1.0f, 1.0f, m);
  ASSERT_EQ(mic.lines().size(), 1u);
  EXPECT_EQ(mic.lines()[0].substr(56), "     1     0     0     0 <- Resolution limited");
  EXPECT_EQ(m.n_size, 0);
  EXPECT_EQ(m.n_strain, 0);

  micro_run(1);
  rs.Nph = 1;
  rs.pattern[1].NPTS = 0;
  rs.pattern[1].Thmax = 1.0e5f;
  rs.pattern[1].Wdt = 4.0f;
  for (int r = 1; r <= 3; ++r) {
    add_reflection(r, 10000.0f * static_cast<float>(r), 5.0f, 25.0f, 1.0f, 3.0f, 0.5f, 1.0f);
    pp::MLT(r, 1) = 6;
  }
  rs.phase_pattern[1][1].n_refl = 3;
  end_of_run::reflection_lists(1);
  const std::vector<std::string> l = file_lines("mic1.mic");
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[0], "!   Microstructural analysis not available at present for T.O.F.");
  const std::vector<std::string> tail(l.begin() + 1, l.end());
  const std::vector<std::string> expected = {
      "",
      "  Average apparent size cannot be calculated (no size broadening)! ",
      "  Possible reasons: (1) The broadening of reflections is resolution limited",
      "                    (2) No size parameter has been refined",
      "                    (3) The resolution function is not properly given",
      "",
      "  Average apparent strain cannot be calculated! ",
      "  Possible reasons: (1) The broadening of reflections is resolution limited",
      "                    (2) No strain parameter has been refined",
      "                    (3) The resolution function is not properly given"};
  EXPECT_EQ(tail, expected);
}

float real_at(const std::vector<std::uint8_t>& r, std::size_t k) {
  float v = 0.0f;
  std::memcpy(&v, r.data() + 4 * k, 4);
  return v;
}

// An isotropic strain model gives the same strain in every direction: the
// normalised surface is the unit sphere, and the map holds 5 exactly at the
// grid points within radius 1.
TEST_F(MicroFiles, IsotropicStrainSurfaceAndItsMap) {
  micro_run(0);
  rs.pattern[1].lambda1 = 1.5406f;
  rs.phase[1].Str = 0;
  rs.phase_pattern[1][1].prof_param[ps::U].value = 0.02f;
  rs.phase_pattern[1][1].prof_param[ps::X].value = 0.01f;
  rs.phase_pattern[1][1].prof_param[ps::LorStr].value = 0.3f;
  gen_strainf(1, 1);
  const std::vector<std::string> str = file_lines("mic_strain_1.str");
  ASSERT_EQ(str.size(), 28u + 91u * 361u);  // 28 heading lines
  EXPECT_EQ(str[0], "  FILE containing strain along any direction in space");
  const std::string first_value = str[str.size() - 91u * 361u].substr(16, 10);
  for (std::size_t i = str.size() - 91u * 361u; i < str.size(); ++i)
    ASSERT_EQ(str[i].substr(16, 10), first_value) << "line " << i + 1;
  EXPECT_GT(std::stod(first_value), 0.0);

  const auto rec = fortio::read_sequential_records("mic_strain_1.bin");
  ASSERT_EQ(rec.size(), 10u + 61u * 61u);
  const std::size_t sizes[] = {80, 5, 228, 20 + crystallographic_symmetry::spacegroup_image_size, 4,
                               atom_module::atom_image_size, 648, 28, 56, 8};
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(rec[k].size(), sizes[k]) << "record " << k + 1;
  EXPECT_EQ(std::string(rec[0].begin(), rec[0].begin() + 21), " Micro-Strain Diagram");
  EXPECT_EQ(std::string(rec[1].begin(), rec[1].end()), "03.20");
  crystal_types::crystal_cell_type cell;
  crystal_types::read_image(std::span<const std::uint8_t, 228>(rec[2].data(), 228), cell);
  EXPECT_FLOAT_EQ(cell.cell[0], 5.0f);
  EXPECT_EQ(std::string(rec[3].begin(), rec[3].begin() + 8), "P M -3 M");
  atom_module::atom_type a;
  atom_module::read_image(std::span<const std::uint8_t, atom_module::atom_image_size>(rec[5].data(), atom_module::atom_image_size), a);
  EXPECT_EQ(a.lab, fortio::fixlen("Fedum", 10));
  EXPECT_EQ(a.z, 26);
  int inside = 0, expected_inside = 0;
  for (int i = 0; i < 61; ++i)
    for (int j = 0; j < 61; ++j) {
      const auto& column = rec[10 + static_cast<std::size_t>(61 * i + j)];
      ASSERT_EQ(column.size(), 244u);
      for (int k = 0; k < 61; ++k) {
        const float v = real_at(column, static_cast<std::size_t>(k));
        ASSERT_TRUE(v == 1.0f || v == 5.0f);
        inside += v == 5.0f;
        const float x = -1.0f + 2.0f * i / 60.0f, y = -1.0f + 2.0f * j / 60.0f, z = -1.0f + 2.0f * k / 60.0f;
        expected_inside += std::sqrt(x * x + y * y + z * z) <= 1.0f;
      }
    }
  EXPECT_EQ(inside, expected_inside);

  // The same file through a reader compiled with gfortran (build.sh installs
  // it), which takes the records with the Fortran run time's own framing.
  const std::string gfortran = "/usr/bin/gfortran";
  if (!std::ifstream(gfortran).good()) GTEST_SKIP() << "gfortran is not installed";
  ASSERT_EQ(test_fixture::run_process(gfortran, {"-o", "read_map", std::string(TESS_DATA_DIR) + "/microstructure/read_map.f90"}), 0);
  ASSERT_EQ(test_fixture::run_process("./read_map", {"mic_strain_1.bin"}, "", "read_map.txt"), 0);
  const std::vector<std::string> got = file_lines("read_map.txt");
  const std::vector<std::string> want = {" Micro-Strain Diagram", "03.20", "P M -3 M",
                                         "0 61 61 61 " + std::to_string(expected_inside) + " 0.0167 5.0000"};
  EXPECT_EQ(got, want);
}

// A size model that broadens only the (00l) directions: the others have no
// size broadening (99999). The surface is normalised by the largest measured
// size and the unbroadened directions take the full radius, so the map is
// the whole unit sphere (divided by 99999 it would be almost empty).
TEST_F(MicroFiles, SizeSurfaceWithUnbroadenedDirections) {
  micro_run(0);
  rs.pattern[1].lambda1 = 1.5406f;
  rs.phase[1].Size_Model = 2;
  rs.phase_pattern[1][1].prof_param[ps::Size1].value = 0.05f;
  gen_sizef(1, 1);
  const std::vector<std::string> siz = file_lines("mic_size_1.siz");
  ASSERT_EQ(siz.size(), 21u + 91u * 361u);  // 21 heading lines
  int unbroadened = 0, measured = 0;
  for (std::size_t i = 21; i < siz.size(); ++i) {
    const double v = std::stod(siz[i].substr(16, 10));
    (v == 99999.0 ? unbroadened : measured) += 1;
  }
  EXPECT_GT(unbroadened, 0);
  EXPECT_GT(measured, 0);
  const auto rec = fortio::read_sequential_records("mic_size_1.bin");
  ASSERT_EQ(rec.size(), 10u + 61u * 61u);
  int inside = 0, expected_inside = 0;
  for (int i = 0; i < 61; ++i)
    for (int j = 0; j < 61; ++j)
      for (int k = 0; k < 61; ++k) {
        inside += real_at(rec[10 + static_cast<std::size_t>(61 * i + j)], static_cast<std::size_t>(k)) == 5.0f;
        const float x = -1.0f + 2.0f * i / 60.0f, y = -1.0f + 2.0f * j / 60.0f, z = -1.0f + 2.0f * k / 60.0f;
        expected_inside += std::sqrt(x * x + y * y + z * z) <= 1.0f;
      }
  EXPECT_EQ(inside, expected_inside);
}

// Runs that name their files per pattern give the surfaces the pattern tag.
TEST_F(MicroFiles, SurfaceNamesPerPattern) {
  micro_run(0);
  rs.pattern[1].lambda1 = 1.5406f;
  rs.phase_pattern[1][1].prof_param[ps::Y].value = 0.05f;
  for (int mode : {0, 1}) {
    pravon_inout::pattern_suffix_mode = mode;
    gen_sizef(1, 1);
    const std::string stem = mode == 0 ? "mic_size_1" : "mic_size_1_1";
    EXPECT_TRUE(std::ifstream(stem + ".siz").good()) << stem;
    EXPECT_TRUE(std::ifstream(stem + ".bin").good()) << stem;
  }
  pravon_inout::pattern_suffix_mode = 0;
}

}  // namespace
