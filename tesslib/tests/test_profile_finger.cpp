// Axial-divergence asymmetric profile: quadrature tables, profiles of Finger,
// Cox and Jephcoat computed by adaptive quadrature, and the analytic
// derivatives against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_Profile_Finger.h"

using namespace prof_finger;

namespace {

std::vector<std::vector<double>> load_rows(const std::string& name) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/profile_finger/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::vector<double> v;
    double x;
    while (is >> x) v.push_back(x);
    rows.push_back(v);
  }
  return rows;
}

struct result {
  float dt0, dgam, deta, da1, da2, p;
};
result eval(float eta, float gam, float a1, float a2, float tt, float tt0, bool asym = true) {
  result r{};
  prof_val(eta, gam, a1, a2, tt, tt0, r.dt0, r.dgam, r.deta, r.da1, r.da2, r.p, asym);
  return r;
}

}  // namespace

TEST(ProfVal, BuildsItsTablesOnFirstUse) {
  // the state of a run that has not built the tables yet
  prof_val_ready = false;
  gl_nodes.fill(0.0f);
  gl_weights.fill(0.0f);
  const result r = eval(0.5f, 0.1f, 0.02f, 0.01f, 9.98f, 10.0f);
  EXPECT_TRUE(prof_val_ready);
  EXPECT_GT(r.p, 1.0f);
  EXPECT_NE(r.da1, 0.0f);
  EXPECT_NE(r.da2, 0.0f);
}

TEST(ProfVal, GaussLegendreTablesAreTheStandardRules) {
  init_prof_val();
  const auto rows = load_rows("gauss_legendre.txt");
  ASSERT_EQ(rows.size(), static_cast<size_t>(n_table));
  std::map<int, int> rule_index;
  for (int k = 0; k < n_rules; ++k) rule_index[rule_size[k]] = k;
  for (const auto& r : rows) {
    const int k = rule_index.at(static_cast<int>(r[0]));
    const int i = rule_offset[k] + static_cast<int>(r[1]) - 1;
    EXPECT_NEAR(gl_nodes[i], r[2], 1.5 * std::nextafter(static_cast<float>(r[2]), 2.0f) - 1.5 * static_cast<float>(r[2]))
        << "rule " << r[0] << " node " << r[1];
    EXPECT_NEAR(gl_weights[i], r[3], 6e-8 * r[3] + 1e-12) << "rule " << r[0] << " weight " << r[1];
  }
  // The values printed with the tables.
  // The values quoted for the tables, to their last digit (one float step).
  EXPECT_NEAR(gl_nodes[0], 0.23861919f, 3e-8f);
  EXPECT_NEAR(gl_nodes[1], 0.66120940f, 6e-8f);
  EXPECT_NEAR(gl_nodes[2], 0.93246949f, 6e-8f);
  EXPECT_NEAR(gl_weights[0], 0.46791390f, 3e-8f);
  EXPECT_NEAR(gl_weights[1], 0.36076161f, 3e-8f);
  EXPECT_NEAR(gl_weights[2], 0.17132451f, 1.5e-8f);
  EXPECT_NEAR(gl_nodes[1383], 0.00157001f, 5e-9f);
  EXPECT_NEAR(gl_weights[1383], 0.00314002f, 5e-9f);
  EXPECT_NEAR(gl_nodes[1882], 0.99999708f, 6e-8f);
  EXPECT_NEAR(gl_weights[1882], 0.00000741f, 5e-9f);
}

