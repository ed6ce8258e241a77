// TEMPORARY stand-in for the control-file writer (R6's read_pcr_mod::write_pcr):
// writes nothing, so the control file of a run stays as it was read. For
// tests of the end of a run it fails as the real writer reports a failure:
//   write_pcr_rewrite  the rewrite failed: Pcr 1 becomes 2 (the state went
//                      to <code>.new)
//   write_pcr_new      <code>.new could not be written: findfmt_error_code 100
#include "TSLB_string_util.h"
#include "end_of_run.h"
#include "pravon_params.h"
#include "pravon_standins.h"

void read_pcr_mod::write_pcr(int, int) {
  auto& rs = pravon_params::refinement_state;
  if (pravon_standins::fails("write_pcr_rewrite") && rs.Pcr == 1) rs.Pcr = 2;
  if (pravon_standins::fails("write_pcr_new")) string_utilities::findfmt_error_code = 100;
}
