// Becker-Coppens extinction (Acta Cryst. A30 (1974) 129) and the
// time-of-flight absorption coefficients.
#include <gtest/gtest.h>

#include <cmath>

#include "extinction_correction.h"
#include "tof_absorption.h"

namespace {

namespace ec = extinction_correction;
namespace ta = tof_absorption;

TEST(Extinction, AngularCoefficientsAtTheTellingAngles) {
  struct angle_case {
    float c, ag, al, bg, bl;
  };
  const angle_case cases[] = {
      {0.0f, 0.58f, 0.025f, 0.02f, 0.0f},          // B_L by its second branch
      {0.75f, 1.075f, 0.23875f, 0.00125f, 0.15f},  // the maximum of the first branch
      {-1.0f, 0.34f, -0.26f, 0.045f, 0.45f},
      {0.5f, 0.88f, 0.1675f, 0.0075f, 0.1375f},
      {1.0f, 1.30f, 0.31f, -0.005f, 0.1375f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ec::ag_theta(c.c), c.ag, 1e-6) << c.c;
    EXPECT_NEAR(ec::al_theta(c.c), c.al, 1e-6) << c.c;
    EXPECT_NEAR(ec::bg_theta(c.c), c.bg, 1e-6) << c.c;
    EXPECT_NEAR(ec::bl_theta(c.c), c.bl, 1e-6) << c.c;
  }
  EXPECT_EQ(ec::get_tbar(0.3f, -7.0f), 2.0f);
}

// The extinction factor in closed form, and its derivatives by central
// differences, for both mosaic distributions.
TEST(Extinction, FactorAndDerivatives) {
  struct bc_case {
    float f2, Q, S, c;
    float p1, p2;
    int kind;
  };
  const bc_case cases[] = {
      {1200.0f, 2.5e-4f, 0.8f, 0.3f, 0.9f, 1.4f, 1},
      {1200.0f, 2.5e-4f, 0.8f, 0.3f, 0.9f, 1.4f, 2},
      {50000.0f, 1.0e-4f, 1.3f, -0.6f, 2.5f, 0.4f, 1},
      {50000.0f, 1.0e-4f, 1.3f, -0.6f, 2.5f, 0.4f, 2},
      {300.0f, 8.0e-3f, 0.5f, 0.9f, 0.2f, 3.0f, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ec::ext_reflection r;
    r.Q = c.Q;
    r.S = c.S;
    r.A = c.kind == 1 ? ec::ag_theta(c.c) : ec::al_theta(c.c);
    r.B = c.kind == 1 ? ec::bg_theta(c.c) : ec::bl_theta(c.c);
    auto closed = [&](double p1, double p2) {
      const double m = 1.5 * p1 / c.S;
      const double u = c.kind == 1 ? 1.0 / std::sqrt(1.0 + m * m / (2.0 * p2 * p2)) : 1.0 / (1.0 + m / (1.5 * p2));
      const double x = 2.0 / 3.0 * c.f2 * c.Q * m * u;
      return 1.0 / std::sqrt(1.0 + 2.0 * x + r.A * x * x / (1.0 + r.B * x));
    };
    float y = 0, d1 = 0, d2 = 0;
    ec::becker_coppens(c.f2, r, c.p1, c.p2, c.kind, y, &d1, &d2);
    EXPECT_NEAR(y, closed(c.p1, c.p2), 2e-6);
    EXPECT_LT(y, 1.0f);
    const double h1 = 1e-4 * c.p1, h2 = 1e-4 * c.p2;
    EXPECT_NEAR(d1, (closed(c.p1 + h1, c.p2) - closed(c.p1 - h1, c.p2)) / (2 * h1), 1e-4 * std::fabs(d1) + 1e-7);
    EXPECT_NEAR(d2, (closed(c.p1, c.p2 + h2) - closed(c.p1, c.p2 - h2)) / (2 * h2), 1e-4 * std::fabs(d2) + 1e-7);
    // Without derivative outputs the factor is the same.
    float y2 = 0;
    ec::becker_coppens(c.f2, r, c.p1, c.p2, c.kind, y2);
    EXPECT_EQ(y2, y);
  }
}

TEST(Extinction, EdgeCases) {
  ec::ext_reflection r{1.0e-3f, 1.0f, 0.0f, 0.0f};
  float y = 0, d1 = -1, d2 = -1;
  ec::becker_coppens(0.0f, r, 1.0f, 1.0f, 1, y, &d1, &d2);  // F^2 = 0: x = 0
  EXPECT_EQ(y, 1.0f);
  EXPECT_EQ(d1, 0.0f);
  EXPECT_EQ(d2, 0.0f);
  // A = B = 0: y = (1 + 2x)^(-1/2).
  ec::becker_coppens(4000.0f, r, 1.0f, 1.0f, 2, y);
  const double m = 1.5, u = 1.0 / (1.0 + m / 1.5), x = 2.0 / 3.0 * 4000.0 * 1.0e-3 * m * u;
  EXPECT_NEAR(y, 1.0 / std::sqrt(1.0 + 2.0 * x), 1e-6);
}

TEST(TofAbsorption, CoefficientsAtZero) {
  const ta::coefficients c = ta::coefficients_at(0.0f);
  EXPECT_FLOAT_EQ(c.a0(), 1.697653f);
  EXPECT_NEAR(c.a1(), -0.04582f, 2e-6);
  EXPECT_FLOAT_EQ(c.a2(), -0.02489f);
  EXPECT_FLOAT_EQ(c.a3(), 0.003045f);
  EXPECT_FLOAT_EQ(c.T3(), 0.01433902f);
  EXPECT_NEAR(c.K(), 0.013869 + 0.337894, 1e-6);
  EXPECT_NEAR(c.p(), 1.163198 + 1.933433, 1e-6);
  EXPECT_NEAR(c.T_inf(), 0.00044365 - 0.004259, 1e-8);
  EXPECT_FLOAT_EQ(c.h1(), 1.71133f);
  EXPECT_FLOAT_EQ(c.h2(), -0.0927f);
}

// The two branches of the Lobanov-Alte da Veiga form meet at m = 3 (to the
// accuracy of the published fit), whatever the bank angle: a check of the
// transcription of both sets of coefficients.
TEST(TofAbsorption, BranchesMeetAtThree) {
  for (float s : {0.0f, 0.1f, 0.3f, 0.5f, 0.7071f, 0.9f, 1.0f}) {
    const ta::coefficients c = ta::coefficients_at(s);
    const double m = 3.0;
    const double below = std::exp(-m * (c.a0() + m * (c.a1() + m * (c.a2() + m * c.a3()))));
    const double above = (c.T3() - c.T_inf()) / std::pow(1.0 + (m - 3.0) * c.K(), c.p()) + c.T_inf();
    EXPECT_NEAR(below / above, 1.0, 0.03) << s;
  }
}

// The transmission of a cylinder of radius R by numerical integration over
// its section, against the Lobanov-Alte da Veiga form (mu R below and above 3)
// and, at small mu R, the Hewat form.
double cylinder_transmission(double mur, double theta) {
  const double two = 2 * theta;
  const double dx = std::cos(two), dy = std::sin(two);  // scattered beam; incident along +x
  auto exit = [](double px, double py, double ux, double uy) {  // path to the unit circle
    const double b = px * ux + py * uy;
    return -b + std::sqrt(b * b - (px * px + py * py) + 1.0);
  };
  const int n = 600;
  double sum = 0, area = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double px = -1 + (i + 0.5) * 2.0 / n, py = -1 + (j + 0.5) * 2.0 / n;
      if (px * px + py * py >= 1) continue;
      sum += std::exp(-mur * (exit(px, py, -1, 0) + exit(px, py, dx, dy)));
      area += 1;
    }
  return sum / area;
}

TEST(TofAbsorption, CylinderTransmission) {
  struct absorption_case {
    double mur, theta_deg, tolerance;
  };
  const absorption_case cases[] = {{0.5, 20, 0.01}, {1.0, 45, 0.01}, {2.5, 20, 0.02}, {2.5, 70, 0.02},
                                   {4.0, 30, 0.03}, {8.0, 60, 0.05}};
  for (const auto& c : cases) {
    const double s = std::sin(c.theta_deg * M_PI / 180);
    const ta::coefficients k = ta::coefficients_at(static_cast<float>(s));
    const double m = c.mur;
    const double lobanov = m < 3 ? std::exp(-m * (k.a0() + m * (k.a1() + m * (k.a2() + m * k.a3()))))
                                 : k.T_inf() + (k.T3() - k.T_inf()) / std::pow(1 + k.K() * (m - 3), k.p());
    const double exact = cylinder_transmission(m, c.theta_deg * M_PI / 180);
    EXPECT_NEAR(lobanov / exact, 1.0, c.tolerance) << m << " " << c.theta_deg;
    if (m <= 1) {
      EXPECT_NEAR(std::exp(-(k.h1() + k.h2() * m) * m) / exact, 1.0, 0.01) << m << " " << c.theta_deg;
    }
  }
}

TEST(TofAbsorption, EveryPatternKeepsTheSetOfItsOwnBank) {
  // Banks at 2theta = 90 and 150 degrees: s = sin 45, sin 75.
  const float s1 = std::sin(45.0f * 3.14159265f / 180.0f), s2 = std::sin(75.0f * 3.14159265f / 180.0f);
  ta::set_coeff(1, s1);
  ta::set_coeff(2, s2);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(ta::pattern_coefficients[1].t[static_cast<std::size_t>(k)], ta::coefficients_at(s1).t[static_cast<std::size_t>(k)]);
    EXPECT_EQ(ta::pattern_coefficients[2].t[static_cast<std::size_t>(k)], ta::coefficients_at(s2).t[static_cast<std::size_t>(k)]);
  }
  EXPECT_NE(ta::pattern_coefficients[1].h1(), ta::pattern_coefficients[2].h1());
}

}  // namespace
