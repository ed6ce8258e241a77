// kovrep: representation analysis for a space group and a propagation
// vector. Usage: kovrep [code | name.ext]
#include <string>
#include <vector>

#include "kovrep_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kovrep::run(args);
}
