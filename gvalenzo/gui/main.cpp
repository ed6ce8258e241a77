// GValenzo: the windowed front end of valenzo.  Usage: GValenzo [file.tsf]
#include <string>
#include <vector>

#include "valenzo_procedures.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return valenzo_procedures::main_program(args);
}
