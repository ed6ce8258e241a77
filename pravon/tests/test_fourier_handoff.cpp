// The Fourier program run as a process on what a run leaves it: the template
// (.inp) and the Fourier-reflection file (.fou, |Fou| = 4: Fobs, Fcalc and
// the phase in degrees). A single atom at the origin of a primitive cubic
// cell with zero phases gives the highest peak of the Fobs synthesis there.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fexpu_lists.h"
#include "fortio.h"
#include "output_files_support.h"
#include "pnutil.h"
#include "refinement_support.h"
#include "reflections_mod.h"
#include "test_fixture.h"

namespace {

using namespace refinement_test;
namespace pp = pravon_params;

class FourierHandoff : public pravon_test::scratch_test {};

TEST_F(FourierHandoff, TemplateAndReflectionFileRunTheFourierProgram) {
  fresh_run(1, 1, 16, 64);
  pravon_inout::job_code = "cub";
  rs.title = fortio::fixlen("cubic test", 80);
  set_phase(1, "P m -3 m", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f});
  rs.phase[1].spgr_symbol = fortio::fixlen("P m -3 m", 20);
  rs.phase[1].phase_name = fortio::fixlen("cubic", 164);
  add_atom(1, "Fe1", "FE", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f / 48.0f);
  // A constant-step pattern with one Gaussian peak per reflection.
  const int n = 4001;
  rs.MaxPOINT = n + 8;
  pp::allocate_arrays();
  output_files_test::constant_step_pattern(1, n, 10.0f, 0.025f);
  pp::pattern_state& pat = rs.pattern[1];
  pat.Wdt = 3.0f;
  pat.lambda1 = 1.5406f;
  pat.Fou = 4;
  rs.phase_pattern[1][1].Npr = 0;
  rs.phase_pattern[1][1].prof_param[1].value = 1.0f;
  for (int i = 1; i <= n; ++i) {
    pp::BK(i, 1) = 10.0f;
    pp::KR(i, 1) = 1 + static_cast<std::int64_t>(rs.MaxREFLT);
  }
  const int hkl[][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 2, 0}, {3, 0, 0}};
  int r = 0;
  for (const auto& h : hkl) {
    const float d = 4.0f / std::sqrt(static_cast<float>(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]));
    const float tt = 2.0f * std::asin(1.5406f / (2.0f * d)) * 57.29578f;
    ++r;
    pp::IREFS(r, 1) = reflections_mod::pack_code(1, 1, h[0], h[1], h[2]);
    pp::MLT(r, 1) = 6;
    pp::refs(r, 1, 1) = 0.1f;
    pp::refs(r, 2, 1) = tt;
    pp::refs(r, 3, 1) = 1.0f;
    pp::refs(r, 4, 1) = d;
    pp::FF(r, 1) = 400.0f * std::exp(-0.5f / (2.0f * d * d));  // f^2 with a temperature factor
    pp::CORR(r, 1) = 1.0f;
    pp::PHASEN(r, 1) = 0.0f;
  }
  rs.phase_pattern[1][1].n_refl = r;
  for (int i = 1; i <= n; ++i) {
    double yc = 10.0;
    for (int j = 1; j <= r; ++j) {
      const double t = (pp::TXV(i, 1) - pp::refs(j, 2, 1)) / 0.1;
      if (t * t <= 9.0) yc += pp::FF(j, 1) * 0.93943727 * std::exp(-2.7725887 * t * t) / 0.1;
    }
    pp::YC(i, 1) = static_cast<float>(yc);
    pp::Y(i, 1) = pp::YC(i, 1);
    pp::VAR(i, 1) = pp::Y(i, 1);
  }
  // |Fou| = 3 (A, B, Fobs, sin(theta)/lambda) and 4 (Fobs, Fcalc, phase).
  for (int fou : {3, 4}) {
    SCOPED_TRACE("Fou " + std::to_string(fou));
    pat.Fou = fou;
    ASSERT_TRUE(fortio::open(9, "cub.fou", fortio::file_status::replace).ok());
    end_of_run::reflection_lists(1);
    fortio::close(9);
    pravon_util::fourier_template(1);
    ASSERT_EQ(test_fixture::run_process(FOURIER_BINARY, {"cub"}), 0);
    const std::vector<std::string> pks = output_files_test::file_lines("cub.pks");
    ASSERT_GE(pks.size(), 5u);
    // The first peak, the highest: at the origin (or an equivalent corner).
    std::istringstream first(pks[4]);
    std::string label;
    float x = 0, y = 0, z = 0;
    first >> label >> x >> y >> z;
    for (float c : {x, y, z}) EXPECT_NEAR(std::min(c, 1.0f - c), 0.0f, 0.02f) << pks[4];
    int used = 0;
    for (const std::string& l : output_files_test::file_lines("cub.fout"))
      if (l.find("Reflections used:") != std::string::npos) used = std::stoi(l.substr(l.find(':') + 1));
    EXPECT_EQ(used, r);
  }
}

}  // namespace
