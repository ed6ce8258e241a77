// Radial integrals of the magnetic form-factor models: Slater, hydrogen-like
// and s-p cross integrals and the basic integral J against quadrature
// (scipy, mpmath), the tabulated <j0>..<j6> against python3-periodictable,
// the closed cases, the normalisation at Q = 0, the extent of the result
// arrays, the fatal inputs and the zero exponent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TSLB_chem_scatt.h"
#include "flipr_mod.h"
#include "look_scatt.h"
#include "refinement_support.h"
#include "test_fixture.h"

namespace {

using namespace refinement_test;
namespace fm = flipr_mod;

::testing::AssertionResult close(double got, double want, double rel, double abs_tol) {
  // The bound adds a relative and an absolute part, so an expected zero is still judged, by
  // abs_tol alone. A NaN fails the comparison and is reported as a failure.
  const double bound = rel * std::fabs(want) + abs_tol;
  if (std::fabs(got - want) <= bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " != " << want << " (bound " << bound << ")";
}

class Radial : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    pravon_test::scratch_test::SetUp();
    fresh_run(1, 1);
  }
  // Reference rows keyed by the kind of integral; one kind has many rows, hence equal_range in the
  // tests. The initialiser loads them anew for each test, before SetUp runs.
  test_fixture::keyed_rows rows = test_fixture::load_keyed_rows("pravon/flipr/radial_quad.txt");
};

TEST_F(Radial, SlaterAndHydrogenLikeIntegralsAgreeWithQuadrature) {
  int checked = 0;
  for (auto [it, end] = rows.equal_range("slater"); it != end; ++it) {
    const auto& v = it->second;  // n l zeta Q value dvalue
    std::array<float, 4> ff{}, dff{};
    fm::irj_slater(static_cast<int>(v[0]), 6, static_cast<float>(v[2]), static_cast<float>(v[3]), ff, dff);
    // Only even orders are stored, so <j_l> is at l / 2: order 6 is element 3, the last of the
    // four places.
    const std::size_t k = static_cast<std::size_t>(v[1]) / 2;
    EXPECT_TRUE(close(ff[k], v[4], 1e-6, 1e-6)) << "slater n " << v[0] << " l " << v[1] << " zeta " << v[2] << " Q " << v[3];
    EXPECT_TRUE(close(dff[k], v[5], 1e-6, 1e-6)) << "d/dzeta, slater n " << v[0] << " l " << v[1] << " Q " << v[3];
    ++checked;
  }
  for (auto [it, end] = rows.equal_range("hydrog"); it != end; ++it) {
    const auto& v = it->second;  // n l L Z Q value dvalue
    const int n = static_cast<int>(v[0]), l = static_cast<int>(v[1]);
    std::array<float, 4> ff{}, dff{};
    // The square of an orbital with angular momentum l contains even orders up to 2 l, so this is
    // the highest order asked for; with four places l may go up to 3.
    fm::irj_hydrog(n, l, 2 * l, static_cast<float>(v[3]), static_cast<float>(v[4]), ff, dff);
    const std::size_t e = static_cast<std::size_t>(v[2]) / 2;
    EXPECT_TRUE(close(ff[e], v[5], 1e-6, 1e-6)) << "hydrogen n " << n << " l " << l << " L " << v[2] << " Z " << v[3] << " Q " << v[4];
    EXPECT_TRUE(close(dff[e], v[6], 1e-5, 1e-6)) << "d/dZ, hydrogen n " << n << " l " << l << " L " << v[2] << " Q " << v[4];
    ++checked;
  }
  for (auto [it, end] = rows.equal_range("sp"); it != end; ++it) {
    const auto& v = it->second;  // n Zp Zs Q value d/dZp d/dZs
    std::array<float, 1> ff{};
    std::array<float, 2> dff{};
    fm::irj_sp(static_cast<int>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]), ff, dff);
    EXPECT_TRUE(close(ff[0], v[4], 1e-6, 1e-6)) << "sp n " << v[0] << " Zp " << v[1] << " Zs " << v[2] << " Q " << v[3];
    EXPECT_TRUE(close(dff[0], v[5], 1e-5, 1e-6)) << "d/dZp, sp n " << v[0] << " Q " << v[3];
    EXPECT_TRUE(close(dff[1], v[6], 1e-5, 1e-6)) << "d/dZs, sp n " << v[0] << " Q " << v[3];
    ++checked;
  }
  for (auto [it, end] = rows.equal_range("bessel"); it != end; ++it) {
    const auto& v = it->second;  // n l alpha Q value
    EXPECT_TRUE(close(fm::int_slater_bessel(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<float>(v[2]),
                                            static_cast<float>(v[3])),
                      v[4], 2e-6, 1e-9))
        << "J(" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3] << ")";
    ++checked;
  }
  // A missing key gives an empty range, and its loop passes without a check. The total makes an
  // empty or much shortened fixture fail.
  EXPECT_GT(checked, 500);
}

