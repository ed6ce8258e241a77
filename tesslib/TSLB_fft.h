// Tesslib module fft_harm: discrete Fourier transforms in single precision.
//
//   * hfft: the in-place three-dimensional transform of the map programs;
//   * sfft / f_fft: the one-dimensional split-radix transform, in place or as
//     a function;
//   * convol / convol_peaks: the convolution of two model functions sampled
//     on a grid, through sfft.
//
// Conventions of this module
// - Complex values are std::complex<float> (two 32-bit reals, real part
//   first). A three-dimensional array of Nx x Ny x Nz values is contiguous
//   with its first index fastest: element (j1, j2, j3), counted from 0, is
//   a[j1 + Nx*(j2 + Ny*j3)].
// - Sign conventions (they differ between the two kernels):
//     hfft forward (+1, +2):  A(k) <- sum_j A(j) exp(+2 pi i k.j/N), unscaled;
//     hfft inverse (-1, -2):  A(j) <- (1/N) sum_k A(k) exp(-2 pi i k.j/N);
//     sfft forward:           A(k) <- sum_j A(j) exp(-2 pi i k j/L), unscaled;
//     sfft "INV":             A(j) <- (1/L) sum_k A(k) exp(+2 pi i k j/L).
// - Optional arguments: the mode text is a std::optional, the error code of
//   sfft a pointer (nullptr when absent).
// - No routine keeps state between calls; all work arrays are local.
#pragma once

#include <array>
#include <complex>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace fft_harm {

using complex_sp = std::complex<float>;

// Three-dimensional transform in place. dims = (Nx, Ny, Nz), each 2^m with
// 3 <= m <= 20 (8 .. 1048576), and a.size() = Nx*Ny*Nz. inv: 0 checks the
// sizes only, a positive code is the forward and a negative code the inverse
// transform. iferr: 0 on success, 1 for a bad size (a left unchanged).
// filled, when given, holds one flag per plane of the third axis (Nz of
// them): a plane whose flag is 0 is all zero, so the caller says what the
// transform would otherwise find by reading it. Results are the same with
// or without the flags.
void hfft(std::span<complex_sp> a, const std::array<int, 3>& dims, int inv, int& iferr,
          std::span<const char> filled = {});

// The inverse transform of hfft (inv < 0) when only the real parts of the
// result are wanted: they go to re (as many values as a, the same places),
// bit for bit the real parts hfft leaves in a, and a is left as work space
// of no defined content. A large a that the caller got zeroed from the
// system (calloc) is then touched only in its filled planes. iferr as hfft's,
// and 1 when re and a differ in size.
void hfft_real(std::span<complex_sp> a, const std::array<int, 3>& dims, std::span<float> re, int& iferr,
               std::span<const char> filled = {});

// One-dimensional transform in place; the length is 2^m with 1 <= m <= 20.
// Mode "INV" (exactly, trailing blanks aside) is the inverse transform, any
// other mode or none the forward one. A bad length leaves the array unchanged
// and sets the error code (when given) to 1; otherwise it is set to 0.
void sfft(std::span<complex_sp> a, std::optional<std::string_view> mode = std::nullopt,
          int* iferr = nullptr);

// The transform of a as sfft defines it, in a new array; a is not changed.
// A bad length gives an unchanged copy of a.
std::vector<complex_sp> f_fft(std::span<const complex_sp> a,
                              std::optional<std::string_view> mode = std::nullopt);

// The sampling of convol: np points from low to high, both included.
struct sampling_interval {
  int np = 0;
  float low = 0.0f;
  float high = 0.0f;
};

// A model function f(x, p) of an abscissa and a parameter vector.
using model_function = std::function<float(float, std::span<const float>)>;

// The convolution of f(., pf) and g(., pg) at the np abscissae of the
// interval, normalised to unit area. np must be a power of two from 2 to
// 1048576; any other np gives an empty result.
std::vector<float> convol(const model_function& f, std::span<const float> pf,
                          const model_function& g, std::span<const float> pg,
                          const sampling_interval& interval);

// The convolution of two peak functions on the window -wd*pf(1) .. +wd*pf(1)
// (pf[0] being the first function's width), at np equally spaced abscissae,
// normalised to unit area. It is computed on the smallest power of two P >= np
// and resampled linearly when P != np. np outside 1 .. 1048576, or an empty
// pf, gives an empty result.
std::vector<float> convol_peaks(const model_function& f, std::span<const float> pf,
                                const model_function& g, std::span<const float> pg, float wd,
                                int np);

}  // namespace fft_harm
