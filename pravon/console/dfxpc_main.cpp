// pravon: the console build of the refinement program.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dfxpc.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const int status = dfxpc::run(std::move(args));
  // The run has closed its files; what is left is buffered output and the
  // tables of the whole process, which the system takes back at once. Tearing
  // them down one by one (tens of mapped arrays, the symmetry tables' texts)
  // would only add to the cost of every run.
  std::fflush(nullptr);
  std::_Exit(status);
}
