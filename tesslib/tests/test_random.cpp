// Random deviates: chi-squared checks of the laws against scipy.stats tables
// with fixed seeds, the Poisson counts, parameter errors and the helper
// functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_random.h"
#include "fortio.h"

using namespace random_gener;

namespace {

// Draws samples from each random law after a fixed seed and compares them with tabulated quantiles
// or probabilities; further tests cover errors, special cases and seeding. Each line of the
// fixture becomes a table_row whose v depends on kind: one critical value for crit, a critical
// value followed by the bin cuts for cont, and the lowest count first with probabilities from
// index 2 for disc. The draw factories turn a row's name and parameters into a callable that the
// chi-squared helpers sample. The generator state and the err_random pair are shared by the tests,
// so a test that needs repeatable numbers seeds first.
struct table_row {
  std::string kind, name;
  double p1 = 0, p2 = 0;
  std::vector<double> v;
};

std::vector<table_row> load_tables() {
  std::vector<table_row> rows;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/random/distributions.txt");
  // A function that returns a value cannot use ASSERT, so a missing file yields an empty table;
  // the minimum counts in the law tests then fail as well.
  EXPECT_TRUE(in.good()) << "missing fixture";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    table_row r;
    is >> r.kind;
    // A crit line has no name: it holds just the degrees of freedom, kept in p1, and the limit.
    if (r.kind == "crit") {
      double dof, c;
      is >> dof >> c;
      r.p1 = dof;
      r.v = {c};
    } else {
      is >> r.name >> r.p1 >> r.p2;
      double x;
      while (is >> x) r.v.push_back(x);
    }
    rows.push_back(r);
  }
  return rows;
}
const std::vector<table_row>& tables() {
  // The file is read once, at the first call, and the rows are shared from then on.
  static const auto rows = load_tables();
  return rows;
}
double critical(int dof) {
  for (const auto& r : tables())
    if (r.kind == "crit" && static_cast<int>(r.p1) == dof) return r.v[0];
  ADD_FAILURE() << "no critical value for " << dof;
  // Chi-squared is not negative, so a limit of 0 also makes the caller's comparison fail.
  return 0;
}

// Fills as many words as the generator asks for, spaced so that they differ: base 100 gives 100,
// 8019, 15938 and so on. The same base restores the same sequence.
void seed(int32_t base) {
  std::vector<int32_t> s(static_cast<size_t>(uniform_seed_size()));
  for (size_t i = 0; i < s.size(); ++i) s[i] = base + 7919 * static_cast<int32_t>(i);
  uniform_put_seed(s);
}

constexpr int n_draws = 20000;

// Chi-squared statistic of samples in the equiprobable bins cut by q.
double chi2_continuous(const std::vector<double>& q, const std::function<double()>& draw) {
  std::vector<int> count(q.size() + 1, 0);
  for (int i = 0; i < n_draws; ++i) {
    const double x = draw();
    // upper_bound finds the first cut above x, so a value equal to a cut goes into the bin above
    // it. Values below the first cut land in bin 0 and values beyond the last in bin q.size(),
    // hence one more bin than cuts.
    count[static_cast<size_t>(std::upper_bound(q.begin(), q.end(), x) - q.begin())]++;
  }
  // The cast avoids integer division. With 19 cuts there are 20 bins, each expecting 1000 of the
  // 20000 draws.
  const double e = static_cast<double>(n_draws) / count.size();
  double chi2 = 0;
  for (int c : count) chi2 += (c - e) * (c - e) / e;
  return chi2;
}

