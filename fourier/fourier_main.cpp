// fourier: Fourier, difference and Patterson maps by FFT from a reflection
// list, with map statistics, a peak search, a listing, a peaks file and a
// binary map file.
//
//   fourier [input [listing]]
//
// Without arguments the file names are asked for on the console. The exit
// status is 0 when the run and all its outputs succeeded, 1 otherwise.
#include <string>
#include <vector>

#include "four_operations.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return four_operations::fourier_main(args);
}
