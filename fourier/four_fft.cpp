// four_fft: Fourier coefficients, their expansion over the space group and
// the transform to the map.
#include "four_fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "four_parametros.h"
#include "TSLB_fft.h"
#include "TSLB_io_mess.h"
#include "TSLB_maps.h"
#include "TSLB_math_gen.h"

namespace four_fft {

using namespace four_parametros;

namespace {
constexpr double two_pi = 6.283185307179586476925286766559;
}

// C++ division truncates towards zero, so a negative i with a remainder needs a quotient one
// lower: lmod(-3, 8) has q = 0 - 1 = -1 and gives 5, while lmod(-8, 8) has no remainder, q = -1,
// and gives 0. n must be positive.
int lmod(int i, int n) {
  if (i >= 0 && i < n) return i;
  const int q = i / n - ((i % n) < 0 ? 1 : 0);  // floor(i/n)
  return i - n * q;
}

// Stores each result in the reflection itself, where do_fft picks it up. Phases are in degrees.
// The squared types 4 and 5 leave the imaginary part at zero, and a type outside 1 to 6 leaves
// both parts zero.
void init_load_fft(fourier_state& fs) {
  for (reflection_type& r : fs.reflections) {
    const float c = math_gen::cosd_sp(phase(r));
    const float s = math_gen::sind_sp(phase(r));
    float re = 0.0f, im = 0.0f;
    switch (fs.synthesis_type) {
      case 1:
        re = r.fo * weight(r) * c;
        im = r.fo * weight(r) * s;
        break;
      case 2:
        re = r.fc * weight(r) * c;
        im = r.fc * weight(r) * s;
        break;
      case 3:
        re = (r.fo - r.fc) * c;
        im = (r.fo - r.fc) * s;
        break;
      case 4: re = r.fo * r.fo; break;
      case 5: re = r.fc * r.fc; break;
      case 6:
        re = part_a(r);
        im = part_b(r);
        break;
      default: break;
    }
    coef_re(r) = re;
    coef_im(r) = im;
  }
}

void do_fft(fourier_state& fs) {
  fs.err = false;
  const int nx = fs.grid[0], ny = fs.grid[1], nz = fs.grid[2];
  fs.map_box = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  fs.map_step = {1.0f / static_cast<float>(nx), 1.0f / static_cast<float>(ny), 1.0f / static_cast<float>(nz)};
  fs.reflections_used = 0;
  init_load_fft(fs);
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
  // Swapping with an empty vector gives back the previous map's storage before the new block is
  // requested, so the two are not held together.
  std::vector<float>().swap(fs.rho);
  try {
    fs.rho.assign(n, 0.0f);
  } catch (const std::bad_alloc&) {
    io_messages::error_message("Allocating memory for RHO array", lun_out);
    fs.err = true;
    return;
  }
  // The work grid from calloc: a large block comes as pages the system has
  // zeroed already, so only the pages the transform writes are ever touched.
  struct release {
    // Memory from calloc must go back through free, not delete[].
    void operator()(fft_harm::complex_sp* p) const { std::free(p); }
  };
  const std::unique_ptr<fft_harm::complex_sp[], release> work(
      static_cast<fft_harm::complex_sp*>(std::calloc(n, sizeof(fft_harm::complex_sp))));
  // calloc reports failure with a null pointer, so the catch above does not cover it. On this
  // return rho is already allocated and all zero, and the statistics are not updated.
  if (!work) {
    io_messages::error_message("Allocating memory for Re[RHO]", lun_out);
    fs.err = true;
    return;
  }
  const std::span<fft_harm::complex_sp> aa(work.get(), n);
  const float volume = fs.cell.cell_vol;
  const auto& sg = fs.spacegroup;
  const int M = std::min(sg.multiplicity, crystallographic_symmetry::max_operators);
  const bool patterson = fs.synthesis_type == 4 || fs.synthesis_type == 5;
  std::vector<char> filled(static_cast<std::size_t>(nz), 0);  // the planes of l that get a coefficient
  for (const reflection_type& r : fs.reflections) {
    // Written as the negation of the accepted range, so a NaN in s, sfo or fo also drops the
    // reflection. With nsig 2 and sfo 5, fo must be at least 10.
    if (!(fs.smin <= r.s && r.s <= fs.smax && fs.nsig * r.sfo <= r.fo)) continue;
    ++fs.reflections_used;
    const float cre = coef_re(r) / volume, cim = coef_im(r) / volume;
    const int h = r.h[0], k = r.h[1], l = r.h[2];
    for (int j = 0; j < M; ++j) {
      const auto& op = sg.operators[static_cast<std::size_t>(j)];
      // The index is a row vector multiplied from the left, hR: a twofold axis along z, with
      // diagonal (-1, -1, 1), takes (1, 2, 3) to (-1, -2, 3).
      int hp = h * op.rot[0][0] + k * op.rot[1][0] + l * op.rot[2][0];
      int kp = h * op.rot[0][1] + k * op.rot[1][1] + l * op.rot[2][1];
      int lp = h * op.rot[0][2] + k * op.rot[1][2] + l * op.rot[2][2];
      // |F(hR)|^2 = |F(h)|^2: the Patterson coefficients take no phase shift.
      const float th = patterson ? 0.0f
                                 : op.tr[0] * static_cast<float>(h) + op.tr[1] * static_cast<float>(k) +
                                       op.tr[2] * static_cast<float>(l);
      // The shift uses the original index, not the rotated one. A translation of 1/2 along z with
      // l = 1 gives th = 0.5 and psi = -pi, which changes the sign of both parts.
      const double psi = -two_pi * static_cast<double>(th);
      const float cp = static_cast<float>(std::cos(psi)), sp = static_cast<float>(std::sin(psi));
      float re = cre * cp - cim * sp;
      float im = cre * sp + cim * cp;
      // Only one of each pair h and -h is stored. The map is real, so F(-h) is the conjugate of
      // F(h): (-1, 2, 0) becomes (1, -2, 0) with the sign of im changed.
      if (lp < 0 || (lp == 0 && hp < 0) || (lp == 0 && hp == 0 && kp < 0)) {
        hp = -hp;
        kp = -kp;
        lp = -lp;
        im = -im;
      }
      const std::size_t plane = static_cast<std::size_t>(lmod(lp, nz));
      const std::size_t idx = static_cast<std::size_t>(lmod(hp, nx)) +
                              static_cast<std::size_t>(nx) * (static_cast<std::size_t>(lmod(kp, ny)) +
                                                              static_cast<std::size_t>(ny) * plane);
      // Assigned, not added: operators that send a reflection to the same point would otherwise
      // count it several times. h runs fastest and l slowest, so on an 8x8x8 grid (1, -2, 0) lands
      // at 1 + 8 * 6 = 49.
      aa[idx] = fft_harm::complex_sp(re, im);
      filled[plane] = 1;
    }
  }
  int iferr = 0;
  fft_harm::hfft_real(aa, fs.grid, fs.rho, iferr, filled);
  if (iferr != 0)  // a refused grid: the coefficients stand, as the transform left them
    for (std::size_t p = 0; p < n; ++p) fs.rho[p] = aa[p].real();
  const float fn = static_cast<float>(n);
  // f000 is added after the factor n and before the scale, so only the scale acts on it. The
  // statistics below are taken from these final values.
  for (std::size_t p = 0; p < n; ++p) fs.rho[p] = (fn * fs.rho[p] + fs.f000) * fs.scale;
  maps_calculations::statistic_map(fs.rho, fs.grid, fs.rho_max, fs.rho_min, fs.rho_average, fs.rho_sigma);
}

}  // namespace four_fft