// Chi-squared statistic of counts against probabilities of kmin..kmax, bins
// merged until each expects at least 10; dof is returned.
double chi2_discrete(int kmin, const std::vector<double>& p, const std::function<int()>& draw, int& dof,
                     int draws = n_draws) {
  std::vector<int> count(p.size(), 0);
  for (int i = 0; i < draws; ++i) {
    // Counts outside the table go into its end bins, which keeps the index valid and the total at
    // draws. With kmin 2 and five probabilities, a draw of 9 is counted as 6.
    const int k = std::clamp(draw(), kmin, kmin + static_cast<int>(p.size()) - 1);
    count[static_cast<size_t>(k - kmin)]++;
  }
  std::vector<double> obs, exp;
  double o = 0, e = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    o += count[i];
    e += p[i] * draws;
    // With 20000 draws, probabilities 0.0002 and 0.0004 expect 4 and 8; they are joined into one
    // bin expecting 12, since tiny expectations would distort the statistic.
    if (e >= 10.0) {
      obs.push_back(o);
      exp.push_back(e);
      o = e = 0;
    }
  }
  // What is left after the last closed bin joins that bin, so no draws are lost. If no bin closed,
  // back() would be undefined on the empty vectors.
  if (!exp.empty()) {
    obs.back() += o;
    exp.back() += e;
  }
  // One bin gives 0 and none gives -1; the caller has to handle both before looking up a critical
  // value.
  dof = static_cast<int>(exp.size()) - 1;
  double chi2 = 0;
  for (size_t i = 0; i < exp.size(); ++i) chi2 += (obs[i] - exp[i]) * (obs[i] - exp[i]) / exp[i];
  return chi2;
}

// Returns a callable that makes one draw of the named law. once() yields true at the first draw
// and false afterwards, for the generators that take a flag for the first call with given
// parameters. The flag sits behind a shared_ptr because std::function may copy the lambda, and the
// copies have to see the same flag. A new parameter set needs a new callable.
std::function<double()> continuous_draw(const std::string& name, double p1, double p2) {
  const float a = static_cast<float>(p1), b = static_cast<float>(p2);
  auto first = std::make_shared<bool>(true);
  auto once = [first]() {
    const bool f = *first;
    *first = false;
    return f;
  };
  if (name == "normal") return [] { float x; random_normal(x); return double(x); };
  if (name == "exponential") return [] { float x; random_exponential(x); return double(x); };
  if (name == "weibull") return [a] { float x; random_weibull(a, x); return double(x); };
  if (name == "cauchy") return [] { float x; random_cauchy(x); return double(x); };
  if (name == "gamma") return [a, once] { float x; random_gamma(a, once(), x); return double(x); };
  if (name == "chisq") return [a, once] { float x; random_chisq(static_cast<int32_t>(a), once(), x); return double(x); };
  if (name == "beta") return [a, b, once] { float x; random_beta(a, b, once(), x); return double(x); };
  if (name == "t") return [a] { float x; random_t(static_cast<int32_t>(a), x); return double(x); };
  if (name == "inv_gauss") return [a, b, once] { float x; random_inv_gauss(a, b, once(), x); return double(x); };
  if (name == "von_mises") return [a, once] { float x; random_von_mises(a, once(), x); return double(x); };
  ADD_FAILURE() << "unknown law " << name;
  // Returning a working callable lets the caller's loop finish; calling an empty std::function
  // would throw.
  return [] { return 0.0; };
}

std::function<int()> discrete_draw(const std::string& name, double p1, double p2) {
  const float a = static_cast<float>(p1), b = static_cast<float>(p2);
  auto first = std::make_shared<bool>(true);
  auto once = [first]() {
    const bool f = *first;
    *first = false;
    return f;
  };
  // The binomial laws take p1 as a whole number of trials, while the Poisson and negative binomial
  // laws take it as a float.
  const int32_t n = static_cast<int32_t>(p1);
  if (name == "poisson") return [a] { int32_t k; random_poisson(a, k); return int(k); };
  if (name == "binomial1") return [n, b, once] { int32_t k; random_binomial1(n, b, once(), k); return int(k); };
  if (name == "binomial2") return [n, b, once] { int32_t k; random_binomial2(n, b, once(), k); return int(k); };
  if (name == "neg_binomial") return [a, b] { int32_t k; random_neg_binomial(a, b, k); return int(k); };
  ADD_FAILURE() << "unknown law " << name;
  return [] { return 0; };
}

}  // namespace

TEST(RandomUniform, SeedIsReproducibleAndDrawsStayInRange) {
  EXPECT_EQ(uniform_seed_size(), 8);
  seed(12345);
  std::vector<float> a(1000), b(1000);
  for (auto& x : a) x = uniform_draw();
  seed(12345);
  for (auto& x : b) x = uniform_draw();
  EXPECT_EQ(a, b);
  // 0 is allowed and 1 is not.
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](float x) { return x >= 0.0f && x < 1.0f; }));
  seed(12346);
  EXPECT_NE(uniform_draw(), a[0]);
}

