// TEMPORARY stand-in for exput, until the output files are built: it does
// what the real routine does with the control file and the
// sequential-results file, with the values the state holds so far. The plot
// numbers of a pattern plotted on the line printer (Ppl = 1) are read from
// the line after the output ranges of the still-open control file (100 and
// 100 when there is none); the control file is written back under the rule
// of the end of a run and closed; with Rpa = -2 the run's block is appended
// to the .seq file.
#include "fortio.h"
#include "pn_cyc.h"
#include "pn_pcr.h"
#include "pravon_params.h"
#include "pravon_standins.h"

void exput(int) {
  const auto& rs = pravon_params::refinement_state;
  int iscale = 100, idif = 100;
  bool plotted = false;
  for (int p = 1; p <= rs.NPATT && p <= pravon_params::NPATT; ++p) plotted = plotted || rs.pattern[p].Ppl == 1;
  if (plotted && fortio::is_open(1)) {
    std::string line;
    while (fortio::read_record(1, line).ok()) {
      if (!line.empty() && line[0] == '!') continue;
      int a = 100, b = 100;
      if (fortio::read_list_str(line, a, b).ok()) iscale = a, idif = b;
      break;
    }
  }
  read_pcr_mod::update_control_file(iscale, idif);
  fortio::close(1);
  if (rs.Rpa == -2) pn_cyc::write_seq_block(pn_cyc::seq_block_from_state());
}
