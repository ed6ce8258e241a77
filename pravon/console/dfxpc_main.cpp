// pravon: the console build of the refinement program.
#include <string>
#include <vector>

#include "dfxpc.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return dfxpc::run(std::move(args));
}
