// A stand-in for kovrep in the tests of gkovrep.  It appends its arguments and folder to
// stub.log in the folder it runs in, then acts as the first line of stub.case asks:
//   fail-new   exit 1 after writing a new <code>.bsr
//   fail       exit 1 writing nothing
//   ok-old     exit 0 writing nothing (an earlier listing stays)
//   ok-new     exit 0 after writing <code>.bsr and <code>.pn
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  std::ofstream log("stub.log", std::ios::app);
  log << "cwd " << std::filesystem::current_path().filename().string() << '\n';
  for (int i = 1; i < argc; ++i) log << "arg [" << argv[i] << "]\n";
  std::string what;
  std::ifstream("stub.case") >> what;
  std::string code = argc > 1 ? argv[1] : "";
  if (const auto dot = code.rfind('.'); dot != std::string::npos) code.resize(dot);
  if (what == "fail-new" || what == "ok-new") {
    std::ofstream(code + ".bsr") << "listing of the stub for " << code << '\n';
    if (what == "ok-new") std::ofstream(code + ".pn") << "block of the stub\n";
  }
  return what.rfind("fail", 0) == 0 ? 1 : 0;
}
