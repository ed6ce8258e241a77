// valenzo: distances, restraints and bond-valence sums of a keyword structure
// file, for the bond-valence front end.
//
//   valenzo <code>      reads <code>.tsf, writes <code>.bvs and <code>_sum.bvs
#include <iostream>
#include <string>
#include <vector>

#include "valenzo_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return valenzo::valenzo_main(args, std::cerr);
}
