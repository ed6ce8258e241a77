// four_peaks: the peak step of the Fourier program: the search of the map's
// highest maxima, their site occupancies and the peaks file.
#pragma once

namespace four_peaks {

void searching_peaks();

}  // namespace four_peaks