TEST_F(Radial, ClosedCasesOfTheBasicIntegral) {
  const float a = 2.3f, q = 1.7f;
  const double d = a * a + q * q;
  struct closed {
    int n, l;
    double want;
  };
  // With a = 2.3 and q = 1.7, d = 5.29 + 2.89 = 8.18, so the first three values are 1/8.18 =
  // 0.1222, 4.6/66.91 = 0.0687 and 3.4/66.91 = 0.0508. The last three rows lie outside n >= -1, 0
  // <= l <= n + 1, where the function is expected to return zero instead of an integral.
  const closed cases[] = {
      {-1, 0, 1.0 / d},
      {0, 0, 2.0 * a / (d * d)},
      {0, 1, 2.0 * q / (d * d)},       // l = n + 1: l! t^l / D
      {1, 3, 0.0},                     // l = n + 2
      {-2, 0, 0.0},                    // n < -1
      {2, -1, 0.0},                    // l < 0
  };
  for (const closed& c : cases)
    EXPECT_TRUE(close(fm::int_slater_bessel(c.n, c.l, a, q), c.want, 1e-6, 1e-9)) << "n " << c.n << " l " << c.l;
  // Both arguments zero make d = 0, the divisor of the closed forms above; the result has to be
  // zero and not infinity.
  EXPECT_EQ(fm::int_slater_bessel(0, 0, 0.0f, 0.0f), 0.0f);  // no exponent at Q = 0
  EXPECT_EQ(fm::fact(-3), 1.0);
  EXPECT_EQ(fm::fact(0), 1.0);
  // 12! is the largest factorial that fits 32 bits. Doubles hold 12! and 14! exactly, so the
  // comparisons can be exact.
  EXPECT_EQ(fm::fact(12), 479001600.0);
  EXPECT_EQ(fm::fact(14), 87178291200.0);  // beyond the 32-bit range
}

// Every normalised density integrates to 1: <j0>(0) = 1, also where the
// factorials leave the 32-bit range.
TEST_F(Radial, NormalisedDensitiesGiveOneAtTheOrigin) {
  std::array<float, 4> ff{}, dff{};
  for (int n = 1; n <= 9; ++n)
    for (int l = 0; l < n && l <= 3; ++l)
      for (float z : {0.7f, 2.9f, 8.0f}) {
        fm::irj_hydrog(n, l, 2 * l, z, 0.0f, ff, dff);
        EXPECT_NEAR(ff[0], 1.0, 2e-6) << "hydrogen n " << n << " l " << l << " Z " << z;
        // Spherical Bessel functions of order above zero vanish at the origin, so these must be
        // exactly zero and not just small.
        for (int e = 1; e <= l; ++e) EXPECT_EQ(ff[static_cast<std::size_t>(e)], 0.0f);
      }
  for (int n = 0; n <= 8; ++n) {
    fm::irj_slater(n, 0, 3.3f, 0.0f, ff, dff);
    EXPECT_NEAR(ff[0], 1.0, 1e-6) << "slater n " << n;
    EXPECT_NEAR(dff[0], 0.0, 1e-5) << "slater n " << n;  // the norm does not change with zeta
  }
  // R_20^2: C = 1, 1, 1/4 for k = 0, 1, 2 with alternating signs.
  fm::irj_hydrog(2, 0, 0, 1.0f, 0.0f, ff, dff);
  // The density is (r^2 - r^3 + r^4 / 4) e^-r / 2, whose integral is (2 - 6 + 6) / 2 = 1. Losing
  // the alternating sign would give 7.
  EXPECT_NEAR(ff[0], 1.0, 1e-6);
}

