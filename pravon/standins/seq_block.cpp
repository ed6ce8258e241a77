// TEMPORARY stand-in for R6's sequential-results block (see pn_cyc.h here).
#include <algorithm>
#include <cmath>

#include "fortio.h"
#include "pn_cyc.h"
#include "pravon_inout.h"

namespace pn_cyc {

// Builds one block of run results as text records and appends it to the job's .seq file. seq_lines
// only formats, in a fixed order of run totals, then phases, then refined parameters, while
// write_seq_block does all the file access. NPATT comes from the block's own count, but the phase
// and parameter records follow the lengths of their vectors.
std::vector<std::string> seq_lines(const seq_block& b) {
  std::vector<std::string> out;
  out.push_back("NEW_REFINEMENT       " + fortio::trim(b.data_file));
  out.push_back(fortio::write_str("(A,I5)", "NUMPAR ", b.n_refined));
  out.push_back(fortio::write_str("(A,I5)", "N_PATT ", b.npatt));
  out.push_back(fortio::write_str("(A,I5)", "NPHASE ", b.nph));
  std::vector<fortio::out_item> parval{fortio::make_out_item("PARVAL "), fortio::make_out_item(b.processed)};
  // Temperature and numor alternate because the format repeats them as a pair; at() throws if
  // either vector is shorter than npatt.
  for (int p = 0; p < b.npatt; ++p) {
    parval.push_back(fortio::make_out_item(b.temperature.at(static_cast<std::size_t>(p))));
    parval.push_back(fortio::make_out_item(b.numor.at(static_cast<std::size_t>(p))));
  }
  fortio::format_items(out, "(A,I5,2X,25(F10.4,I9))", parval);
  out.push_back(fortio::write_str("(A,G17.6)", "GLOBAL_CHI_2 ", b.chi2));
  for (std::size_t i = 0; i < b.phases.size(); ++i) {
    const seq_phase& ph = b.phases[i];
    const int n = static_cast<int>(i) + 1;
    out.push_back(fortio::write_str("(I6,A20,2G18.8)", n, "         R_Bragg(%):", ph.R_Bragg, ph.R_F));
    // A negative variance is raised to zero before the root, so it prints as sigma 0 and not NaN.
    out.push_back(fortio::write_str("(I6,A20,2G18.8)", n, "   Unit_Cell_Volume:", ph.volume,
                                    std::sqrt(std::max(ph.volume_variance, 0.0f))));
    out.push_back(fortio::write_str("(I6,A20,2G18.8)", n, "    Weight_Fraction:", ph.weight_fraction,
                                    ph.weight_fraction_sigma));
  }
  for (std::size_t k = 0; k < b.names.size(); ++k) {
    float v = b.values.at(k), sv = b.sigmas.at(k);
    // A value smaller than half its sigma is written as 0 with sigma 1: 0.5 with 1.5 is replaced,
    // 0.5 with 1.0 is kept.
    if (sv > 2.0f * std::fabs(v)) v = 0.0f, sv = 1.0f;
    const std::string name = fortio::adjustr(fortio::fixlen(fortio::trim(b.names[k]), 20));
    out.push_back(fortio::write_str("(I6,A20,2G18.8)", static_cast<int>(k) + 1, name, v, sv));
  }
  return out;
}

void write_seq_block(const seq_block& b) {
  constexpr int unit = 35;
  const std::string name = fortio::trim(pravon_inout::job_code) + ".seq";
  // Append keeps the blocks already in the file; if the open fails, the block is dropped without a
  // message.
  if (!fortio::open(unit, name, fortio::file_status::unknown, fortio::file_position::append,
                    fortio::file_action::write)
           .ok())
    return;
  for (const std::string& line : seq_lines(b)) fortio::write_record(unit, line);
  fortio::close(unit);
}

}  // namespace pn_cyc
