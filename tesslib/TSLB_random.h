// random_gener: random deviates of the common distributions, drawn from one
// process-wide uniform source.
//
// Conventions of this module:
//  - reals are float, integers int32_t, 64-bit reals double;
//  - "first" arguments: true computes the set-up values of a generator from
//    the current parameters and keeps them; false reuses the kept ones;
//  - results are the last (out) argument; a routine that rejects its
//    parameters sets err_random / err_random_mess and leaves the result
//    unchanged (random_chisq still doubles it);
//  - optional arguments are pointers (nullptr when absent).
//
// Nothing here is re-entrant: the uniform source and the kept set-up values
// are shared module state.
#ifndef TSLB_RANDOM_H
#define TSLB_RANDOM_H

#include <cstdint>
#include <span>
#include <string>

namespace random_gener {

// ---------------------------------------------------------------------------
// Module error pair
extern bool err_random;
extern std::string err_random_mess;  // 150 characters, blank after init
void init_err_random();

// ---------------------------------------------------------------------------
// The uniform source: a 32-bit Mersenne twister behind a seed of
// uniform_seed_size() integers.  Until a seed is installed it starts from a
// seed taken from the system's entropy source, so that runs differ.
float uniform_draw();                          // one draw in [0, 1)
void uniform_draw(float& a, float& b);         // a pair of draws
int32_t uniform_seed_size();                   // k, the seed length
void uniform_put_seed(std::span<const int32_t> seed);  // needs k values

// ---------------------------------------------------------------------------
// Generators
void random_normal(float& fn_val);
void random_exponential(float& fn_val);
void random_weibull(float a, float& fn_val);
void random_cauchy(float& fn_val);
void random_gamma(float s, bool first, float& fn_val);
void random_gamma1(float s, bool first, float& fn_val);
void random_gamma2(float s, bool first, float& fn_val);
void random_chisq(int32_t ndf, bool first, float& fn_val);
void random_beta(float aa, float bb, bool first, float& fn_val);
void random_t(int32_t m, float& fn_val);
// h(n) means; d(n(n+1)/2) upper triangle of the variance matrix by columns,
// (i,j), i<=j, at j(j-1)/2+i; f(n(n+1)/2) its lower Cholesky factor by
// columns, (i,j), j<=i, at (j-1)(2n-j)/2+i; x(n) the deviate.  Arrays
// shorter than that set the error pair and nothing is written.
void random_mvnorm(int32_t n, std::span<const float> h, std::span<const float> d,
                   std::span<float> f, bool first, std::span<float> x, int32_t& ier);
void random_inv_gauss(float h, float b, bool first, float& fn_val);
// Poisson count of mean mu: the product of uniforms below 30, Hoermann's
// transformed rejection (exact at every mean) from 30 on; a negative mu gives
// mu truncated toward zero.  Counts beyond the 32-bit range are clamped.
void random_poisson(float mu, int32_t& n);
void random_binomial1(int32_t n, float p, bool first, int32_t& ival);
void random_binomial2(int32_t n, float pp, bool first, int32_t& ival);
void random_neg_binomial(float sk, float p, int32_t& ival);
void random_von_mises(float k, bool first, float& fn_val);
// order must hold n values (else the error pair is set and nothing written).
void random_order(std::span<int32_t> order, int32_t n);
// Seeds the uniform source interactively: prompts on the console, reads k
// integers list-directed from in_unit (5 when absent) and lists them on
// out_unit (6 when absent).
void seed_random_number(const int32_t* in_unit = nullptr, const int32_t* out_unit = nullptr);

// ---------------------------------------------------------------------------
// Helpers used by the generators
void lngamma(double x, double& fn_val);  // ln|Gamma(x)|; 0 at non-positive integers
void bin_prob(int32_t n, float p, int32_t r, float& fn_val);
void integral(float a, float b, float& result, double dk);
void gg_f(int32_t kind, float& g);
void gpg_f(float mu, int32_t kind, int32_t mode, int32_t& n);
void gpp_f(float mu, int32_t& n);

}  // namespace random_gener

#endif
