// The calculated integrated intensities: the extinction factors against their
// published forms (tools/make_extinction_reference.py), the normal-equation
// terms of the observations against central differences, overlap groups,
// unobserved and excluded reflections, twin domains, the half-wavelength
// companions in storage of their own, the dispatch by phase kind and the
// starting-scale ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "extinction_correction.h"
#include "integ_test_support.h"

namespace {

using namespace integ_test;

class integ_calc : public pravon_test::scratch_test {};

TEST_F(integ_calc, extinction_factors_follow_the_published_forms) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/pravon/integ/extinction_reference.txt");
  ASSERT_TRUE(in.good());
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string key;
    int id, model, jtyp;
    float lambda, s, f2, r6;
    std::array<int, 3> h{};
    std::array<float, 6> ext{};
    std::array<float, 3> refs{};
    double corr;
    is >> key >> id >> model >> jtyp >> lambda >> h[0] >> h[1] >> h[2] >> s >> f2;
    for (float& e : ext) is >> e;
    for (float& v : refs) is >> v;
    is >> r6 >> corr;
    SCOPED_TRACE("case " + std::to_string(id));
    start();
    phase(1, {4, 4, 4, 90, 90, 90}, "P 1");
    rs().phase[1].Ext_Model = model;
    auto& pps = rs().phase_pattern[1][1];
    pps.Jtyp = jtyp;
    for (int i = 0; i < 6; ++i) pps.prof_param(ps::Ext1 + i).value = ext[static_cast<std::size_t>(i)];
    const int r = index_of(1);
    pp::FF(r, 1) = f2;
    for (int k = 0; k < 3; ++k) pp::refs(r, k + 1, 1) = refs[static_cast<std::size_t>(k)];
    pp::refs(r, 6, 1) = r6;
    const reflections_mod::rvec3 hr{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    reflections_mod::correct_int(1, r, 1, hr, s * s, lambda);
    EXPECT_NEAR(pp::CORR(r, 1), corr, 2e-6 * std::max(1.0, corr));
    if (ext[0] < 0.0f) {
      EXPECT_FLOAT_EQ(pps.prof_param[ps::Ext1].value, 1.0e-5f);
    }
    ++n;
  }
  EXPECT_EQ(n, 10);
}

// Beyond the wavelength's reach the correction stays and the warning waits
// for the end of the calculation.
TEST_F(integ_calc, an_unreachable_reflection_keeps_its_correction_with_one_warning) {
  start();
  phase(1, {4, 4, 4, 90, 90, 90}, "P 1");
  rs().phase[1].Ext_Model = 1;
  rs().phase_pattern[1][1].prof_param[ps::Ext1].value = 0.1f;
  extinction_correction::err_extinction = 0;
  const int r = index_of(1);
  pp::FF(r, 1) = 100.0f;
  reflections_mod::correct_int(1, r, 1, {3, 0, 0}, 0.5f, 2.5f);
  EXPECT_FLOAT_EQ(pp::CORR(r, 1), 1.0f);
  EXPECT_EQ(extinction_correction::err_extinction, 1);
  EXPECT_NE(extinction_correction::err_extinction_mess.find(
                " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:    3.000   0.000   0.000  Check cell parameters !!!"),
            std::string::npos)
      << extinction_correction::err_extinction_mess;
}

// A phase of point atoms with integrated observations: their F^2 come from
// the structure factors, whatever they are, and the test reads them back.
struct observation_job {
  struct line {
    std::array<int, 3> h;
    float fobs, sigma;
    int domain;
  };
  std::vector<line> lines;
  void load() {
    const int n = static_cast<int>(lines.size());
    rs().phase[1].n_int_refl = n;
    for (int j = 1; j <= n; ++j) {
      const line& l = lines[static_cast<std::size_t>(j - 1)];
      const int r = index_of(j);
      pp::IREFS(r, 1) = reflections_mod::pack_code(1, 1, l.h[0], l.h[1], l.h[2]);
      pp::FOBS(r, 1) = l.fobs;
      pp::SIGM(r, 1) = l.sigma;
      pp::ICOD(r, 1) = l.domain;
      pp::refs(r, 4, 1) = 0.0f;
    }
  }
};

