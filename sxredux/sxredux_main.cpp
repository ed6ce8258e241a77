// sxredux: single-crystal data reduction: reads integrated intensities in one
// of eight layouts, transforms and merges equivalent observations (with twin
// laws and propagation vectors), and writes the listing, the intensity file
// for the refinement program and the reject file.
//
//   sxredux [code]      (without a code the settings are asked on the console)
#include <string>
#include <vector>

#include "sxr_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return sxredux::sxredux_main(args);
}
