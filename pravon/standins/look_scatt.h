// TEMPORARY stand-in header of look_scatt (the structure-factor issue builds
// the module in pravon/look_scatt.h, which then takes its place): the two
// look-ups the run set-up calls, with the module's interface.
#pragma once

namespace look_scatt {

// Species of every atom of the phase (nat atoms after those of the earlier
// phases) for the pattern. n_user: the control file's species of the
// pattern; anomalous_column 1..5 (Cr, Fe, Cu, Mo, Ag K-alpha) selects f' and
// f''; radiation 1 or 3 means neutrons, any other value X-rays.
// Stand-in: does nothing.
void lookup(int pattern, int phase, int nat, int n_user, int anomalous_column, int radiation);
// The X-ray coefficients of a control-file species named but not given.
// Stand-in: does nothing.
void look_for(int species, int pattern);

}  // namespace look_scatt
