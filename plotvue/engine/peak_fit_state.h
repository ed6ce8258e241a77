// State of the constant-wavelength profile fitting (the module of the pseudo-Voigt model,
// also reached as cw_diffraction_pv): the parameter vector vs (cleared by Reset), the fit
// conditions c, and the run data of the fit.
#pragma once

#include <array>
#include <string>

#include "pvu_lsq.h"

namespace cw_peak_fit {

inline constexpr int max_parameters = optimization_lsq::max_parameters;

using parameters_type = optimization_lsq::lsq_parameter_vector_type;

extern parameters_type vs;
extern optimization_lsq::lsq_control_type c;
// Instrument code of the data file in the refinement program's numbering.
extern int itype;
// Title of the fit (132 characters) and the job code: the fit file's name without its
// extension, prefix of every result file.
extern std::string title, filecode;
// Pass the axial-divergence asymmetry (S_L, D_L) to the profile function.
extern bool asymmetry_on;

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

namespace cw_diffraction_pv = cw_peak_fit;