TEST(RandomLaws, ContinuousDeviatesFollowTheirLaws) {
  init_err_random();  // none of these generators can fail, so none clears the pair
  int checked = 0;
  int32_t s = 100;
  for (const auto& r : tables()) {
    if (r.kind != "cont") continue;
    // Each row gets its own seed from its position among the rows of this kind. Inserting or
    // reordering rows in the fixture therefore changes the samples of the rows after it.
    seed(s++);
    const double crit = r.v[0];
    const std::vector<double> q(r.v.begin() + 1, r.v.end());
    const double chi2 = chi2_continuous(q, continuous_draw(r.name, r.p1, r.p2));
    EXPECT_LT(chi2, crit) << r.name << " " << r.p1 << " " << r.p2;
    EXPECT_FALSE(err_random) << r.name;
    ++checked;
  }
  // Without a minimum, an empty or truncated table would pass with nothing checked.
  EXPECT_GE(checked, 15);
}

TEST(RandomLaws, DiscreteDeviatesFollowTheirLaws) {
  int checked = 0;
  int32_t s = 500;
  for (const auto& r : tables()) {
    if (r.kind != "disc") continue;
    seed(s++);
    const int kmin = static_cast<int>(r.v[0]);
    const std::vector<double> p(r.v.begin() + 2, r.v.end());
    int dof = 0;
    // Simulated patterns draw their counts from the Poisson law: a normal
    // approximation of it (mean shifted by 0.08 at 30) shows only with
    // this many draws.
    const int draws = r.name == "poisson" ? 200000 : n_draws;
    const double chi2 = chi2_discrete(kmin, p, discrete_draw(r.name, r.p1, r.p2), dof, draws);
    // Without a degree of freedom there is no critical value to look up; a lone bin must instead
    // match its expected count exactly.
    if (dof >= 1) {
      EXPECT_LT(chi2, critical(dof)) << r.name << " " << r.p1 << " " << r.p2;
    } else {
      EXPECT_EQ(chi2, 0.0) << r.name << " " << r.p1 << " " << r.p2;  // a single certain count
    }
    ++checked;
  }
  EXPECT_GE(checked, 9);
}

TEST(RandomPoisson, ProductOfUniformsBelowThirtyAndReproducibleCounts) {
  for (int rep = 0; rep < 5; ++rep) {
    seed(900 + rep);
    int32_t got;
    random_poisson(29.99f, got);
    seed(900 + rep);
    int32_t want;
    // Equal counts from the same seed show that a mean of 29.99, just under 30, goes through
    // gpp_f.
    gpp_f(29.99f, want);
    EXPECT_EQ(got, want);
  }
  int32_t n;
  random_poisson(-3.7f, n);
  // A negative mean is truncated toward zero: -3.7 gives -3, neither -4 nor an error.
  EXPECT_EQ(n, -3);
  random_poisson(0.0f, n);
  EXPECT_EQ(n, 0);
  // the same seed gives the same counts at every mean
  for (float mu : {30.0f, 150.0f, 5.0e4f, 1.0e9f}) {
    std::vector<int32_t> a(50), b(50);
    seed(31);
    for (auto& k : a) random_poisson(mu, k);
    seed(31);
    for (auto& k : b) random_poisson(mu, k);
    EXPECT_EQ(a, b) << mu;
    // The band is eight standard deviations wide, with the deviation equal to the square root of
    // the mean: about 44 either side of 30, and about 253000 either side of 1e9.
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [mu](int32_t k) { return std::fabs(k - mu) < 8 * std::sqrt(mu); }))
        << mu;
  }
  // mode above 1 repeats the last count without drawing
  seed(4);
  gpg_f(200.0f, 3, 1, n);
  int32_t again = -1;
  gpg_f(200.0f, 3, 7, again);
  EXPECT_EQ(again, n);
}

