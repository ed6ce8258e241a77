// The optimizer on NIST Statistical Reference Datasets (nonlinear regression; public-domain
// data and certified values of the National Institute of Standards and Technology, copied
// unchanged to tests/data/lsq): Misra1a, Gauss1 and Gauss2 from both starting points, and
// the same problems as scipy's least_squares(method='lm') solved them
// (tools/make_lsq_reference.py, tests/data/lsq/scipy_lm.txt).
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fortio.h"
#include "pvu_lsq.h"

namespace {

namespace lsq = optimization_lsq;

struct strd {
  std::vector<std::array<double, 2>> starts;  // per parameter: start 1, start 2
  std::vector<double> value, sd;
  std::vector<float> x, y;
  double rss = 0;
};

std::string data_file(const std::string& name) { return std::string(PLOTVUE_DATA) + "/lsq/" + name; }

// The NIST layout: "  b1 =  start1  start2  certified  sd" lines, the residual sum of
// squares, then "Data:   y   x" followed by the observations.
strd read_strd(const std::string& name) {
  std::ifstream in(data_file(name + ".dat"));
  strd p;
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string first;
    s >> first;
    if (data) {
      double y = 0, x = 0;
      std::istringstream t(line);
      if (t >> y >> x) {
        p.x.push_back(static_cast<float>(x));
        p.y.push_back(static_cast<float>(y));
      }
    } else if (first.size() >= 2 && first[0] == 'b' && std::isdigit(static_cast<unsigned char>(first[1]))) {
      std::string eq;
      double s1 = 0, s2 = 0, v = 0, sd = 0;
      s >> eq >> s1 >> s2 >> v >> sd;
      p.starts.push_back({s1, s2});
      p.value.push_back(v);
      p.sd.push_back(sd);
    } else if (line.rfind("Residual Sum of Squares:", 0) == 0) {
      p.rss = std::stod(line.substr(line.find(':') + 1));
    } else if (line.rfind("Data:", 0) == 0 && line.find(" y ") != std::string::npos) {
      data = true;
    }
  }
  return p;
}

// y = b1 (1 - exp(-b2 x))
void misra1a(int, float x, float& y, std::span<const float> b, std::span<float> der) {
  const float e = std::exp(-b[1] * x);
  y = b[0] * (1.0f - e);
  if (!der.empty()) {
    der[0] = 1.0f - e;
    der[1] = b[0] * x * e;
  }
}

// y = b1 exp(-b2 x) + b3 exp(-(x-b4)^2/b5^2) + b6 exp(-(x-b7)^2/b8^2)
void gauss(int, float x, float& y, std::span<const float> b, std::span<float> der) {
  const float e = std::exp(-b[1] * x);
  const float u1 = (x - b[3]) / b[4], g1 = std::exp(-u1 * u1);
  const float u2 = (x - b[6]) / b[7], g2 = std::exp(-u2 * u2);
  y = b[0] * e + b[2] * g1 + b[5] * g2;
  if (!der.empty()) {
    der[0] = e;
    der[1] = -b[0] * x * e;
    der[2] = g1;
    der[3] = b[2] * g1 * 2.0f * u1 / b[4];
    der[4] = b[2] * g1 * 2.0f * u1 * u1 / b[4];
    der[5] = g2;
    der[6] = b[5] * g2 * 2.0f * u2 / b[7];
    der[7] = b[5] * g2 * 2.0f * u2 * u2 / b[7];
  }
}

struct fit_result {
  std::vector<float> value, sigma;
  float chi2 = 0;
  bool reached = false;
  std::string listing;
};

fit_result fit(const strd& p, const lsq::lsq_model& model, int start) {
  const int n = static_cast<int>(p.value.size());
  lsq::lsq_parameter_vector_type vs;
  vs.np = n;
  for (int i = 0; i < n; ++i) {
    vs.pv[static_cast<std::size_t>(i)] = static_cast<float>(p.starts[static_cast<std::size_t>(i)][static_cast<std::size_t>(start)]);
    vs.code[static_cast<std::size_t>(i)] = 1;
    vs.nampar[static_cast<std::size_t>(i)] = "b" + std::to_string(i + 1);
  }
  lsq::lsq_control_type c;
  c.icyc = 200;
  c.corrmax = 50;
  std::vector<float> w(p.x.size(), 1.0f), yc(p.x.size());
  fit_result r;
  {
    std::ostringstream out;
    fortio::redirect_unit(77, out);
    lsq::marquardt_fit(model, p.x, p.y, w, yc, static_cast<int>(p.x.size()), c, vs, 77, r.chi2);
    fortio::restore_unit(77);
    r.listing = out.str();
  }
  r.reached = c.reached;
  for (int i = 0; i < n; ++i) {
    r.value.push_back(vs.pv[static_cast<std::size_t>(i)]);
    r.sigma.push_back(vs.spv[static_cast<std::size_t>(i)]);
  }
  return r;
}

// The minimum scipy's least_squares(method='lm') reached on the problem from the start.
std::vector<double> scipy_minimum(const std::string& name, int start) {
  std::ifstream in(data_file("scipy_lm.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string n;
    int st = 0;
    if (!(s >> n >> st) || n != name || st != start) continue;
    std::vector<double> b;
    for (double v = 0; s >> v;) b.push_back(v);
    return b;
  }
  return {};
}

struct problem_case {
  const char* name;
  void (*model)(int, float, float&, std::span<const float>, std::span<float>);
};

class LsqStrd : public ::testing::TestWithParam<std::tuple<problem_case, int>> {};

// The certified parameters within 1e-4 relative; sigma (taken as sqrt|Cjj| without the
// chi-square factor) times sqrt(reduced chi-square) gives the certified standard
// deviations; the reduced chi-square is the certified residual sum over the degrees of
// freedom.
TEST_P(LsqStrd, ReachesTheCertifiedValuesAndDeviations) {
  const auto [pc, start] = GetParam();
  const strd p = read_strd(pc.name);
  ASSERT_FALSE(p.x.empty());
  const fit_result r = fit(p, pc.model, start);
  EXPECT_TRUE(r.reached) << r.listing;
  const double dof = static_cast<double>(p.x.size() - p.value.size());
  EXPECT_NEAR(r.chi2, p.rss / dof, 1e-4 * p.rss / dof);
  for (std::size_t i = 0; i < p.value.size(); ++i) {
    EXPECT_NEAR(r.value[i], p.value[i], 1e-4 * std::fabs(p.value[i])) << pc.name << " b" << i + 1;
    EXPECT_NEAR(r.sigma[i] * std::sqrt(r.chi2), p.sd[i], 1e-2 * p.sd[i]) << pc.name << " sd of b" << i + 1;
  }
  const std::vector<double> ref = scipy_minimum(pc.name, start + 1);
  ASSERT_EQ(ref.size(), r.value.size());
  for (std::size_t i = 0; i < ref.size(); ++i)
    EXPECT_NEAR(r.value[i], ref[i], 1e-4 * std::fabs(ref[i])) << pc.name << " b" << i + 1 << " vs scipy";
}

INSTANTIATE_TEST_SUITE_P(Problems, LsqStrd,
                         ::testing::Combine(::testing::Values(problem_case{"Misra1a", misra1a},
                                                              problem_case{"Gauss1", gauss},
                                                              problem_case{"Gauss2", gauss}),
                                            ::testing::Values(0, 1)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_start" +
                                  std::to_string(std::get<1>(info.param) + 1);
                         });

}  // namespace
