// Test support of the reflection lists, corrections and microstructure: a
// fresh refinement state with small dimensions, phases with a cell and a
// group, patterns on a regular grid, the fixtures' line reader and a central
// difference helper.
// Compiled once (reflections_test_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "pravon_params.h"
#include "pravon_test_support.h"
#include "reflections_mod.h"

namespace refl_test {

namespace pp = pravon_params;
namespace ps = pravon_params::prof_slot;
inline pp::refinement_state_type& rs() { return pp::refinement_state; }

// Every field of the refinement state as a default-constructed record, the
// dimensions given and the arrays allocated.
void start_run(int npatt, int nph, int max_refl = 6000, int max_point = 4000, int max_param = 40);

// Cell of phase ph (its record, its cell in pattern p, the volume there) and
// the current-cell metric.
void set_cell(int ph, int p, const std::array<float, 6>& c);

void set_group(int ph, const std::string& symbol);

// A pattern of X unit uni on a regular grid.
void set_grid(int p, int uni, float xmin, float step, float xmax);

// A neutron 2theta pattern on a regular grid, one or two wavelengths.
void set_cw_pattern(int p, float l1, float l2, float thmin, float step, float thmax);

// Phase ph contributes to pattern p with profile function npr and scale 1.
void set_contribution(int ph, int p, int jbt, int npr, int irf = 0);

// A refinable slot: value, refined-parameter number and multiplier.
void refine(pp::coded_value& c, float value, int number, float multiplier = 1.0f);

// The entries of the phase's block of pattern p.
struct entry {
  int n;
  reflections_mod::reflection_code code;
};
std::vector<entry> block_of(int ph, int p);

// Runs f and returns the message lines it writes to standard output; a stop
// of the run is caught and reported through stopped.
std::vector<std::string> run_captured(const std::function<void()>& f, bool* stopped = nullptr);

// Central difference of f at x with step h (relative step for |x| > 1).
double central(const std::function<double(double)>& f, double x, double h = 1.0e-3);

inline std::string data_path(const std::string& name) { return std::string(TESS_DATA_DIR) + "/reflections/" + name; }

}  // namespace refl_test
