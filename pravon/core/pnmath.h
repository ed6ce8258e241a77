// pn_math: small numerical routines of the refinement engine: an interval
// test, spherical to crystallographic vector components, a symmetry operator
// and a change of setting applied to a position, and the low-pass Fourier
// smoothing of the filtered background with its two fast Fourier transforms.
//
// Arrays count from 1 as in the descriptions: data(1..n) is data[0..n-1] of
// the span. Reals are single precision; 3 x 3 matrices are rows m[i][j]
// (row i + 1, column j + 1).
#pragma once

#include <array>
#include <span>

namespace pn_math {

using rvec3 = std::array<float, 3>;
using rmat3 = std::array<std::array<float, 3>, 3>;

// low <= x <= high.
bool belong(float x, float low, float high);
// (v1 - v2 cos g / sin g, v2 / sin g, v3) with v the Cartesian vector of
// (rho, phi, theta); angles in degrees, 0 < gamma < 180.
void spherx_gam(float rho, float phi, float theta, float gamma, rvec3& out);
// M (s1 v1, s2 v2, s3 v3) with v as for spherx_gam.
void spherx_mat(float rho, float phi, float theta, const rmat3& m, const rvec3& s, rvec3& out);
// R x + n t.
void apsym(const rmat3& r, const rvec3& x, rvec3& out, const rvec3& t, int n);
// p := M^T (p - o).
void change_setting(const rmat3& m, const rvec3& o, rvec3& p);

// Smooths y(1..n) in place over a window of pts points. The padded length m
// (the smallest power of two, at least 2, not below n + 2 pts rounded) must
// not exceed mmax, the declared length of y; beyond it the run stops with
// "=> Too many points for Fourier filtering!". y(n + 1..m) is used as work.
void smooft(std::span<float> y, int n, float pts, int mmax);
// Real-data transform of data(1..n), n a power of two: sign +1 forward (zero
// and highest frequencies packed in data(1), data(2)), -1 inverse (not
// normalised: n/2 times the data).
void realft(std::span<float> data, int n, int sign);
// Complex transform of nn (re, im) pairs in place, exp(+2 pi i sign jk / nn),
// not normalised.
void four1(std::span<float> data, int nn, int sign);

}  // namespace pn_math

// The line-printer printouts of a pattern in the listing (unit 7; source
// pnmath_lp.cpp): the table of the observed and calculated profile and the
// character-graphics plot. Records follow the line-printer convention: "1"
// starts a page.
//
// The profile table (Ipr = 1): pages of four columns of 60 points. The
// pattern's background array is left as it is.
void lp_pattern(int pattern);
// The plot (Ppl = 1), one line per point; s_int and s_diff are the
// intensity and the difference per plot column (0 becomes 50 in the
// caller's variable).
void lp_plot(int pattern, int& s_int, int& s_diff);
