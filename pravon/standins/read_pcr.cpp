// TEMPORARY stand-in for read_pcr_mod::read_pcr, until the control-file reader
// is built. It reads only the head of the file, in the order of the real
// reader, so that one run goes through every step of its frame.
#include <algorithm>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "pravon_init.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "pravon_standins.h"

namespace read_pcr_mod {

void read_pcr() {
  using string_utilities::findfmt_error_code;
  using string_utilities::findfmt_message;
  pravon_params::refinement_state_type& rs = pravon_params::refinement_state;
  rs.Opt = rs.Aut = 0;
  rs.single_layout = 1;
  rs.NPATT = 1;
  rs.pattern[1].W_PAT = 1.0f;
  // Covers the full capacity, because the number of patterns in use is not yet known.
  for (int p = 1; p <= pravon_params::NPATT; ++p) rs.pattern[p].Pat_Use = 1;
  rs.chi2_reference = 0.0f;
  findfmt_error_code = 0;
  // Counts the records consumed so far, the title included; init_findfmt below needs it to agree
  // with the position in the file.
  int lines = 1;

  std::string line;
  if (!fortio::read_record(1, line).ok()) {
    findfmt_error_code = -2;
    findfmt_message.nlines = 1;
    findfmt_message.txt[0] = "  Error reading the *.PCR at the first line";
    return;
  }
  rs.title = fortio::fixlen(line, 80);
  bool more = true;
  while ((more = fortio::read_record(1, line).ok())) {
    ++lines;
    line = fortio::adjustl(line);
    // Lines starting with '!' are skipped; an empty line ends the skipping like any other.
    if (line.empty() || line[0] != '!') break;
  }
  if (more && (line.rfind("NPATT", 0) == 0 || line.rfind("npatt", 0) == 0)) {
    rs.single_layout = 0;
    int n = 1;
    // Padding to 15 characters keeps substr(5) valid on a bare keyword; "NPATT 3" gives 3, which
    // is then clamped to 1..NPATT.
    fortio::read_list_str(fortio::fixlen(line, 15).substr(5), n);
    rs.NPATT = std::clamp(n, 1, pravon_params::NPATT);
  } else if (more) {
    // This record already belongs to the data, so it is put back for findfmt and taken off the
    // count.
    fortio::backspace(1);
    --lines;
  }

  // Comes after NPATT is settled: the first run allocates the arrays, later runs only refit them.
  if (rs.arrays_allocated == 0) {
    pravon_params::read_dimensions();
    pravon_params::allocate_arrays();
  } else {
    pravon_params::fit_pattern_extent();
  }
  pravon_init::init_val();

  if (pravon_standins::fails("read_pcr_inout")) {
    pravon_inout::inout_error_state.flag = 1;
    pravon_inout::inout_error_state.message =
        "Error opening Instrumental Resolution File: " + fortio::trim(pravon_inout::job_code) + ".irf";
    // Leaves before the job line is read; this failure is reported through inout_error_state, not
    // findfmt_error_code.
    return;
  }

  string_utilities::init_findfmt(lines);
  std::string data(256, ' ');
  std::string format(132, ' ');
  // Builds in format the layout of one integer found in the line; read_str then applies it, and
  // the value goes to every pattern in use.
  string_utilities::findfmt(1, data, "i", format);
  if (findfmt_error_code != 0) return;
  int job = 0;
  fortio::read_str(data, fortio::trim(format), job);
  for (int p = 1; p <= rs.NPATT; ++p) rs.pattern[p].Job = job;
}

}  // namespace read_pcr_mod
