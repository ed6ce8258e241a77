// io_formats: the module's error state.
#include "TSLB_form_cif.h"

namespace io_formats {

bool err_form = false;
std::string err_form_mess(150, ' ');
std::vector<std::string> form_warnings;

void init_err_form() {
  err_form = false;
  err_form_mess.assign(150, ' ');
  form_warnings.clear();
}

}  // namespace io_formats