TEST(RandomMvnorm, FactorsTheVarianceAndReproducesIt) {
  // 3 x 3 variance, upper triangle by columns: (1,1) (1,2) (2,2) (1,3) (2,3) (3,3)
  const std::vector<float> h = {1.0f, -2.0f, 0.5f};
  const std::vector<float> d = {4.0f, 1.2f, 2.0f, -0.8f, 0.3f, 1.5f};
  std::vector<float> f(6, 0.0f), x(3, 0.0f);
  int32_t ier = -1;
  seed(31);
  std::vector<double> mean(3, 0.0), cov(9, 0.0);
  for (int i = 0; i < n_draws; ++i) {
    // The first call factors d into f and later calls reuse it, so the caller has to keep f
    // unchanged between draws.
    random_mvnorm(3, h, d, f, i == 0, x, ier);
    ASSERT_EQ(ier, 0);
    for (int a = 0; a < 3; ++a) {
      mean[a] += x[a];
      // The products are taken about the given mean h, not the sample mean, so dividing by n_draws
      // estimates the variance directly.
      for (int b = 0; b < 3; ++b) cov[a * 3 + b] += (x[a] - h[a]) * (x[b] - h[b]);
    }
  }
  // lower factor by columns: (1,1) (2,1) (3,1) (2,2) (3,2) (3,3); L L^T = d
  const double l11 = f[0], l21 = f[1], l31 = f[2], l22 = f[3], l32 = f[4], l33 = f[5];
  EXPECT_NEAR(l11 * l11, 4.0, 1e-5);
  EXPECT_NEAR(l21 * l11, 1.2, 1e-5);
  EXPECT_NEAR(l31 * l11, -0.8, 1e-5);
  EXPECT_NEAR(l21 * l21 + l22 * l22, 2.0, 1e-5);
  EXPECT_NEAR(l31 * l21 + l32 * l22, 0.3, 1e-5);
  EXPECT_NEAR(l31 * l31 + l32 * l32 + l33 * l33, 1.5, 1e-5);
  const double full[9] = {4.0, 1.2, -0.8, 1.2, 2.0, 0.3, -0.8, 0.3, 1.5};
  for (int a = 0; a < 3; ++a) {
    // The largest variance is 4, so the mean of 20000 draws has a standard error near 0.014 and
    // its variance estimate one near 0.04; both limits lie at three or more of these.
    EXPECT_NEAR(mean[a] / n_draws, h[a], 0.05);
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(cov[a * 3 + b] / n_draws, full[a * 3 + b], 0.12);
  }
  // not positive definite: flag, x untouched
  const std::vector<float> bad = {1.0f, 2.0f, 1.0f, 0.0f, 0.0f, 1.0f};
  std::fill(x.begin(), x.end(), 9.0f);
  random_mvnorm(3, h, bad, f, true, x, ier);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(x, std::vector<float>(3, 9.0f));
  // empty vector: message, ier unchanged
  ier = 5;
  random_mvnorm(0, h, d, f, true, x, ier);
  EXPECT_TRUE(err_random);
  EXPECT_EQ(err_random_mess.substr(0, 30), "Size Of Vector Is Non Positive");
  EXPECT_EQ(ier, 5);
}

