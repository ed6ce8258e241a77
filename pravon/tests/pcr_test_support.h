// Test support for the control-file reader: reading a control file into the
// state, and the state's fields by name, so that a fixture's expected values
// can be written as "key value" lines.
//
// Keys (indices count from 1):
//   <run field>                          NPATT, Nph, Cry, NCY, Eps, title, ...
//   run.UB.<row>.<col>, run.coef.<k>, run.lin.<k>.<name|n|value|sigma|coef.<j>|param.<j>>
//   pattern.<p>.<field>                  Job, Nba, lambda1, Ratio.2, data_file, ...
//   pattern.<p>.glb.<k> / glbcode.<k>    pattern_params value / code
//   pattern.<p>.bkgx.<k>, LowT.<k>, HighT.<k>, point.<k>.<x|y>
//   pattern.<p>.species.<k>.<name|Dfp|Dfpp|kind|coef.<j>|x.<j>|npoints>
//   phase.<n>.<field>                    Nat, Jbt, Nsym, spgr_symbol, ...
//   phase.<n>.command.<k>, symm_text.<k>, further.<k>, timerev.<k>, cond_im.<k>
//   phase.<n>.op.<k>.<num|t1|t2|t3>, mag.<k>.<m>.<num|Ph>, dep.<k>.<m>.<num|Ph>
//   phase.<n>.kvec.<v>.<c> / kcode.<v>.<c>, kused.<v>, transform.<r>.<c>, origin.<c>
//   phase.<n>.size_axis.<c> (also strain_axis, shift_axis), shift_cond.<i>.<j>, size_cond.<i>.<j>
//   phase.<n>.dist.<k>.<At1|At2|ITnum|T.<c>|DIST|SIGMA|atom1|atom2>
//   phase.<n>.angle.<k>.<label.<j>|op.<j>|angle|sigma|atom.<j>>, moment.<k>.<label|value|sigma>
//   phase.<n>.bvs.cation.<k>, bvs.anion.<k>
//   pp.<n>.<p>.<field>                   contrib, Irf, Npr, Pr3, n_po_axes, ...
//   pp.<n>.<p>.prof.<k> / code.<k>, cell.<k>, po_axis.<k>.<c>, unused.<k>
//   atom.<a>.<label|Typ|In|Fin|N_t|Spc|Nki|comment|Mag.<w>|Vek.<w>|col.<k>|code.<k>>
//   NUMPAR.<p>, ILI.<k>, JPOUT.<p>, VLIM1.<p>, VLIM2.<p>, DERIV.<p>, NAMPAR.<p>
//   sash.<e>.<type|n|index.<t>.<j>|frame.<r>.<c>>, magff.<e>.<slater.<k>|angle|axis.<c>>
//   specref.<i>.<j>.<n>.<p>, basis.<op>.<rep>.<fn>.<comp>.<re|im>
// Compiled once (pcr_test_support.cpp, library pravon_test_support).
#pragma once

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "pn_pcr.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "pravon_test_support.h"

namespace pcr_test {

namespace pp = pravon_params;

std::vector<std::string> split_key(const std::string& key);

std::string num(float v);
inline std::string num(int v) { return std::to_string(v); }
inline std::string text(const std::string& s) { return fortio::trim(s); }

int idx(const std::vector<std::string>& k, std::size_t i);

inline std::string coded(const pp::coded_value& c, bool code) { return num(code ? c.code : c.value); }

std::string run_field(const std::string& f, const std::vector<std::string>& k);

std::string pattern_field(int p, const std::vector<std::string>& k);

std::string matrix_field(const pp::sym_matrix_type& m, const std::string& g);

std::string phase_field(int n, const std::vector<std::string>& k);

std::string pp_field(int n, int p, const std::vector<std::string>& k);

std::string atom_field(int a, const std::vector<std::string>& k);

// The value of one field of the state, as text.
std::string state_field(const std::string& key);

// Small control files built from their records.
// A calculated X-ray job in the single-pattern layout; job is its job line,
// phases the text from the first phase on.
std::string job(const std::string& job_line, const std::string& phases, const std::string& between = "");
inline const std::string std_job = "   2   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";

// The profile block of one phase in the one pattern (profile function 7).
inline const std::string profile =
    " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0.01 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
    " 5 5 5 90 90 90\n 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";

// A phase: its name, phase line, symbol line and what follows.
std::string phase(const std::string& phase_line, const std::string& symbol, const std::string& rest);

// Reads the control file path (on unit 1) into the state, as one run does.
void read_control_file(const std::string& path);

// The diagnosis lines the reader left.
std::vector<std::string> message_lines();

// True when the field's value equals the expected text: numbers compared to
// a relative 1e-5, texts exactly.
bool same_value(const std::string& got, const std::string& want);

// The "key value" lines of an expected-state file (value: the rest of the
// line, blanks at its ends removed, or the text between double quotes);
// "#" lines are comments.
std::vector<std::pair<std::string, std::string>> expected_fields(const std::string& path);

}  // namespace pcr_test
