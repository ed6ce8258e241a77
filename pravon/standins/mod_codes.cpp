// TEMPORARY stand-in for the code treatment of pravon_codes, until the
// least-squares issue builds it. It decodes every control-file code c into
// the parameter number p and the multiplier m of c = sign(m) (10 p + |m|),
// keeps the start value of each parameter in VALX, and writes the codes back
// in that form; the atoms of profile-matching phases (|Jbt| 2, 3) are left as
// read. No automatic numbering.
#include <cmath>
#include <cstdlib>
#include <functional>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "pravon_codes.h"
#include "pravon_params.h"

namespace pravon_codes {

namespace {

namespace pp = pravon_params;

// Every slot the treatment converts, in the order of the real module.
void for_each_slot(const std::function<void(pp::coded_value&)>& visit) {
  pp::refinement_state_type& rs = pp::refinement_state;
  int a = 0;
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    const int jbt = std::abs(rs.phase[ph].Jbt);
    for (int i = 1; i <= rs.phase[ph].Nat; ++i) {
      ++a;
      if (jbt == 2 || jbt == 3) continue;
      for (int k = 1; k <= pp::NAT_P; ++k) visit(rs.atom[a].atom_param[k]);
    }
    for (int v = 1; v <= rs.phase[ph].Nvk; ++v)
      for (int c = 1; c <= 3; ++c) visit(rs.phase[ph].phase_kvectors[v][c]);
  }
  for (int p = 1; p <= rs.NPATT; ++p) {
    for (int ph = 1; ph <= rs.Nph; ++ph)
      for (int k = 1; k <= pp::MPAR; ++k) visit(rs.phase_pattern[ph][p].prof_param[k]);
    for (int k = 1; k <= pp::NGL; ++k) visit(rs.pattern[p].pattern_params[k]);
  }
}

// Slots converted by the last mod_codes, in the visiting order (an error
// stops the conversion part way).
long treated = 0;

}  // namespace

void mod_codes() {
  namespace su = string_utilities;
  const int maxpar = pp::refinement_state.MaxPARAM;
  treated = 0;
  bool failed = false;
  for_each_slot([&](pp::coded_value& s) {
    if (failed) return;
    const float a = std::fabs(s.code);
    const int number = static_cast<int>(static_cast<double>(a) * static_cast<double>(0.1f));
    if (number > maxpar) {
      failed = true;
      su::findfmt_error_code = 100;
      su::findfmt_message.nlines = 2;
      su::findfmt_message.txt[0] =
          fortio::fixlen("                        Error in a code: " + fortio::edit("F12.2", s.code), 132);
      su::findfmt_message.txt[1] =
          fortio::fixlen("    The maximum number of parameters is: " + fortio::edit("I4", maxpar), 132);
      return;
    }
    const float m = a - static_cast<float>(10 * number);
    s.number = number;
    s.code = s.multiplier = s.code >= 0.0f ? m : -m;
    if (number > 0 && static_cast<std::size_t>(number) < pp::VALX.size() &&
        std::fabs(pp::VALX[static_cast<std::size_t>(number)]) <= 1.0e-6f && s.multiplier > 0.0f)
      pp::VALX[static_cast<std::size_t>(number)] = s.value;
    ++treated;
  });
}

void restore_codes() {
  long left = treated;
  for_each_slot([&](pp::coded_value& s) {
    if (left-- <= 0) return;
    const float c = std::fabs(s.multiplier) + static_cast<float>(10 * s.number);
    s.code = s.multiplier >= 0.0f ? c : -c;
    s.number = 0;
  });
  treated = 0;
}

}  // namespace pravon_codes