void atoms_phase() {
  start(1, 1, 12);
  phase(1, {4.1f, 5.3f, 6.2f, 90, 90, 90}, "P 1");
  auto& ph = rs().phase[1];
  ph.Nat = 2;
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.phase_symop[1].num = 1;
  ph.sym_factor = 1.0f;
  ph.sym_factor2 = 1;
  ph.int_lambda = 0.9f;
  const std::array<std::array<float, 5>, 2> atoms = {{{0.1f, 0.2f, 0.3f, 0.5f, 10.0f}, {0.6f, 0.15f, 0.7f, 0.8f, 7.0f}}};
  for (int a = 0; a < 2; ++a)
    for (int k = 0; k < 5; ++k) rs().atom(a + 1).atom_param(k + 1).value = atoms[a][k];
  // The reciprocal quadratic form of the cell.
  auto& prm = rs().phase_pattern[1][1].prof_param;
  const auto& G = rs().phase[1].phase_cell.GR;
  const std::array<float, 6> abc = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
  for (int i = 0; i < 6; ++i) prm[static_cast<std::size_t>(ps::Cell + i)].value = abc[static_cast<std::size_t>(i)];
}

observation_job standard_job() {
  observation_job job;
  job.lines = {{{1, 0, 0}, 12.0f, 1.0f, 1},
               {{0, 1, 1}, -1.0f, 0.0f, 2},   // member of the next observation
               {{1, 1, 0}, 70.0f, 3.0f, 1},   // closes the pair
               {{2, 0, 1}, 0.5f, 1.0f, 1},    // unobserved
               {{1, 2, 1}, 30.0f, 1.5f, 0},   // excluded
               {{2, 1, 1}, 45.0f, 2.0f, 2}};
  return job;
}

// The calculated value of every observation, from the values the calculation
// left (overlap groups summed, unobserved ones dropped).
struct obs_value {
  int closing;
  double y;
};
std::vector<obs_value> observed_values(const observation_job& job) {
  const auto& prm = rs().phase_pattern[1][1].prof_param;
  const float half = prm[ps::x_Lambda_2].value, rmub = rs().phase_pattern[1][1].Rmub;
  std::vector<obs_value> out;
  double y = 0.0;
  for (std::size_t j = 0; j < job.lines.size(); ++j) {
    const int r = index_of(static_cast<int>(j) + 1);
    if (pp::ICOD(r, 1) != 0) {
      const float f = prm[static_cast<std::size_t>(ps::scale_slot(pp::ICOD(r, 1)))].value;
      y += f * (pp::FF(r, 1) * pp::CORR(r, 1) +
                half * reflections_mod::half_lambda_ff(r, 1) * reflections_mod::half_lambda_corr(r, 1));
    }
    const float o = pp::FOBS(r, 1), s = pp::SIGM(r, 1);
    if (o < rmub * s) {
      if (o >= 0.0f) y = 0.0;
      continue;
    }
    out.push_back({r, y});
    y = 0.0;
  }
  return out;
}

