// wdikhot04: the windowed indexing program. With a display it opens its
// window on the Qt backend of the RealWin kit; without one (or with
// REALWIN_BACKEND=headless) it runs on the scripted headless backend.
//   wdikhot04 [input file]
#include <string>
#include <vector>

#include "dikhot_run.h"
#include "realwin.h"

int main(int argc, char** argv) {
  realwin::initialize_realwin();
  std::vector<std::string> args(argv, argv + argc);
  return dikhot::run_wdikhot04(args);
}