TEST(ProfVal, MatchesFingerCoxJephcoatProfiles) {
  const auto rows = load_rows("fcj_profiles.txt");
  ASSERT_GT(rows.size(), 40u);
  // Peak height of each case, for an absolute tolerance.
  std::map<std::vector<double>, double> peak;
  for (const auto& r : rows) {
    auto& m = peak[std::vector<double>(r.begin(), r.begin() + 5)];
    m = std::max(m, r[6]);
  }
  for (const auto& r : rows) {
    const double pk = peak[std::vector<double>(r.begin(), r.begin() + 5)];
    const result res = eval(r[1], r[2], r[3], r[4], r[5], r[0]);
    // The half-rule quadrature and the single-precision angles near the peak
    // leave errors of a few parts in a thousand of the peak height.
    EXPECT_NEAR(res.p, r[6], 6e-3 * pk) << "2theta0 " << r[0] << " 2theta " << r[5];
    // swapping the asymmetry parameters swaps only their derivatives
    const result sw = eval(r[1], r[2], r[4], r[3], r[5], r[0]);
    EXPECT_FLOAT_EQ(sw.p, res.p);
    EXPECT_FLOAT_EQ(sw.dt0, res.dt0);
    EXPECT_FLOAT_EQ(sw.dgam, res.dgam);
    EXPECT_FLOAT_EQ(sw.deta, res.deta);
    EXPECT_FLOAT_EQ(sw.da1, res.da2);
    EXPECT_FLOAT_EQ(sw.da2, res.da1);
  }
}

TEST(ProfVal, SymmetricCasesAreThePseudoVoigt) {
  struct cs {
    float a1, a2;
    bool on;
  };
  for (const cs c : {cs{0.0f, 0.0f, true}, cs{4e-6f, 4e-6f, true}, cs{0.03f, 0.02f, false}}) {
    for (float tt : {19.5f, 19.9f, 20.0f, 20.3f, 22.0f}) {
      float vt, vg, ve, v;
      psvoigtian(tt, 20.0f, 0.4f, 0.12f, vt, vg, ve, v);
      const result r = eval(0.4f, 0.12f, c.a1, c.a2, tt, 20.0f, c.on);
      EXPECT_EQ(r.p, v);
      EXPECT_EQ(r.dt0, vt);
      EXPECT_EQ(r.dgam, vg);
      EXPECT_EQ(r.deta, ve);
      EXPECT_EQ(r.da1, 0.0f);
      EXPECT_EQ(r.da2, 0.0f);
    }
  }
  // Beyond six widths only the Lorentzian tail is left, above the peak even
  // with the asymmetry on.
  float vt, vg, ve, v;
  psvoigtian(21.0f, 20.0f, 0.4f, 0.12f, vt, vg, ve, v);
  float lt, lg, l;
  lorentzian(21.0f, 20.0f, 0.12f, lt, lg, l);
  EXPECT_FLOAT_EQ(v, 0.4f * l);
  const result r = eval(0.4f, 0.12f, 0.03f, 0.02f, 21.0f, 20.0f);
  EXPECT_GT(r.p, 0.0f);
  const result g = eval(0.0f, 0.12f, 0.03f, 0.02f, 21.0f, 20.0f);
  EXPECT_EQ(g.p, 0.0f);
}

TEST(ProfVal, PseudoVoigtDerivativesMatchCentralDifferences) {
  for (float eta : {0.0f, 0.35f, 1.0f}) {
    for (float d : {-0.3f, -0.05f, 0.0f, 0.02f, 0.2f}) {
      const float x0 = 30.0f, gam = 0.15f;
      float vt, vg, ve, v;
      psvoigtian(x0 + d, x0, eta, gam, vt, vg, ve, v);
      auto val = [&](double xx0, double g, double e) {
        float a, b, c2, w;
        psvoigtian(x0 + d, static_cast<float>(xx0), static_cast<float>(e), static_cast<float>(g), a, b, c2, w);
        return static_cast<double>(w);
      };
      const double h = 1e-3;
      const double scale = 1.0 / gam;
      EXPECT_NEAR(vt, (val(x0 + h, gam, eta) - val(x0 - h, gam, eta)) / (2 * h), 2e-3 * scale / gam);
      EXPECT_NEAR(vg, (val(x0, gam + h, eta) - val(x0, gam - h, eta)) / (2 * h), 2e-3 * scale / gam);
      float gt, gg, gv, lt, lg, lv;
      gaussian(x0 + d, x0, gam, gt, gg, gv);
      lorentzian(x0 + d, x0, gam, lt, lg, lv);
      EXPECT_FLOAT_EQ(ve, lv - gv);
    }
  }
}