TEST(RandomErrors, RejectedParametersLeaveTheResult) {
  struct cs {
    std::function<void(float&)> call;
    const char* message;
  };
  // Each case passes a parameter outside the permitted range and names the message it must
  // produce. The values include limits that are themselves refused, such as shape 1 for gamma1 and
  // gamma2, and k = 10 for von Mises.
  const cs cases[] = {
      {[](float& x) { random_gamma(0.0f, true, x); }, "Shape Parameter Value Must Be Positive"},
      {[](float& x) { random_gamma1(1.0f, true, x); }, "Impermissible Shape Parameter Value"},
      {[](float& x) { random_gamma2(1.0f, true, x); }, "Shape Parameter Value Outside Permitted Range"},
      {[](float& x) { random_gamma2(-0.5f, true, x); }, "Shape Parameter Value Outside Permitted Range"},
      {[](float& x) { random_gamma2(1.0e-39f, true, x); }, "Shape Parameter Value Too Small"},
      {[](float& x) { random_beta(0.0f, 1.0f, true, x); }, "Impermissible Shape Parameter Value(s)"},
      {[](float& x) { random_beta(1.0f, -2.0f, true, x); }, "Impermissible Shape Parameter Value(s)"},
      {[](float& x) { random_t(0, x); }, "Impermissible Degrees Of Freedom"},
      {[](float& x) { random_inv_gauss(-1.0f, 1.0f, true, x); }, "Impermissible Distribution Parameter Values"},
      {[](float& x) { random_inv_gauss(1.0f, 0.0f, true, x); }, "Impermissible Distribution Parameter Values"},
      {[](float& x) { random_inv_gauss(1.0f, 1.0e-20f, true, x); }, "The Ratio H:B Is Too Small"},
      {[](float& x) { random_inv_gauss(0.0f, 1.0e-37f, true, x); }, "The Value Of B Is Too Small"},
      {[](float& x) { random_inv_gauss(1.0e30f, 1.0e20f, true, x); }, "The Value Of H Is Too Large"},
      {[](float& x) { random_von_mises(10.0f, true, x); }, "Error in argument k for random_von_Mises"},
      {[](float& x) { random_von_mises(-0.1f, true, x); }, "Error in argument k for random_von_Mises"},
  };
  for (const auto& c : cases) {
    // A known value beforehand shows that a rejected call does not write its result.
    float x = 42.0f;
    c.call(x);
    EXPECT_TRUE(err_random) << c.message;
    EXPECT_EQ(err_random_mess.size(), 150u);
    EXPECT_EQ(err_random_mess.substr(0, std::string(c.message).size()), c.message);
    // The message is padded with blanks to 150 characters. Comparing the trimmed length as well as
    // the prefix catches a longer message that merely starts the same way.
    EXPECT_EQ(err_random_mess.find_last_not_of(' ') + 1, std::string(c.message).size());
    EXPECT_EQ(x, 42.0f) << c.message;
  }
  // chi-squared still doubles the untouched result
  float x = 3.0f;
  // Zero degrees of freedom are rejected and x stays at 3, but the doubling still happens and
  // leaves 6.
  random_chisq(0, true, x);
  EXPECT_TRUE(err_random);
  EXPECT_EQ(x, 6.0f);
  // integer results
  int32_t k = 42;
  random_neg_binomial(1.0f, 1.0f, k);
  EXPECT_EQ(err_random_mess.substr(0, 43), "impermissible distribution parameter values");
  EXPECT_EQ(k, 42);
  random_neg_binomial(500.0f, 0.5f, k);
  EXPECT_EQ(err_random_mess.substr(0, 36), " P Is Too Large For This Value Of Sk");
  EXPECT_EQ(k, 42);
  // the next good call clears the pair; the largest permitted k works
  random_von_mises(9.99f, true, x);
  EXPECT_FALSE(err_random);
  EXPECT_EQ(err_random_mess, std::string(150, ' '));
}

TEST(RandomSpecialCases, ShapeOneAndSmallOrders) {
  // gamma of shape 1 is the exponential deviate
  seed(8);
  float g, e;
  random_gamma(1.0f, true, g);
  // Reseeding makes both calls see the same uniforms, so the results can be compared exactly.
  seed(8);
  random_exponential(e);
  EXPECT_EQ(g, e);
  // a permutation of one element draws nothing
  std::vector<int32_t> order(1, 0);
  seed(9);
  random_order(order, 1);
  // If random_order had used up a uniform, this draw would be the second after the seed and would
  // differ from the first draw taken below.
  const float after = uniform_draw();
  seed(9);
  EXPECT_EQ(uniform_draw(), after);
  EXPECT_EQ(order[0], 1);
  // a permutation of many is one
  std::vector<int32_t> perm(50);
  random_order(perm, 50);
  std::vector<int32_t> sorted = perm;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int32_t> ident(50);
  std::iota(ident.begin(), ident.end(), 1);
  // Sorting must give 1 to 50 exactly, which rules out repeats, gaps and numbering from 0.
  EXPECT_EQ(sorted, ident);
  EXPECT_NE(perm, ident);
  // t keeps its degrees of freedom between calls and recomputes on change
  seed(10);
  float t1, t2;
  random_t(3, t1);
  random_t(3, t2);
  EXPECT_TRUE(std::isfinite(t1) && std::isfinite(t2));
}

