// A stand-in for valenzo in the tests of GValenzo.  It appends its arguments and folder
// to stub.log in the folder it runs in, then acts as the first word of stub.case asks:
//   fail       exit 1 writing nothing
//   fail-new   exit 1 after writing a new <code>.bvs
//   ok-old     exit 0 writing nothing (an earlier <code>.bvs stays)
//   ok-new     exit 0 after writing <code>.bvs and <code>_sum.bvs
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  std::ofstream log("stub.log", std::ios::app);
  log << "cwd " << std::filesystem::current_path().filename().string() << '\n';
  for (int i = 1; i < argc; ++i) log << "arg [" << argv[i] << "]\n";
  std::string what;
  std::ifstream("stub.case") >> what;
  const std::string code = argc > 1 ? argv[1] : "";
  if (what == "fail-new" || what == "ok-new") {
    std::ofstream(code + ".bvs") << "results of the stub for " << code << '\n';
    if (what == "ok-new") std::ofstream(code + "_sum.bvs") << "summary of the stub\n";
  }
  return what.rfind("fail", 0) == 0 ? 1 : 0;
}
