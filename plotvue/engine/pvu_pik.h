// pvu_pik - the written form of the peak-fit input files (".pik" start files saved from
// the fit-parameter dialogs, and the ".new" files a fit writes with its refined values),
// constant wavelength and time of flight.  One block per record; the readers of the fits
// take any spacing, these writers give the one layout the program writes.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pvu_pik {

// ---- constant wavelength

struct cw_background {
  float x = 0, value = 0;
  int code = 0;
};
struct cw_peak {
  float position = 0, intensity = 0, fwhm_shift = 0, eta_shift = 0;
  std::array<int, 4> codes{};
};
struct cw_block {
  std::string title;  // the whole title line
  float ang_init = 0, ang_fin = 0;
  int ncyc = 0, inte = 0, inst = 0, jobt = 0, cont = 0, weight = 0, corr = 0;
  bool constr = false;
  float percent = 0;  // written rounded to an integer (halves away from zero)
  bool irf = false;
  float lambda1 = 0, lambda2 = 0;
  // Kalpha2/Kalpha1 ratio, S_L, D_L, U, V, W, Z, Eta0, X: values and refinement codes.
  std::array<float, 9> global{};
  std::array<int, 9> global_code{};
  std::vector<cw_background> background;  // Nbac = its size
  std::vector<cw_peak> peaks;             // Npeak = its size
  std::optional<float> chi2;              // the closing "!  Chi2 = " line of a fit's file
};

// ---- time of flight

struct tof_background {
  float tof = 0, value = 0;
  int code = 0;
};
struct tof_peak {
  // TOF position, intensity, shifts of sigma, alpha, beta and the mixing; six codes.
  std::array<float, 6> values{};
  std::array<int, 6> codes{};
};
struct tof_block {
  std::string title;
  float tof_init = 0, tof_fin = 0;
  int ncyc = 0, inst = 0, jobt = 0, cont = 0, weight = 0, corr = 0;
  bool constr = false;
  float percent = 0;
  float dtt = 0;  // the d-to-TOF coefficient
  // Global-Alpha, Global-Beta, Sig-2, Sig-1, Sig-0, Global-Eta: values and codes.
  std::array<float, 6> global{};
  std::array<int, 6> global_code{};
  std::vector<tof_background> background;
  std::vector<tof_peak> peaks;
};

// The text of one block, each line ended by '\n'.
std::string cw_text(const cw_block& b);
std::string tof_text(const tof_block& b);

// Writes the blocks as one file (replacing it) through the safe writer; a failure shows
// its message and returns false.
bool write_cw_file(const std::filesystem::path& file, const std::vector<cw_block>& blocks);
bool write_tof_file(const std::filesystem::path& file, const std::vector<tof_block>& blocks);

// The start values the fit-parameter dialogs have just accepted: what the dialog's save
// (save_as_peakmod_cwl_file, save_as_peakmod_tof_file) writes.
extern cw_block cw_start_values;
extern tof_block tof_start_values;

}  // namespace pvu_pik
