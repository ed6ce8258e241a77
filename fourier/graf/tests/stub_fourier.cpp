// A stand-in for fourier in the tests of gmapsyn.  It appends its folder and arguments to
// stub.log in the folder it runs in, then acts as the first word of stub.case asks, with
// <stem> the input's name up to and including its first ".":
//   fail          exit 1 writing nothing
//   fail-listing  exit 1 after writing <stem>fout
//   ok-nomap      exit 0 after writing <stem>fout only
//   ok-old        exit 0 writing nothing (earlier files stay)
//   ok-map        exit 0 after writing <stem>fout and <stem>bin
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  std::ofstream log("stub.log", std::ios::app);
  log << "cwd " << std::filesystem::current_path().filename().string() << '\n';
  for (int i = 1; i < argc; ++i) log << "arg [" << argv[i] << "]\n";
  std::string what;
  std::ifstream("stub.case") >> what;
  std::string stem = argc > 1 ? argv[1] : "";
  if (const auto dot = stem.find('.'); dot != std::string::npos) stem.resize(dot + 1);
  else stem += '.';
  if (what == "fail-listing" || what == "ok-nomap" || what == "ok-map")
    std::ofstream(stem + "fout") << "listing of the stub for " << stem << '\n';
  if (what == "ok-map") std::ofstream(stem + "bin", std::ios::binary) << "map of the stub\n";
  return what.rfind("fail", 0) == 0 ? 1 : 0;
}