// VX and RJAC of the observations equal sums of the central differences of
// their calculated values, for the domain fractions, both Becker-Coppens
// parameters and the half-wavelength fraction, through a multiplier of 0.5.
TEST_F(integ_calc, normal_equation_terms_match_central_differences) {
  for (int model : {2, 1}) {
    SCOPED_TRACE("extinction model " + std::to_string(model));
    atoms_phase();
    observation_job job = standard_job();
    job.load();
    auto& pps = rs().phase_pattern[1][1];
    auto& prm = pps.prof_param;
    pps.Rmub = 1.0f;
    pps.Rmua = 1.3f;
    rs().pattern[1].Iwg = 2;
    rs().phase[1].Ext_Model = model;
    for (int j = 1; j <= 6; ++j) {
      const int r = index_of(j);
      pp::refs(r, 1, 1) = 0.4f;
      pp::refs(r, 2, 1) = 0.7f;
      pp::refs(r, 3, 1) = 0.01f;
    }
    refine(prm[ps::scale_slot(1)], 1.2f, 1);
    refine(prm[ps::scale_slot(2)], 0.8f, 2);
    refine(prm[ps::Ext1], model == 2 ? 0.05f : 0.3f, 3);
    refine(prm[ps::Ext1 + 1], 0.02f, 4, 0.5f);
    refine(prm[ps::x_Lambda_2], 0.1f, 5);
    rs().n_refined = 5;
    std::vector<pp::coded_value*> slots = {&prm[ps::scale_slot(1)], &prm[ps::scale_slot(2)], &prm[ps::Ext1],
                                           &prm[ps::Ext1 + 1], &prm[ps::x_Lambda_2]};
    pp::VX.fill(0.0f);
    pp::RJAC.fill(0.0f);
    reflections_mod::calc_integ_intens(1, 5);
    const std::vector<obs_value> base = observed_values(job);
    ASSERT_EQ(base.size(), 4u);  // the first line, the pair, the excluded one, the last line
    std::vector<std::vector<double>> dy(5, std::vector<double>(base.size()));
    for (int i = 0; i < 5; ++i) {
      pp::coded_value& c = *slots[static_cast<std::size_t>(i)];
      const float keep = c.value;
      // Steps of a few per cent of the value, with Richardson's halving: the
      // calculated values are single precision.
      const double h = 0.02 * std::max(0.01f, std::abs(keep));
      auto at = [&](double d) {
        c.value = static_cast<float>(keep + c.multiplier * d);
        reflections_mod::calc_integ_intens(1, 5);
        const auto values = observed_values(job);
        c.value = keep;
        return values;
      };
      pp::VX.fill(0.0f);
      const auto up = at(h), down = at(-h), up2 = at(0.5 * h), down2 = at(-0.5 * h);
      for (std::size_t o = 0; o < base.size(); ++o)
        dy[static_cast<std::size_t>(i)][o] = (4.0 * (up2[o].y - down2[o].y) / h - (up[o].y - down[o].y) / (2 * h)) / 3.0;
    }
    if (model == 1) {
      // The Shelx-like model has one parameter: Ext2 gives nothing.
      for (double d : dy[3]) EXPECT_NEAR(d, 0.0, 1e-6);
    }
    pp::VX.fill(0.0f);
    pp::RJAC.fill(0.0f);
    reflections_mod::calc_integ_intens(1, 5);
    for (int a = 0; a < 5; ++a) {
      double vx = 0.0;
      std::array<double, 5> rj{};
      for (std::size_t o = 0; o < base.size(); ++o) {
        const int r = base[o].closing;
        const double V = pp::SIGM(r, 1) * pp::SIGM(r, 1) + 0.01 * base[o].y;
        vx += pps.Rmua * (pp::FOBS(r, 1) - base[o].y) * dy[static_cast<std::size_t>(a)][o] / V;
        for (int b = a; b < 5; ++b)
          rj[static_cast<std::size_t>(b)] += pps.Rmua * dy[static_cast<std::size_t>(a)][o] * dy[static_cast<std::size_t>(b)][o] / V;
      }
      EXPECT_NEAR(pp::VX(a + 1), vx, 2e-3 * std::abs(vx) + 1e-5) << "VX " << a + 1;
      for (int b = a; b < 5; ++b)
        EXPECT_NEAR(pp::RJAC(a + 1, b + 1), rj[static_cast<std::size_t>(b)], 2e-3 * std::abs(rj[static_cast<std::size_t>(b)]) + 1e-5)
            << "RJAC " << a + 1 << "," << b + 1;
    }
  }
}

