// wpravon: the windowed refinement program. With a display it opens its
// windows on the Qt backend of the RealWin kit; without one (or with
// REALWIN_BACKEND=headless) it runs on the scripted headless backend.
//   wpravon [code [data file]] | wpravon "folder/code" "folder/data.ext" | wpravon cyc ...
#include <string>
#include <vector>

#include "realwin.h"
#include "wfxpc.h"

int main(int argc, char** argv) {
  realwin::initialize_realwin();
  return wfxpc::run(std::vector<std::string>(argv + 1, argv + argc));
}
