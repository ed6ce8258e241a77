// Driver of tools/time_plotvue_find_peaks.py: runs the plotting program's automatic peak
// search (single peaks, default thresholds) over the X Y file named on the command line
// and prints the seconds of the search and the number of peaks found.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotvue_params.h"
#include "pvu_search.h"

using plotvue_params::pv;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: time_plotvue_search FILE\n");
    return 2;
  }
  std::vector<float> x, y;
  std::ifstream in(argv[1]);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    float a = 0, b = 0;
    if (line.starts_with('!') || !(s >> a >> b)) continue;
    x.push_back(a);
    y.push_back(b);
  }
  const int n = static_cast<int>(x.size());
  if (n < 3) return 1;
  pv.MaxCourbes = 4, pv.MaxPoints = n, pv.MaxRefl = 10;
  plotvue_params::allocate_arrays();
  for (int i = 1; i <= n; ++i) {
    pv.X(i, 1) = x[static_cast<std::size_t>(i - 1)];
    pv.Y(i, 1) = y[static_cast<std::size_t>(i - 1)];
  }
  pv.nombre_de_points(1) = n;
  pv.Npat = 1, pv.num_file_on_screen = 1, pv.X_space = 1;
  pv.borne_inf_x = x.front(), pv.borne_sup_x = x.back();
  pv.peak_critere = 0.02f, pv.shoulder_critere = 2.0f, pv.background_critere = 0.05f, pv.nb_iter = 3;
  pv.peak_search_jobtyp = 1;
  pv.peak_search = true;
  const auto start = std::chrono::steady_clock::now();
  pvu_search::automatic_search({});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.6f %d\n", seconds, pv.Npat == 2 ? pv.nombre_de_points(2) : 0);
  return 0;
}
