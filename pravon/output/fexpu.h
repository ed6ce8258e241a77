// The end of a run: the driver exput that makes the final calculations
// (background into the calculated pattern, weight fractions, correlations)
// and writes every result file the control file asks for, in a fixed order
// (writers change the state for those after them); the dimension table of
// the listing; the structure-viewer file of a phase.
#pragma once

#include <array>
#include <vector>

#include "fortio_arrays.h"
#include "pravon_params.h"

// What the end-of-run driver keeps for the writers it calls besides the
// statistics and weight fractions of fexpu_lists.h (end_of_run): the plot
// limits and the background of the powder-profile CIF. The phase being
// written is prfx.phase (the profile record of fcal1.h).
namespace fexpu {

// Per pattern: the largest plotted intensity and the smallest background.
extern fortio::one_based<float, pravon_params::NPATT> ymax, bgmin;
// The background of every point of the pattern whose powder-profile CIF is
// being written.
extern std::vector<float> background_work;

// The Brindley factors of pattern k that the weight fractions and the
// listing use: those below 1.0e-4 become 1.0 (phases that take part in the
// run, magnetic ones apart).
void settle_brindley(int k);
// Weight fractions of the phases in pattern k (Hill & Howard), after
// settle_brindley: fills end_of_run::wfrac and wfrac_sig and returns the
// pattern's reflection count over the phases that take part in the run.
int weight_fractions(int k);

// True when the control file (or its .new copy) could not be written at the
// end of the run: the run ends with a nonzero status after its other outputs.
extern bool control_file_failed;

}  // namespace fexpu

// The end-of-run driver; max_phases is the size of the per-phase work arrays
// (the run passes 16).
void exput(int max_phases);
// The dimension table of the run on the given unit.
void print_dimensions(int unit);
// The structure-viewer file of phase n on an open unit; studio_mode 0 (nuclear
// structure), -1 (magnetic phase), -10 (combined nuclear and magnetic phase)
// or k >= 1 (the magnetic block of a magnetic phase appended to the file of
// phase k).
void pravon_studio(int n, int atom_offset, int unit, int studio_mode);
