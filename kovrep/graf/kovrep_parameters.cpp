// kovrep_parameters.cpp - gkovrep's module data.
#include "kovrep_parameters.h"

namespace kovrep_parameters {

int message_type = 0;
winteracter::message_record message{};
std::string file_root{};
std::string code{};
std::string working_folder{};
std::string suite_folder{};
int input_error = 0;
kovrep_smb::input_data input{};

// Lists every variable by hand, so one added above needs its line here too, or its value is
// carried into the next in-process run.
void reset() {
  message_type = 0;
  message = {};
  file_root.clear();
  code.clear();
  working_folder.clear();
  suite_folder.clear();
  input_error = 0;
  input = {};
}

}  // namespace kovrep_parameters
