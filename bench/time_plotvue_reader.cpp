// Driver of tools/time_plotvue_format1.py: reads the X Y file named on the command line
// through the plotting program's reading dispatcher (format 1) and prints the seconds of
// the read and the number of points.
#include <chrono>
#include <cstdio>
#include <string>

#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_ini.h"

using plotvue_params::pv;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: time_plotvue_format1 FILE\n");
    return 2;
  }
  pv.MaxCourbes = 4, pv.MaxPoints = 2000000, pv.MaxRefl = 10;
  plotvue_params::allocate_arrays();
  plotvue_params::allocate_sigma_arrays();
  init_param();
  pv.run_Plotvue_by_command_line = true;
  pv.file_name = argv[1];
  pv.Num_file_format = 1;
  const auto start = std::chrono::steady_clock::now();
  lecture_fichier();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!pv.Lecture_ok) return 1;
  std::printf("%.6f %d\n", seconds, pv.nombre_de_points(1));
  return 0;
}