TEST(ProfVal, AsymmetricDerivativesMatchCentralDifferences) {
  struct cs {
    float eta, gam, a1, a2, t0;
  };
  for (const cs c : {cs{0.5f, 0.10f, 0.02f, 0.01f, 10.0f}, cs{0.3f, 0.15f, 0.04f, 0.015f, 25.0f},
                     cs{0.8f, 0.08f, 0.015f, 0.03f, 15.0f}}) {
    for (float off : {-0.4f, -0.15f, -0.05f, -0.01f, 0.02f, 0.1f}) {
      const float tt = c.t0 + off;
      const result r = eval(c.eta, c.gam, c.a1, c.a2, tt, c.t0);
      auto p = [&](double eta, double gam, double a1, double a2, double t) {
        return static_cast<double>(eval(static_cast<float>(eta), static_cast<float>(gam), static_cast<float>(a1),
                                        static_cast<float>(a2), static_cast<float>(t), c.t0)
                                       .p);
      };
      const double pk = eval(c.eta, c.gam, c.a1, c.a2, c.t0 - 0.02f, c.t0).p;
      const double tol = 3e-3 * pk;
      // The single-precision nodes move in steps with the asymmetry
      // parameters: their differences need a wide step and a wider margin.
      const double hg = 1e-3, he = 1e-2, ha = 1e-3, ht = 2e-3;
      EXPECT_NEAR(r.dgam, (p(c.eta, c.gam + hg, c.a1, c.a2, tt) - p(c.eta, c.gam - hg, c.a1, c.a2, tt)) / (2 * hg),
                  tol / c.gam) << "gamma at " << tt;
      EXPECT_NEAR(r.deta, (p(c.eta + he, c.gam, c.a1, c.a2, tt) - p(c.eta - he, c.gam, c.a1, c.a2, tt)) / (2 * he),
                  tol) << "eta at " << tt;
      EXPECT_NEAR(r.da1, (p(c.eta, c.gam, c.a1 + ha, c.a2, tt) - p(c.eta, c.gam, c.a1 - ha, c.a2, tt)) / (2 * ha),
                  7 * tol / c.a1) << "asym1 at " << tt;
      EXPECT_NEAR(r.da2, (p(c.eta, c.gam, c.a1, c.a2 + ha, tt) - p(c.eta, c.gam, c.a1, c.a2 - ha, tt)) / (2 * ha),
                  7 * tol / c.a2) << "asym2 at " << tt;
      // With the weight function held fixed, moving the peak is moving the
      // point the other way.
      EXPECT_NEAR(r.dt0, -(p(c.eta, c.gam, c.a1, c.a2, tt + ht) - p(c.eta, c.gam, c.a1, c.a2, tt - ht)) / (2 * ht),
                  tol / c.gam) << "2theta0 at " << tt;
    }
  }
}

TEST(ProfVal, DegenerateGeometriesStayFinite) {
  // One parameter vanishing: the inflection angle is the peak itself.
  const result r = eval(0.5f, 0.1f, 0.03f, 0.0f, 9.95f, 10.0f);
  EXPECT_TRUE(std::isfinite(r.p) && r.p > 0.0f);
  EXPECT_TRUE(std::isfinite(r.da1) && std::isfinite(r.da2));
  // Above 90 degrees the minimum angle lies above the peak; at 90 exactly the
  // weight function collapses onto the peak.
  for (float t0 : {90.0f, 120.0f, 170.0f}) {
    const result s = eval(0.5f, 0.3f, 0.03f, 0.01f, t0 - 0.1f, t0);
    EXPECT_TRUE(std::isfinite(s.p)) << t0;
    EXPECT_TRUE(std::isfinite(s.da1) && std::isfinite(s.da2)) << t0;
  }
  float vt, vg, ve, v;
  psvoigtian(89.9f, 90.0f, 0.5f, 0.3f, vt, vg, ve, v);
  EXPECT_NEAR(eval(0.5f, 0.3f, 0.03f, 0.01f, 89.9f, 90.0f).p, v, 1e-5f * v);
}