TEST_F(Radial, ResultsStayInsideTheirArrays) {
  constexpr float sentinel = -7.0f;
  std::array<float, 6> ff{}, dff{};
  auto reset = [&] {
    ff.fill(sentinel);
    dff.fill(sentinel);
  };
  struct extent_case {
    const char* what;
    std::size_t length;
    std::function<void(std::span<float>, std::span<float>)> call;
    // The count is the smaller of lmax / 2 + 1 and the length of the span: lmax 1 gives 1, lmax 6
    // in two places gives 2.
    std::size_t filled;  // non-zero values expected in the span
  };
  const extent_case cases[] = {
      {"slater lmax 2", 4, [](auto f, auto d) { fm::irj_slater(2, 2, 3.0f, 2.5f, f, d); }, 2},
      {"slater lmax 1", 4, [](auto f, auto d) { fm::irj_slater(2, 1, 3.0f, 2.5f, f, d); }, 1},
      {"slater lmax 6, two places", 2, [](auto f, auto d) { fm::irj_slater(3, 6, 3.0f, 2.5f, f, d); }, 2},
      {"hydrogen lmax 6, three places", 3, [](auto f, auto d) { fm::irj_hydrog(5, 3, 6, 4.0f, 2.5f, f, d); }, 3},
  };
  for (const extent_case& c : cases) {
    reset();
    c.call(std::span<float>(ff.data(), c.length), std::span<float>(dff.data(), c.length));
    // Places in the span beyond the highest order must be zeroed, not left at the sentinel. Those
    // past the span must keep it, which shows that the span length and not lmax bounds the
    // writing.
    for (std::size_t k = 0; k < c.length; ++k) EXPECT_EQ(ff[k] != 0.0f, k < c.filled) << c.what << " element " << k;
    for (std::size_t k = c.length; k < ff.size(); ++k) {
      EXPECT_EQ(ff[k], sentinel) << c.what;
      EXPECT_EQ(dff[k], sentinel) << c.what;
    }
  }
}

