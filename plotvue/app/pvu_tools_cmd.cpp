// The dispatcher's family of the commands that hand files to other programs: editors,
// indexing and user programs, viewers, documents, the browser, the system applications.
#include "pvu_tools_cmd.h"

#include "plotvue_params.h"
#include "pvu_set.h"

using plotvue_params::pv;

bool tools_command(int number) {
  switch (number) {
    case 916:
      browse_dialog_box::define_system_applications();
      if (pv.click_on_ok) save_plotvue_setup();
      return true;
    default: return false;
  }
}