TEST(RandomHelpers, LnGammaAndBinomialProbabilities) {
  for (double x : {0.5, 1.0, 2.0, 3.7, 10.0, 10.5, 57.3, 170.2, 1.0e5}) {
    double v;
    lngamma(x, v);
    // The tolerance is relative for large values and absolute below 1, where ln Gamma passes
    // through zero at x = 1 and 2.
    EXPECT_NEAR(v, std::lgamma(x), 1e-12 * std::max(1.0, std::fabs(v))) << x;
  }
  // negative arguments: ln|Gamma(x)|, whichever the sign of Gamma
  for (double x : {-0.5, -1.5, -2.3, -3.7, -10.2}) {
    double v;
    lngamma(x, v);
    EXPECT_TRUE(std::isfinite(v)) << x;
    EXPECT_NEAR(v, std::lgamma(x), 1e-11 * std::max(1.0, std::fabs(v))) << x;
  }
  for (double x : {0.0, -1.0, -4.0}) {
    // Gamma has poles at zero and the negative integers; the result there must be 0, and starting
    // from 7 shows that it was really written.
    double v = 7;
    lngamma(x, v);
    EXPECT_EQ(v, 0.0) << x;
  }
  float p;
  bin_prob(10, 0.3f, 3, p);
  // The factor 120 is the number of ways to choose 3 from 10, and the probability comes to about
  // 0.2668.
  EXPECT_NEAR(p, 120 * std::pow(0.3, 3) * std::pow(0.7, 7), 2e-6);
  // With p equal to 0 or 1 the outcome is certain, so the result has to be exactly 1 or 0 even
  // though the logarithm of p or 1 - p does not exist.
  bin_prob(10, 0.0f, 0, p);
  EXPECT_FLOAT_EQ(p, 1.0f);
  bin_prob(10, 1.0f, 10, p);
  EXPECT_FLOAT_EQ(p, 1.0f);
  bin_prob(10, 0.0f, 3, p);
  EXPECT_EQ(p, 0.0f);
  // the six-point rule: integral of exp(k cos x) over [0, pi] is pi I0(k)
  float r;
  // With k = 2 the expected value is pi times 2.27959, about 7.1615.
  integral(0.0f, 3.14159265f, r, 2.0);
  EXPECT_NEAR(r, 3.14159265 * 2.2795853023360673, 1e-3);
  // gg_f leaves g unchanged for other kinds
  float g = 5.0f;
  gg_f(1, g);
  EXPECT_EQ(g, 5.0f);
}

TEST(RandomSeeding, AsksReadsListsAndInstalls) {
  std::vector<float> want(5), got(5);
  const std::vector<int32_t> s = {1, 22, 333, -4444, 55555, 6, 7, 88888888};
  // Installs the seeds directly and records the draws that the typed seeds must reproduce below.
  uniform_put_seed(s);
  for (auto& x : want) x = uniform_draw();
  {
    fortio::capture_output out;
    // The eight numbers are spread over three lines and separated by both commas and blanks, so
    // reading has to continue across lines until all are found. The input and the capture must be
    // in place before the call.
    fortio::feed_input in("1, 22 333\n-4444 55555\n6 7,88888888\n");
    seed_random_number();
    const auto lines = out.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " Enter  8 integers for random no. seeds: ");
    // Seven seeds fit on the first line in fields ten wide; the eighth wraps onto a line of its
    // own.
    EXPECT_EQ(lines[1], " Random no. seeds:          1        22       333     -4444     55555         6         7");
    EXPECT_EQ(lines[2], "  88888888");
  }
  for (auto& x : got) x = uniform_draw();
  EXPECT_EQ(got, want);
  // explicit units: the listing goes to the output unit
  {
    fortio::capture_output console;
    fortio::capture_output listing(33);
    fortio::feed_input in("8 7 6 5 4 3 2 1\n", 34);
    const int32_t lin = 34, lout = 33;
    seed_random_number(&lin, &lout);
    // The prompt still goes to the console; just the two lines of the seed listing move to unit
    // 33.
    EXPECT_EQ(console.lines().size(), 1u);
    ASSERT_EQ(listing.lines().size(), 2u);
    EXPECT_EQ(listing.lines()[1], "         1");
  }
}

TEST(RandomErrors, ShortArraysAreRefused) {
  std::vector<int32_t> order(3, 0);
  // Five elements do not fit into three, so the call is refused before anything is written.
  random_order(order, 5);
  EXPECT_TRUE(err_random);
  EXPECT_EQ(order, std::vector<int32_t>(3, 0));
  // Order 3 needs three elements in h and x and 3 * 4 / 2 = 6 in the packed d and f; these are all
  // too short. ier keeps its 7, unlike the case of a variance that is not positive definite, which
  // sets it to 1.
  std::vector<float> h(2), d(3), f(3), x(2, 4.0f);
  int32_t ier = 7;
  random_mvnorm(3, h, d, f, true, x, ier);
  EXPECT_TRUE(err_random);
  EXPECT_EQ(ier, 7);
  EXPECT_EQ(x, std::vector<float>(2, 4.0f));
}
