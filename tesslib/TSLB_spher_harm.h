// spherical_harmonics: associated Legendre functions, real spherical and
// cubic harmonics, spherical Bessel functions of the first kind and the
// Slater-type radial integral of multipole expansions.
//
// Real harmonics y(l, m, p): 0 <= m <= l, p > 0 the cosine type, p <= 0 the
// sine type; normalised to 1 over the sphere, with the Condon-Shortley phase.
// Angles are in degrees (theta from +z, phi from +x).  Optional arguments
// are pointers (nullptr when absent).  Nothing here is re-entrant.
#ifndef TSLB_SPHER_HARM_H
#define TSLB_SPHER_HARM_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace spherical_harmonics {

extern bool err_spher;
extern std::string err_spher_mess;  // 150 characters, blank after init
void init_err_spher();

// P_l^m(x) with the Condon-Shortley phase; 0 for m < 0, m > l or |x| > 1.
float plgndr(int32_t l, int32_t m, float x);

float real_spher_harm_ang(int32_t l, int32_t m, int32_t p, float theta, float phi);
// u must be a unit vector (within 3e-5 in its squared length), else 0.
float real_spher_harm_ucvec(int32_t l, int32_t m, int32_t p, const float u[3]);

// Cubic harmonics K(l, j): degrees 0-10 from angles, 0-20 from a unit
// vector; j = 1 selects the first of a degree with two, any other value the
// second.  Degrees without a cubic harmonic give 0.
float cubic_harm_ang(int32_t l, int32_t j, float theta, float phi);
float cubic_harm_ucvec(int32_t l, int32_t j, const float u[3]);

// Spherical Bessel functions j_k(x) and derivatives for k = 0..n into jn and
// djn (each indexed 0..n, at least n+1 long); nm is the highest order
// computed with significance.  Orders above nm are left untouched.  Arrays
// shorter than n+1 set err_spher and nm = -1, and nothing is written.
void sphjn(int32_t n, double x, int32_t& nm, std::span<double> jn, std::span<double> djn);
// Starting orders of the backward recurrence.
int32_t start1(double x, int32_t mp);
int32_t start2(double x, int32_t n, int32_t mp);
double envj(int32_t n, double x);

// Integral from 0 to infinity of r^(n+2) exp(-z r) j_l(k r) dr, for
// -1 <= n and 0 <= l <= n+1; 0 otherwise.
float int_slater_bessel(int32_t n, int32_t l, float z, float k);

// The cubic harmonics a cubic point group allows ("23", "m3", "432",
// "-43m", "m3m"): lj holds 2*ncoef integers, the pair (l, j) of harmonic k at
// lj[2(k-1)] and lj[2(k-1)+1] (11 pairs at most).  Lists them on *unit when
// unit is present and at least 1.  Sets err_spher for any other group.
void pikout_lj_cubic(std::string_view group, std::span<int32_t> lj, int32_t& ncoef,
                     const int32_t* unit = nullptr);

}  // namespace spherical_harmonics

#endif
