// four_peaks: the peak step of the Fourier program: the search of the map's
// highest maxima, their site occupancies and the peaks file.
#pragma once

namespace four_parametros {
struct fourier_state;
}  // namespace four_parametros

namespace four_peaks {

void searching_peaks(four_parametros::fourier_state& fs);

}  // namespace four_peaks
