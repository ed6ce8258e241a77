// tof_profiles: time-of-flight peak shapes and the special functions they
// are built from.
//
// All shapes are evaluated at a distance dt from the peak on the
// time-of-flight axis; the rates alfa and beta are in inverse units of that
// axis, widths in its units.  The shapes work in double precision and return
// single precision.  An optional derivative record is a pointer: nullptr
// means that no derivatives are computed.  The module keeps no error state.
// Nothing here is re-entrant.
#ifndef TSLB_PROFILE_TOF_H
#define TSLB_PROFILE_TOF_H

#include <cmath>
#include <complex>
#include <span>

namespace tof_profiles {

// When true, the two pseudo-Voigt shapes include their Lorentzian component.
extern bool tof_lorentzian_on;

// Derivatives of a shape value; a shape writes only the fields it has.
struct deriv_tof_type {
  float alfa = 0.0f;   // 1: first exponential rate
  float beta = 0.0f;   // 2: second exponential rate
  float dt = 0.0f;     // 3: distance from the peak
  float sigma = 0.0f;  // 4: Gaussian variance sigma^2
  float gamma = 0.0f;  // 5: FWHM of the Gaussian or of the pseudo-Voigt
  float eta = 0.0f;    // 6: Lorentzian fraction
  float kappa = 0.0f;  // 7: Ikeda-Carpenter moderator parameter
};

namespace detail {
// Whether the values of a peak take e^z E1 in 256-bit vectors, and (where the
// processor has AVX2) their Gaussian terms and exp_shapes four lanes at a time
// (set at start from the processor; the same values either way, and the tests
// take both).
extern bool rows_in_avx;

// Whether the Taylor sums of e^z E1 take the processor's fused multiply-adds
// (set at start from the processor), else the library's std::fma: the same
// values either way, and the tests take both.
extern bool sums_in_fma;

// Chebyshev-fitted rational approximation of erfc for x >= 0 (fractional
// error below 1.2e-7), in the precision of T.
template <typename T>
inline T erfc_abs(T ax) {
  const T t = T(1) / (T(1) + T(0.5) * ax);
  const T p =
      T(1.00002368) +
      t * (T(0.37409196) +
           t * (T(0.09678418) +
                t * (T(-0.18628806) +
                     t * (T(0.27886807) +
                          t * (T(-1.13520398) +
                               t * (T(1.48851587) + t * (T(-0.82215223) + t * T(0.17087277))))))));
  const T expo = -ax * ax - T(1.26551223) + t * p;
  return t * T(std::exp(expo));
}

// e^x[j] into e[j] (as many) as the shapes take it in their exponential
// terms, four points side by side (with rows_in_avx, where the processor has
// AVX2), then two, as the values of a peak take them (a point alone gives the
// same): within about 0.51 units in the last place (to one unit of the
// spacing where the result is subnormal).
void exp_shapes(std::span<const double> x, std::span<double> e);

// e^z E1 at p into fp and at q into fq, each what expi_e1 gives to the bit
// (as the shapes take the two exponential rates of a point).
void expi_e1_pair(std::complex<double> p, std::complex<double> q, std::complex<double>& fp,
                  std::complex<double>& fq);

// The sums of the two Gaussian terms e^u erfc(y) of a Jorgensen-Von Dreele
// shape at the distances dt[j] of one peak, into sum[j] (as many), as its
// values take them: each the sum of the terms of the point form to the bit.
void jorgensen_gauss_sums(std::span<const float> dt, float alfa, float beta, float gamma, std::span<double> sum);

}  // namespace detail

// Complementary error function, single and double precision.
inline float erfcc(float x) {
  const float e = detail::erfc_abs<float>(std::fabs(x));
  return x < 0.0f ? 2.0f - e : e;
}
inline double derfcc(double x) {
  const double e = detail::erfc_abs<double>(std::fabs(x));
  return x < 0.0 ? 2.0 - e : e;
}
// Derivative of erfc: -(2/sqrt(pi)) exp(-x^2).
inline float erfccp(float x) { return -1.12837923f * std::exp(-x * x); }
inline double derfccp(double x) { return -1.1283791670959999 * std::exp(-x * x); }

// e^z E1(z) for a complex argument; (1e300, 0) at z = 0.
std::complex<double> expi_e1(std::complex<double> z);

// Back-to-back exponentials convolved with a Gaussian of variance sigma2.
// Writes derivative fields 1-5.
void tof_jorgensen(float dt, float alfa, float beta, float sigma2, float& value,
                   deriv_tof_type* deriv = nullptr);

// Back-to-back exponentials convolved with a pseudo-Voigt of FWHM gamma and
// Lorentzian fraction eta.  Writes derivative fields 1-6.
void tof_jorgensen_vondreele(float dt, float alfa, float beta, float gamma, float eta,
                             float& value, deriv_tof_type* deriv = nullptr);

// The same with the two values of e^z E1 that it takes with the Lorentzian
// part given, fp at p = (alfa dt, alfa gamma / 2) and fq at q = (-beta dt,
// beta gamma / 2), each as expi_e1 gives it (in double precision from the
// arguments in single precision): then the same value and derivatives.
void tof_jorgensen_vondreele(float dt, float alfa, float beta, float gamma, float eta, std::complex<double> fp,
                             std::complex<double> fq, float& value, deriv_tof_type* deriv = nullptr);

// What the Jorgensen-Von Dreele shape takes at a point besides its
// arguments: e^u erfc(y) of its two exponential terms with their
// derivatives, and e^z E1 at p and q (zero without the Lorentzian part).
struct jvd_point_terms {
  double tu = 0.0, dtu = 0.0, tv = 0.0, dtv = 0.0;
  std::complex<double> fp, fq;
};

// Those terms at the distances dt[j] of one peak, into out[j] (as many),
// each as the point form makes it (the Lorentzian part as
// tof_lorentzian_on is now).
void tof_jorgensen_vondreele_terms(std::span<const float> dt, float alfa, float beta, float gamma,
                                   std::span<jvd_point_terms> out);

// The shape from the terms of its point: the value and derivatives of the
// point form.
void tof_jorgensen_vondreele(float dt, float alfa, float beta, float gamma, float eta, const jvd_point_terms& t,
                             float& value, deriv_tof_type* deriv = nullptr);

// e^z E1 at z_j = (x[j], y), the points of one row, into out[j] (as many):
// each what expi_e1 gives to the bit.
void expi_e1_row(std::span<const double> x, double y, std::span<std::complex<double>> out);

// The values of tof_jorgensen_vondreele without derivatives at the
// distances dt[j] of one peak, into value[j] (as many): each the value of
// the point form to the bit.
void tof_jorgensen_vondreele_values(std::span<const float> dt, float alfa, float beta, float gamma, float eta,
                                    std::span<float> value);

// Ikeda-Carpenter moderator pulse convolved with a pseudo-Voigt; d is the
// d-spacing and f a factor of the pattern (wavelength f*d).  The caller keeps
// 0.95*alfa, alfa and 1.05*alfa different from beta.  Writes all seven fields.
void tof_carpenter(float dt, float d, float alfa, float beta, float gamma, float eta, float kappa,
                   float f, float& value, deriv_tof_type* deriv = nullptr);

// The values of tof_carpenter without derivatives at the distances dt[j] of
// one peak, into value[j] (as many): each the value of the point form to the
// bit.
void tof_carpenter_values(std::span<const float> dt, float d, float alfa, float beta, float gamma, float eta,
                          float kappa, float f, std::span<float> value);

}  // namespace tof_profiles

#endif