// The tabulated expansions of the library's magnetic form factors against
// python3-periodictable; an ff of two places takes <j0>, <j2> only.
TEST_F(Radial, TabulatedIntegralsAgreeWithPeriodictable) {
  namespace sct = scattering_chemical_tables;
  sct::set_magnetic_form();
  const std::map<int, std::string> ions = {{263, "MFE3"}, {282, "MNI2"}, {673, "MHO3"}, {603, "MND3"}};
  int species = 0;
  std::map<int, int> species_of;
  for (const auto& [key, symbol] : ions) {
    int e = 0;
    for (int i = 1; i <= sct::magnetic_form_entries && e == 0; ++i)
      if (sct::Magnetic_Form(i).symb == symbol) e = i;
    ASSERT_NE(e, 0) << symbol;
    // Species are numbered from 1 in the order of the map, which sorts by key: 263, 282, 603 and
    // 673 become 1 to 4, whatever the order in the list above.
    look_scatt::fill_magnetic(rs.pattern[1].species(++species), e);
    species_of[key] = species;
  }
  for (auto [it, end] = rows.equal_range("itb"); it != end; ++it) {
    const auto& v = it->second;  // key s2 j0 j2 j4 j6
    std::array<float, 4> ff{}, dff{};
    // Tabulated integrals have no parameter to differentiate by, yet dff has to be cleared; the 9
    // shows whether it was.
    dff.fill(9.0f);
    fm::irj_itb(1, species_of.at(static_cast<int>(v[0])), static_cast<float>(v[1]), ff, dff);
    for (std::size_t t = 0; t < 4; ++t) {
      EXPECT_TRUE(close(ff[t], v[2 + t], 1e-5, 2e-6)) << ions.at(static_cast<int>(v[0])) << " s2 " << v[1] << " <j" << 2 * t << ">";
      EXPECT_EQ(dff[t], 0.0f);
    }
    std::array<float, 3> two{-7.0f, -7.0f, -7.0f};
    std::array<float, 2> d2{};
    fm::irj_itb(1, species_of.at(static_cast<int>(v[0])), static_cast<float>(v[1]), std::span<float>(two.data(), 2), d2);
    EXPECT_EQ(two[0], ff[0]);
    EXPECT_EQ(two[1], ff[1]);
    EXPECT_EQ(two[2], -7.0f);
  }
  std::array<float, 4> ff{}, dff{};
  fm::irj_itb(1, 17, 0.1f, ff, dff);  // no such species
  EXPECT_EQ(ff[0], 0.0f);
}

TEST_F(Radial, InvalidHydrogenLikeFunctionsStopTheRun) {
  struct stop_case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  std::array<float, 2> ff{}, dff{};
  // A shell n needs l < n, so n = 1 has no p function: that rules out the first case and the s-p
  // integral for n = 1. The charge has to be strictly positive.
  const stop_case cases[] = {
      {"n = 1, l = 1", [&] { fm::irj_hydrog(1, 1, 2, 3.0f, 1.0f, ff, dff); }, "Invalid n in hydrogen-like radial function"},
      {"Zeff 0", [&] { fm::irj_hydrog(3, 2, 4, 0.0f, 1.0f, ff, dff); }, "Zeff smaller or equal zero in hydrogen-like radial function"},
      {"sp n = 1", [&] { fm::irj_sp(1, 2.0f, 2.0f, 1.0f, ff, dff); }, "Invalid n in hydrogen-like radial function"},
      {"sp Zs < 0", [&] { fm::irj_sp(3, 2.0f, -1.0f, 1.0f, ff, dff); }, "Zeff smaller or equal zero in hydrogen-like radial function"},
  };
  for (const stop_case& c : cases) {
    // A new capture in each turn keeps the messages of earlier cases out of the text searched.
    fortio::capture_output console;
    // The 5 makes the clearing visible even though the call throws.
    ff.fill(5.0f);
    EXPECT_THROW(c.call(), pravon_inout::program_stop) << c.what;
    EXPECT_NE(console.text().find(c.message), std::string::npos) << c.what << ": " << console.text();
    EXPECT_EQ(ff[0], 0.0f) << c.what << ": the results are cleared first";
  }
}

// A zero exponent gives zero integrals and derivatives, said once in the
// listing.
TEST_F(Radial, ZeroSlaterExponentGivesZeroOnce) {
  fortio::capture_output listing(7);
  std::array<float, 2> ff{}, dff{};
  for (float q : {0.0f, 2.0f}) {
    fm::irj_slater(2, 2, 0.0f, q, ff, dff);
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(ff[k], 0.0f);
      EXPECT_EQ(dff[k], 0.0f);
    }
  }
  const std::string text = listing.text();
  EXPECT_NE(text.find("Slater exponent equal to zero"), std::string::npos) << text;
  // Equal first and last positions mean a single occurrence. The check before it is needed, since
  // two failed searches would also compare equal.
  EXPECT_EQ(text.find("Slater exponent equal to zero"), text.rfind("Slater exponent equal to zero")) << text;
}

}  // namespace
