// TEMPORARY stand-in for write_out_mod::write_out, until the run set-up is
// built: it reads the observed pattern of every pattern with data, as the
// set-up does before it builds anything from them.
#include <cstdlib>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "pravon_standins.h"
#include "read_intens.h"

namespace write_out_mod {

void write_out() {
  using string_utilities::findfmt_error_code;
  using string_utilities::findfmt_message;
  if (pravon_standins::fails("write_out_inout")) {
    pravon_inout::inout_error_state.flag = 1;
    pravon_inout::inout_error_state.message =
        " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" +
        fortio::trim(pravon_inout::pattern_data_file[1]) + " Unit: 4";
    return;
  }
  if (pravon_standins::fails("write_out_field")) {
    findfmt_error_code = 100;
    findfmt_message.nlines = 1;
    findfmt_message.txt[0] = " Invalid JOBTYP ";
    return;
  }
  if (pravon_standins::fails("write_out_eof")) {
    findfmt_error_code = -1;
    return;
  }
  pravon_params::refinement_state_type& rs = pravon_params::refinement_state;
  if (rs.Cry != 0) return;
  for (int p = 1; p <= rs.NPATT; ++p) {
    if (std::abs(rs.pattern[p].Job) >= 2) continue;
    std::string name = fortio::trim(pravon_inout::pattern_data_file[p]);
    if (fortio::len_trim(pravon_inout::pattern_data_ext[p]) > 0) name += fortio::trim(pravon_inout::pattern_data_ext[p]);
    pravon_inout::mess_cons(" => Reading intensity file of pattern " + fortio::edit("I2", p) + "  " + name);
    read_intens::readint(p);
  }
}

}  // namespace write_out_mod
