#include "pvu_text.h"

#include "plotvue_params.h"
#include "pvu_log.h"
#include "realwin.h"

using plotvue_params::pv;

void warning_no_file() {
  pv.trash_box = realwin::message_box("! No data on screen!", "WARNING !");
  if (pv.log_file) {
    write_log_file(" => WARNING: ! No data on screen!");
    write_log_file(" ");
  }
}
