// gmapsyn: the windowed front end of fourier.  Usage: gmapsyn [file.inp|file.bin|file.asc]
#include <string>
#include <vector>

#include "gmapsyn_menus.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return gmapsyn_main::main_program(args);
}
