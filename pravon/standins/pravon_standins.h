// TEMPORARY stand-ins for the routines of later subsystems that one run of the
// refinement program calls, with the interfaces those routines will have.
// Each lives in its own source file of the library pravon_standins; the issue
// that builds the real routine deletes that file (and moves the declaration
// into the real module's header), so the replacement happens at link level.
//
// For tests of the run frame, each stand-in can be made to fail the way the
// real routine reports a failure: the environment variable
// PRAVON_STANDIN_FAIL (or failure_override, in process) names the failure:
//   read_pcr_inout    read_pcr sets inout_error_state
//   write_out_inout   write_out sets inout_error_state
//   write_out_field   write_out leaves a positive findfmt_error_code
//   write_out_eof     write_out leaves findfmt_error_code -1 (no stop)
//   iter_diverge      iter returns status 1 (divergence)
//   extinction        the extinction module's error flag is set
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace read_pcr_mod {
// Reads the control file (open on unit 1) into the refinement state.
// Stand-in: resets the reader's flags, reads the title, the comment lines and
// an "NPATT" line when present, sizes the work arrays, sets the defaults and
// reads the first integer of the job line into Job of every pattern.
void read_pcr();
}  // namespace read_pcr_mod

namespace write_out_mod {
// The set-up of the calculation. Stand-in: does nothing.
void write_out();
}  // namespace write_out_mod

// The least-squares cycles: status 0 after a normal end, 1 after divergence.
// Stand-in: returns status 0 at once.
void iter(int& status, int n_refined);
// Simulated annealing (|Cry| = 3). Stand-in: does nothing.
void simulated_annealing(int mode, int nre);
// Monte-Carlo search (|Cry| = 2). Stand-in: does nothing.
void monte(int mode);
// End-of-run output files. Stand-in: closes the control file.
void exput(int max_phases);

namespace extinction_correction {
// Error state of the extinction module: flag (nonzero = error), message of 120
// characters.
extern int err_extinction;
extern std::string err_extinction_mess;
}  // namespace extinction_correction

// Sequential mode. Stand-in: says that the mode is not available yet and
// returns.
void pn_cyc(std::string_view text);

namespace pravon_standins {
// The failure asked for: failure_override when set, else PRAVON_STANDIN_FAIL.
extern std::optional<std::string> failure_override;
bool fails(std::string_view what);
}  // namespace pravon_standins

// ---- Stand-ins for the routines the reflection lists call in modules built
// by other issues (the pseudo-Voigt functions and the resolution file of the
// control-file issue; structure factors and time-of-flight absorption of the
// structure-factor issue). Same interfaces as those modules.
#include <array>

namespace pseudo_voigt_mod {
// Thompson-Cox-Hastings total FWHM H and mixing eta from HG and HL (both >= 0).
// Stand-in: the closed formulas with the published coefficients.
void tch(float hg, float hl, float& h, float& eta);
}  // namespace pseudo_voigt_mod

namespace instrumental_resolution {
// Sets GGI and CCI of reflection r of the pattern from the resolution file
// (wavelength index w, 2theta in degrees, tan^2, tan and cos of theta).
// Stand-in: leaves them as they are (no resolution file is read yet).
void apply_irf_cw(int pattern, int w, int r, float two_theta, float tan2, float tant, float cost);
}  // namespace instrumental_resolution

namespace structure_factors_mod {
// |F|^2 of reflection nref of the phase in the pattern from its atoms.
// Stand-in: 0 (no structure factors are computed yet).
void stfac(int pattern, int nref, int phase, int nsym, int nat, int atom_offset, int cen,
           const std::array<float, 3>& h, float ss, float& value);
}  // namespace structure_factors_mod

namespace tof_absorption {
// The coefficients t1 .. t10 of the time-of-flight absorption of a pattern,
// computed from sin(theta_B) of its bank. Stand-in: the formulas of the
// empirical cylinder corrections, one set per pattern.
void set_coeff(float x, int pattern);
const std::array<float, 11>& coefficients(int pattern);
}  // namespace tof_absorption
