// A program the plotting program's tests start.  Every run appends to child_args.txt in
// its current folder: a line "run", the folder, then each argument on a line of its own
// between "<" and ">", so a test sees exactly what reached it.  When its first argument
// is the code of a control file of that folder (<code>.pcr), it plays the refinement
// program: a control file holding "FAIL" gives no profile and the exit status 1; one
// with an NPATT line gives <code>_1.prf and <code>_2.prf, any other <code>.prf (a small
// profile in the tab layout, its title naming the data code).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string profile(const std::string& title) {
  return title +
         "\n  1      3     1.54056     1.54056     0.00000     0.00000     0.00000    0\n"
         "    1    0    0\n 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
         "     10.0000\t    1.00\t    1.00\t    0.00\t    0.00\n"
         "     11.0000\t    2.00\t    1.00\t    1.00\t    0.00\n"
         "     12.0000\t    1.00\t    1.00\t    0.00\t    0.00\n"
         "     10.5000\t        \t        \t        \t        \t       0\t(  1  0  0)\t  0\n";
}

}  // namespace

int main(int argc, char** argv) {
  {
    std::ofstream log("child_args.txt", std::ios::app);
    log << "run\n" << std::filesystem::current_path().string() << "\n";
    for (int i = 1; i < argc; ++i) log << "<" << argv[i] << ">\n";
  }
  std::cout << "test child: " << argc - 1 << " arguments" << std::endl;
  if (argc < 2) return 0;
  const std::string code = argv[1];
  std::ifstream control(code + ".pcr");
  if (!control) return 0;
  std::stringstream text;
  text << control.rdbuf();
  if (text.str().find("FAIL") != std::string::npos) {
    std::cout << "refinement failed" << std::endl;
    return 1;
  }
  const std::string title = "run of " + code + (argc > 2 ? " on " + std::string(argv[2]) : std::string());
  if (text.str().find("NPATT") != std::string::npos) {
    std::ofstream(code + "_1.prf") << profile(title + " pattern 1");
    std::ofstream(code + "_2.prf") << profile(title + " pattern 2");
  } else {
    std::ofstream(code + ".prf") << profile(title);
  }
  std::cout << "refinement done" << std::endl;
  return 0;
}
