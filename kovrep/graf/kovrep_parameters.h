// kovrep_parameters.h - the state of gkovrep, one instance for the life of the program.
#pragma once

#include <string>

#include "kovrep_smb.h"
#include "winteracter.h"

namespace kovrep_parameters {

extern int message_type;                  // type of the last message of the loop
extern winteracter::message_record message;
extern std::string file_root;             // folder and name of the input file, no extension
extern std::string code;                  // the code of files: names every file of the job
extern std::string working_folder;        // the folder the dialog shows
extern std::string suite_folder;          // PRAVON; blank when not set
extern int input_error;                   // 1 when the last check of the dialog failed
extern kovrep_smb::input_data input;      // what the dialog edits

// Back to the state at program start (tests run several programs in one process).
void reset();

}  // namespace kovrep_parameters
