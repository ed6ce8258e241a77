// four_info: the listing of the Fourier program: the banner, the sections of
// the run, the FFT section, the peak table and the final summary.
#pragma once

#include <optional>

#include "TSLB_atom_mod.h"

namespace four_parametros {
struct fourier_state;
}  // namespace four_parametros

namespace four_info {

// Banner and final summary; the terminal (through the host) when no unit is
// given.
void print_header(std::optional<int> lun = std::nullopt);
void print_final(four_parametros::fourier_state& fs, std::optional<int> lun = std::nullopt);
// The body of the listing, to the listing's unit.
void print_info(four_parametros::fourier_state& fs, int lun);
// The FFT section and the peak table (the whole peaks file).
void write_fft_info(four_parametros::fourier_state& fs, int lun);
void write_peaks_info(four_parametros::fourier_state& fs, int lun);
// The atoms merged with the peaks found, as the distance section prints them
// and the binary map file stores them.
void merged_atoms_peaks(four_parametros::fourier_state& fs, atom_module::atom_list_type& merged);

}  // namespace four_info