// Excluded reflections add nothing; twin domains 6 and 22 take slots 12 and
// 36; the half-wavelength companion leaves the pattern's powder reflections
// alone; a kind without a value of its own gets 0; the starting-scale ratio.
TEST_F(integ_calc, domains_companions_and_the_scale_ratio) {
  atoms_phase();
  observation_job job;
  job.lines = {{{1, 0, 0}, 50.0f, 2.0f, 6}, {{1, 1, 0}, 40.0f, 2.0f, 22}, {{0, 0, 1}, 30.0f, 1.0f, 0}};
  job.load();
  auto& prm = rs().phase_pattern[1][1].prof_param;
  prm[12].value = 2.0f;
  prm[36].value = 3.0f;
  prm[ps::x_Lambda_2].value = 0.25f;
  // Powder reflections of another phase in the low indices.
  for (int r = 1; r <= 20; ++r) {
    pp::FF(r, 1) = 7.0f;
    pp::CORR(r, 1) = 0.5f;
  }
  std::array<float, 17> ratio{};
  reflections_mod::calc_integ_intens_nd(1, ratio);
  for (int r = 1; r <= 20; ++r) {
    EXPECT_EQ(pp::FF(r, 1), 7.0f);
    EXPECT_EQ(pp::CORR(r, 1), 0.5f);
  }
  const int r6 = index_of(1), r22 = index_of(2), r0 = index_of(3);
  EXPECT_GT(pp::FF(r6, 1), 0.0f);
  EXPECT_GT(reflections_mod::half_lambda_ff(r6, 1), 0.0f);
  EXPECT_EQ(pp::FF(r0, 1), 0.0f);
  EXPECT_EQ(pp::CORR(r0, 1), 1.0f);
  const double y6 = 2.0 * (pp::FF(r6, 1) + 0.25 * reflections_mod::half_lambda_ff(r6, 1));
  const double y22 = 3.0 * (pp::FF(r22, 1) + 0.25 * reflections_mod::half_lambda_ff(r22, 1));
  EXPECT_NEAR(ratio[1], (50.0 + 40.0 + 30.0) / (y6 + y22), 1e-4 * ratio[1]);
  // A kind without a value of its own, after a reflection with one.
  rs().phase[1].Jbt = 3;
  pp::FF(r6, 1) = 99.0f;
  reflections_mod::calc_integ_intens_nd(1, ratio);
  EXPECT_EQ(pp::FF(r6, 1), 0.0f);
  EXPECT_EQ(pp::FF(r22, 1), 0.0f);
  EXPECT_EQ(ratio[1], 0.0f);
}

// A nuclear and magnetic phase with flipping ratios: no extinction and the
// fraction 1, for the main term and the half-wavelength one alike.
TEST_F(integ_calc, flipping_ratios_of_a_nuclear_and_magnetic_phase_take_no_correction) {
  atoms_phase();
  observation_job job;
  job.lines = {{{1, 0, 0}, 1.2f, 0.02f, 2}, {{1, 1, 0}, 0.9f, 0.02f, 1}};
  job.load();
  rs().phase[1].Jbt = 10;
  rs().phase[1].int_data_kind = 2;
  rs().phase[1].Ext_Model = 1;
  auto& prm = rs().phase_pattern[1][1].prof_param;
  prm[ps::Ext1].value = 5.0f;
  prm[ps::scale_slot(2)].value = 0.3f;
  prm[ps::x_Lambda_2].value = 0.1f;
  std::array<float, 17> ratio{};
  reflections_mod::calc_integ_intens_nd(1, ratio);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(pp::CORR(index_of(j), 1), 1.0f);
    EXPECT_EQ(reflections_mod::half_lambda_corr(index_of(j), 1), 1.0f);
  }
  const double y = pp::FF(index_of(1), 1) + 0.1 * reflections_mod::half_lambda_ff(index_of(1), 1) +
                   pp::FF(index_of(2), 1) + 0.1 * reflections_mod::half_lambda_ff(index_of(2), 1);
  EXPECT_NEAR(ratio[1], (1.2 + 0.9) / y, 1e-5 * ratio[1]);
}

}  // namespace
