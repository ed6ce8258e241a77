// Integrated data run as a cycle runs them: a single-crystal job of the
// corundum (neutron F^2 in the layout the data-reduction program writes, the
// structure from its atoms, one refined scale) through the control file, the
// set-up with its starting-scale ratio, and one calculation of the integrated
// intensities with the normal equations, against python3-cctbx |F|^2 and the
// sums of tools/make_integ_jobs.py; and a flipping-ratio job of the crystal
// as a nuclear and magnetic phase without magnetic scatterers, whose ratios
// are 1, with the geometry factors of its orientation matrix.
#include <gtest/gtest.h>

#include <map>

#include "job_test_support.h"
#include "reflections_mod.h"

namespace {

using namespace job_test;
namespace ps = pp::prof_slot;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "jobs";

class IntegJob : public fixture_job {};

TEST_F(IntegJob, SingleCrystalF2FromTheAtomsWithTheNormalEquations) {
  const keyed_reference ref = load_reference(fixtures / "integ_job.expected");
  set_up(fixtures, "integ_job", {{"integ_job.int", "integ_job.int"}});
  if (HasFatalFailure()) return;
  auto& rs = pp::refinement_state;
  ASSERT_EQ(rs.phase[1].n_int_refl, static_cast<int>(ref.refl.size()));
  // The starting scale is far from the data: the set-up rescales it.
  const pp::coded_value& scale = rs.phase_pattern[1][1].prof_param[ps::scale_slot(1)];
  EXPECT_NEAR(scale.value, ref.sums.at("ratio"), 1e-5 * ref.sums.at("ratio"));

  pp::VX(1) = 0.0f;
  pp::RJAC(1, 1) = 0.0f;
  reflections_mod::calc_integ_intens(1, rs.n_refined);
  double top = 0.0;
  for (const auto& r : ref.refl) top = std::max(top, r[3]);
  for (std::size_t j = 0; j < ref.refl.size(); ++j) {
    const int r = rs.MaxREFLT - static_cast<int>(j);
    const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(r, 1));
    const auto& want = ref.refl[j];
    ASSERT_EQ((std::array<int, 3>{c.h, c.k, c.l}), (std::array<int, 3>{static_cast<int>(want[0]), static_cast<int>(want[1]),
                                                                        static_cast<int>(want[2])}));
    // The absent reflection of the file is excluded.
    EXPECT_EQ(pp::ICOD(r, 1), want[3] == 0.0 ? 0 : 1) << j;
    EXPECT_NEAR(pp::FF(r, 1), want[3], 1e-4 * std::max(want[3], 1e-2 * top)) << c.h << " " << c.k << " " << c.l;
    EXPECT_FLOAT_EQ(pp::CORR(r, 1), 1.0f);
  }
  EXPECT_NEAR(pp::VX(1), ref.sums.at("vx"), 2e-4 * ref.sums.at("rjac") * ref.sums.at("ratio"));
  EXPECT_NEAR(pp::RJAC(1, 1), ref.sums.at("rjac"), 2e-4 * ref.sums.at("rjac"));
}

TEST_F(IntegJob, FlippingRatiosWithAnOrientationMatrix) {
  const keyed_reference ref = load_reference(fixtures / "flip_job.expected");
  set_up(fixtures, "flip_job", {{"flip_job.int", "flip_job.int"}});
  if (HasFatalFailure()) return;
  auto& rs = pp::refinement_state;
  const pp::phase_state& ph = rs.phase[1];
  ASSERT_EQ(ph.n_int_refl, static_cast<int>(ref.refl.size()));
  EXPECT_EQ(ph.int_data_kind, 2);
  EXPECT_FLOAT_EQ(rs.beam_pol_plus, 0.92f);
  EXPECT_FLOAT_EQ(rs.beam_pol_minus, 0.88f);
  EXPECT_EQ(ph.int_nobs, static_cast<int>(ref.sums.at("nobs")));
  EXPECT_NEAR(ph.int_sum_f2, ref.sums.at("sum_f2"), 1e-5 * ref.sums.at("sum_f2"));
  EXPECT_NEAR(ph.int_sum_f2w, ref.sums.at("sum_f2w"), 1e-5 * ref.sums.at("sum_f2w"));

  reflections_mod::calc_integ_intens(1, rs.n_refined);
  for (std::size_t j = 0; j < ref.refl.size(); ++j) {
    const int r = rs.MaxREFLT - static_cast<int>(j);
    SCOPED_TRACE(j);
    EXPECT_NEAR(pp::GAM(r, 1), ref.refl[j][3], 2e-6);
    EXPECT_NEAR(pp::FF(r, 1), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(pp::CORR(r, 1), 1.0f);
    // The extinction records of the line without the geometry factor.
    EXPECT_FLOAT_EQ(pp::refs(r, 1, 1), 0.9f);
    EXPECT_FLOAT_EQ(pp::refs(r, 3, 1), 0.12f);
  }
}

}  // namespace
