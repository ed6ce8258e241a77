// four_fft: the map synthesis of the Fourier program. The reflection list
// becomes Fourier coefficients by the synthesis type, expanded over the
// operators of the space group into one half of reciprocal space, and the
// map rho is their inverse transform on the grid.
#pragma once

namespace four_parametros {
struct fourier_state;
}  // namespace four_parametros

namespace four_fft {

// The coefficient of every reflection by the synthesis type.
void init_load_fft(four_parametros::fourier_state& fs);
// The map and its statistics; err set on an allocation failure.
void do_fft(four_parametros::fourier_state& fs);
// i reduced into 0..n-1.
int lmod(int i, int n);

}  // namespace four_fft
