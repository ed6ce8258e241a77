// gkovrep: the windowed front end of kovrep.  Usage: gkovrep [file.smb]
#include <string>
#include <vector>

#include "kovrep_procedures.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kovrep_procedures::main_program(args);
}
