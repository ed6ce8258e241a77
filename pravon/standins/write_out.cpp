// TEMPORARY stand-in for write_out_mod::write_out, until the run set-up is
// built.
#include "TSLB_string_util.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_standins.h"

namespace write_out_mod {

void write_out() {
  using string_utilities::findfmt_error_code;
  using string_utilities::findfmt_message;
  if (pravon_standins::fails("write_out_inout")) {
    pravon_inout::inout_error_state.flag = 1;
    pravon_inout::inout_error_state.message =
        " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" +
        fortio::trim(pravon_inout::pattern_data_file[1]) + " Unit: 4";
  } else if (pravon_standins::fails("write_out_field")) {
    findfmt_error_code = 100;
    findfmt_message.nlines = 1;
    findfmt_message.txt[0] = " Invalid JOBTYP ";
  } else if (pravon_standins::fails("write_out_eof")) {
    findfmt_error_code = -1;
  }
}

}  // namespace write_out_mod
