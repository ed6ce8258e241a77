// The indexing program wdikhot04: one run from the input file to the stop
// dialog. The windowed binary and the tests call run_wdikhot04 with the
// program's arguments (the first one, if any, names the input file).
#pragma once

#include <string>
#include <vector>

#include "dikhot_input.h"

namespace dikhot {

// Runs the program on the RealWin kit (which the caller has initialised) and
// returns its exit status: 0 after a normal end, 1 after a fatal complaint.
int run_wdikhot04(const std::vector<std::string>& args);
// The same with the core's searches called through `core` (a recording
// stand-in in tests).
struct core_searches;
int run_wdikhot04_with(const std::vector<std::string>& args, core_searches& core);

// What the run keeps for the writers of files for other programs.
struct run_data_type {
  std::string input_path;  // the input file as read
  std::string directory;   // its folder, with the separator at the end
  std::string name;        // the file name cut before its first "."
  std::string extension;   // the text after that "."
  std::string base;        // directory + name
  zuz_input input;
};
extern run_data_type run_data;

// The lines' positions converted to degrees 2-theta (the refinement
// program's unit), from the unit of the data type.
float position_to_two_theta(float position, int data_type, float wavelength);

}  // namespace dikhot