TEST(ProfVal, HighAnglePeaksTakeTheRuleOfTheirExtent) {
  // Above 90 degrees the weight function lies above the peak; a rule chosen
  // from the signed extent would always be the 6-point one (3.2202 here).
  const result r = eval(0.3f, 0.15f, 0.03f, 0.02f, 159.969f, 160.0f);
  EXPECT_NEAR(r.p, 3.5205f, 2e-3f);
}

TEST(ProfVal, LoopFormsGiveThePointFormsNumbers) {
  struct cs {
    float eta, gam, a1, a2, t0;
    bool asym;
  };
  for (const cs c : {cs{0.3f, 0.15f, 0.03f, 0.02f, 10.0f, true}, cs{0.5f, 0.1f, 0.02f, 0.01f, 30.0f, true},
                     cs{0.3f, 0.15f, 0.03f, 0.02f, 120.0f, true}, cs{0.7f, 0.2f, 0.01f, 0.04f, 160.0f, true},
                     cs{0.3f, 0.15f, 0.0f, 1e-7f, 30.0f, true}, cs{0.4f, 0.12f, 0.03f, 0.02f, 30.0f, false}}) {
    std::vector<float> x;
    for (float t = c.t0 - 1.5f; t <= c.t0 + 1.5f; t += 0.01f) x.push_back(t);
    const std::size_t n = x.size();
    std::vector<float> dt(n), dg(n), de(n), ds(n), dd(n), p(n);
    prof_val_points(c.eta, c.gam, c.a1, c.a2, x, c.t0, dt, dg, de, ds, dd, p, c.asym);
    std::vector<float> vt(n), vg(n), ve(n), v(n), gt(n), gg(n), g(n), lt(n), lg(n), l(n);
    psvoigtian_points(x, c.t0, c.eta, c.gam, vt, vg, ve, v);
    gaussian_points(x, c.t0, c.gam, gt, gg, g);
    lorentzian_points(x, c.t0, c.gam, lt, lg, l);
    for (std::size_t i = 0; i < n; ++i) {
      const result r = eval(c.eta, c.gam, c.a1, c.a2, x[i], c.t0, c.asym);
      ASSERT_EQ(p[i], r.p) << c.t0 << " at " << x[i];
      ASSERT_EQ(dt[i], r.dt0) << c.t0 << " at " << x[i];
      ASSERT_EQ(dg[i], r.dgam) << c.t0 << " at " << x[i];
      ASSERT_EQ(de[i], r.deta) << c.t0 << " at " << x[i];
      ASSERT_EQ(ds[i], r.da1) << c.t0 << " at " << x[i];
      ASSERT_EQ(dd[i], r.da2) << c.t0 << " at " << x[i];
      float a, b, e, w;
      psvoigtian(x[i], c.t0, c.eta, c.gam, a, b, e, w);
      ASSERT_TRUE(v[i] == w && vt[i] == a && vg[i] == b && ve[i] == e) << x[i];
      gaussian(x[i], c.t0, c.gam, a, b, w);
      ASSERT_TRUE(g[i] == w && gt[i] == a && gg[i] == b) << x[i];
      lorentzian(x[i], c.t0, c.gam, a, b, w);
      ASSERT_TRUE(l[i] == w && lt[i] == a && lg[i] == b) << x[i];
    }
  }
}
