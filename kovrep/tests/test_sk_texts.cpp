// The symbolic Fourier coefficients: the text Sk(i) of an atom built from
// the basis vectors and the real constants, the factoring of a common
// constant and the joining of the real and imaginary parts, and the two
// counting helpers. Each text, evaluated with its constants, gives back
// the basis vectors.
#include <gtest/gtest.h>

#include <cmath>

#include "TSLB_math_gen.h"
#include "fortio.h"
#include "kovrep_output_reader.h"
#include "mod_kovrep.h"

namespace {

namespace mk = mod_kovrep;
using kovrep_test::cplx;

const double s3 = std::sqrt(3.0) / 2.0;
const cplx i1(0.0, 1.0);

struct sk_row {
  std::string name;
  int atom;
  mk::basis_vectors basis;  // components of the atoms 1, 2, ...
  std::vector<double> constants;
  std::string text;         // after the seven leading blanks
};

TEST(SkTexts, ExpressionsOfOneAtom) {
  const sk_row rows[] = {
      {"real unit vectors", 1, {{1, 0, 0}, {0, 1, 0}}, {}, "Sk(1): (u,v,0)"},
      {"a phase factor", 1, {{0.5 + s3 * i1, 0.5 + s3 * i1, 0}}, {0.5, s3},
       "Sk(1): (r0+i.r1).(u,u,0) = (u,u,0) . exp{ 2.pi.i. 0.1666667}"},
      {"a negative phase", 1, {{0.5 - s3 * i1, 0, 0}}, {0.5, s3},
       "Sk(1): (r0-i.r1).(u,0,0) = (u,0,0) . exp{-2.pi.i. 0.1666667}"},
      {"imaginary only", 2, {{1, 0, 0, 0, i1, 0}}, {}, "Sk(2): i.(0,u,0)"},
      {"real and imaginary parts", 1, {{1, i1, 0}}, {}, "Sk(1): (u,0,0)+i.(0,u,0)"},
      {"a constant factored in the real part only", 1, {{0.5 + i1, 0, 0}, {0, 0.5 + i1, 0}}, {0.5},
       "Sk(1): r0.(u,v,0)+i.(u,v,0)"},
      {"digits of integral coefficients", 1, {{-1, 2, 12}}, {}, "Sk(1): (-u,2u,*u)"},
      {"several vectors in a component", 1, {{1, 0, 0}, {-2, 1, 0}, {0, 0, 1}}, {}, "Sk(1): (u-2v,v,w)"},
      {"a constant in some terms only", 1, {{1, 0.5, 0}, {0, 1, 0}}, {0.5}, "Sk(1): (u,r0.u+v,0)"},
      {"a constant in every term", 1, {{0.5, -0.5, 0}, {0, 0, 0.5}}, {0.5}, "Sk(1): r0.(u,-u,v)"},
      {"a value that is no integer after scaling", 1, {{1.5, 1, 0}}, {1.5}, "Sk(1): (r0.u,u,0)"},
      {"nothing on the atom", 2, {{1, 0, 0, 0, 0, 0}}, {}, "Sk(2):"},
  };
  math_gen::set_epsg(mk::analysis_tolerance);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string x = mk::sk_expression(r.atom, r.basis, r.constants);
    EXPECT_EQ(fortio::trim(x), r.text);
    // Evaluated, the text gives the components of every vector on the atom
    // (an asterisk stands for a coefficient too wide for its digit).
    if (r.text.size() <= 7 || r.text.find('*') != std::string::npos) continue;
    std::map<std::string, double> named;
    for (std::size_t k = 0; k < r.constants.size(); ++k) named[mk::constant_name(static_cast<int>(k))] = r.constants[k];
    const kovrep_test::sk_value value(r.text.substr(7), named);
    ASSERT_TRUE(value.ok());
    for (std::size_t b = 0; b < r.basis.size(); ++b) {
      const auto v = value.of(mk::coefficient_letters[b]);
      for (int c = 0; c < 3; ++c)
        EXPECT_LT(std::abs(v[c] - r.basis[b][static_cast<std::size_t>(3 * (r.atom - 1) + c)]), 1e-6)
            << "vector " << b + 1 << " component " << c + 1;
    }
  }
}

TEST(SkTexts, FactoringAndJoiningRules) {
  struct fact_row {
    std::string t1, t2, t3, expected;
  };
  const fact_row facts[] = {
      {" r0.u", "-r0.v", "0", "r0.(u,-v,0)"},
      {" r0.u-r0.v", " r0.w", "0", "r0.(u-v,w,0)"},
      {" r0.u+v", " r0.w", "0", "( r0.u+v, r0.w,0)"},  // v has no r0
      {" r0.u", " r1.v", "0", "( r0.u, r1.v,0)"},       // only the first constant is tried
      {" u", " v", "0", "( u, v,0)"},
  };
  for (const auto& f : facts) EXPECT_EQ(mk::common_fact(f.t1, f.t2, f.t3), f.expected) << f.t1 << "|" << f.t2;

  struct join_row {
    std::string re, im, expected;
  };
  const join_row joins[] = {
      {"Sk(1):r0.(u,u,0)", "+ir1.(u,u,0)", "Sk(1): (r0+i.r1).(u,u,0)"},
      {"Sk(1):r0.(u,0,0)", "+ir1.(-u,0,0)", "Sk(1): (r0-i.r1).(u,0,0)"},
      {"Sk(1):r0.(u,v,0)", "+i(u,v,0)", "Sk(1):r0.(u,v,0)+i(u,v,0)"},      // one constant only
      {"Sk(1):r0.(u,v,0)", "+ir1.(u,w,0)", "Sk(1):r0.(u,v,0)+ir1.(u,w,0)"},  // other vectors
      {"Sk(1):r0.(u+v,0,0)", "+ir1.(-u-v,0,0)", "Sk(1):r0.(u+v,0,0)+ir1.(-u-v,0,0)"},  // sums never negated
  };
  for (const auto& j : joins) EXPECT_EQ(mk::phase_fact(j.re, j.im), j.expected) << j.re << j.im;

  std::vector<int> at;
  EXPECT_EQ(mk::rep_char("r0.u-r0.v", "r0", &at), 2);
  EXPECT_EQ(at, (std::vector<int>{1, 6}));
  EXPECT_EQ(mk::rep_char("aaa  ", "aa ", &at), 2);  // overlaps count, trailing blanks do not
  EXPECT_EQ(mk::plus_minus_sep("-u+v-w", &at), 3);
  EXPECT_EQ(at, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(mk::plus_minus_sep("u", &at), 0);
  EXPECT_TRUE(at.empty());
}

}  // namespace
