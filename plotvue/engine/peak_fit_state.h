// State of the constant-wavelength profile fitting that the shell touches: the parameter
// record vs (cleared by Reset) and the data format of the pattern to fit.
#pragma once

#include <array>
#include <string>

namespace cw_peak_fit {

inline constexpr int max_parameters = 500;

struct parameters_type {
  int np = 0;
  std::array<float, max_parameters> pv{}, spv{};
  std::array<int, max_parameters> code{};
  std::array<std::string, max_parameters> nampar{};
};

extern parameters_type vs;
extern int itype;

}  // namespace cw_peak_fit

namespace cw_peak_fit {

// Start state of the constant-wavelength fit that the automatic peak search prepares: the
// background points (n_ba of them at bac_pos), the fitted range ain..afin, the job type
// (1 Ka1/Ka2 doublets, 2 single peaks), the wavelengths and their ratio, the control flags.
inline constexpr int max_background_points = 100;
extern int n_ba;
extern std::array<float, max_background_points> bac_pos;
extern float ain, afin;
extern int jobtyp;
extern float rla1, rla2, rla;
extern int icont, inter;
// Number of peaks of the fit.
extern int npeakx;

}  // namespace cw_peak_fit
